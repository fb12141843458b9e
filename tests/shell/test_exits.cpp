/*
 * Clicks through the exits of the board forms and compares what each one unloads, and whether it
 * ends the program, with an expectation worked out from tables in the test. A small model walks
 * those tables, while the fixture opens all the forms with recording unload handlers, raises one
 * event and collects the result. Ending the program arrives as a ProgramEnded exception, so a test
 * goes on after it. Forms, configuration, input boxes and pointer are shared state, which is why
 * the fixture and the loops put them back before a new case. The last tests take the password box
 * alone, first with scripted answers and then as a real Qt dialog.
 */
#include "shell_test.h"

#include "boards/shell/exits.h"
#include "services/passchar.h"
#include "startup/config.h"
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

// The unload lists and the exits of each board, written out here as the
// board family's table has them.
const std::map<std::string, List> kLists = {
    {"A", {"FDisplay2", "FResolusi1024", "TestDesign"}},
    {"B", {"FDisplay2", "FResolusi1024", "TestDesign", "FAntrianRes1024_768"}},
    {"C", {"FDisplay2", "FResolusi1024", "TestDesign", "TestDesignCS"}},
    {"D",
     {"FDisplay2", "FResolusi1024", "TestDesign", "TestDesignCS", "TestDesignNoKursNew",
      "TestDesignNoKursNew_1920_1080"}},
    {"E",
     {"TestDesign_1920_1080", "TestDesign", "FResolusi1024", "FDisplayAjaNew_1920_1080", "FDisplayAjaNew",
      "FAntrianRes1024_768", "TestDesignNoKursNew_1920_1080", "TestDesignNoKursNew", "TestDesignNoKurs1024",
      "FQuickService_1920_1080"}},
    {"", {}},
};

// A letter is a key of kLists. "self" unloads just the board, whose own Form_Unload then runs;
// "end" ends the program with no unload at all. "-" and "nothing" both expect no effect.
struct Row {
    const char* form;
    const char* password; // list of LblBatasan_Click, "-" none
    const char* image3;   // list, "nothing", "-"
    const char* lblJam;   // list, "self", "end", "-"
    List endClicks;
    const char* closing;  // list of Form_Unload ("" : only the end)
};

// These rows are also the full set of forms that openAll loads and that expectedUnload takes as
// open, so a form named in kLists needs a row here or it is skipped as not open.
const Row kTable[] = {
    {"TestDesign_1920_1080", "A", "A", "-", {}, "D"},
    {"TestDesign", "A", "A", "-", {}, "D"},
    {"FResolusi1024", "A", "A", "-", {}, ""},
    {"FDisplayAjaNew_1920_1080", "-", "-", "self", {}, "A"},
    {"FDisplayAjaNew", "-", "-", "self", {}, "A"},
    {"FAntrianRes1024_768", "-", "A", "-", {}, "A"},
    {"TestDesignNoKursNew_1920_1080", "-", "-", "self", {}, "A"},
    {"TestDesignNoKursNew", "-", "-", "self", {}, "A"},
    {"TestDesignNoKurs1024", "-", "-", "self", {}, "A"},
    {"FQuickService_1920_1080", "A", "nothing", "E", {}, "D"},
    {"FQuickService", "A", "nothing", "E", {}, ""},
    {"TestDesignCS", "A", "nothing", "end", {"LblC1", "LblCS1"}, "C"},
    {"FDisplay2", "B", "A", "-", {}, "B"},
    {"TestDesignNoKurs", "-", "-", "self", {}, "A"},
};

struct Outcome {
    List unloads; // Form_Unload runs in order; "*" marks the board's own
    bool ended = false;
    bool operator==(const Outcome&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints both outcomes when a comparison
// fails, so it has to stay in the namespace of Outcome.
std::ostream& operator<<(std::ostream& os, const Outcome& o)
{
    os << (o.ended ? "ended after [" : "running after [");
    for (const auto& u : o.unloads)
        os << u << ' ';
    return os << ']';
}

// What unloading `list` from `board` must give while every form is open:
// forms are unloaded in order; the board's own Form_Unload unloads its
// closing list (skipping forms no longer open and itself) and ends there.
Outcome expectedUnload(const List& list, const Row& board)
{
    // TestDesign with list A gives FDisplay2, FResolusi1024, TestDesign*, and then from its
    // closing list D only what is still open: TestDesignCS, TestDesignNoKursNew and
    // TestDesignNoKursNew_1920_1080.
    Outcome o;
    std::set<std::string> open;
    for (const auto& r : kTable)
        open.insert(r.form);
    for (const auto& name : list) {
        if (!open.count(name))
            continue;
        // Taken out before the closing list is walked, so a board that stands in its own closing
        // list is not unloaded a second time.
        open.erase(name);
        if (name != board.form) {
            o.unloads.push_back(name);
            continue;
        }
        o.unloads.push_back(name + "*");
        for (const auto& c : kLists.at(board.closing))
            if (open.count(c)) {
                open.erase(c);
                o.unloads.push_back(c);
            }
        // The board's own Form_Unload ends the program, so the rest of the outer list is never
        // reached. FDisplay2 comes first in list A: the outcome is FDisplay2* followed by
        // FResolusi1024, TestDesign and FAntrianRes1024_768, all three from its closing list B.
        break;
    }
    // Also reached when the board is not in the list, as for FAntrianRes1024_768 with list A: the
    // three forms go, its closing list plays no part, and the exit itself ends the program.
    o.ended = true;
    return o;
}

Outcome expectedFor(const Row& board, const std::string& what)
{
    if (what == "-" || what == "nothing")
        return {};
    if (what == "end")
        return {{}, true};
    if (what == "self")
        return expectedUnload({board.form}, board);
    // An unknown letter makes at() throw, so a typing error in kTable fails the test instead of
    // passing as an empty list.
    return expectedUnload(kLists.at(what), board);
}

struct ExitTest : ::testing::Test {
    void SetUp() override
    {
        support::application();
        shelltest::resetForms();
        // Drops an exitPassword that an earlier test of this fixture has set.
        startup::config() = startup::Config();
        boards::attachExits(boards::forms());
    }
    void TearDown() override { shelltest::resetForms(); }

    // Every board open; each Form_Unload records itself, the board under test
    // keeps its real one.
    void openAll(const std::string& under)
    {
        auto& forms = boards::forms();
        for (const auto& r : kTable) {
            const std::string name = r.form;
            if (name == under) {
                // A copy, taken before the recorder is attached under the same event name; the
                // recorder needs it to call the real handler.
                auto real = forms.handlers(name).at("Form_Unload");
                forms.attach(name, "Form_Unload", [this, real, name](boards::BoardForm& f) {
                    // Recorded before the real handler runs, because that one unloads further
                    // forms, which record themselves, and then leaves by an exception. Recorded
                    // afterwards, the entry would never be written.
                    outcome.unloads.push_back(name + "*");
                    real(f);
                });
            } else {
                forms.attach(name, "Form_Unload",
                             [this, name](boards::BoardForm&) { outcome.unloads.push_back(name); });
            }
            shelltest::load(name);
        }
    }

    // Runs one event of a board; the outcome is what it unloaded and whether
    // it ended the program.
    Outcome run(const std::string& form, const std::string& event)
    {
        // The recorders write into this member, so it is emptied before the event and must not
        // carry over the unloads of the last one.
        outcome = {};
        try {
            if (event == "Form_Unload")
                boards::forms().unload(form);
            else
                boards::forms().find(form)->raise(event);
        } catch (const ProgramEnded& e) {
            EXPECT_EQ(e.exitCode, 0);
            outcome.ended = true;
        }
        return outcome;
    }

    support::Doubles doubles;
    // Members are built in the order they are declared, so each double stands before the Installed
    // that takes it.
    std::shared_ptr<shelltest::ScriptedInputBoxes> boxes = std::make_shared<shelltest::ScriptedInputBoxes>();
    support::Installed<platform::ui::InputBoxes> installedBoxes{platform::ui::setInputBoxes, boxes};
    std::shared_ptr<support::RecordingPointer> pointer = std::make_shared<support::RecordingPointer>();
    support::Installed<platform::os::Pointer> installedPointer{platform::os::setPointer, pointer};
    Outcome outcome;
};

TEST_F(ExitTest, EveryExitOfEveryBoard)
{
    for (const auto& row : kTable) {
        SCOPED_TRACE(row.form);
        struct Event {
            std::string name;
            std::string what;
        };
        std::vector<Event> events = {{"LblBatasan_Click", row.password},
                                     {"Image3_Click", row.image3},
                                     {"LblJam_Click", row.lblJam},
                                     {"Form_Unload", *row.closing ? row.closing : ""}};
        // The part before the underscore is looked up in endClicks: "LblC1_Click" gives "LblC1",
        // which only TestDesignCS lists. On the other boards the click must change nothing.
        for (const char* click : {"LblC1_Click", "LblCS1_Click"}) {
            const bool ends = std::find(row.endClicks.begin(), row.endClicks.end(),
                                        std::string(click).substr(0, std::string(click).find('_'))) !=
                              row.endClicks.end();
            events.push_back({click, ends ? "end" : "-"});
        }
        for (const auto& e : events) {
            SCOPED_TRACE(e.name);
            // Back to the real handlers; forms unloaded by the last event are
            // opened again.
            boards::attachExits(boards::forms());
            // Qt carries out a deleteLater only when its event is delivered, and no event loop
            // runs here, so forms waiting for deletion are deleted now, before the boards are
            // opened again.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            openAll(row.form);
            boxes->asked.clear();
            boxes->answers = {std::string("garpundi486")};
            pointer->calls.clear();
            // Form_Unload is worked out from the board itself and not from its closing letter,
            // since the board's own entry has to come first in the outcome.
            const Outcome expected = e.name == "Form_Unload" ? expectedUnload({row.form}, row) : expectedFor(row, e.what);
            EXPECT_EQ(run(row.form, e.name), expected);
            const bool password = e.name == "LblBatasan_Click" && e.what != "-";
            EXPECT_EQ(boxes->asked.size(), password ? 1u : 0u);
            // Only the password exit releases the pointer, before it unloads.
            EXPECT_EQ(pointer->calls, password ? List{"release"} : List{});
        }
    }
}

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
        // The board is still loaded after the previous case, whichever way that ended, so each
        // case starts from closed forms.
        shelltest::resetForms();
        boards::attachExits(boards::forms());
        auto& board = shelltest::load("TestDesign");
        boxes->asked.clear();
        boxes->answers = {c.answer};
        pointer->calls.clear();
        // Capturing starts after the board is loaded, so the output searched for the password is
        // that of the click alone.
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
        EXPECT_EQ(out.find("garpundi"), std::string::npos) << out;
        ASSERT_EQ(boxes->asked.size(), 1u);
        const auto& asked = boxes->asked[0];
        EXPECT_EQ(asked.prompt, "Type your password here.");
        EXPECT_EQ(asked.title, "Password Required");
        EXPECT_EQ(asked.defaultText, "");
        EXPECT_TRUE(asked.masked);
        EXPECT_FALSE(asked.position.has_value());
        EXPECT_EQ(pointer->calls, c.ends ? List{"release"} : List{});
        // With a wrong answer nothing is unloaded; with the right one the exception cuts the
        // board's own unload short, so it still counts as loaded.
        EXPECT_EQ(boards::forms().isLoaded("TestDesign"), true);
        EXPECT_TRUE(doubles.boxes->shown.empty());
    }
    // The setting names another password.
    shelltest::resetForms();
    boards::attachExits(boards::forms());
    // Set after attachExits, so the test passes only if the exit reads the setting later than
    // that. The default password, given first, must now be refused.
    startup::config().exitPassword = "Kunci Cabang 7";
    auto& board = shelltest::load("FResolusi1024");
    boxes->answers = {std::string("garpundi486"), std::string("Kunci Cabang 7")};
    EXPECT_NO_THROW(board.raise("LblBatasan_Click"));
    EXPECT_THROW(board.raise("LblBatasan_Click"), ProgramEnded);
}

TEST(PasswordBox, InputBoxPassAsksMaskedAndReturnsTheText)
{
    auto boxes = std::make_shared<shelltest::ScriptedInputBoxes>();
    support::Installed<platform::ui::InputBoxes> installed{platform::ui::setInputBoxes, boxes};
    // A cancelled box and an empty answer both come back as an empty string, so a caller cannot
    // tell them apart.
    boxes->answers = {std::string("s3cret"), std::nullopt, std::string("")};
    EXPECT_EQ(services::InputBoxPass("P", "T", "d", 0, 4500, "help.hlp", 7), "s3cret");
    EXPECT_EQ(services::InputBoxPass("P", "T", "", 1500, 3000, "", 0), "");
    EXPECT_EQ(services::InputBoxPass("P", "T", "", 0, 0, "", 0), "");
    ASSERT_EQ(boxes->asked.size(), 3u);
    EXPECT_EQ(boxes->asked[0].prompt, "P");
    EXPECT_EQ(boxes->asked[0].title, "T");
    EXPECT_EQ(boxes->asked[0].defaultText, "d");
    EXPECT_TRUE(boxes->asked[0].masked);
    EXPECT_FALSE(boxes->asked[0].position.has_value()); // x 0: the toolkit's place, whatever y is
    // 15 twips make one pixel at 96 dpi: 1500 / 15 = 100 and 3000 / 15 = 200.
    EXPECT_EQ(boxes->asked[1].position, QPoint(100, 200)); // twips to pixels

    // A dialog that throws must not reach the caller as an exception; InputBoxPass gives the same
    // empty string as for a cancel.
    struct Failing final : platform::ui::InputBoxes {
        std::optional<std::string> ask(const platform::ui::InputBoxRequest&) override
        {
            throw std::runtime_error("no dialog");
        }
    };
    support::Installed<platform::ui::InputBoxes> failing{platform::ui::setInputBoxes, std::make_shared<Failing>()};
    EXPECT_EQ(services::InputBoxPass("P", "T", "", 0, 0, "", 0), "");
}

TEST(PasswordBox, TheDialogShowsAStarForEveryCharacter)
{
    // Qt widgets need an application object before the first one is made.
    support::application();
    auto dialog = platform::ui::makeInputDialog({"Type your password here.", "Password Required", "", true, {}});
    auto* edit = dialog->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    dialog->resize(320, 120);
    dialog->show();
    edit->setText("garpundi486");
    EXPECT_EQ(dialog->textValue(), "garpundi486");
    // Qt's default mask character depends on the style, so the star has to be set by the dialog.
    // The text typed has 11 characters, and textValue still returns it unmasked.
    EXPECT_EQ(edit->displayText(), QString(11, u'*'));
    EXPECT_EQ(dialog->windowTitle(), "Password Required");
    EXPECT_EQ(dialog->labelText(), "Type your password here.");
    const QString shots = QString::fromStdString(platform::os::executableFolder()) + "/test-pictures";
    // Saving a picture does not create folders, so without this step the save below would return
    // false on a first run.
    QDir().mkpath(shots);
    EXPECT_TRUE(dialog->grab().save(shots + "/password-box.png"));
    dialog->hide();

    // The counterpart without masking: the default text shows as it is, and a given position is
    // used for the window.
    auto plain = platform::ui::makeInputDialog({"Nama", "Judul", "abc", false, QPoint(40, 50)});
    EXPECT_EQ(plain->findChild<QLineEdit*>()->displayText(), "abc");
    EXPECT_EQ(plain->pos(), QPoint(40, 50));
}

} // namespace
