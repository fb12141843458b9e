/*
 * Connects the clicks and the unloading of each board to the ways of ending the program, as its
 * variant's exits describe them. attachExits registers the handlers once per variant; they run
 * later, and those that close forms unload their list before calling endProgram. The password
 * route joins the same path only after the typed answer matches the configured one.
 */
#include "app/exits.h"

#include "boards/forms.h"
#include "services/passchar.h"
#include "services/pointerclip.h"
#include "settings/config.h"

namespace app {

using namespace boards;

void unloadListAndEnd(Forms& forms, const FormList& list)
{
    for (const auto& name : list)
        forms.unload(name);
    forms.endProgram(0);
}

void passwordExit(Forms& forms, BoardForm& form, const FormList& list)
{
    const std::string answer =
        services::InputBoxPass("Type your password here.", "Password Required", "", 0, 0, "", 0);
    // An empty answer leaves the board running before any comparison, even if the configured
    // password is empty as well.
    if (answer.empty())
        return;
    // Compared exactly, letter case and blanks included; never shown or logged.
    if (answer != settings::config().exitPassword)
        return;
    services::Batasi_Mouse(2, &form);
    unloadListAndEnd(forms, list);
}

namespace {

Handler actionHandler(Forms& forms, const ExitAction& action)
{
    switch (action.kind) {
    // None yields an empty handler, which attachExits tests as false and does not attach; Nothing
    // yields a real handler that ignores the click.
    case ExitAction::None: return {};
    case ExitAction::Nothing: return [](BoardForm&) {};
    case ExitAction::ListThenEnd: {
        // The handler copies the pointer, because the action reference ends with this call. The
        // list itself is not copied, so it must outlive the attached handlers.
        const FormList* list = action.list;
        return [&forms, list](BoardForm&) { unloadListAndEnd(forms, *list); };
    }
    case ExitAction::ThisBoard:
        return [&forms](BoardForm& f) {
            // Its own Form_Unload ends the program after its list.
            forms.unload(f.formName());
            forms.endProgram(0);
        };
    case ExitAction::End: return [&forms](BoardForm&) { forms.endProgram(0); };
    }
    return {};
}

} // namespace

void attachExits(Forms& forms)
{
    for (const Variant& v : variants()) {
        // Boards of the Bare family get no handler here, not even Form_Unload.
        if (v.family == Family::Bare)
            continue;
        const Exits& e = v.exits;
        if (e.password) {
            const FormList* list = e.password;
            forms.attach(v.form, "LblBatasan_Click",
                         [&forms, list](BoardForm& f) { passwordExit(forms, f, *list); });
        }
        if (Handler h = actionHandler(forms, e.image3))
            forms.attach(v.form, "Image3_Click", h);
        if (Handler h = actionHandler(forms, e.lblJam))
            forms.attach(v.form, "LblJam_Click", h);
        for (const auto& control : e.endClicks)
            forms.attach(v.form, control + "_Click", [&forms](BoardForm&) { forms.endProgram(0); });
        // May be null: unloading the board then ends the program without unloading other forms
        // first.
        const FormList* closing = e.closing;
        forms.attach(v.form, "Form_Unload", [&forms, closing](BoardForm&) {
            if (closing)
                for (const auto& name : *closing)
                    forms.unload(name);
            forms.endProgram(0);
        });
    }
}

} // namespace app
