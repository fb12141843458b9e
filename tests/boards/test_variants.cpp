// Every board form built headless from its layout: the controls, arrays and
// timers its family carries, the design texts it shows before the first
// write, the repair notice, the window, and a sample of geometry per family.
#include "boards_test.h"

#include "platform/media/mediaplayer.h"

#include <QProgressBar>

#include <gtest/gtest.h>

#include <set>

using boards::BoardForm;
using boards::Family;
using boards::Variant;

namespace {

// One expected timer. `on` is compared twice after load, with the form's own enabled flag and with
// the running state of the timer object, so a timer that is enabled but never started fails.
struct TimerRow {
    const char* name;
    int interval;
    bool on;
};

// The timers of a board, from its family and form.
std::vector<TimerRow> expectedTimers(const Variant& v)
{
    // These four are expected on every board that is not Bare. TimeJingle is the one that has to
    // stay off at load. The rows added below must complete the set exactly, because the test
    // compares the names as a whole and an extra timer on the form fails as well.
    std::vector<TimerRow> t = {{"Timer1", 1000, true}, {"Timer2", 1000, true}, {"TimerBatasan", 1000, true},
                               {"TimeJingle", 1000, false}};
    // Timer3 and Timer4 swap settings between the families: the 100 ms timer that runs from load
    // is Timer3 on a NameLine board and Timer4 on the others. Timer5 is expected on the others
    // alone, so a NameLine board that gained one would fail the exact comparison.
    if (v.family == Family::NameLine) {
        t.push_back({"Timer3", 100, true});
        t.push_back({"Timer4", 100, false});
    } else {
        t.push_back({"Timer4", 100, true});
        t.push_back({"Timer3", 1000, false});
        t.push_back({"Timer5", 100, false});
    }
    if (v.playsVideo()) {
        t.push_back({"TimeVolume", 5000, true});
        t.push_back({"TimerVideox", 100, false});
        t.push_back({"TimerVideo", 1000, false});
    }
    // Chosen by form, not by family: FResolusi1024 is a Rate board too and must not have this
    // timer. For TestDesign the rows add up to 4 + 3 + 3 + 1 = 11 timers.
    if (v.form == "TestDesign" || v.form == "TestDesign_1920_1080")
        t.push_back({"TimerUpdateVideo", 5000, true});
    return t;
}

// Plain controls a board carries by its family.
std::vector<std::string> expectedControls(const Variant& v)
{
    // This list is a lower bound. The test looks for these names and says nothing about further
    // controls on the form; the ones that must not be there are listed in absentControls. The
    // notice label is asked of the variant because its name is not the same for all boards.
    std::vector<std::string> c = {"LblAntri", "LblNomer", "angka_cok", "PicError", "ProgressBar1", "tt1", "tt2", "tt3",
                                  "AXMarquee2", "LblJam", "LblJam2", v.noticeLabel()};
    // Video boards show their calls in the CS and CS1 arrays of expectedArrays instead of these
    // boxes. CounterGrid boards have both, the boxes and the arrays.
    const bool boxes = v.family != Family::Video;
    if (boxes)
        for (const char* n : {"LblT1", "LblTeller1", "LblC1", "LblCS1"})
            c.push_back(n);
    if (v.family == Family::QuickService)
        for (const char* n : {"LblQT", "LblQTeller", "LblQC", "LblQCS"})
            c.push_back(n);
    // Its family is Rate, so LblC1 and LblCS1 are already in the list; these are the second and
    // third pair that this one form adds.
    if (v.form == "TestDesignCS")
        for (const char* n : {"LblC2", "LblCS2", "LblC3", "LblCS3"})
            c.push_back(n);
    if (v.hasRatePanel())
        for (const char* n : {"InformasiBunga", "JudulTab", "PersenTab", "PicKurs", "ImgKurs4"})
            c.push_back(n);
    if (v.playsVideo())
        for (const char* n : {"MediaPlayer1", "Picture2", "Frame1", "Frame4", "TxtDurasiVideo", "List1", "List2", "File1"})
            c.push_back(n);
    if (v.family == Family::NameLine)
        for (const char* n : {"LblT1x", "LblC1x", "GmbrT", "GmbrC"})
            c.push_back(n);
    // TestDesignNoKurs1024 is the one Video board with these labels, hence the test on its name
    // beside the two general conditions.
    const bool schedule = v.hasRatePanel() || v.family == Family::NameLine || v.form == "TestDesignNoKurs1024";
    if (schedule)
        for (const char* n : {"LblJingle", "LblMars", "LblSiang", "LblSiang2", "LblSore"})
            c.push_back(n);
    if (v.family != Family::CounterGrid)
        c.push_back("HScroll1");
    if (v.hasRatePanel() || v.family == Family::NameLine)
        c.push_back("Image3");
    if (v.hasRatePanel() || v.form == "TestDesignNoKurs1024" || v.form == "FDisplay2")
        c.push_back("LblBatasan");
    // TestDesignNoKurs is the Video board without a waiting count. absentControls asserts the same
    // exception from the other side, so the two functions have to be changed together.
    if (v.family == Family::CounterGrid || (v.family == Family::Video && v.form != "TestDesignNoKurs"))
        c.push_back("LblWaiting");
    if (v.form == "TestDesign" || v.form == "TestDesign_1920_1080")
        c.push_back("PictError");
    return c;
}

// Controls a board must not carry.
std::vector<std::string> absentControls(const Variant& v)
{
    // Guards against a control slipping into a layout of the wrong family. Each condition here
    // mirrors one in expectedControls; a name that ended up in both lists for the same board could
    // never pass.
    std::vector<std::string> c;
    if (v.family == Family::Video)
        c.push_back("LblT1");
    if (v.family == Family::CounterGrid)
        c.push_back("HScroll1");
    if (!v.playsVideo())
        c.push_back("MediaPlayer1");
    if (!v.hasRatePanel())
        c.push_back("InformasiBunga");
    if (v.family != Family::QuickService)
        c.push_back("LblQT");
    // FDownload has an AXMarquee1 as well, but it is a Bare form, and the test returns for those
    // before it reads this list.
    if (v.form != "TestDesign")
        c.push_back("AXMarquee1");
    if (v.form == "TestDesignNoKurs")
        c.push_back("LblWaiting");
    return c;
}

// An expected control array. `count` stands for the indexes 0 to count - 1 without a gap: 4 means
// exactly 0, 1, 2, 3.
struct Array {
    const char* name;
    int count;
};

std::vector<Array> expectedArrays(const Variant& v)
{
    std::vector<Array> a;
    if (v.hasRatePanel())
        for (const char* n : {"Nominal", "Persen", "LblPair", "LblBeli", "LblJual"})
            a.push_back({n, 6});
    // Four rows on a Video board against ten on a CounterGrid board. CS holds the captions and CS1
    // the values beside them, so both arrays have the same length.
    if (v.family == Family::Video) {
        a.push_back({"CS", 4});
        a.push_back({"CS1", 4});
    }
    if (v.family == Family::CounterGrid) {
        a.push_back({"CS", 10});
        a.push_back({"CS1", 10});
    }
    return a;
}

// The repair notice's place per board.
QRect noticeAt(const std::string& form)
{
    // Bare forms have no entry, and at() throws std::out_of_range for a name it does not find.
    // Callers therefore skip the Bare family first, and a new board without a row here fails its
    // test instead of being compared with an empty rectangle.
    static const std::map<std::string, QRect> at = {
        {"TestDesign_1920_1080", {120, 400, 761, 57}}, {"TestDesign", {120, 400, 761, 57}},
        {"FResolusi1024", {40, 344, 633, 57}},         {"FDisplayAjaNew_1920_1080", {584, 408, 761, 57}},
        {"FDisplayAjaNew", {304, 312, 761, 57}},       {"FAntrianRes1024_768", {216, 376, 761, 57}},
        {"TestDesignNoKursNew_1920_1080", {120, 400, 761, 57}}, {"TestDesignNoKursNew", {120, 400, 761, 57}},
        {"TestDesignNoKurs1024", {40, 344, 633, 57}},  {"FQuickService_1920_1080", {120, 400, 761, 57}},
        {"FQuickService", {120, 400, 761, 57}},        {"TestDesignCS", {120, 400, 761, 57}},
        {"FDisplay2", {264, 544, 761, 57}},            {"TestDesignNoKurs", {120, 400, 761, 57}},
    };
    return at.at(form);
}

QSize windowSize(const std::string& form)
{
    // Unlike noticeAt, this table includes the Bare forms, because the window size is checked
    // before the test branches on the family. A new variant needs a row here or at() throws.
    static const std::map<std::string, QSize> size = {
        {"TestDesign_1920_1080", {1920, 1080}}, {"TestDesign", {1366, 768}},    {"FResolusi1024", {1024, 768}},
        {"FDisplayAjaNew_1920_1080", {1920, 1080}}, {"FDisplayAjaNew", {1366, 768}},
        {"FAntrianRes1024_768", {1024, 768}},   {"TestDesignNoKursNew_1920_1080", {1920, 1080}},
        {"TestDesignNoKursNew", {1366, 768}},   {"TestDesignNoKurs1024", {1024, 768}},
        {"FQuickService_1920_1080", {1920, 1080}}, {"FQuickService", {1366, 768}},
        {"TestDesignCS", {1366, 768}},          {"FDisplay2", {1287, 746}},    {"TestDesignNoKurs", {1366, 768}},
        {"FAntrianCS", {957, 506}},              {"FCekResolusi", {320, 120}},  {"FRepair", {240, 96}},
        {"FDownload", {897, 36}},                {"Fcetak", {560, 260}},
    };
    return size.at(form);
}

// The bare forms: their caption, whether they have a frame, and the controls
// each carries (nothing else).
struct BareForm {
    // The control names are a complete set, not a lower bound: a control added to one of these
    // layouts has to be added here too. All of these forms are expected to have no timers.
    QString caption;
    bool framed;
    std::set<std::string> controls;
};

// The reference stays valid after the return because the map is static. at() throws for a form
// that is not in the table, so a new Bare variant has to be entered here.
const BareForm& bareForm(const std::string& form)
{
    static const std::map<std::string, BareForm> bare = {
        {"FAntrianCS", {"Form1", true, {"LblC1", "LblCS1", "Image3", "Line1"}}},
        {"FCekResolusi", {"Cek Resolusi", true, {"Label1", "Label2"}}},
        {"FRepair", {"Repair Database", true, {"Command1"}}},
        {"FDownload", {"Form1", false, {"AXMarquee1"}}},
        {"Fcetak", {"Form1", true, {"Label1", "Text1", "Label2", "Picture1", "Command1"}}},
    };
    return bare.at(form);
}

// Runs its tests once per variant. The forms live in the shared boards::forms(), so they are reset
// before and after each test; otherwise a board changed by one test could be what the next one
// finds.
class EveryBoard : public ::testing::TestWithParam<Variant> {
protected:
    void SetUp() override
    {
        // The application object has to exist before anything touches the forms, since Qt widgets
        // cannot be created without one.
        boardstest::ensureApp();
        boardstest::resetForms();
    }
    void TearDown() override { boardstest::resetForms(); }
};

TEST_P(EveryBoard, BuildsWithItsControlsArraysAndTimers)
{
    const Variant& v = GetParam();
    BoardForm& f = boards::forms().load(v.form);
    EXPECT_EQ(f.size(), windowSize(v.form));
    // Bare forms share none of the controls, arrays or timers listed above, so they are checked
    // against their own table and the test ends here. Running on would demand LblAntri and the
    // rest from them.
    if (v.family == Family::Bare) {
        const BareForm& b = bareForm(v.form);
        EXPECT_EQ(f.windowTitle(), b.caption);
        EXPECT_EQ(!(f.windowFlags() & Qt::FramelessWindowHint), b.framed);
        const auto names = f.controlNames();
        // Both sides are sets, so the order in which the form reports its controls does not
        // matter, while a missing or an additional name does.
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), b.controls) << v.form;
        EXPECT_TRUE(f.timerNames().empty());
        return;
    }
    EXPECT_EQ(f.windowTitle(), "Form1");
    EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(f.windowFlags() & Qt::Tool) << "no task-bar entry";

    for (const auto& name : expectedControls(v))
        EXPECT_TRUE(f.hasControl(name)) << v.form << " lacks " << name;
    for (const auto& name : absentControls(v))
        EXPECT_FALSE(f.hasControl(name)) << v.form << " has " << name;
    for (const auto& a : expectedArrays(v)) {
        // The indexes are compared as a vector, so they must come back ascending as well as
        // complete: for a count of 6 that is 0, 1, 2, 3, 4, 5.
        std::vector<int> want;
        for (int i = 0; i < a.count; ++i)
            want.push_back(i);
        EXPECT_EQ(f.indexes(a.name), want) << v.form << " " << a.name;
        // Asked without an index, hasControl must say no for an array. A layout that had a plain
        // "CS" next to CS(0) would be caught here.
        EXPECT_FALSE(f.hasControl(a.name)) << a.name << " is an array, not a plain control";
    }

    const auto timers = expectedTimers(v);
    std::set<std::string> want;
    for (const auto& t : timers) {
        want.insert(t.name);
        // ASSERT, not EXPECT: the pointer is dereferenced a few lines down, so a missing timer has
        // to end the test.
        ASSERT_NE(f.timer(t.name), nullptr) << v.form << " lacks timer " << t.name;
        EXPECT_EQ(f.timerInterval(t.name), t.interval) << v.form << " " << t.name;
        EXPECT_EQ(f.timerEnabled(t.name), t.on) << v.form << " " << t.name;
        EXPECT_EQ(f.timer(t.name)->isRunning(), t.on) << v.form << " " << t.name << " after load";
    }
    const auto names = f.timerNames();
    // Closes the gap the loop leaves. The loop proves that the expected timers exist; this proves
    // that there are no others.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), want) << v.form;
    // The variant is asked which timers do the repair and keypad work because the names differ by
    // family. The repair timer must be off at load, or its work would start with the board,
    // whereas the keypad timer has to tick from the beginning.
    EXPECT_EQ(f.timer(v.repairTimer())->interval(), 100);
    EXPECT_FALSE(f.timerEnabled(v.repairTimer()));
    EXPECT_TRUE(f.timerEnabled(v.keypadTimer()));
    EXPECT_EQ(f.tag("TimeJingle"), "") << "TimeJingle.Tag is empty at design";
}

TEST_P(EveryBoard, ShowsItsDesignTextsBeforeTheFirstWrite)
{
    const Variant& v = GetParam();
    if (v.family == Family::Bare)
        GTEST_SKIP() << "nothing refers to the bare form";
    BoardForm& f = boards::forms().load(v.form);
    EXPECT_EQ(f.text("LblAntri"), "000");
    EXPECT_EQ(f.text("angka_cok"), "0");
    // Hidden and empty at once: either a leftover text or a visible label would show on the board
    // before the first write.
    for (const char* tt : {"tt1", "tt2", "tt3"}) {
        EXPECT_EQ(f.text(tt), "");
        EXPECT_FALSE(f.isControlVisible(tt));
    }
    EXPECT_EQ(f.text("LblJam2"), "07:00");
    // The family is tested first, so both NameLine boards expect a time in LblJam, the same
    // "07:00" as in LblJam2. The other boards hold a date there, and one form has a different date
    // from the rest.
    const QString date = v.family == Family::NameLine    ? "07:00"
                         : v.form == "TestDesignNoKurs1024" ? "Minggu, 01/10/2020"
                                                            : "Minggu, 01 September 2019";
    EXPECT_EQ(f.text("LblJam"), date);
    // Video boards have no such boxes; their CS and CS1 rows are checked further down.
    if (v.family != Family::Video) {
        EXPECT_EQ(f.text("LblCS1"), "000");
        EXPECT_EQ(f.text("LblTeller1"), "000");
        // FQuickService writes its captions without spaces around the hyphen, its 1920x1080
        // counterpart with them. The strings must match to the character, so the difference is
        // spelled out here and again for the Q captions.
        const bool tight = v.form == "FQuickService";
        EXPECT_EQ(f.text("LblC1"), tight ? "CS-1" : "CS - 1");
        EXPECT_EQ(f.text("LblT1"), tight ? "Teller-1" : "Teller - 1");
    }
    if (v.family == Family::QuickService) {
        const bool tight = v.form == "FQuickService";
        EXPECT_EQ(f.text("LblQC"), tight ? "Q.CS-1" : "Q.CS - 1");
        EXPECT_EQ(f.text("LblQT"), tight ? "Q.Teller-1" : "Q.Teller - 1");
        EXPECT_EQ(f.text("LblQCS"), "000");
        EXPECT_EQ(f.text("LblQTeller"), "000");
    }
    if (v.family == Family::Video)
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(f.text("CS", i), "-");
            EXPECT_EQ(f.text("CS1", i), "-");
        }
    if (v.family == Family::CounterGrid)
        for (int i = 0; i < 10; ++i) {
            // The first five rows are tellers counted from 1, the last five CS counters lettered
            // from A: index 4 gives "Teller - 5", index 5 "CS - A" and index 9 "CS - E".
            const QString want = i < 5 ? QString("Teller - %1").arg(i + 1) : QString("CS - %1").arg(QChar('A' + i - 5));
            EXPECT_EQ(f.text("CS", i), want);
            EXPECT_EQ(f.text("CS1", i), "-");
        }
    // Asks the form instead of the family, so this checks the text wherever the label exists. That
    // the right boards have it is settled by expectedControls and absentControls.
    if (f.hasControl("LblWaiting")) {
        EXPECT_EQ(f.text("LblWaiting"), "Antrian Menunggu (CS : 0, Teller : 0)");
    }
    // Samples the panel at both ends and in the middle of its six rows. The rate pictures start
    // hidden while the interest heading shows, so the panel opens on the interest table.
    if (v.hasRatePanel()) {
        EXPECT_EQ(f.text("InformasiBunga"), "Suku Bunga Simpanan");
        EXPECT_EQ(f.tag("InformasiBunga"), "0");
        EXPECT_EQ(f.text("PersenTab"), "% / Th");
        EXPECT_EQ(f.text("Nominal", 0), "0 s/d 500.000");
        EXPECT_EQ(f.text("Nominal", 5), "> 1 Milyar");
        EXPECT_EQ(f.text("LblPair", 3), "USD");
        EXPECT_EQ(f.text("LblBeli", 4), "11.685,00");
        EXPECT_EQ(f.text("LblJual", 5), "11.886,00");
        EXPECT_FALSE(f.isControlVisible("PicKurs"));
        EXPECT_FALSE(f.isControlVisible("ImgKurs4"));
        EXPECT_TRUE(f.isControlVisible("InformasiBunga"));
    }
    if (v.playsVideo()) {
        EXPECT_EQ(f.text("TxtDurasiVideo"), "0");
    }
}

TEST_P(EveryBoard, CarriesItsRepairNoticeHiddenWithAnEmptyBar)
{
    const Variant& v = GetParam();
    // Has to come before noticeAt, which throws for a form without a notice.
    if (v.family == Family::Bare)
        GTEST_SKIP() << "the bare form has no repair notice";
    BoardForm& f = boards::forms().load(v.form);
    EXPECT_EQ(f.windowGeometry("PicError"), noticeAt(v.form));
    EXPECT_FALSE(f.isControlVisible("PicError"));
    EXPECT_EQ(f.backColor("PicError"), QColor(Qt::black));
    const QRect notice = noticeAt(v.form);
    // The label and the bar share the notice's 57 pixels: the label takes the top 33, the bar 25
    // from offset 32, so they overlap by one row and end flush. For TestDesign at y = 400 the
    // label covers rows 400 to 432, the bar rows 432 to 456, and 456 is the last row of the
    // notice.
    EXPECT_EQ(f.windowGeometry(v.noticeLabel()), QRect(notice.x(), notice.y(), notice.width(), 33));
    EXPECT_EQ(f.text(v.noticeLabel()), "Database sedang diperbaiki. Mohon menunggu...");
    EXPECT_EQ(f.foreColor(v.noticeLabel()), QColor(0, 255, 0));
    EXPECT_FALSE(f.controlFont(v.noticeLabel()).bold());
    EXPECT_EQ(f.controlFont(v.noticeLabel()).pixelSize(), 21); // 15.75 pt
    // The label and the bar must be children of PicError: then showing or hiding that one control
    // takes both along, and nothing has to switch them separately.
    EXPECT_EQ(f.control(v.noticeLabel())->parentWidget(), f.control("PicError"));
    QProgressBar* bar = f.progressBar();
    // Ends the test when there is no bar, since the lines below dereference it.
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), f.control("PicError"));
    EXPECT_EQ(f.windowGeometry("ProgressBar1"), QRect(notice.x(), notice.y() + 32, notice.width(), 25));
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
}

TEST_P(EveryBoard, EmbedsItsMarqueeWithItsStoredProperties)
{
    const Variant& v = GetParam();
    if (v.family == Family::Bare)
        GTEST_SKIP() << "the bare form has no running text";
    BoardForm& f = boards::forms().load(v.form);
    platform::com::Control* m = f.marquee();
    ASSERT_NE(m, nullptr) << "Marquee.AXMarquee did not load";
    // The embedded control and the form's AXMarquee2 have to be the same widget. If they were two,
    // moving or hiding the control by name would leave the running text where it was.
    EXPECT_EQ(m->widget(), f.control("AXMarquee2"));
    EXPECT_EQ(f.windowGeometry("AXMarquee2").height(), 36);
    // Properties are read back as strings, so a boolean is compared with "True" and numbers with
    // their digits. Of Text only its presence is checked, so the wording in a layout may change
    // freely.
    EXPECT_EQ(m->property("Scrolling"), "True");
    EXPECT_EQ(m->property("ForeColor"), "2");
    EXPECT_EQ(m->property("ScrollMode"), "0");
    EXPECT_FALSE(m->property("Text").empty());
}

TEST_P(EveryBoard, ItsWindowHoldsEveryTextOfItsLayout)
{
    // The clock, the date, the waiting count and the running text sit in the
    // bottom rows of the full-screen layouts: the window must not cut them.
    const Variant& v = GetParam();
    // Chosen by height: 768 and 1080 are the two full-screen heights, and FDisplay2 with its 746
    // falls outside along with the Bare forms.
    if (v.layout.height() != 768 && v.layout.height() != 1080)
        GTEST_SKIP() << "not drawn for a whole screen (FDisplay2, never shown, and the bare forms)";
    BoardForm& f = boards::forms().load(v.form);
    // Walks the specification the form was built from, so a control added to a layout is covered
    // without touching this test.
    for (const boards::ControlSpec& c : f.formSpec().controls) {
        // Controls hidden by design and kinds without text are passed over; a picture or a video
        // may reach past the window.
        if (!c.visible || (c.kind != boards::Kind::Label && c.kind != boards::Kind::TextBox &&
                            c.kind != boards::Kind::Marquee))
            continue;
        const QRect g = f.windowGeometry(c.name, c.index);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. FAntrianRes1024_768
        // has its marquee at y = 728 with a height of 36, so bottom() is 763 and 764 fits into
        // 768. The right edge is left unchecked on purpose of the layouts' own numbers: that same
        // marquee is 1025 wide in a window of 1024.
        EXPECT_LE(g.bottom() + 1, f.height()) << v.form << " cuts " << c.name << " at its bottom";
    }
}

TEST_P(EveryBoard, VideoBoardsCarryAPlayerWithItsStoredSettingsClippedByItsFrame)
{
    const Variant& v = GetParam();
    BoardForm& f = boards::forms().load(v.form);
    platform::media::MediaPlayer* p = f.mediaPlayer();
    // Bare forms are not skipped here: they play no video either, so they too have to answer with
    // a null player.
    if (!v.playsVideo()) {
        EXPECT_EQ(p, nullptr);
        return;
    }
    ASSERT_NE(p, nullptr);
    // Headless, the picture goes to a sink that draws nowhere, and the sound
    // always to the audio sink the settings name (the tests' fake one).
    EXPECT_EQ(p->videoSinkName(), "fakesink");
    EXPECT_EQ(p->audioSinkName(), "fakesink") << "the sound goes through the audio sink setting";
    ASSERT_NE(p->surface(), nullptr);
    EXPECT_EQ(p->surface()->parentWidget(), p);
    EXPECT_TRUE(p->surface()->testAttribute(Qt::WA_NativeWindow)) << "a native window, clipped by its frame";
    EXPECT_EQ(p->volume(), 50);
    EXPECT_TRUE(p->autoStart());
    EXPECT_EQ(p->playCount(), 1);
    EXPECT_DOUBLE_EQ(p->rate(), 1.0);
    EXPECT_TRUE(p->url().isEmpty());
    EXPECT_EQ(p->uiMode(), "full");
    EXPECT_TRUE(p->contextMenu());
    EXPECT_FALSE(p->errorDialogs());
    // TestDesignCS is the one board whose layout stretches the picture; the others must come up
    // with the setting off.
    EXPECT_EQ(p->stretchToFit(), v.form == "TestDesignCS");
    // The nesting is what does the clipping: Qt cuts a child widget at its parent's edges, so the
    // player has to sit in Frame1, and that in Picture2. Placed directly on the form, the
    // oversized player would cover its neighbours.
    EXPECT_EQ(p->parentWidget(), f.control("Frame1"));
    EXPECT_EQ(f.control("Frame1")->parentWidget(), f.control("Picture2"));
    EXPECT_EQ(f.backColor("Picture2"), QColor(0x80, 0x80, 0x80));
    // The player is larger than its frame, which cuts off its control strip.
    const QRect frame = f.windowGeometry("Frame1");
    // windowGeometry has to give the player's full rectangle, not the part that shows. A clipped
    // one would lie inside the frame and fail both checks below.
    const QRect player = f.windowGeometry("MediaPlayer1");
    EXPECT_FALSE(frame.contains(player));
    EXPECT_GT(player.bottom(), frame.bottom());
    // isHidden() asks for the widget's own state. isVisible() would prove nothing here, being
    // false for every child of a form that is not shown.
    EXPECT_EQ(f.control("Frame4")->isHidden(), true);
}

// GoogleTest accepts only letters, digits and underscores in a parameter name and wants each one
// unique. The form names meet both, and a failure then names its board.
std::string paramName(const ::testing::TestParamInfo<Variant>& info)
{
    return info.param.form;
}

// The parameters come from the variant table itself, so a new variant is tested at once and needs
// its rows in windowSize and, depending on its family, in noticeAt or bareForm.
INSTANTIATE_TEST_SUITE_P(Boards, EveryBoard, ::testing::ValuesIn(boards::variants()), paramName);

// Geometry and visibility of a sample of controls per family, in window
// pixels as the layouts give them.
struct Sample {
    // `index` is -1 for a plain control and the array index otherwise. `at` is measured from the
    // window's corner even when the control sits inside a frame or a picture.
    const char* form;
    const char* control;
    int index;
    QRect at;
    bool visible;
};

// The forms are reset once after the last sample, not between samples, so rows of the same form
// call load() on it again. The test must therefore only read: a change to a control would carry
// over into later rows.
class Samples : public ::testing::TestWithParam<Sample> {
protected:
    void SetUp() override { boardstest::ensureApp(); }
    static void TearDownTestSuite() { boardstest::resetForms(); }
};

TEST_P(Samples, SitsWhereTheLayoutPutsIt)
{
    const Sample& s = GetParam();
    BoardForm& f = boards::forms().load(s.form);
    EXPECT_EQ(f.windowGeometry(s.control, s.index), s.at);
    EXPECT_EQ(f.isControlVisible(s.control, s.index), s.visible);
}

// `visible` is the design flag, not whether the control can be seen. LblAntri of TestDesign starts
// at x = -280 and is 265 wide, so it ends at -16, wholly left of the window, and still counts as
// visible.
const Sample kSamples[] = {
    // rate
    {"TestDesign", "LblCS1", -1, {224, 640, 305, 105}, true},
    {"TestDesign", "Nominal", 3, {912, 440, 353, 49}, true},
    {"TestDesign", "LblPair", 5, {912, 584, 89, 41}, true},
    {"TestDesign", "MediaPlayer1", -1, {8, 72, 881, 545}, true},
    {"TestDesign", "Label4", -1, {16, 40, 1329, 17}, true},
    {"TestDesign", "LblBatasan", -1, {1349, 729, 17, 17}, true},
    {"TestDesign", "AXMarquee1", -1, {0, 64, 897, 36}, true},
    {"TestDesign", "Picture1", -1, {0, 64, 897, 36}, false},
    {"TestDesign", "LblAntri", -1, {-280, 112, 265, 65}, true},
    {"TestDesign", "Frame3", -1, {-288, 64, 281, 249}, false},
    {"TestDesign_1920_1080", "Nominal", 3, {1200, 608, 497, 57}, true},
    {"TestDesign_1920_1080", "LblBeli", 2, {1368, 512, 241, 73}, true},
    {"TestDesign_1920_1080", "MediaPlayer1", -1, {-32, 24, 1249, 889}, true},
    {"TestDesign_1920_1080", "LblBatasan", -1, {1896, 1056, 17, 17}, false},
    {"TestDesign_1920_1080", "Label4", -1, {16, 32, 1881, 17}, false},
    {"FResolusi1024", "AXMarquee2", -1, {0, 0, 1025, 36}, true},
    {"FResolusi1024", "Label7", -1, {744, 128, 137, 41}, true},
    {"FResolusi1024", "Persen", 4, {928, 496, 89, 49}, true},
    {"TestDesignCS", "LblCS3", -1, {616, 640, 257, 105}, true},
    {"TestDesignCS", "LblTeller1", -1, {832, 584, 217, 105}, false},
    {"TestDesignCS", "Image3", -1, {904, 656, 193, 56}, false},
    // quick service
    {"FQuickService", "LblQTeller", -1, {848, 640, 249, 105}, true},
    {"FQuickService", "Nominal", 2, {912, 312, 337, 49}, true},
    {"FQuickService", "Image3", -1, {1128, 576, 193, 24}, false},
    {"FQuickService_1920_1080", "LblJual", 3, {1648, 552, 241, 73}, true},
    {"FQuickService_1920_1080", "LblBeli", 0, {1376, 264, 241, 73}, true},
    {"FQuickService_1920_1080", "LblPair", 4, {1200, 640, 161, 73}, true},
    {"FQuickService_1920_1080", "LblBatasan", -1, {1896, 1056, 17, 17}, false},
    // video
    {"TestDesignNoKursNew_1920_1080", "CS1", 3, {1504, 848, 401, 129}, true},
    {"TestDesignNoKursNew", "CS", 2, {1088, 376, 265, 65}, true},
    {"TestDesignNoKursNew", "MediaPlayer1", -1, {8, 64, 1057, 697}, true},
    {"TestDesignNoKurs1024", "LblWaiting", -1, {16, 688, 593, 41}, true},
    {"TestDesignNoKurs1024", "LblBatasan", -1, {1009, 722, 17, 17}, true},
    {"TestDesignNoKurs", "LblJam", -1, {1083, 672, 177, 89}, true},
    // counter grid
    {"FDisplayAjaNew_1920_1080", "CS1", 4, {1536, 552, 337, 129}, true},
    {"FDisplayAjaNew_1920_1080", "CS", 9, {1544, 704, 337, 89}, true},
    {"FDisplayAjaNew", "CS", 7, {568, 536, 233, 65}, true},
    {"FDisplayAjaNew", "LblTeller1", -1, {72, 176, 585, 185}, true},
    {"FDisplayAjaNew", "AXMarquee2", -1, {8, 8, 1353, 36}, true},
    // name line
    {"FAntrianRes1024_768", "LblAntri", -1, {-16, 72, 1041, 105}, true},
    {"FAntrianRes1024_768", "LblJam", -1, {1069, 32, 87, 46}, true},
    {"FAntrianRes1024_768", "LblT1x", -1, {48, 296, 257, 6}, false},
    {"FAntrianRes1024_768", "GmbrT", -1, {336, 208, 319, 396}, false},
    {"FAntrianRes1024_768", "GmbrC", -1, {344, 208, 319, 396}, true},
    {"FAntrianRes1024_768", "AXMarquee2", -1, {0, 728, 1025, 36}, true},
    {"FDisplay2", "LblBatasan", -1, {1256, 208, 17, 17}, true},
    {"FDisplay2", "Picture1", -1, {1248, 200, 33, 33}, false},
    {"FDisplay2", "Image7", -1, {888, 328, 364, 191}, true},
};

// Test names must be unique, so the index is appended for array elements: CS1 with index 4 becomes
// "..._CS14", a plain control keeps its bare name. Two rows for the same control of the same form
// would clash.
INSTANTIATE_TEST_SUITE_P(Layouts, Samples, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<Sample>& i) {
                             return std::string(i.param.form) + "_" + i.param.control +
                                    (i.param.index >= 0 ? std::to_string(i.param.index) : "");
                         });

TEST(BoardFonts, SizesArePointsTimesFourThirdsInPixels)
{
    boardstest::ensureApp();
    BoardForm& f = boards::forms().load("TestDesign_1920_1080");
    // Points become pixels at 96 per inch, so 110.25 * 4 / 3 = 147 exactly. Setting the points on
    // the font instead would let the size follow the screen's resolution.
    EXPECT_EQ(f.controlFont("LblCS1").pixelSize(), 147); // 110.25 pt
    EXPECT_TRUE(f.controlFont("LblCS1").bold());
    EXPECT_EQ(f.foreColor("LblCS1"), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(f.foreColor("LblJam"), QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(f.controlFont("LblJam").family(), "Liberation Serif");
    auto* nominal = f.controlAs<QLabel>("Nominal", 0);
    // Stops before the dereference below if the control is missing or not a label.
    ASSERT_NE(nominal, nullptr);
    EXPECT_TRUE(nominal->alignment() & Qt::AlignLeft);
    EXPECT_TRUE(f.controlAs<QLabel>("LblBeli", 0)->alignment() & Qt::AlignRight);
    EXPECT_TRUE(f.controlAs<QLabel>("LblCS1")->alignment() & Qt::AlignHCenter);
    // A plain TEST has no fixture to tidy up after it, so the form is dropped here by hand.
    boardstest::resetForms();
}

TEST(VariantTable, CodesNameTheElevenSelectableBoards)
{
    const std::map<int, std::string> codes = {
        {1, "TestDesign_1920_1080"},     {2, "TestDesign"},          {3, "FResolusi1024"},
        {4, "FDisplayAjaNew_1920_1080"}, {5, "FDisplayAjaNew"},      {6, "FAntrianRes1024_768"},
        {8, "TestDesignNoKursNew_1920_1080"}, {9, "TestDesignNoKursNew"}, {10, "TestDesignNoKurs1024"},
        {11, "FQuickService_1920_1080"}, {12, "FQuickService"},
    };
    // Runs one past both ends of the codes and over the hole at 7. Code 0 matters most: it marks
    // the boards that cannot be selected, so looking it up has to give null and not the first of
    // them.
    for (int code = -1; code <= 13; ++code) {
        const Variant* v = boards::variantByCode(code);
        const auto it = codes.find(code);
        if (it == codes.end()) {
            EXPECT_EQ(v, nullptr) << code;
        } else {
            ASSERT_NE(v, nullptr) << code;
            EXPECT_EQ(v->form, it->second);
            // Compares pointers: both lookups must lead to the same table entry, not to equal
            // copies.
            EXPECT_EQ(boards::variantByForm(it->second), v);
        }
    }
    // These stay reachable by name but carry code 0, which keeps them out of the selection by
    // code.
    for (const char* never :
         {"TestDesignCS", "FDisplay2", "TestDesignNoKurs", "FAntrianCS", "FCekResolusi", "FRepair", "FDownload",
          "Fcetak"}) {
        const Variant* v = boards::variantByForm(never);
        ASSERT_NE(v, nullptr) << never;
        EXPECT_EQ(v->code, 0);
    }
    // 11 selectable boards and the 8 above make 19. A new variant has to be entered in one of the
    // two lists and counted here.
    EXPECT_EQ(boards::variants().size(), 19u);
    // "Form1" is the window caption of many boards, not the name of a form, so it must not be
    // found.
    EXPECT_EQ(boards::variantByForm("Form1"), nullptr);
    EXPECT_EQ(boards::variantByCode(boards::kDefaultCode)->form, "TestDesign");
}

TEST(VariantTable, FamiliesExitsAndOffsets)
{
    // `exits` is compared as a vector, so a row has to list its controls in the order the loop
    // below collects them: LblBatasan, Image3, LblJam, then the variant's endClicks.
    struct Row {
        const char* form;
        Family family;
        QSize layout;
        std::vector<std::string> exits;
        int left;
    };
    const Row rows[] = {
        {"TestDesign_1920_1080", Family::Rate, {1920, 1080}, {"Image3"}, 20360},
        {"TestDesign", Family::Rate, {1366, 768}, {"LblBatasan", "Image3"}, 20360},
        {"FResolusi1024", Family::Rate, {1024, 768}, {"LblBatasan", "Image3"}, 15615},
        {"FDisplayAjaNew_1920_1080", Family::CounterGrid, {1920, 1080}, {"LblJam"}, 15615},
        {"FDisplayAjaNew", Family::CounterGrid, {1366, 768}, {"LblJam"}, 15615},
        {"FAntrianRes1024_768", Family::NameLine, {1024, 768}, {"Image3"}, 15615},
        {"TestDesignNoKursNew_1920_1080", Family::Video, {1920, 1080}, {"LblJam"}, 15615},
        {"TestDesignNoKursNew", Family::Video, {1366, 768}, {"LblJam"}, 15615},
        {"TestDesignNoKurs1024", Family::Video, {1024, 768}, {"LblJam"}, 15615},
        {"FQuickService_1920_1080", Family::QuickService, {1920, 1080}, {"LblJam"}, 20360},
        {"FQuickService", Family::QuickService, {1366, 768}, {"LblJam"}, 20360},
        {"TestDesignCS", Family::Rate, {1366, 768}, {"LblBatasan", "LblJam", "LblC1", "LblCS1"}, 15615},
        {"FDisplay2", Family::NameLine, {1287, 746}, {"Image3"}, 15615},
        {"TestDesignNoKurs", Family::Video, {1366, 768}, {"LblJam"}, 20360},
        {"FAntrianCS", Family::Bare, {957, 506}, {}, 0},
        {"FCekResolusi", Family::Bare, {320, 120}, {}, 0},
        {"FRepair", Family::Bare, {240, 96}, {}, 0},
        {"FDownload", Family::Bare, {897, 36}, {}, 20360},
        {"Fcetak", Family::Bare, {560, 260}, {}, 0},
    };
    for (const auto& r : rows) {
        const Variant* v = boards::variantByForm(r.form);
        ASSERT_NE(v, nullptr) << r.form;
        EXPECT_EQ(v->family, r.family) << r.form;
        EXPECT_EQ(v->layout, r.layout) << r.form;
        EXPECT_EQ(v->leftTwips, r.left) << r.form;
        // The exits that can be clicked: a control of the board that is
        // visible at design and whose click leaves the board.
        boardstest::ensureApp();
        BoardForm& f = boards::forms().load(r.form);
        const boards::Exits& e = v->exits;
        // Pairs each possible exit with whether its click leaves the board. LblBatasan counts when
        // the variant has a password; for the other two, None and Nothing both mean that a click
        // leads nowhere.
        std::vector<std::pair<std::string, bool>> leaves = {
            {"LblBatasan", e.password != nullptr},
            {"Image3", e.image3.kind != boards::ExitAction::None && e.image3.kind != boards::ExitAction::Nothing},
            {"LblJam", e.lblJam.kind != boards::ExitAction::None && e.lblJam.kind != boards::ExitAction::Nothing},
        };
        for (const auto& c : e.endClicks)
            leaves.emplace_back(c, true);
        std::vector<std::string> exits;
        for (const auto& [control, leavesBoard] : leaves) {
            // Passed over before the control is looked up, because a board need not have a control
            // that is no exit for it. One that is an exit has to exist, or the assertion below
            // ends the test.
            if (!leavesBoard)
                continue;
            ASSERT_TRUE(f.hasControl(control)) << r.form << " exit " << control;
            // isVisibleTo(&f) tells whether the control would show if the form did, hidden parents
            // included; isVisible() would be false throughout, as the form is never shown. This is
            // why TestDesign_1920_1080 lists Image3 alone: its LblBatasan is hidden by design.
            if (f.control(control)->isVisibleTo(&f))
                exits.push_back(control);
        }
        EXPECT_EQ(exits, r.exits) << r.form;
        // Unloaded at the end of each round, so the table's boards are not all held at the same
        // time.
        boards::forms().unload(r.form);
    }
    boardstest::flushDeletes();
}

} // namespace
