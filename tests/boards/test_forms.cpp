// The form registry and the board form's behaviour: load order and timers,
// change and click events, the do-nothing handlers, unload and the modal
// show, ending the program, FResolusi1024's two handlers, and the layout
// reader's errors.
#include "boards_test.h"

#include "platform/media/mediaplayer.h"
#include "platform/ui/controls.h"
#include "platform/val.h"
#include "support/doubles.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using boards::BoardForm;

namespace {

// The tests work on the one registry that boards::forms() returns, so a handler attached or a form
// left loaded by one test would still be there in the next. The fixture therefore resets the
// registry on both sides of a test: before it, because tests outside this fixture use the same
// registry, and after it, because handlers capture local variables of the test body by reference.
class Forms : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Forms are widgets, and Qt needs its application object before a widget is built, so this
        // comes before the reset and before the test body's first load.
        boardstest::ensureApp();
        boardstest::resetForms();
    }
    void TearDown() override { boardstest::resetForms(); }
    boards::Forms& forms() { return boards::forms(); }
};

// Sends a left press and release to the middle of the widget. sendEvent delivers at once, without
// the event loop, so a click handler has already run when this returns and the caller can check
// its effect on the next line.
void click(QWidget* w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at.toPoint());
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The release names the left button as its cause but lists no button as still held, which is
    // how Qt describes the state after the button has gone up.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// Every control's text, visibility and geometry, and every timer's state.
std::vector<std::string> snapshot(const BoardForm& f)
{
    std::vector<std::string> s;
    for (const auto& name : f.controlNames()) {
        // A control that is no array has no indexes; -1 stands for it here, so that single
        // controls and array members go through the same loop below.
        std::vector<int> idx = f.indexes(name);
        if (idx.empty())
            idx.push_back(-1);
        for (int i : idx) {
            const QRect g = f.windowGeometry(name, i);
            std::string line = name + "(" + std::to_string(i) + ") " + std::to_string(g.x()) + "," +
                               std::to_string(g.y()) + "," + std::to_string(g.width()) + "," +
                               std::to_string(g.height()) + (f.isControlVisible(name, i) ? " v" : " h");
            // Some controls have no text, and asking for it throws BoardError. Their line then
            // ends after the visibility, which still compares equal between two snapshots of the
            // same state.
            try {
                line += " " + f.text(name, i).toStdString();
            } catch (const boards::BoardError&) {
            }
            s.push_back(line);
        }
    }
    for (const auto& t : f.timerNames())
        s.push_back(t + (f.timerEnabled(t) ? " on" : " off") + " " + f.tag(t).toStdString());
    return s;
}

TEST_F(Forms, FormLoadRunsBeforeAnyTimerTicksAndItsTimerStatesHold)
{
    bool sawRunningTimer = false;
    // The checks inside the handler run while load() is still at work: the form must already be in
    // the registry, and its timers must still stand. A tick at this point would reach a board
    // whose start-up is not finished.
    forms().attach("TestDesign", "Form_Load", [&](BoardForm& f) {
        EXPECT_EQ(boards::forms().find("TestDesign"), &f) << "the form is found during its Form_Load";
        for (const auto& t : f.timerNames())
            sawRunningTimer = sawRunningTimer || f.timer(t)->isRunning();
        // A start-up that enters repair mode.
        f.setControlVisible("PicError", true);
        f.setTimerEnabled("Timer1", false);
        f.setTimerEnabled("Timer5", true);
    });
    BoardForm& f = forms().load("TestDesign");
    // The handler switched Timer1 off and Timer5 on; Timer2 it left alone. After the load the
    // first must stand and the other two run, so releasing the timers has to respect what
    // Form_Load set and not go back to the design values.
    EXPECT_FALSE(sawRunningTimer);
    EXPECT_FALSE(f.timerEnabled("Timer1"));
    EXPECT_FALSE(f.timer("Timer1")->isRunning());
    EXPECT_TRUE(f.timer("Timer5")->isRunning());
    EXPECT_TRUE(f.timer("Timer2")->isRunning());
    EXPECT_TRUE(f.isControlVisible("PicError"));
}

TEST_F(Forms, LoadingALoadedFormReturnsItWithoutASecondFormLoad)
{
    int loads = 0;
    forms().attach("FDisplayAjaNew", "Form_Load", [&](BoardForm&) { ++loads; });
    BoardForm& a = forms().load("FDisplayAjaNew");
    BoardForm& b = forms().load("FDisplayAjaNew");
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(loads, 1);
}

// Two kinds of refusal are told apart: an unknown form, text control or timer throws BoardError,
// while find() and control() answer with a null pointer. A caller of those two has to check the
// result before using it.
TEST_F(Forms, FindNeverLoadsAndUnknownNamesAreRefused)
{
    EXPECT_EQ(forms().find("TestDesign"), nullptr);
    EXPECT_FALSE(forms().isLoaded("TestDesign"));
    EXPECT_THROW(forms().load("NoSuchBoard"), boards::BoardError);
    BoardForm& f = forms().load("TestDesign");
    EXPECT_EQ(forms().find("TestDesign"), &f);
    EXPECT_EQ(forms().find("FQuickService"), nullptr);
    EXPECT_THROW(f.text("NoSuchControl"), boards::BoardError);
    EXPECT_THROW(f.setTimerEnabled("Timer9", true), boards::BoardError);
    // The control exists as an array, but an index outside it gives null and does not throw.
    EXPECT_EQ(f.control("Nominal", 6), nullptr);
}

TEST_F(Forms, UnloadOfAFormThatIsNotOpenDoesNotOpenIt)
{
    int loads = 0, unloads = 0;
    // Both handlers are attached although neither may run: an unload that first loaded the form
    // just to close it would show up in these counts.
    forms().attach("FQuickService", "Form_Load", [&](BoardForm&) { ++loads; });
    forms().attach("FQuickService", "Form_Unload", [&](BoardForm&) { ++unloads; });
    forms().unload("FQuickService");
    EXPECT_EQ(forms().find("FQuickService"), nullptr);
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(unloads, 0);
}

TEST_F(Forms, UnloadRunsFormUnloadOnceThenReleasesTheForm)
{
    int unloads = 0;
    // The handler calls unload() for the form that is being unloaded. That inner call must return
    // without raising Form_Unload again; otherwise the two would call each other without end. The
    // count of 1 below proves it.
    forms().attach("FAntrianRes1024_768", "Form_Unload", [&](BoardForm& f) {
        ++unloads;
        boards::forms().unload(f.formName()); // an unload list that names its own form
    });
    // A QPointer turns null when its object is destroyed. It lets the test tell a form that is
    // merely out of the registry from one whose memory is gone.
    QPointer<BoardForm> f = &forms().load("FAntrianRes1024_768");
    forms().unload("FAntrianRes1024_768");
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(forms().find("FAntrianRes1024_768"), nullptr);
    // Unloading takes the form out of the registry at once but leaves the object alive until the
    // deferred deletes are handled. This matters because unload() may be called from one of the
    // form's own handlers, which still has to return through it.
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->timer("Timer1")->isRunning()) << "an unloaded form never ticks again";
    boardstest::flushDeletes();
    EXPECT_FALSE(f);
    // Loading again builds it afresh in its design state.
    BoardForm& again = forms().load("FAntrianRes1024_768");
    EXPECT_EQ(again.text("LblAntri"), "000");
}

// Text, visibility, timer state and tag are each changed before the unload, since any of them
// could survive if it were kept outside the form object. After the unload only the new form g is
// read.
TEST_F(Forms, ReloadedFormStartsFromItsDesignState)
{
    BoardForm& f = forms().load("TestDesign");
    f.setText("LblCS1", "123");
    f.setControlVisible("PicKurs", true);
    f.setTimerEnabled("Timer1", false);
    f.setTag("InformasiBunga", "17");
    forms().unload("TestDesign");
    BoardForm& g = forms().load("TestDesign");
    EXPECT_EQ(g.text("LblCS1"), "000");
    EXPECT_FALSE(g.isControlVisible("PicKurs"));
    EXPECT_TRUE(g.timerEnabled("Timer1"));
    EXPECT_EQ(g.tag("InformasiBunga"), "0");
}

TEST_F(Forms, FormLoadThatUnloadsItsFormLeavesNothingTicking)
{
    forms().attach("TestDesignNoKursNew", "Form_Load",
                   [](BoardForm& f) { boards::forms().unload(f.formName()); });
    // load() still returns a form here, although Form_Load has already unloaded it. The object
    // lives until the deferred deletes are flushed, so the reference is usable for the checks
    // below, but the registry no longer knows it.
    QPointer<BoardForm> f = &forms().load("TestDesignNoKursNew");
    EXPECT_EQ(forms().find("TestDesignNoKursNew"), nullptr);
    ASSERT_TRUE(f);
    for (const auto& t : f->timerNames())
        EXPECT_FALSE(f->timer(t)->isRunning()) << t;
    forms().showModal("TestDesignNoKursNew"); // loads again; its Form_Load unloads again, so it returns
    EXPECT_EQ(forms().find("TestDesignNoKursNew"), nullptr);
}

TEST_F(Forms, ShowModalReturnsWhenTheFormIsUnloaded)
{
    int ticks = 0;
    // Form_Load cuts the interval to 5 ms, so the three ticks the test waits for come quickly.
    forms().attach("FDisplayAjaNew", "Form_Load", [](BoardForm& f) { f.setTimerInterval("TimerBatasan", 5); });
    // showModal() holds the test in its event loop, so this tick handler is the one place that can
    // look at the form while it is shown, and the one that ends the wait. Without the unload on
    // the third tick the test would hang.
    forms().attach("FDisplayAjaNew", "TimerBatasan_Timer", [&](BoardForm& f) {
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(boards::forms().running(), &f);
        if (++ticks == 3)
            boards::forms().unload("FDisplayAjaNew");
    });
    EXPECT_EQ(forms().running(), nullptr);
    forms().showModal("FDisplayAjaNew");
    EXPECT_EQ(ticks, 3);
    // running() names a form just for the time of its modal show: null before, the form during the
    // ticks, null again afterwards.
    EXPECT_EQ(forms().running(), nullptr);
    EXPECT_EQ(forms().find("FDisplayAjaNew"), nullptr);
}

// Closing the window has to take the same path as unload(): Form_Unload runs once and the registry
// forgets the form, so clean-up placed in that handler also happens when the user closes the
// board.
TEST_F(Forms, ClosingTheWindowIsAnUnload)
{
    int unloads = 0;
    forms().attach("FDisplay2", "Form_Unload", [&](BoardForm&) { ++unloads; });
    BoardForm& f = forms().load("FDisplay2");
    f.close();
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(forms().find("FDisplay2"), nullptr);
}

TEST_F(Forms, EndProgramEndsAtOnceThroughTheTerminator)
{
    support::Doubles doubles;
    int unloads = 0;
    forms().attach("TestDesign", "Form_Unload", [&](BoardForm&) {
        ++unloads;
        boards::forms().endProgram(0);
    });
    // The way to the end is nested: the click handler unloads the form, unload() runs Form_Unload,
    // and that ends the program. The exception has to pass up through all of these to the test,
    // and no step on the way may swallow it or run Form_Unload a second time.
    forms().attach("TestDesign", "LblBatasan_Click", [](BoardForm&) { boards::forms().unload("TestDesign"); });
    BoardForm& f = forms().load("TestDesign");
    try {
        f.raise("LblBatasan_Click");
        // Reached if raise() returns normally, which would mean the code after endProgram() went
        // on running.
        FAIL() << "the program did not end";
    } catch (const support::ProgramEnded& e) {
        EXPECT_EQ(e.exitCode, 0);
    }
    EXPECT_EQ(unloads, 1);
    // Ended inside Form_Unload: the form was never released, like a process
    // that is gone. Take it down for the next test.
    forms().resetHandlers("TestDesign");
}

TEST_F(Forms, ChangeEventsFireOnlyWhenTheTextReallyChanges)
{
    std::vector<QString> seen;
    // Formats every number written into it with "000", as the call engine does.
    forms().attach("TestDesign", "LblAntri_Change", [&](BoardForm& f) {
        seen.push_back(f.text("LblAntri"));
        // This write raises the same event from inside its own handler. With "7": the first event
        // sees "7" and writes "007"; the second sees "007", works out "007" again, and as the text
        // stays the same no third event follows. The comparison in setText is what ends the
        // recursion.
        f.setText("LblAntri", QString::number(f.text("LblAntri").toInt()).rightJustified(3, '0'));
    });
    BoardForm& f = forms().load("TestDesign");
    EXPECT_TRUE(seen.empty()) << "building the design texts is no change";
    f.setText("LblAntri", "000");
    EXPECT_TRUE(seen.empty());
    f.setText("LblAntri", "7");
    EXPECT_EQ(f.text("LblAntri"), "007");
    // Two entries, the raw number and the formatted one. A handler that acts on the number must
    // expect to be called for both.
    EXPECT_EQ(seen, (std::vector<QString>{"7", "007"}));
    f.setText("LblAntri", "007");
    EXPECT_EQ(seen.size(), 2u);

    int clock = 0;
    // Attached while the form is already loaded; it takes effect for the next change without a
    // reload. The count of 1 comes from "07:01" alone: the first write matches what the label
    // already shows, and the third repeats the second.
    forms().attach("TestDesign", "LblJam2_Change", [&](BoardForm&) { ++clock; });
    f.setText("LblJam2", "07:00");
    f.setText("LblJam2", "07:01");
    f.setText("LblJam2", "07:01");
    EXPECT_EQ(clock, 1);
}

TEST_F(Forms, ArrayEventsTellTheirIndex)
{
    std::vector<int> changed;
    // One handler serves the whole array, and eventIndex() tells it which member changed. It is
    // read inside the handler, while the event is being raised.
    forms().attach("FDisplayAjaNew", "CS1_Change", [&](BoardForm& f) { changed.push_back(f.eventIndex()); });
    BoardForm& f = forms().load("FDisplayAjaNew");
    f.setText("CS1", 7, "012");
    f.setText("CS1", 2, "003");
    f.setText("CS1", 2, "003");
    // Three writes but two events: the second "003" changes nothing. The order is that of the
    // writes, not of the indexes.
    EXPECT_EQ(changed, (std::vector<int>{7, 2}));
    EXPECT_EQ(f.text("CS1", 7), "012");
    EXPECT_EQ(f.text("CS1", 6), "-");
}

TEST_F(Forms, TagsOnControlsAndTimers)
{
    BoardForm& f = forms().load("TestDesign");
    EXPECT_EQ(f.tag("InformasiBunga"), "0");
    // A control without a tag in its layout reads as empty, whereas an unknown name throws, so a
    // misspelt name cannot pass for an unset tag.
    EXPECT_EQ(f.tag("LblSiang"), "");
    f.setTag("TimeJingle", "3");
    f.setTag("LblSiang", "12");
    f.setTag("InformasiBunga", "31");
    EXPECT_EQ(f.tag("TimeJingle"), "3");
    EXPECT_EQ(f.tag("LblSiang"), "12");
    EXPECT_EQ(f.tag("InformasiBunga"), "31");
    EXPECT_THROW(f.tag("NoSuchTimer"), boards::BoardError);
}

TEST_F(Forms, AClickRunsTheHandlerOfThatControlOnly)
{
    std::vector<std::string> clicks;
    forms().attach("TestDesignCS", "LblC1_Click", [&](BoardForm&) { clicks.push_back("LblC1"); });
    forms().attach("TestDesignCS", "LblJam_Click", [&](BoardForm&) { clicks.push_back("LblJam"); });
    BoardForm& f = forms().load("TestDesignCS");
    click(f.control("LblC1"));
    click(f.control("LblJam"));
    // A click without a handler must be harmless and must not fall through to another control's
    // handler; the list below stays at two.
    click(f.control("LblC2")); // no handler
    EXPECT_EQ(clicks, (std::vector<std::string>{"LblC1", "LblJam"}));

    // A press on one control and a release on another is no click.
    QWidget* a = f.control("LblC1");
    // The events are sent straight to each widget, so the press reaches LblC1 and the release
    // LblJam. Both have handlers, so a click wrongly counted at either end would make the list
    // longer than two.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), a->mapToGlobal(QPoint(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(a, &press);
    QWidget* b = f.control("LblJam");
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), b->mapToGlobal(QPoint(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(b, &release);
    EXPECT_EQ(clicks.size(), 2u);
}

// The do-nothing handlers: the click runs a handler and nothing changes,
// neither the state nor a pixel.
struct Idle {
    // The registry name of the board; together with the control it also forms the name of the
    // generated test.
    const char* form;
    // The control to click. The test adds "_Click" to it to look up the handler.
    const char* control;
};

// Takes the clean registry from Forms and a board and control from the parameter, so each pair
// gets a freshly loaded form.
class DoNothing : public Forms, public ::testing::WithParamInterface<Idle> {};

TEST_P(DoNothing, AClickChangesNothing)
{
    const Idle& p = GetParam();
    BoardForm& f = forms().load(p.form);
    // Without this check the test would also pass on a control that has no handler at all, which
    // is a different case from a handler that does nothing.
    ASSERT_TRUE(f.hasHandler(std::string(p.control) + "_Click"));
    const auto before = snapshot(f);
    f.grab(); // the first paint of a never-shown window settles its children
    const QImage pixels = f.grab().toImage();
    click(f.control(p.control));
    EXPECT_EQ(snapshot(f), before);
    // The running text moves on its own and the player paints its own
    // surface: every other pixel stays.
    const QImage after = f.grab().toImage();
    // The loop below reads both pictures at the same coordinates, so their sizes have to agree
    // first; the assertion stops the test before a pixel outside one of them is read.
    ASSERT_EQ(after.size(), pixels.size());
    std::vector<QRect> moving = {f.windowGeometry("AXMarquee2")};
    // Not every board tested here has a player. Where there is one, the whole of Frame1 is left
    // out of the comparison.
    if (f.hasControl("MediaPlayer1"))
        moving.push_back(f.windowGeometry("Frame1"));
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const bool skip = std::any_of(moving.begin(), moving.end(), [&](const QRect& r) { return r.contains(x, y); });
            if (!skip && after.pixel(x, y) != pixels.pixel(x, y))
                ++changed;
        }
    EXPECT_EQ(changed, 0);
}

INSTANTIATE_TEST_SUITE_P(Handlers, DoNothing,
                         ::testing::Values(Idle{"TestDesign", "JudulTab"}, Idle{"FResolusi1024", "JudulTab"},
                                           Idle{"FQuickService_1920_1080", "JudulTab"},
                                           Idle{"FAntrianRes1024_768", "LblT1"}, Idle{"FAntrianRes1024_768", "LblC1"},
                                           Idle{"FDisplay2", "LblT1"}, Idle{"FDisplay2", "LblC1"}),
                         [](const ::testing::TestParamInfo<Idle>& i) {
                             // Gives names such as TestDesign_JudulTab. GoogleTest wants them
                             // unique and made of letters, digits and underscores; the control is
                             // part of the name because two boards appear twice.
                             return std::string(i.param.form) + "_" + i.param.control;
                         });

TEST_F(Forms, AResizeChangesNothing)
{
    for (const char* name : {"TestDesign", "FDisplayAjaNew", "TestDesignNoKurs1024"}) {
        BoardForm& f = forms().load(name);
        ASSERT_TRUE(f.hasHandler("Form_Resize")) << name;
        // A snapshot holds the controls and timers but not the size of the form itself, so it can
        // be compared across the resize; the form's own size is checked separately.
        const auto before = snapshot(f);
        f.resize(800, 600);
        QApplication::processEvents();
        EXPECT_EQ(snapshot(f), before) << name;
        EXPECT_EQ(f.size(), QSize(800, 600));
    }
    EXPECT_FALSE(forms().load("FDisplay2").hasHandler("Form_Resize")) << "the name-line boards have none";
}

TEST_F(Forms, ResolusiCommand2WritesTheButtonsLeftInTwips)
{
    BoardForm& f = forms().load("FResolusi1024");
    EXPECT_FALSE(f.isControlVisible("Command2"));
    EXPECT_FALSE(f.isControlVisible("Text2"));
    // The button is hidden and cannot be clicked by a user, so the handler is raised by name.
    // raise() answers true when there was a handler to run.
    EXPECT_TRUE(f.raise("Command2_Click"));
    // A twip is a fifteenth of a pixel on these boards: 15120 is a left edge of 1008 pixels, and
    // after the move to 100 pixels the handler writes 1500. It reads the position at the time of
    // the click, not the one from the layout.
    EXPECT_EQ(f.text("Text2"), "15120");
    f.control("Command2")->move(100, 0);
    f.raise("Command2_Click");
    EXPECT_EQ(f.text("Text2"), "1500");
}

TEST_F(Forms, ResolusiTimer3CountsWaktuDownAndIsOffAtDesign)
{
    BoardForm& f = forms().load("FResolusi1024");
    EXPECT_FALSE(f.timerEnabled("Timer3"));
    EXPECT_EQ(f.timerInterval("Timer3"), 1000);
    EXPECT_EQ(f.text("Waktu"), "Waktu");
    // The timer is off, so its event is raised by hand and the test need not wait a second per
    // step. The handler takes the leading number of the text, subtracts one and writes back the
    // bare result: "Waktu" counts as 0 and gives -1, and "10 detik" gives 9 and loses its word.
    f.raise("Timer3_Timer");
    EXPECT_EQ(f.text("Waktu"), "-1");
    f.raise("Timer3_Timer");
    EXPECT_EQ(f.text("Waktu"), "-2");
    f.setText("Waktu", "10 detik");
    f.raise("Timer3_Timer");
    EXPECT_EQ(f.text("Waktu"), "9");
    // Other boards have no handler for their Timer3.
    EXPECT_FALSE(forms().load("TestDesign").hasHandler("Timer3_Timer"));
}

TEST(LeadingNumber, ReadsTheNumberATextStartsWith)
{
    // The less obvious cases: blanks are skipped even between digits, so "1 2 3" is 123; a second
    // point ends the number, so "1.2.3" is 1.2; and a text without a number, even a lone minus
    // sign, is 0 and no error.
    const std::pair<const char*, double> cases[] = {
        {"Waktu", 0}, {"", 0}, {"-1", -1}, {"  12abc", 12}, {"3.5 s", 3.5}, {"1 2 3", 123}, {"+7", 7}, {"-", 0},
        {"1.2.3", 1.2},
    };
    for (const auto& [text, want] : cases)
        EXPECT_DOUBLE_EQ(platform::val(text), want) << text;
}

TEST(LayoutReader, ReadsKeysQuotedTextsArraysAndContainers)
{
    const auto formSpec = boards::parseLayout(
        "# a board\n"
        "form Demo client=200x100 stored=150x80 layout=1920x1080 back=#8080FF\n"
        "picture Box at=10,10,100,50 back=#000000 hidden\n"
        "label Cell(2) at=20,20,40,10 in=Box text=\"say \\\"hi\\\" \" font=\"Times New Roman\" pt=39.75 bold "
        "color=#FFFF00 align=right tag=0\n"
        "marquee AXMarquee2 at=0,0,200,36 Text=\"x y\" Scrolling=True ForeColor=2\n"
        "timer Timer1 interval=1000 on\n"
        "timer Timer5 interval=100 off\n",
        "demo");
    EXPECT_EQ(formSpec.name, "Demo");
    EXPECT_EQ(formSpec.client, QSize(200, 100));
    EXPECT_EQ(formSpec.stored, QSize(150, 80));
    EXPECT_EQ(formSpec.layout, QSize(1920, 1080));
    // Box, Cell, the marquee and the two timers. Timers count as controls; the comment line and
    // the form line do not.
    ASSERT_EQ(formSpec.controls.size(), 5u);
    const auto* cell = formSpec.find("Cell", 2);
    ASSERT_NE(cell, nullptr);
    // The blank before the closing quote belongs to the text and must survive, and an escaped
    // quote does not end it.
    EXPECT_EQ(cell->text, "say \"hi\" ");
    EXPECT_EQ(cell->parent, "Box");
    EXPECT_EQ(cell->face, "Times New Roman");
    EXPECT_DOUBLE_EQ(cell->points, 39.75);
    EXPECT_TRUE(cell->bold);
    EXPECT_EQ(cell->align, "right");
    EXPECT_EQ(cell->tag, "0");
    EXPECT_FALSE(formSpec.find("Box")->visible);
    // Keys of the marquee are kept as plain text in its property map, so ForeColor is the string
    // "2" and not a number or a colour.
    EXPECT_EQ(formSpec.find("AXMarquee2")->properties.at("Text"), "x y");
    EXPECT_EQ(formSpec.find("AXMarquee2")->properties.at("ForeColor"), "2");
    EXPECT_TRUE(formSpec.find("Timer1")->enabled);
    EXPECT_FALSE(formSpec.find("Timer5")->enabled);
    EXPECT_EQ(formSpec.find("Timer5")->interval, 100);
}

TEST(LayoutReader, RefusesWhatItDoesNotUnderstandNamingTheLine)
{
    // Put in front of each bad body, because a layout that opens with a control is refused for
    // that reason alone, as the check near the end shows. The mistake under test is then the first
    // one the reader meets.
    const std::string form = "form Demo client=200x100\n";
    // Each body goes with a phrase its message must contain, so a line refused for the wrong
    // reason also fails. The numbers cover more than bad letters: 99999999999 does not fit a
    // 32-bit integer, nan, inf and 1e300 are numbers but no usable size, and "12,5" has a decimal
    // comma.
    const std::pair<const char*, const char*> bad[] = {
        {"label A at=1,2,3\n", "rectangle"},
        {"label A at=1,2,3,4 color=yellow\n", "colour"},
        {"label A at=1,2,3,4 size=3\n", "unknown key"},
        {"gadget A at=1,2,3,4\n", "unknown kind"},
        {"label A at=1,2,3,4\nlabel A at=1,2,3,4\n", "duplicate"},
        {"label A at=1,2,3,4 in=Nowhere\n", "container"},
        {"label B at=1,2,3,4\nlabel A at=1,2,3,4 in=B\n", "not a container"},
        {"label A at=1,2,3,4 text=\"open\n", "quote"},
        {"label A\n", "at=x,y,w,h"},
        {"label A(0) at=1,2,3,4\nlabel A at=1,2,3,4\n", "both"},
        {"label A at=1,2,3,4 align=middle\n", "align"},
        {"label A at=1,2,x,4\n", "not a whole number: x"},
        {"label A at=1,2,3,99999999999\n", "not a whole number: 99999999999"},
        {"label A at=1,2,3,4 pt=nan\n", "point size above 0"},
        {"label A at=1,2,3,4 pt=inf\n", "point size above 0"},
        {"label A at=1,2,3,4 pt=0\n", "point size above 0"},
        {"label A at=1,2,3,4 pt=-3\n", "point size above 0"},
        {"label A at=1,2,3,4 pt=1e300\n", "point size above 0"},
        {"label A at=1,2,3,4 pt=12,5\n", "point size above 0"},
    };
    for (const auto& [body, what] : bad) {
        try {
            boards::parseLayout(QString::fromStdString(form + body), "demo");
            ADD_FAILURE() << "accepted: " << body;
        } catch (const boards::LayoutError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find("demo:"), std::string::npos) << msg;
            EXPECT_NE(msg.find(what), std::string::npos) << msg;
        }
    }
    try {
        boards::parseLayout("form Demo client=200x100 pt=0\n", "demo");
        ADD_FAILURE() << "accepted a form of 0 points";
    } catch (const boards::LayoutError& e) {
        // The form line is checked as strictly as a control line. As it is the first line, the
        // full prefix with its line number can be compared here.
        EXPECT_NE(std::string(e.what()).find("demo:1: not a point size above 0"), std::string::npos) << e.what();
    }
    EXPECT_THROW(boards::parseLayout("label A at=1,2,3,4\n", "demo"), boards::LayoutError);
    // A missing file is reported with the same exception type as a bad one, so a caller needs to
    // catch just one.
    EXPECT_THROW(boards::readLayout("/nonexistent/Demo.layout"), boards::LayoutError);
}

// Numbers too wide for their boxes on the quick-service board: four digits
// with the category letter in the call boxes, rates of 100 or more in the
// 89-px rate column. They shrink to fit on one line; other texts do not.
TEST_F(Forms, ANumberWiderThanItsLabelShrinksToFitOnOneLine)
{
    BoardForm& f = forms().load("FQuickService");
    const struct {
        const char* label;
        // -1 marks a control that is no array.
        int index;
        const char* text;
        bool shrinks;
    } cases[] = {
        {"LblQCS", -1, "A1000", true},     {"LblQTeller", -1, "B1234", true}, {"LblCS1", -1, "007", false},
        {"Persen", 0, "1234,50", true},    {"Persen", 1, "100,0", true},      {"Persen", 2, "2.75", false},
        {"LblBeli", 0, "11.685,00", false}, {"LblT1", -1, "Teller-1 Teller-2 Teller-3", false},
    };
    // The rate column without rates yet: a rate too wide has its whole box
    // (beside rates that fit it lines up with them, see below).
    for (int row = 0; row < 6; ++row)
        f.setText("Persen", row, "");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + c.text);
        auto* l = f.controlAs<platform::ui::Label>(c.label, c.index);
        ASSERT_NE(l, nullptr);
        // Taken before the text is written. The label must leave font() as it was and shrink just
        // what shownFont() reports; otherwise a number that fits again would start from the
        // reduced size.
        const QFont design = l->font();
        f.setText(c.label, c.index, c.text);
        const QFont shown = l->shownFont();
        EXPECT_EQ(l->font(), design) << "the label keeps its own font";
        if (c.shrinks) {
            // Proves that the case tests something: in the design font the text really is wider
            // than the box.
            EXPECT_GT(QFontMetrics(design).horizontalAdvance(c.text), l->contentsRect().width()) << "fixture: too wide";
            EXPECT_LT(shown.pixelSize(), design.pixelSize());
            EXPECT_LE(QFontMetrics(shown).horizontalAdvance(c.text), l->contentsRect().width());
            // The largest size that fits, not just any smaller one.
            QFont larger = shown;
            // Two pixels more must no longer fit, which leaves the search one pixel of slack. A
            // rule that simply halved the font would pass the width check above but fail here.
            larger.setPixelSize(shown.pixelSize() + 2);
            EXPECT_GT(QFontMetrics(larger).horizontalAdvance(c.text), l->contentsRect().width());
            EXPECT_EQ(shown.family(), design.family());
            EXPECT_EQ(shown.bold(), design.bold());
        } else {
            // Short numbers keep the design font, and so does the line of teller names, which is
            // no number.
            EXPECT_EQ(shown, design);
        }
    }
}

// What is drawn: a rate of 1234,50 in the rate column's font and size stands
// on one row, whole; the same label without the rule breaks it in two.
TEST_F(Forms, AShrunkNumberIsDrawnOnOneRowInsideItsLabel)
{
    BoardForm& f = forms().load("FQuickService");
    const QWidget& persen = f.at("Persen", 0);
    // A label of its own, with only the font and size taken from the board. White on black without
    // a board picture behind it lets the ink be found by brightness alone.
    platform::ui::Label l;
    l.setFont(persen.font());
    l.resize(persen.size());
    // Word wrap stays on, since wrapping is what would break a number that is too wide; the
    // shrinking has to win over it.
    l.setWordWrap(true);
    l.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette pal = l.palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    l.setPalette(pal);
    l.setAutoFillBackground(true);
    l.setText("1234,50");

    const QImage img = l.grab().toImage();
    // The bounds start inside out, so the first bright pixel sets all four. If nothing is drawn,
    // bottom stays at -1, and the assertion after the loop catches it.
    int top = img.height(), bottom = -1, left = img.width(), right = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) > 96) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(bottom, 0) << "nothing drawn";
    EXPECT_LE(bottom - top + 1, QFontMetrics(l.shownFont()).height()) << "one row";
    // All of it on that row: its ink spans about its advance (not "1." alone).
    EXPECT_GE((right - left + 1) * 10, QFontMetrics(l.shownFont()).horizontalAdvance("1234,50") * 8);
    EXPECT_GT(left, 0) << "not cut at the left";
    EXPECT_LT(right, img.width() - 1) << "not cut at the right";
}

// Where a label draws its text: the columns its ink spans (first and last),
// found against the same label drawn empty.
std::pair<int, int> inkColumns(BoardForm& f, const char* label, int index)
{
    // Compares two pictures of the same label, so a background picture or colour does not disturb
    // the result. The text is put back before the second picture, and the label ends as it began.
    // If the text leaves no ink, the result is the label's width and -1.
    auto* l = f.controlAs<platform::ui::Label>(label, index);
    const QString text = l->text();
    f.setText(label, index, "");
    const QImage blank = l->grab().toImage();
    f.setText(label, index, text);
    const QImage drawn = l->grab().toImage();
    std::pair<int, int> ink{drawn.width(), -1};
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixel(x, y) != blank.pixel(x, y)) {
                ink.first = std::min(ink.first, x);
                ink.second = std::max(ink.second, x);
            }
    return ink;
}

// A rate too wide for its box in a column of rates: it shrinks, and lines up
// with the column as the layout aligns it. In the centred interest column
// the rates of one length end on one line, and the shrunk one ends there
// too instead of half a digit further right; in the right-aligned exchange
// column every rate ends at the box's right edge.
TEST_F(Forms, AShrunkNumberLinesUpWithItsColumn)
{
    const struct {
        const char* form;
        const char* label;
        std::vector<QString> rates; // rows 0 to 5; row 2 is too wide for its box
    } cases[] = {
        {"TestDesign", "Persen", {"0,00", "2,25", "12,50", "2,75", "3,00", "3,00"}},
        {"FQuickService", "Persen", {"0,00", "0,10", "1234,50", "0,60", "0,80", "1,00"}},
        {"TestDesign", "LblBeli", {"15.120,00", "16.252,51", "1.234.567,00", "11.336,03", "115,64", "10.036,66"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.label);
        BoardForm& f = forms().load(c.form);
        for (int row = 0; row < 6; ++row)
            f.setText(c.label, row, c.rates[static_cast<std::size_t>(row)]);
        auto* wide = f.controlAs<platform::ui::Label>(c.label, 2);
        // If row 2 fitted at full size, its end would match the column without the rule under
        // test, and the case would prove nothing.
        ASSERT_LT(wide->shownFont().pixelSize(), wide->font().pixelSize()) << "fixture: row 2 shrinks";
        const auto shrunk = inkColumns(f, c.label, 2);
        // The column's other rates of the most common length end on one line.
        const auto reference = inkColumns(f, c.label, 4);
        // One pixel of play, as the two rates are drawn in different sizes and their last digits
        // do not end at exactly the same place.
        EXPECT_NEAR(shrunk.second, reference.second, 1) << "shrunk rate ends at " << shrunk.second
                                                        << ", the column's rates at " << reference.second;
        EXPECT_GT(shrunk.first, 0) << "not cut at the left";
        EXPECT_LT(shrunk.second, wide->width() - 1) << "not cut at the right";
        // TestDesign is used by the first and the last case. Unloading it here means the last one
        // starts from the design state and not from the rates written before.
        forms().unload(c.form);
        boardstest::flushDeletes();
    }
}

TEST_F(Forms, ALayoutOfAnotherFormIsRefused)
{
    // The folder holds the real layouts; a copy under a wrong name is refused.
    const QString dir = QDir::tempPath() + "/boards-layout-test";
    QDir().mkpath(dir);
    // QFile::copy does not overwrite, so a copy left by a run that broke off would make the next
    // assertion fail.
    QFile::remove(dir + "/TestDesign.layout");
    ASSERT_TRUE(QFile::copy(forms().layoutPath("FResolusi1024"), dir + "/TestDesign.layout"));
    const QString old = forms().layoutFolder();
    forms().setLayoutFolder(dir);
    // The file is a valid layout, but the form it names is not the one asked for.
    EXPECT_THROW(forms().load("TestDesign"), boards::LayoutError);
    EXPECT_THROW(forms().load("FQuickService"), boards::LayoutError) << "no file";
    // The registry outlives this test, so the real folder has to be back before another form is
    // loaded.
    forms().setLayoutFolder(old);
    // A refused load must leave no half-built form in the registry; a later load() would return it
    // as already loaded.
    EXPECT_EQ(forms().find("TestDesign"), nullptr);
    QDir(dir).removeRecursively();
}

// Layouts copied from a PC whose file system ignores case: the layout file,
// the pictures' folder and every picture in capitals.
TEST_F(Forms, ALayoutAndItsPicturesAreFoundWhateverTheCaseOfTheirNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString original = forms().layoutFolder();
    ASSERT_TRUE(QFile::copy(forms().layoutPath("FAntrianRes1024_768"), dir.path() + "/FANTRIANRES1024_768.LAYOUT"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("PICTURES"));
    for (const QString& name : QDir(original + "/pictures").entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(original + "/pictures/" + name, dir.path() + "/PICTURES/" + name.toUpper()));
    forms().setLayoutFolder(dir.path());
    // A missing picture does not stop the load, it is reported on stderr. Capturing that output
    // around the load is how the test notices one.
    testing::internal::CaptureStderr();
    // A pointer, because the load happens inside the EXPECT_NO_THROW. It stays null if the load
    // throws, and the assertion on it comes after the folder has been put back, so leaving the
    // test early does not spoil the next one.
    BoardForm* f = nullptr;
    EXPECT_NO_THROW(f = &forms().load("FAntrianRes1024_768"));
    const std::string err = testing::internal::GetCapturedStderr();
    forms().setLayoutFolder(original);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(err.find("not found"), std::string::npos) << err;
    const auto* band = f->controlAs<platform::ui::PictureBox>("Image8");
    ASSERT_NE(band, nullptr);
    // Silence on stderr alone is not enough: this shows that a picture from the renamed folder
    // really reached its control.
    EXPECT_FALSE(band->picture().isNull());
}

} // namespace

namespace {

// Enabled and held are separate states. The timer runs when it is enabled, released and has an
// interval above 0, and the steps below take away one condition at a time. Holding must not touch
// the enabled state, since a form's start-up sets it while its timers are held.
TEST(BoardTimer, KeepsItsEnabledStateWhileHeldAndTicksOnlyOnceReleased)
{
    boardstest::ensureApp();
    platform::ui::Timer t;
    EXPECT_TRUE(t.isHeld());
    t.setInterval(10);
    t.setEnabled(true);
    EXPECT_TRUE(t.isEnabled());
    EXPECT_FALSE(t.isRunning());
    t.release();
    EXPECT_TRUE(t.isRunning());
    t.setInterval(0);
    EXPECT_TRUE(t.isEnabled());
    EXPECT_FALSE(t.isRunning()) << "an interval of 0 never ticks";
    t.setInterval(10);
    EXPECT_TRUE(t.isRunning());
    t.hold();
    EXPECT_FALSE(t.isRunning());
    EXPECT_TRUE(t.isEnabled());
    // Disabled while held: the release that follows must not start it.
    t.setEnabled(false);
    t.release();
    EXPECT_FALSE(t.isRunning());

    int ticks = 0;
    QObject::connect(&t, &platform::ui::Timer::tick, [&] { ++ticks; });
    t.setEnabled(true);
    QEventLoop loop;
    // Ticks need a running event loop, so one is run for 100 ms. At 10 ms about ten ticks could
    // come, but one is enough, so a slow machine does not fail the test.
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GT(ticks, 0);
}

} // namespace

namespace {

TEST(Marquee, AControlThatCannotBeCreatedLeavesAnEmptyPlaceOfItsSize)
{
    boardstest::ensureApp();
    boardstest::resetForms();
    auto& forms = boards::forms();
    const QString empty = QDir::tempPath() + "/boards-no-controls";
    QDir().mkpath(empty);
    // Points the registry at an empty folder, so the marquee control cannot be created there. The
    // setting is put back right after the load, before a check can end the test.
    forms.setControlFolder(empty.toStdString());
    BoardForm& f = forms.load("TestDesign");
    forms.setControlFolder("");
    EXPECT_EQ(f.marquee(), nullptr);
    EXPECT_EQ(f.marquee("AXMarquee1"), nullptr);
    // The place is still a control of the form with its geometry, while marquee() gives null. Code
    // that sets the running text has to check that pointer.
    ASSERT_TRUE(f.hasControl("AXMarquee2"));
    EXPECT_EQ(f.windowGeometry("AXMarquee2"), QRect(0, 24, 1369, 36));
    EXPECT_TRUE(f.timerEnabled("Timer1")) << "the board runs on without its running text";
    // Needed before the second load: a form that is still loaded would be returned as it is,
    // without its marquee.
    boardstest::resetForms();
    QDir(empty).removeRecursively();

    // With the registry beside the program the real control is there.
    BoardForm& g = forms.load("TestDesign");
    ASSERT_NE(g.marquee("AXMarquee1"), nullptr);
    EXPECT_EQ(g.marquee("AXMarquee1")->property("Text"), "ORQVISION SUDAH TERUPDATE");
    EXPECT_EQ(g.marquee("AXMarquee1")->property("ForeColor"), "1");
    EXPECT_EQ(g.marquee("AXMarquee1")->property("Scrolling"), "True");
    boardstest::resetForms();
}

} // namespace

namespace {

// A second of silence as a WAV file.
void writeSilence(const QString& path, int seconds)
{
    // 16-bit mono at 8000 samples a second. Two seconds make 16000 samples, so 32000 bytes of data
    // and a RIFF size of 32036, which counts what follows that field: 36 bytes of header plus the
    // data.
    const quint32 rate = 8000, samples = rate * static_cast<quint32>(seconds);
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // WAV numbers are little-endian, while QDataStream writes big-endian unless told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    // The chunk names go out raw; the stream operator for strings would put a length in front of
    // them.
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    // The format chunk: its length of 16, PCM, one channel, the sample rate, bytes per second,
    // bytes per sample frame and bits per sample. The casts fix the width of each field, because
    // the stream writes as many bytes as the type has.
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (quint32 i = 0; i < samples; ++i)
        out << qint16(0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

TEST(VideoPlayer, PlaysAFileAndKnowsItsLengthAtTheStoredVolume)
{
    boardstest::ensureApp();
    boardstest::resetForms();
    const QString dir = QDir::tempPath() + "/boards-player-test";
    QDir().mkpath(dir);
    const QString file = dir + "/silence.wav";
    writeSilence(file, 2);

    BoardForm& f = boards::forms().load("TestDesignNoKursNew");
    platform::media::MediaPlayer* p = f.mediaPlayer();
    ASSERT_NE(p, nullptr);
    // 0 means the length is not known yet, and the loop below waits for it to rise above that.
    EXPECT_EQ(p->duration(), 0.0);
    p->setUrl(file); // automatic start is on
    QElapsedTimer waited;
    waited.start();
    // The length arrives while events are handled, so the test keeps the event loop turning. The
    // 10-second limit turns a player that cannot open the file into a failed check and not into a
    // hang.
    while (p->duration() <= 0.0 && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_NEAR(p->duration(), 2.0, 0.1);
    EXPECT_TRUE(p->failure().isEmpty()) << p->failure().toStdString();
    p->setVolume(80);
    EXPECT_EQ(p->volume(), 80);
    // A volume above the range is cut to 100, not refused.
    p->setVolume(150);
    EXPECT_EQ(p->volume(), 100);
    // Playback ends and the form is released before the folder with the playing file is removed.
    p->stop();
    boardstest::resetForms();
    QDir(dir).removeRecursively();
}

} // namespace
