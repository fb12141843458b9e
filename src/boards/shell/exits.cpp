/*
 * Maps each board form to the ways it can be closed and turns that table into click and unload
 * handlers. attachExits walks the rows of boardExits once, and actionHandler translates each
 * ExitAction into a handler or into none. When a handler runs, it unloads a list of forms, or just
 * its own board, and then ends the program through Forms. The handlers hold pointers to lists kept
 * for the whole run and a reference to Forms, so that Forms object must outlive them.
 */
#include "boards/shell/exits.h"

#include "boards/forms.h"
#include "services/passchar.h"
#include "services/pointerclip.h"
#include "startup/config.h"

namespace boards {

// Built on the first call and kept until the program ends, so the table and the handlers may hold
// a pointer to it.
const FormList& exitListA()
{
    static const FormList l = {"FDisplay2", "FResolusi1024", "TestDesign"};
    return l;
}

const FormList& exitListB()
{
    static const FormList l = {"FDisplay2", "FResolusi1024", "TestDesign", "FAntrianRes1024_768"};
    return l;
}

const FormList& exitListC()
{
    static const FormList l = {"FDisplay2", "FResolusi1024", "TestDesign", "TestDesignCS"};
    return l;
}

// The forms of list C followed by the two TestDesignNoKursNew boards.
const FormList& exitListD()
{
    static const FormList l = {"FDisplay2",   "FResolusi1024",       "TestDesign",
                               "TestDesignCS", "TestDesignNoKursNew", "TestDesignNoKursNew_1920_1080"};
    return l;
}

const FormList& exitListE()
{
    // The selectable boards of codes 1 to 11, in code order.
    static const FormList l = {"TestDesign_1920_1080",  "TestDesign",           "FResolusi1024",
                               "FDisplayAjaNew_1920_1080", "FDisplayAjaNew",     "FAntrianRes1024_768",
                               "TestDesignNoKursNew_1920_1080", "TestDesignNoKursNew", "TestDesignNoKurs1024",
                               "FQuickService_1920_1080"};
    return l;
}

// The table is filled once, on the first call; later calls return the same rows, so pointers into
// it stay valid. The columns follow BoardExits: form, password list, Image3, LblJam, end clicks,
// closing list. TestDesign, for example, unloads list A on Image3, has no LblJam handler, and
// unloads list D when it is closed.
const std::vector<BoardExits>& boardExits()
{
    using K = ExitAction::Kind;
    const ExitAction none{K::None, nullptr};
    const ExitAction nothing{K::Nothing, nullptr};
    const ExitAction thisBoard{K::ThisBoard, nullptr};
    const ExitAction end{K::End, nullptr};
    auto list = [](const FormList& l) { return ExitAction{K::ListThenEnd, &l}; };
    const FormList* A = &exitListA();
    static const std::vector<BoardExits> all = {
        {"TestDesign_1920_1080", A, list(exitListA()), none, {}, &exitListD()},
        {"TestDesign", A, list(exitListA()), none, {}, &exitListD()},
        {"FResolusi1024", A, list(exitListA()), none, {}, nullptr},
        {"FDisplayAjaNew_1920_1080", nullptr, none, thisBoard, {}, A},
        {"FDisplayAjaNew", nullptr, none, thisBoard, {}, A},
        {"FAntrianRes1024_768", nullptr, list(exitListA()), none, {}, A},
        {"TestDesignNoKursNew_1920_1080", nullptr, none, thisBoard, {}, A},
        {"TestDesignNoKursNew", nullptr, none, thisBoard, {}, A},
        {"TestDesignNoKurs1024", nullptr, none, thisBoard, {}, A},
        {"FQuickService_1920_1080", A, nothing, list(exitListE()), {}, &exitListD()},
        {"FQuickService", A, nothing, list(exitListE()), {}, nullptr},
        {"TestDesignCS", A, nothing, end, {"LblC1", "LblCS1"}, &exitListC()},
        {"FDisplay2", &exitListB(), list(exitListA()), none, {}, &exitListB()},
        {"TestDesignNoKurs", nullptr, none, thisBoard, {}, A},
    };
    return all;
}

// Matches the form name exactly, letter case included; a form without a row gives nullptr, so
// callers must test the result.
const BoardExits* exitsOf(const std::string& form)
{
    for (const auto& e : boardExits())
        if (e.form == form)
            return &e;
    return nullptr;
}

void unloadListAndEnd(Forms& forms, const FormList& list)
{
    for (const auto& name : list)
        forms.unload(name);
    // Must not return, because this function is declared noreturn.
    forms.endProgram(0);
}

void passwordExit(Forms& forms, BoardForm& form, const FormList& list)
{
    const std::string answer =
        services::InputBoxPass("Type your password here.", "Password Required", "", 0, 0, "", 0);
    // Turned away before the comparison, so an empty answer does nothing whatever password is
    // configured.
    if (answer.empty())
        return;
    // Compared exactly, letter case and blanks included; never shown or logged.
    if (answer != startup::config().exitPassword)
        return;
    // Has to come first: the call below does not return, so a step placed after it would not run.
    services::Batasi_Mouse(2, &form);
    unloadListAndEnd(forms, list);
}

namespace {

// None gives an empty Handler, which tests false in attachExits, so nothing is attached. Nothing
// gives a real handler with an empty body, which is attached and makes the click a no-op.
Handler actionHandler(Forms& forms, const ExitAction& action)
{
    switch (action.kind) {
    case ExitAction::None: return {};
    case ExitAction::Nothing: return [](BoardForm&) {};
    case ExitAction::ListThenEnd: {
        const FormList* list = action.list;
        return [&forms, list](BoardForm&) { unloadListAndEnd(forms, *list); };
    }
    case ExitAction::ThisBoard:
        return [&forms](BoardForm& f) {
            // Its own Form_Unload ends the program after its list.
            forms.unload(f.formName());
            // Reached only if the unload returns; the program then ends here all the same.
            forms.endProgram(0);
        };
    case ExitAction::End: return [&forms](BoardForm&) { forms.endProgram(0); };
    }
    return {};
}

} // namespace

void attachExits(Forms& forms)
{
    for (const auto& e : boardExits()) {
        // Boards with a null password list, such as FDisplayAjaNew, get no LblBatasan_Click
        // handler.
        if (e.passwordList) {
            const FormList* list = e.passwordList;
            forms.attach(e.form, "LblBatasan_Click",
                         [&forms, list](BoardForm& f) { passwordExit(forms, f, *list); });
        }
        if (Handler h = actionHandler(forms, e.image3))
            forms.attach(e.form, "Image3_Click", h);
        if (Handler h = actionHandler(forms, e.lblJam))
            forms.attach(e.form, "LblJam_Click", h);
        // For TestDesignCS this attaches LblC1_Click and LblCS1_Click.
        for (const auto& control : e.endClicks)
            forms.attach(e.form, control + "_Click", [&forms](BoardForm&) { forms.endProgram(0); });
        // May be null, as for FResolusi1024: closing that board then ends the program without
        // unloading other forms.
        const FormList* closing = e.closingList;
        forms.attach(e.form, "Form_Unload", [&forms, closing](BoardForm&) {
            if (closing)
                for (const auto& name : *closing)
                    forms.unload(name);
            forms.endProgram(0);
        });
    }
}

} // namespace boards
