// The start-up of the queue-only boards (the counter-grid boards and the
// 1024x768 boards with name lines) on real board forms against the private
// server, under a clock that stands still.
#include "panels/panels_test.h"

#include "app/boxes_and_logo.h"
#include "app/queue_startup.h"
#include "boards/boardform.h"
#include "support/damage.h"

#include <QImage>
#include <QPixmap>

#include <fstream>

using namespace panelstest;

namespace {

// A row that a counter program announced: `lm` orders the calls of the day.
void announced(const char* loket, int no, const char* ke, int lm = 0, const char* day = kTodaySql)
{
    // The '2' in both ket and ket_cs marks the row as already called, so the boards' start-up
    // takes it for a last served number. The values are pasted into the SQL as they come, so
    // callers must pass plain literals without quotes.
    support::adminExec(
        std::string("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, nama, ket, ket_cs, ke, lm) VALUES ('") +
        day + "', " + std::to_string(no) + ", '" + loket + "', 'Nasabah', '2', '2', '" + ke + "', " +
        std::to_string(lm) + ")");
}

// The text a control has in its form design, which is what a test expects where the start-up
// should write nothing. The default index -1 asks for a control that is not part of an array. The
// spec is dereferenced without a null check, so the control must exist on the form.
std::string design(const boards::BoardForm& f, const std::string& name, int index = -1)
{
    return f.controlSpec(name, index)->text.toStdString();
}

// The ASSERT inside ends just this helper, not the calling test: after a failed save the test goes
// on and fails later for want of the file.
void writePng(const fs::path& path, Qt::GlobalColor color)
{
    fs::create_directories(path.parent_path());
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(color);
    ASSERT_TRUE(img.save(QString::fromStdString(path.string()), "PNG"));
}

// Grabs the control as it is painted and samples its centre pixel, so that a frame or margin
// around the picture does not decide the colour.
QColor middleOf(const boards::BoardForm& f, const std::string& name)
{
    const QImage img = f.at(name).grab().toImage();
    return img.pixelColor(img.width() / 2, img.height() / 2);
}

// The static SetUpTestSuite hides the one of BoardTest, so it has to call it by name. The
// start-ups are attached once for the whole suite, after the base set-up, to the shared form
// registry that board() loads from.
struct QueueStartupTest : BoardTest {
    static void SetUpTestSuite()
    {
        BoardTest::SetUpTestSuite();
        app::attachQueueStartups(boards::forms());
    }
};

const char* const kCounterGrid[] = {"FDisplayAjaNew", "FDisplayAjaNew_1920_1080"};
const char* const kNameLine[] = {"FAntrianRes1024_768", "FDisplay2"};

} // namespace

// ------------------------------------------------------- counter-grid boards

TEST_F(QueueStartupTest, CounterGridBoardsStandPlacedWithIdentityPanelsAndGrid)
{
    // On these boards lm decides, not the number. Teller 9 (lm 20) beats Teller 5 (lm 10), and CS
    // 801 (lm 30) beats the higher number 802 (lm 12), so ordering by no_antri would put 802 in
    // LblCS1 and fail. Yesterday's Teller 90 has the highest lm of all and would win if the date
    // were not part of the query.
    announced("Teller", 5, "3", 10);
    announced("Teller", 9, "3", 20);
    announced("Teller", 4, "1", 15);
    announced("CS", 802, "B", 12);
    announced("CS", 801, "A", 30);
    announced("Teller", 90, "2", 99, "2026-12-16"); // yesterday's never shows
    support::adminExec("UPDATE antrian_orq.t_data SET uker='Sukamaju'");
    // Emptied so that the last check of the test can tell whether a start-up put a default row
    // back.
    support::adminExec("DELETE FROM antrian_orq.t_jingle");
    for (const char* name : kCounterGrid) {
        SCOPED_TRACE(name);
        auto& f = board(name);
        // 15615 / 15 is 1041, so the board stands 1041 pixels from the left edge, at the top.
        EXPECT_EQ(f.pos(), QPoint(15615 / 15, 0));
        EXPECT_EQ(label(f, "tt1"), "Sukamaju");
        EXPECT_NE(marqueeText(f).find("SELAMAT DATANG DI SUKAMAJU"), std::string::npos);
        const std::pair<const char*, const char*> panels[] = {
            {"LblT1", "Teller - 3"}, {"LblTeller1", "009"}, {"LblC1", "CS - A"}, {"LblCS1", "801"}};
        for (const auto& [control, text] : panels)
            EXPECT_EQ(label(f, control), text) << control;
        // CS holds the ten headings and CS1 the numbers under them: indexes 0 to 4 are teller
        // counters 1 to 5, indexes 5 to 9 are CS counters A to E. A counter that called today
        // loses the dash in its heading ("Teller 3", "009"); one without a call reads "Teller - 2"
        // over "-".
        const std::pair<const char*, const char*> grid[10] = {
            {"Teller 1", "004"}, {"Teller - 2", "-"}, {"Teller 3", "009"}, {"Teller - 4", "-"}, {"Teller - 5", "-"},
            {"CS A", "801"},     {"CS B", "802"},     {"CS - C", "-"},      {"CS - D", "-"},      {"CS - E", "-"}};
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(label(f, "CS", i), grid[i].first) << i;
            EXPECT_EQ(label(f, "CS1", i), grid[i].second) << i;
        }
        // The start-up leaves the waiting line to the first tick.
        EXPECT_EQ(label(f, "LblWaiting"), "Antrian Menunggu (CS : 0, Teller : 0)");
        // Stays at zeros although calls of today exist; on the 1024x768 boards the same label
        // takes the last served number during start-up.
        EXPECT_EQ(label(f, "LblAntri"), "000");
        boards::forms().unload(name);
    }
    // Their identity step has no jingle step: an empty t_jingle stays empty.
    EXPECT_EQ(support::rows("SELECT * FROM antrian_orq.t_jingle"), "");
}

TEST_F(QueueStartupTest, CounterGridBoardsReadNoLogoFile)
{
    // One readable and one broken picture lie ready. If these boards looked for a logo,
    // findLogoFile would return one of the two paths instead of an empty string.
    writePng(folder / "image" / "logo.png", Qt::red);
    std::ofstream(folder / "image" / "Copy of logo.png") << "not a picture";
    for (const char* name : kCounterGrid) {
        auto& f = board(name);
        EXPECT_EQ(f.pos(), QPoint(15615 / 15, 0)) << name;
        EXPECT_EQ(app::findLogoFile(folder.string(), name), "");
        boards::forms().unload(name);
    }
}

TEST_F(QueueStartupTest, ASecondCopyEndsBeforeAnything)
{
    // The doubled process check now reports another running copy, which is what makes a start-up
    // end the program.
    copies->others = true;
    for (const char* name : kCounterGrid) {
        // board() does not return here, because the end of the program cuts the load short. The
        // form is still in the registry, so find() can show how far the start-up came, and
        // unloadAllForms() clears it before the next board.
        EXPECT_TRUE(support::endsProgram([&] { board(name); })) << name;
        // Nothing ran: not even the running-text slots.
        EXPECT_EQ(boards::forms().find(name)->pos(), QPoint(0, 0));
        support::unloadAllForms();
    }
    for (const char* name : kNameLine) {
        EXPECT_TRUE(support::endsProgram([&] { board(name); })) << name;
        // These boards place themselves first.
        auto* f = boards::forms().find(name);
        // The position is set before the check for a second copy, unlike on the counter-grid
        // boards, which are still at (0, 0). The empty tt1 shows that the identity step of
        // FAntrianRes1024_768 was not reached.
        EXPECT_EQ(f->pos(), QPoint(15615 / 15, 0));
        EXPECT_EQ(f->text("tt1").toStdString(), "");
        support::unloadAllForms();
    }
}

// ------------------------------------------------------- 1024x768 boards

TEST_F(QueueStartupTest, NameLineBoardsShowTheHighestNumberServedTodayOfEachCategory)
{
    // A nullptr means that the label must keep its design text. It has to be replaced by design()
    // before the comparison, as no string can be built from a null pointer. LblAntri has a
    // definite text in every case, "000" when nothing was served.
    struct Case {
        const char* name;
        std::vector<std::tuple<const char*, int, const char*>> rows; // announced in this order
        const char* antri;
        const char* t1;
        const char* teller1;
        const char* c1;
        const char* cs1;
    } cases[] = {
        {"no row today", {}, "000", nullptr, nullptr, nullptr, nullptr},
        {"teller 3, 12, 7: the highest, not the latest",
         {{"Teller", 3, "1"}, {"Teller", 12, "2"}, {"Teller", 7, "4"}},
         "012", "Teller - 2", "012", nullptr, nullptr},
        {"teller and CS: LblAntri ends with CS",
         {{"CS", 805, "B"}, {"Teller", 12, "2"}},
         "805", "Teller - 2", "012", "CS - B", "805"},
        {"CS only", {{"CS", 801, "1"}}, "801", nullptr, nullptr, "CS - 1", "801"},
        {"quick categories are not shown", {{"QTeller", 5, "1"}, {"QCS", 6, "2"}}, "000", nullptr, nullptr,
         nullptr, nullptr},
    };
    for (const char* form : kNameLine)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(form) + ": " + c.name);
            // Both loops share one database, so the rows of the previous case must go first.
            support::adminExec("DELETE FROM antrian_orq.t_antri");
            // Yesterday's numbers 99 and 999 are higher than any number in the cases, so a query
            // without the date would show them everywhere.
            announced("Teller", 99, "5", 0, "2026-12-16");
            announced("CS", 999, "E", 0, "2026-12-16");
            // lm stays at its default 0 for these rows, so the number alone decides: of 3, 12 and
            // 7 the board shows 12, although 7 was announced last.
            for (const auto& [loket, no, ke] : c.rows)
                announced(loket, no, ke);
            auto& f = board(form);
            EXPECT_EQ(label(f, "LblAntri"), c.antri);
            const std::pair<const char*, const char*> boxes[] = {
                {"LblT1", c.t1}, {"LblTeller1", c.teller1}, {"LblC1", c.c1}, {"LblCS1", c.cs1}};
            for (const auto& [control, text] : boxes)
                EXPECT_EQ(label(f, control), text ? text : design(f, control)) << control;
            boards::forms().unload(form);
        }
}

TEST_F(QueueStartupTest, NameLineBoardsWriteTheScheduleTimesAndTheJingleCount)
{
    // Each case changes the seed rows by the SQL in setUp. Times lose their seconds on the board
    // ('06:05:00' reads "06:05"), and a NULL or missing time leaves the design text. The repeat
    // count goes to the Tag of TimeJingle: jmlh 3 gives "3", a NULL gives "".
    struct Case {
        const char* name;
        std::vector<std::string> setUp;
        const char* jingle; // nullptr: the design text
        const char* tag;    // the Tag of TimeJingle ("" its design value)
        const char* mars;
        const char* siang;
        const char* siang2;
        const char* sore;
    } cases[] = {
        {"the seed rows", {}, "23:00", "0", "23:20", "12:00", "13:00", "16:30"},
        {"three plays at 06:05", {"UPDATE antrian_orq.t_jingle SET jinglex='06:05:00', jmlh=3"}, "06:05", "3",
         "23:20", "12:00", "13:00", "16:30"},
        {"no anthem nor greeting row", {"DELETE FROM antrian_orq.t_mars", "DELETE FROM antrian_orq.t_greeting"},
         "23:00", "0", nullptr, nullptr, nullptr, nullptr},
        {"NULL jingle time", {"UPDATE antrian_orq.t_jingle SET jinglex=NULL, jmlh=2"}, nullptr, "2", "23:20", "12:00",
         "13:00", "16:30"},
        {"NULL repeat count", {"UPDATE antrian_orq.t_jingle SET jmlh=NULL"}, "23:00", "", "23:20", "12:00", "13:00",
         "16:30"},
        {"NULL anthem and one greeting",
         {"UPDATE antrian_orq.t_mars SET marsx=NULL", "UPDATE antrian_orq.t_greeting SET siang2=NULL"}, "23:00", "0",
         nullptr, "12:00", nullptr, "16:30"},
    };
    for (const char* form : kNameLine)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(form) + ": " + c.name);
            // The seed rows, then the case's changes.
            for (const char* table : {"t_jingle", "t_mars", "t_greeting"})
                support::adminExec(std::string("DELETE FROM antrian_orq.") + table);
            // Written anew for every case, since the changes of the case before would otherwise
            // carry over to the next one and to the second board.
            support::adminExec("INSERT INTO antrian_orq.t_jingle VALUES ('23:00:00', 0)");
            support::adminExec("INSERT INTO antrian_orq.t_mars VALUES ('23:20:00', 0)");
            support::adminExec("INSERT INTO antrian_orq.t_greeting VALUES ('07:30:00','12:00:00','13:00:00','16:30:00')");
            for (const auto& sql : c.setUp)
                support::adminExec(sql);
            auto& f = board(form);
            const std::pair<const char*, const char*> labels[] = {{"LblJingle", c.jingle}, {"LblMars", c.mars},
                                                                  {"LblSiang", c.siang},   {"LblSiang2", c.siang2},
                                                                  {"LblSore", c.sore}};
            for (const auto& [control, text] : labels)
                EXPECT_EQ(label(f, control), text ? text : design(f, control)) << control;
            EXPECT_EQ(f.tag("TimeJingle").toStdString(), c.tag);
            boards::forms().unload(form);
        }
}

TEST_F(QueueStartupTest, AnEmptyJingleTableGetsItsDefaultRowOnlyFromTheIdentityStep)
{
    // The identity step of this board fills the empty table before the schedule step reads it,
    // which is why 07:00 and a count of 0 appear.
    support::adminExec("DELETE FROM antrian_orq.t_jingle");
    auto& f = board("FAntrianRes1024_768");
    EXPECT_EQ(label(f, "LblJingle"), "07:00");
    EXPECT_EQ(f.tag("TimeJingle").toStdString(), "0");
    boards::forms().unload("FAntrianRes1024_768");

    // The first board has just refilled the table, so it must be emptied again to show that
    // FDisplay2 leaves it empty.
    support::adminExec("DELETE FROM antrian_orq.t_jingle");
    auto& g = board("FDisplay2");
    EXPECT_EQ(label(g, "LblJingle"), "Jingle");
    EXPECT_EQ(g.tag("TimeJingle").toStdString(), "");
    EXPECT_EQ(support::rows("SELECT * FROM antrian_orq.t_jingle"), "");
}

TEST_F(QueueStartupTest, FDisplay2HasNoIdentityStep)
{
    support::adminExec("UPDATE antrian_orq.t_data SET uker='Sukamaju'");
    auto& g = board("FDisplay2");
    EXPECT_EQ(label(g, "tt1"), "");
    // The running text is compared with the Text property of the form design, so any greeting
    // written by the start-up would fail here.
    EXPECT_EQ(marqueeText(g), g.controlSpec("AXMarquee2")->properties.at("Text"));
    auto& f = board("FAntrianRes1024_768");
    EXPECT_EQ(label(f, "tt1"), "Sukamaju");
    EXPECT_NE(marqueeText(f).find("SELAMAT DATANG DI SUKAMAJU"), std::string::npos);
}

TEST_F(QueueStartupTest, NameLineLogo)
{
    announced("Teller", 12, "2");
    for (const char* form : kNameLine) {
        SCOPED_TRACE(form);
        // Without this the second board would begin with the broken LOGO.png that the first one
        // left behind.
        fs::remove_all(folder / "Image");
        // No file: the design picture stays and every step runs.
        auto& a = board(form);
        // Kept for the check after the next load: red in the middle of Image3 proves that the file
        // was loaded only if the design picture is not red itself.
        const QColor designColour = middleOf(a, "Image3");
        EXPECT_EQ(label(a, "LblTeller1"), "012");
        EXPECT_EQ(label(a, "LblMars"), "23:20");
        boards::forms().unload(form);

        // A readable file, whatever the letter case of its name.
        writePng(folder / "Image" / "LOGO.png", Qt::red);
        auto& b = board(form);
        EXPECT_EQ(middleOf(b, "Image3"), QColor(Qt::red));
        EXPECT_NE(designColour, QColor(Qt::red));
        EXPECT_EQ(label(b, "LblMars"), "23:20");
        boards::forms().unload(form);

        // A file that is no picture ends the start-up right after the placement.
        std::ofstream(folder / "Image" / "LOGO.png") << "not a picture";
        auto& c = board(form);
        EXPECT_EQ(c.pos(), QPoint(15615 / 15, 0));
        for (const char* control : {"LblAntri", "LblTeller1", "LblT1", "LblMars", "LblJingle", "LblSiang"})
            EXPECT_EQ(label(c, control), design(c, control)) << control;
        EXPECT_EQ(label(c, "tt1"), "");
        // The call timer still runs and PicError stays hidden: a broken logo ends the start-up
        // without putting the board into repair mode.
        EXPECT_TRUE(c.timerEnabled("Timer1"));
        EXPECT_FALSE(c.isControlVisible("PicError"));
        boards::forms().unload(form);
    }
}

// ------------------------------------------------------- damaged table

TEST_F(QueueStartupTest, ADamagedQueueTableEntersRepairModeWithTheBoardsRepairTimer)
{
    // The row has to go in before the damage, while the table still takes inserts. It also gives
    // the start-up a number to show, so that an untouched LblTeller1 means something.
    announced("Teller", 5, "1");
    support::damageQueueTable();

    // The repair timer differs by group because Timer4 is already the keypad timer on the
    // counter-grid boards, while the 1024x768 boards use Timer3 for the keypad.
    const std::pair<const char*, const char*> boards[] = {{"FDisplayAjaNew", "Timer5"},
                                                          {"FDisplayAjaNew_1920_1080", "Timer5"},
                                                          {"FAntrianRes1024_768", "Timer4"},
                                                          {"FDisplay2", "Timer4"}};
    for (const auto& [name, repairTimer] : boards) {
        SCOPED_TRACE(name);
        auto& f = board(name);
        EXPECT_TRUE(f.isControlVisible("PicError"));
        EXPECT_FALSE(f.timerEnabled("Timer1"));
        EXPECT_TRUE(f.timerEnabled(repairTimer));
        // The steps after the failing one stay undone.
        EXPECT_EQ(label(f, "LblTeller1"), design(f, "LblTeller1"));
        // Asked first because design() reads the spec of the control without testing it for null.
        if (f.hasControl("LblMars")) {
            EXPECT_EQ(label(f, "LblMars"), design(f, "LblMars"));
        }
        boards::forms().unload(name);
    }
}
