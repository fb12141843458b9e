/*
 * Checks what happens when a board is left: which forms are unloaded, in which order, and whether
 * the program ends. A table holds the expected result for each board and exit; the fixture opens
 * all the boards, swaps their Form_Unload handlers for recorders, raises one event and compares
 * the recording with the table. An ending program shows up as a ProgramEnded exception, so the
 * test process survives it. Boards, handlers and settings are shared by the whole process, so each
 * round has to restore them before it opens the boards. The remaining tests cover the password
 * comparison, the InputBoxPass function and the dialog that hides the typed text.
 */
#include "app_test.h"

#include "app/exits.h"
#include "services/passchar.h"
#include "settings/config.h"
#include "support/doubles.h"
#include "support/platform_doubles.h"

#include <QDir>
#include <QInputDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <map>

namespace {

using support::ProgramEnded;
using List = std::vector<std::string>;

// The result of one event. The defaulted comparison covers the order of the unloads as well as the
// end flag, so the same forms unloaded in another order count as a failure.
struct Outcome {
    List unloads; // Form_Unload runs in order; "*" marks the board's own
    bool ended = false;
    bool operator==(const Outcome&) const = default;
};

// GoogleTest prints a failed comparison through this operator, which it finds because it stands in
// the same namespace as Outcome. kStays prints as "running after []", and a program that ended
// after one unload as "ended after [FDisplay2 ]".
std::ostream& operator<<(std::ostream& os, const Outcome& o)
{
    os << (o.ended ? "ended after [" : "running after [");
    for (const auto& u : o.unloads)
        os << u << ' ';
    return os << ']';
}

const Outcome kStays{};           // no handler, or one without effect
const Outcome kEnds{{}, true};    // the program ends at once

// What each exit of each board gives while all fourteen boards are open and
// the board under test keeps its real Form_Unload: the forms unloaded, in
// order, and whether the program ended. The password exit is answered with
// the right password.
struct Expected {
    const char* form;
    Outcome password; // LblBatasan_Click
    Outcome image3;   // Image3_Click
    Outcome lblJam;   // LblJam_Click
    Outcome lblC1;    // LblC1_Click
    Outcome lblCS1;   // LblCS1_Click
    Outcome unload;   // Form_Unload
};

// A form without "*" has a recorder for its Form_Unload, so its own cascade does not run and the
// lists show just what the tested board unloads. A form already unloaded is not listed twice:
// closing TestDesign directly gives "TestDesign*", FDisplay2, FResolusi1024, TestDesignCS and so
// on, while its password exit unloads FDisplay2 and FResolusi1024 first, and they do not come
// again after "TestDesign*". The order of the rows is also the order in which openAll loads the
// boards.
const Expected kExpected[] = {
    {"TestDesign_1920_1080",
     /* LblBatasan_Click */ {{"FDisplay2", "FResolusi1024", "TestDesign"}, true},
     /* Image3_Click */ {{"FDisplay2", "FResolusi1024", "TestDesign"}, true},
     /* LblJam_Click */ kStays,
     /* LblC1_Click */ kStays,
     /* LblCS1_Click */ kStays,
     /* Form_Unload */ {{"TestDesign_1920_1080*", "FDisplay2", "FResolusi1024", "TestDesign", "TestDesignCS", "TestDesignNoKursNew", "TestDesignNoKursNew_1920_1080"}, true}},
    {"TestDesign",
     /* LblBatasan_Click */ {{"FDisplay2", "FResolusi1024", "TestDesign*", "TestDesignCS", "TestDesignNoKursNew", "TestDesignNoKursNew_1920_1080"}, true},
     /* Image3_Click */ {{"FDisplay2", "FResolusi1024", "TestDesign*", "TestDesignCS", "TestDesignNoKursNew", "TestDesignNoKursNew_1920_1080"}, true},
     /* LblJam_Click */ kStays,
     /* LblC1_Click */ kStays,
     /* LblCS1_Click */ kStays,
     /* Form_Unload */ {{"TestDesign*", "FDisplay2", "FResolusi1024", "TestDesignCS", "TestDesignNoKursNew", "TestDesignNoKursNew_1920_1080"}, true}},
    {"FResolusi1024",
     /* LblBatasan_Click */ {{"FDisplay2", "FResolusi1024*"}, true},
     /* Image3_Click */ {{"FDisplay2", "FResolusi1024*"}, true},
     /* LblJam_Click */ kStays,
     /* LblC1_Click */ kStays,
     /* LblCS1_Click */ kStays,
     /* Form_Unload */ {{"FResolusi1024*"}, true}},
    {"FDisplayAjaNew_1920_1080",
     /* LblBatasan_Click */ kStays,
     /* Image3_Click */ kStays,
     /* LblJam_Click */ {{"FDisplayAjaNew_1920_1080*", "FDisplay2", "FResolusi1024", "TestDesign"}, true},
     /* LblC1_Click */ kStays,
     /* LblCS1_Click */ kStays,
     /* Form_Unload */ {{"FDisplayAjaNew_1920_1080*", "FDisplay2", "FResolusi1024", "TestDesign"}, true}},
    {"FDisplayAjaNew",
     /* LblBatasan_Click */ kStays,
     /* Image3_Click */ kStays,
     /* LblJam_Click */ {{"FDisplayAjaNew*", "FDisplay2", "FResolusi1024", "TestDesign"}, true},
     /* LblC1_Click */ kStays,
     /* LblCS1_Click */ kStays,
     /* Form_Unload */ {{"FDisplayAjaNew*", "FDisplay2", "FResolusi1024", "TestDesign"}, true}},
    {"FAntrianRes1024_768",
     /* LblBatasan_Click */ kStays,
     /* Image3_Click */ {{"FDisplay2", "FResolusi1024", "TestDesign"}, true},
     /* LblJam_Click */ kStays,
     /* LblC1_Click */ kStays,
     /* LblCS1_Click */ kStays,
     /* Form_Unload */ {{"FAntrianRes1024_768*", "FDisplay2", "FResolusi1024", "TestDesign"}, true}},
    {"TestDesignNoKursNew_1920_1080",
     /* LblBatasan_Click */ kStays,
     /* Image3_Click */ kStays,
     /* LblJam_Click */ {{"TestDesignNoKursNew_1920_1080*", "FDisplay2", "FResolusi1024", "TestDesign"}, true},
     /* LblC1_Click */ kStays,
     /* LblCS1_Click */ kStays,
     /* Form_Unload */ {{"TestDesignNoKursNew_1920_1080*", "FDisplay2", "FResolusi1024", "TestDesign"}, true}},
    {"TestDesignNoKursNew",
     /* LblBatasan_Click */ kStays,
     /* Image3_Click */ kStays,
     /* LblJam_Click */ {{"TestDesignNoKursNew*", "FDisplay2", "FResolusi1024", "TestDesign"}, true},
     /* LblC1_Click */ kStays,
     /* LblCS1_Click */ kStays,
     /* Form_Unload */ {{"TestDesignNoKursNew*", "FDisplay2", "FResolusi1024", "TestDesign"}, true}},
    {"TestDesignNoKurs1024",
     /* LblBatasan_Click */ kStays,
     /* Image3_Click */ kStays,
     /* LblJam_Click */ {{"TestDesignNoKurs1024*", "FDisplay2", "FResolusi1024", "TestDesign"}, true},
     /* LblC1_Click */ kStays,
     /* LblCS1_Click */ kStays,
     /* Form_Unload */ {{"TestDesignNoKurs1024*", "FDisplay2", "FResolusi1024", "TestDesign"}, true}},
    {"FQuickService_1920_1080",
     /* LblBatasan_Click */ {{"FDisplay2", "FResolusi1024", "TestDesign"}, true},
     /* Image3_Click */ kStays,
     /* LblJam_Click */ {{"TestDesign_1920_1080", "TestDesign", "FResolusi1024", "FDisplayAjaNew_1920_1080", "FDisplayAjaNew", "FAntrianRes1024_768", "TestDesignNoKursNew_1920_1080", "TestDesignNoKursNew", "TestDesignNoKurs1024", "FQuickService_1920_1080*", "FDisplay2", "TestDesignCS"}, true},
     /* LblC1_Click */ kStays,
     /* LblCS1_Click */ kStays,
     /* Form_Unload */ {{"FQuickService_1920_1080*", "FDisplay2", "FResolusi1024", "TestDesign", "TestDesignCS", "TestDesignNoKursNew", "TestDesignNoKursNew_1920_1080"}, true}},
    {"FQuickService",
     /* LblBatasan_Click */ {{"FDisplay2", "FResolusi1024", "TestDesign"}, true},
     /* Image3_Click */ kStays,
     /* LblJam_Click */ {{"TestDesign_1920_1080", "TestDesign", "FResolusi1024", "FDisplayAjaNew_1920_1080", "FDisplayAjaNew", "FAntrianRes1024_768", "TestDesignNoKursNew_1920_1080", "TestDesignNoKursNew", "TestDesignNoKurs1024", "FQuickService_1920_1080"}, true},
     /* LblC1_Click */ kStays,
     /* LblCS1_Click */ kStays,
     /* Form_Unload */ {{"FQuickService*"}, true}},
    {"TestDesignCS",
     /* LblBatasan_Click */ {{"FDisplay2", "FResolusi1024", "TestDesign"}, true},
     /* Image3_Click */ kStays,
     /* LblJam_Click */ kEnds,
     /* LblC1_Click */ kEnds,
     /* LblCS1_Click */ kEnds,
     /* Form_Unload */ {{"TestDesignCS*", "FDisplay2", "FResolusi1024", "TestDesign"}, true}},
    {"FDisplay2",
     /* LblBatasan_Click */ {{"FDisplay2*", "FResolusi1024", "TestDesign", "FAntrianRes1024_768"}, true},
     /* Image3_Click */ {{"FDisplay2*", "FResolusi1024", "TestDesign", "FAntrianRes1024_768"}, true},
     /* LblJam_Click */ kStays,
     /* LblC1_Click */ kStays,
     /* LblCS1_Click */ kStays,
     /* Form_Unload */ {{"FDisplay2*", "FResolusi1024", "TestDesign", "FAntrianRes1024_768"}, true}},
    {"TestDesignNoKurs",
     /* LblBatasan_Click */ kStays,
     /* Image3_Click */ kStays,
     /* LblJam_Click */ {{"TestDesignNoKurs*", "FDisplay2", "FResolusi1024", "TestDesign"}, true},
     /* LblC1_Click */ kStays,
     /* LblCS1_Click */ kStays,
     /* Form_Unload */ {{"TestDesignNoKurs*", "FDisplay2", "FResolusi1024", "TestDesign"}, true}},
};

// Runs exits against the real board forms, with scripted answers for the password box and a
// recording pointer. The handlers that openAll attaches write into this object, so they must not
// outlive it.
struct ExitTest : ::testing::Test {
    // The order matters: resetForms drops attached handlers, so attachExits has to come after it.
    // The fresh Config removes an exit password that an earlier test may have set.
    void SetUp() override
    {
        support::application();
        apptest::resetForms();
        settings::config() = settings::Config();
        app::attachExits(boards::forms());
    }
    // Takes the recorders, which hold a pointer to this fixture, off the shared forms before the
    // fixture is destroyed; a later unload would otherwise call into a dead object.
    void TearDown() override { apptest::resetForms(); }

    // Every board open; each Form_Unload records itself, the board under test
    // keeps its real one.
    void openAll(const std::string& under)
    {
        // Expects the real handlers to be in place, so attachExits must run before each call.
        // Otherwise the handler picked up as the real one would be a recorder or wrapper from the
        // round before.
        auto& forms = boards::forms();
        for (const auto& r : kExpected) {
            const std::string name = r.form;
            if (name == under) {
                // Kept as a copy, because the wrapper is attached under the same event name and
                // calls the real handler itself.
                auto real = forms.handlers(name).at("Form_Unload");
                forms.attach(name, "Form_Unload", [this, real, name](boards::BoardForm& f) {
                    // Recorded before the real handler runs, since that handler may unload further
                    // forms or end the program by an exception. This is why the starred name
                    // stands ahead of its cascade in the table.
                    outcome.unloads.push_back(name + "*");
                    real(f);
                });
            } else {
                forms.attach(name, "Form_Unload",
                             [this, name](boards::BoardForm&) { outcome.unloads.push_back(name); });
            }
            // Loaded after its handler is attached. A board that an earlier event unloaded is
            // opened again here, so each event starts with all fourteen open.
            apptest::load(name);
        }
    }

    // Runs one event of a board; the outcome is what it unloaded and whether
    // it ended the program.
    Outcome run(const std::string& form, const std::string& event)
    {
        // Clears what earlier events recorded. The outcome is a member and not a local because the
        // recorders write to it while the event runs, and what they wrote survives the exception.
        outcome = {};
        try {
            // Closing goes through the forms' own unload, as when one board closes another; the
            // clicks are raised on the board, which must therefore be loaded, as find's result is
            // used unchecked.
            if (event == "Form_Unload")
                boards::forms().unload(form);
            else
                boards::forms().find(form)->raise(event);
        } catch (const ProgramEnded& e) {
            // Leaving by an exit is a normal end, so the status must be 0, unlike a failed start.
            EXPECT_EQ(e.exitCode, 0);
            outcome.ended = true;
        }
        return outcome;
    }

    support::Doubles doubles;
    // Declared before installedBoxes, which is initialised from it: members are built in the order
    // of declaration, so swapping the two would install a pointer not yet constructed. The same
    // holds for pointer and installedPointer.
    std::shared_ptr<apptest::ScriptedInputBoxes> boxes = std::make_shared<apptest::ScriptedInputBoxes>();
    support::Installed<platform::ui::InputBoxes> installedBoxes{platform::ui::setInputBoxes, boxes};
    std::shared_ptr<support::RecordingPointer> pointer = std::make_shared<support::RecordingPointer>();
    support::Installed<platform::os::Pointer> installedPointer{platform::os::setPointer, pointer};
    // Filled by the handlers from openAll, reset and returned by run.
    Outcome outcome;
};

// Goes through 14 boards with 6 events each, 84 rounds in one test. The two traces name the board
// and the event of a failing round.
TEST_F(ExitTest, EveryExitOfEveryBoard)
{
    for (const auto& row : kExpected) {
        SCOPED_TRACE(row.form);
        const std::pair<const char*, const Outcome&> events[] = {
            {"LblBatasan_Click", row.password}, {"Image3_Click", row.image3}, {"LblJam_Click", row.lblJam},
            {"LblC1_Click", row.lblC1},         {"LblCS1_Click", row.lblCS1}, {"Form_Unload", row.unload},
        };
        for (const auto& [event, expected] : events) {
            SCOPED_TRACE(event);
            // Back to the real handlers; forms unloaded by the last event are
            // opened again.
            app::attachExits(boards::forms());
            // No event loop runs here, so forms waiting for deferred deletion are deleted
            // explicitly before the boards are opened again.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            openAll(row.form);
            boxes->asked.clear();
            // One answer a round: a second question would get Cancel, and would also show in the
            // count of boxes asked. Assigning the list drops an answer that the last round left
            // unused.
            boxes->answers = {std::string("garpundi486")};
            pointer->calls.clear();
            EXPECT_EQ(run(row.form, event), expected);
            // Every password exit ends the program when its answer is right.
            const bool password = std::string(event) == "LblBatasan_Click" && expected.ended;
            // A board whose table entry is kStays for this click must not even ask for the
            // password, so the count expected there is 0.
            EXPECT_EQ(boxes->asked.size(), password ? 1u : 0u);
            // Only the password exit releases the pointer, before it unloads.
            EXPECT_EQ(pointer->calls, password ? List{"release"} : List{});
        }
    }
}

// Tries the right password, then near misses: another letter case, a space after or before it, one
// character short, an empty text and Cancel. None of the near misses may end the program.
TEST_F(ExitTest, ThePasswordMustMatchExactly)
{
    struct Case {
        std::optional<std::string> answer;
        bool ends;
    } cases[] = {
        {std::string("garpundi486"), true}, {std::string("Garpundi486"), false}, {std::string("garpundi486 "), false},
        {std::string(" garpundi486"), false}, {std::string("garpundi48"), false}, {std::string(""), false},
        {std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or("(cancel)"));
        // Each case starts from fresh forms, because the accepted password has already unloaded
        // some.
        apptest::resetForms();
        app::attachExits(boards::forms());
        auto& board = apptest::load("TestDesign");
        boxes->asked.clear();
        boxes->answers = {c.answer};
        pointer->calls.clear();
        // Capturing starts before the click and ends after the exception is caught, so output
        // written on the way out is included, and both streams are given back in either case.
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        bool ended = false;
        try {
            board.raise("LblBatasan_Click");
        } catch (const ProgramEnded&) {
            ended = true;
        }
        const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(ended, c.ends);
        // Looks for the leading letters and not the whole password, so that a logged near miss,
        // such as the one that is a character short, is found too.
        EXPECT_EQ(out.find("garpundi"), std::string::npos) << out;
        // Stops the test here when no box was asked, since the next line reads the first request.
        ASSERT_EQ(boxes->asked.size(), 1u);
        const auto& asked = boxes->asked[0];
        EXPECT_EQ(asked.prompt, "Type your password here.");
        EXPECT_EQ(asked.title, "Password Required");
        EXPECT_EQ(asked.defaultText, "");
        EXPECT_TRUE(asked.masked);
        EXPECT_FALSE(asked.position.has_value());
        EXPECT_EQ(pointer->calls, c.ends ? List{"release"} : List{});
        // Holds for the right password as well: the board still counts as loaded when the program
        // ends.
        EXPECT_EQ(boards::forms().isLoaded("TestDesign"), true);
        // A wrong password is refused silently, without a message box.
        EXPECT_TRUE(doubles.boxes->shown.empty());
    }
    // The setting names another password.
    apptest::resetForms();
    app::attachExits(boards::forms());
    // Set after the exits were attached, so the password cannot have been fixed at that moment.
    // The next test's SetUp puts the default back.
    settings::config().exitPassword = "Kunci Cabang 7";
    auto& board = apptest::load("FResolusi1024");
    // Used up in order, one for each click. The first is the default password, which must now be
    // refused: the setting replaces it and does not add a second one.
    boxes->answers = {std::string("garpundi486"), std::string("Kunci Cabang 7")};
    EXPECT_NO_THROW(board.raise("LblBatasan_Click"));
    EXPECT_THROW(board.raise("LblBatasan_Click"), ProgramEnded);
}

TEST(PasswordBox, InputBoxPassAsksMaskedAndReturnsTheText)
{
    auto boxes = std::make_shared<apptest::ScriptedInputBoxes>();
    support::Installed<platform::ui::InputBoxes> installed{platform::ui::setInputBoxes, boxes};
    boxes->answers = {std::string("s3cret"), std::nullopt, std::string("")};
    EXPECT_EQ(services::InputBoxPass("P", "T", "d", 0, 4500, "help.hlp", 7), "s3cret");
    // Cancel gives an empty text, just as an empty answer does on the next line, so a caller
    // cannot tell the two apart.
    EXPECT_EQ(services::InputBoxPass("P", "T", "", 1500, 3000, "", 0), "");
    EXPECT_EQ(services::InputBoxPass("P", "T", "", 0, 0, "", 0), "");
    ASSERT_EQ(boxes->asked.size(), 3u);
    EXPECT_EQ(boxes->asked[0].prompt, "P");
    EXPECT_EQ(boxes->asked[0].title, "T");
    EXPECT_EQ(boxes->asked[0].defaultText, "d");
    EXPECT_TRUE(boxes->asked[0].masked);
    EXPECT_FALSE(boxes->asked[0].position.has_value()); // x 0: the toolkit's place, whatever y is
    // A pixel is 15 twips here: 1500 / 15 = 100 and 3000 / 15 = 200.
    EXPECT_EQ(boxes->asked[1].position, QPoint(100, 200)); // twips to pixels

    // Stands for a dialog that cannot be shown. InputBoxPass must swallow the exception and return
    // an empty text, the same as for Cancel.
    struct Failing final : platform::ui::InputBoxes {
        std::optional<std::string> ask(const platform::ui::InputBoxRequest&) override
        {
            throw std::runtime_error("no dialog");
        }
    };
    // Installed over the recording boxes above; being declared later, it is destroyed first.
    support::Installed<platform::ui::InputBoxes> failing{platform::ui::setInputBoxes, std::make_shared<Failing>()};
    EXPECT_EQ(services::InputBoxPass("P", "T", "", 0, 0, "", 0), "");
}

TEST(PasswordBox, TheDialogShowsAStarForEveryCharacter)
{
    support::application();
    // The fields are prompt, title, default text, masked and position; the empty braces leave the
    // position unset.
    auto dialog = platform::ui::makeInputDialog({"Type your password here.", "Password Required", "", true, {}});
    auto* edit = dialog->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    dialog->resize(320, 120);
    dialog->show();
    edit->setText("garpundi486");
    EXPECT_EQ(dialog->textValue(), "garpundi486");
    // The text has 11 characters, so 11 stars are shown, while textValue above still gives the
    // real text.
    EXPECT_EQ(edit->displayText(), QString(11, u'*'));
    EXPECT_EQ(dialog->windowTitle(), "Password Required");
    EXPECT_EQ(dialog->labelText(), "Type your password here.");
    // The picture is kept beside the test executable for a look by eye; the test checks just that
    // it could be saved.
    const QString shots = QString::fromStdString(platform::os::executableFolder()) + "/test-pictures";
    QDir().mkpath(shots);
    EXPECT_TRUE(dialog->grab().save(shots + "/password-box.png"));
    dialog->hide();

    // The counterpart: unmasked, the default text is readable in the field, and a given position
    // is applied as it is, in pixels.
    auto plain = platform::ui::makeInputDialog({"Nama", "Judul", "abc", false, QPoint(40, 50)});
    EXPECT_EQ(plain->findChild<QLineEdit*>()->displayText(), "abc");
    EXPECT_EQ(plain->pos(), QPoint(40, 50));
}

} // namespace
