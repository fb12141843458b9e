// Layouts that cannot serve their board are refused at load, naming the file
// and what is wrong: a layout without a control its board reaches by name or
// with one of another kind than the board's code is written for, and numbers a board could not place (negative sizes, rectangles past what
// positions can hold, array indexes out of range).
#include "boards_test.h"

#include "boards/variants.h"
#include "support/boards.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class LayoutControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        boardstest::ensureApp();
        boardstest::resetForms();
        original = boards::forms().layoutFolder();
    }
    void TearDown() override
    {
        boards::forms().setLayoutFolder(original);
        boardstest::resetForms();
        QDir(dir).removeRecursively();
    }

    // Loads `form` from the edited copy; the refusal's text, or "" when the
    // board loaded.
    std::string loadEdited(const std::string& form)
    {
        boards::forms().setLayoutFolder(dir);
        std::string refusal;
        try {
            boards::forms().load(form);
        } catch (const boards::LayoutError& e) {
            refusal = e.what();
        }
        boards::forms().setLayoutFolder(original);
        return refusal;
    }
    std::string editedPath(const std::string& form) const
    {
        return (dir + "/" + QString::fromStdString(form) + ".layout").toStdString();
    }

    QString original;
    const QString dir = QDir::tempPath() + "/layout-controls-" + QString::number(getpid());
};

// The layout without the line of one control (its second word is the name,
// as "List1" or "CS1(9)").
QString withoutControl(const QString& text, const QString& control)
{
    QStringList lines = text.split('\n');
    const auto before = lines.size();
    lines.removeIf([&](const QString& line) {
        const QStringList words = line.simplified().split(' ');
        return words.size() > 1 && words[1] == control;
    });
    return lines.size() == before - 1 ? lines.join('\n') : QString();
}

// The layout with the line of one control replaced by a control of that name
// and another kind (its first word, as "label"), on the form.
QString withKind(const QString& text, const QString& control, const QString& kind)
{
    QStringList lines = text.split('\n');
    int replaced = 0;
    for (QString& line : lines) {
        const QStringList words = line.simplified().split(' ');
        if (words.size() > 1 && words[1] == control) {
            line = kind + ' ' + control + " at=0,0,100,20";
            ++replaced;
        }
    }
    return replaced == 1 ? lines.join('\n') : QString();
}

// A copy that stopped half-way: TestDesign's layout cut after line 71 of its
// 143. Read without a fault up to where it ends, it would bring up a board
// without its called number, its video lists, its marquee or any timer.
TEST_F(LayoutControls, ALayoutCutOffHalfWayIsRefusedNamingTheFileAndWhatItLacks)
{
    ASSERT_TRUE(support::writeLayout(dir, "TestDesign", [](const QString& text) {
        const QStringList lines = text.split('\n');
        return lines.size() >= 143 ? lines.mid(0, 71).join('\n') + '\n' : QString();
    }));
    bool loaded = false;
    boards::forms().attach("TestDesign", "Form_Load", [&loaded](boards::BoardForm&) { loaded = true; });

    const std::string refusal = loadEdited("TestDesign");
    EXPECT_EQ(refusal.rfind(editedPath("TestDesign") + ": ", 0), 0u) << refusal;
    for (const char* missing : {"LblAntri", "List1", "MediaPlayer1", "AXMarquee2", "Timer1", "TimerBatasan"})
        EXPECT_NE(refusal.find(missing), std::string::npos) << missing << " in: " << refusal;
    // What the kept lines hold is not named.
    for (const char* present : {"LblC1", "LblTeller1", "LblMars", "LblJam2"})
        EXPECT_EQ(QString::fromStdString(refusal).contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(present))),
                  false)
            << present << " in: " << refusal;
    EXPECT_FALSE(loaded) << "nothing of the board may run";
    EXPECT_EQ(boards::forms().find("TestDesign"), nullptr);
}

struct Cut {
    int code;
    const char* used;   // a control the board reaches by name: its layout without it is refused
    const char* unused; // a control of its layout that nothing of this board reaches: it may go
    // A control the board reaches by name, the kind the layout is edited to
    // give it, and the refusal's words for the kind it needs and that one.
    struct {
        const char* control;
        const char* kind;
        const char* needs;
        const char* has;
    } wrong;
};

// Every board code, each with a control from another part of what a board
// uses: the call boxes and lists of its call poll, its video player and
// lists, its rate panel, its running text, its exits and timers; and one
// that the layout has as a control of another kind, for each kind whose
// stand-in would misbehave.
TEST_F(LayoutControls, EveryBoardLoadsFromItsLayoutAndNotWithoutAControlItUsesNorWithOneOfAnotherKind)
{
    const Cut cuts[] = {
        // the monthly video update's tick; a label in a timer's place
        {1, "TimerUpdateVideo", "Label9", {"TimerUpdateVideo", "label", "a timer", "a label"}},
        // the playlist; the running text as a label
        {2, "List1", "Label10", {"AXMarquee2", "label", "a marquee", "a label"}},
        // its own countdown; the logo's place as a label
        {3, "Waktu", "Judul", {"Image3", "label", "an image", "a label"}},
        // the grid's last cell, a label that a text box would let be typed into
        {4, "CS1(9)", "LblNomer", {"CS1(9)", "textbox", "a label", "a text box"}},
        // the waiting counts; the repair notice's bar
        {5, "LblWaiting", "Label3", {"ProgressBar1", "label", "a progress bar", "a label"}},
        // a name-line box's picture, shown and hidden
        {6, "GmbrT", "HScroll1", {"GmbrT", "label", "an image", "a label"}},
        // the recent-calls list's last row; a label where the playlist is a list
        {8, "CS(3)", "Text1", {"List1", "label", "a list box", "a label"}},
        // the running text; the video in a picture box
        {9, "AXMarquee2", "MediaPlayer2", {"MediaPlayer1", "picture", "a video player", "a picture box"}},
        // the video, whose waiting line is never written; the video folder's list
        {10, "MediaPlayer1", "LblWaiting", {"File1", "listbox", "a file list", "a list box"}},
        // the quick-CS box; the call poll's timer as a text box
        {11, "LblQCS", "Image9", {"Timer1", "textbox", "a timer", "a text box"}},
        // the rate panel's last row; the called number as a list
        {12, "Nominal(5)", "Command1", {"LblAntri", "listbox", "a label", "a list box"}},
    };
    ASSERT_EQ(std::size(cuts), 11u);
    for (const Cut& c : cuts) {
        const boards::Variant* board = boards::variantByCode(c.code);
        ASSERT_NE(board, nullptr) << c.code;
        SCOPED_TRACE(board->form);
        const QString form = QString::fromStdString(board->form);

        // The layout as shipped.
        EXPECT_NO_THROW(boards::forms().load(board->form));
        boardstest::resetForms();

        ASSERT_TRUE(support::writeLayout(dir, form, [&](const QString& t) { return withoutControl(t, c.used); }))
            << c.used;
        const std::string refusal = loadEdited(board->form);
        EXPECT_EQ(refusal, editedPath(board->form) + ": the board " + board->form + " uses the control " + c.used +
                               ", which the layout lacks");
        EXPECT_EQ(boards::forms().find(board->form), nullptr);

        ASSERT_TRUE(support::writeLayout(dir, form, [&](const QString& t) { return withoutControl(t, c.unused); }))
            << c.unused;
        EXPECT_EQ(loadEdited(board->form), "") << "without " << c.unused;
        boardstest::resetForms();

        ASSERT_TRUE(support::writeLayout(dir, form, [&](const QString& t) {
            return withKind(t, c.wrong.control, c.wrong.kind);
        })) << c.wrong.control;
        EXPECT_EQ(loadEdited(board->form), editedPath(board->form) + ": the board " + board->form + " uses " +
                                                c.wrong.control + " as " + c.wrong.needs +
                                                ", which the layout has as " + c.wrong.has);
        EXPECT_EQ(boards::forms().find(board->form), nullptr);
    }
}

// Controls missing and controls of another kind are refused in one line,
// each named once: what the layout lacks first, then each control of the
// wrong kind, in the order the board uses them.
TEST_F(LayoutControls, MissingControlsAndControlsOfAnotherKindAreRefusedTogether)
{
    ASSERT_TRUE(support::writeLayout(dir, "TestDesign", [](const QString& text) {
        return withKind(withKind(withoutControl(text, "LblAntri"), "List1", "label"), "AXMarquee2", "label");
    }));
    EXPECT_EQ(loadEdited("TestDesign"), editedPath("TestDesign") +
                                            ": the board TestDesign uses the control LblAntri, which the layout "
                                            "lacks; AXMarquee2 as a marquee, which the layout has as a label; "
                                            "List1 as a list box, which the layout has as a label");
    EXPECT_EQ(boards::forms().find("TestDesign"), nullptr);
}

// Numbers of a layout that no board could place are refused with the file
// and the line, as every other fault of a layout is.
TEST(LayoutNumbers, SizesPositionsAndArrayIndexesOutOfRangeAreRefusedWithTheLine)
{
    struct Bad {
        const char* lines; // after the form line
        int line;
        const char* what;
    };
    const Bad bad[] = {
        {"label A at=1,2,-3,4\n", 2, "negative width or height: 1,2,-3,4"},
        {"label A at=1,2,3,-4\n", 2, "negative width or height: 1,2,3,-4"},
        {"label A at=1,2,3,4\nlabel B at=1000000000,0,1500000000,10\n", 3, "past 16777215 pixels"},
        {"label A at=0,2147483647,1,1\n", 2, "past 16777215 pixels"},
        {"label A at=-2147483648,0,0,1\n", 2, "past 16777215 pixels"},
        {"label A at=0,0,16777216,1\n", 2, "past 16777215 pixels"},
        {"label L(99999999999) at=1,2,3,4\n", 2, "not an array index from 0 to 32767: L(99999999999)"},
        {"label L(0) at=1,2,3,4\nlabel L(4294967296) at=1,2,3,4\n", 3, "not an array index from 0 to 32767"},
        {"label L(32768) at=1,2,3,4\n", 2, "not an array index from 0 to 32767"},
        {"label L(-1) at=1,2,3,4\n", 2, "not an array index from 0 to 32767"},
        {"label L(+1) at=1,2,3,4\n", 2, "not an array index from 0 to 32767"},
        {"picture P(0) at=1,2,3,4\nlabel A at=1,2,3,4 in=P(4294967296)\n", 3, "not an array index"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.lines);
        try {
            boards::parseLayout(QString::fromLatin1("form Demo client=200x100\n") + b.lines, "demo.layout");
            ADD_FAILURE() << "accepted";
        } catch (const boards::LayoutError& e) {
            const std::string msg = e.what();
            EXPECT_EQ(msg.rfind("demo.layout:" + std::to_string(b.line) + ": ", 0), 0u) << msg;
            EXPECT_NE(msg.find(b.what), std::string::npos) << msg;
        }
    }
    for (const char* form : {"form Demo client=200x-100\n", "form Demo client=200x100 stored=-1x80\n",
                             "form Demo client=200x100 layout=1920x99999999\n"}) {
        SCOPED_TRACE(form);
        try {
            boards::parseLayout(form, "demo.layout");
            ADD_FAILURE() << "accepted";
        } catch (const boards::LayoutError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("demo.layout:1: not a size WxH of 0 to 16777215 pixels each", 0), 0u)
                << e.what();
        }
    }

    // The ends of the ranges still hold.
    const auto form = boards::parseLayout("form Demo client=200x100\n"
                                          "label L(32767) at=-16777215,0,16777215,16777215\n"
                                          "label M(0) at=0,0,0,0\n",
                                          "demo.layout");
    ASSERT_NE(form.find("L", 32767), nullptr);
    EXPECT_EQ(form.find("L", 32767)->geometry, QRect(-16777215, 0, 16777215, 16777215));
    EXPECT_NE(form.find("M", 0), nullptr);
}

} // namespace
