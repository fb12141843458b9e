// The start-up of the six rate boards on real board forms against the private
// server: last served numbers, rates, identity, schedule, logo, and where a
// failure leaves the board. Time is virtual: a clock that stands still.
#include "panels/panels_test.h"

#include "app/boxes_and_logo.h"
#include "boards/boardform.h"
#include "panels/ratepanels.h"
#include "services/identity.h"
#include "support/damage.h"
#include "support/text.h"

#include <QImage>
#include <QPixmap>

#include <fstream>
#include <vector>

using namespace panelstest;

namespace {

// Here lm is left to the column's default, as the rate boards are expected to pick the highest
// number and not the latest call.
void announced(const char* loket, int no, const char* ke, const char* day = kTodaySql)
{
    support::adminExec(std::string("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, ket, ket_cs, ke) VALUES ('") +
                       day + "', " + std::to_string(no) + ", '" + loket + "', '2', '2', '" + ke + "')");
}

// A ticket still in the queue: ket '0' instead of the '2' of a served row, and no counter in ke.
// It serves as a row that must not be shown, however high its number.
void waiting(const char* loket, int no)
{
    support::adminExec(std::string("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, ket, ket_cs, ke) VALUES ('") +
                       kTodaySql + "', " + std::to_string(no) + ", '" + loket + "', '0', '2', '0')");
}

// The value goes into the SQL unquoted, so that the text NULL sets a real NULL. Without a WHERE it
// changes every row of t_display.
void setKursx(const char* value)
{
    support::adminExec(std::string("UPDATE antrian_orq.t_display SET kursx=") + value);
}

// Does not create the folder, so callers must do that first; otherwise the save fails.
void writePng(const fs::path& path)
{
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(QString::fromStdString(path.string()), "PNG"));
}

} // namespace

using StartupTest = BoardTest;

TEST_F(StartupTest, TestDesignShowsTheLastServedNumbersRatesIdentityAndSchedule)
{
    // Teller tickets 3, 12 and 7 announced in this order: 12 is the highest.
    announced("Teller", 3, "1");
    // The highest number wins over the latest call, and its counter comes with it: 12 at counter 2
    // gives "Teller - 2" and "012".
    announced("Teller", 12, "2");
    announced("Teller", 7, "4");
    // A forwarded CS call closes as a CS row at a teller counter.
    announced("CS", 805, "3");
    // Lower than 805, so the CS box shows counter 3 and not counter A. The two rows after it, 900
    // from yesterday and 950 still waiting, are both higher and would show up if the date or the
    // served state were ignored.
    announced("CS", 801, "A");
    announced("CS", 900, "B", "2026-12-16"); // yesterday's is never shown
    waiting("CS", 950);
    support::adminExec("UPDATE antrian_orq.t_data SET uker='ORQ KANTOR CABANG PEMBANTU Sukamaju', tlp='022-123'");
    support::adminExec("UPDATE antrian_orq.t_text SET textNya='Suku bunga baru', statusx=1 WHERE kd_text=1");

    auto& f = board("TestDesign");

    // 20360 / 15 is an integer division: 1357, the remainder dropped.
    EXPECT_EQ(f.pos(), QPoint(20360 / 15, 0));
    EXPECT_EQ(label(f, "LblT1"), "Teller - 2");
    EXPECT_EQ(label(f, "LblTeller1"), "012");
    EXPECT_EQ(label(f, "LblC1"), "CS - 3");
    EXPECT_EQ(label(f, "LblCS1"), "805");
    // Teller and CS both write this label and CS comes last, so 805 stands here and not 012.
    EXPECT_EQ(label(f, "LblAntri"), "805");

    const char* pairs[] = {"USD", "EUR", "SAR", "SGD", "JPY", "AUD"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(label(f, "LblPair", i), pairs[i]);
    // Rates are written with a dot between thousands, a comma before the decimals and two
    // decimals.
    EXPECT_EQ(label(f, "LblBeli", 0), "15.120,00");
    EXPECT_EQ(label(f, "LblJual", 1), "16.374,23");
    EXPECT_EQ(label(f, "LblBeli", 4), "115,64");

    EXPECT_EQ(label(f, "JudulTab"), "KULMERA");
    EXPECT_FALSE(f.isControlVisible("PicKurs"));
    EXPECT_EQ(f.vars().value("BatasTab").toInt(), 40);

    EXPECT_EQ(label(f, "tt1"), "ORQ KANTOR CABANG PEMBANTU Sukamaju");
    EXPECT_EQ(label(f, "tt3"), "022-123");
    // The name is put in capitals for the greeting only; tt1 keeps it as stored. The slogan comes
    // from the settings, and 3 + 44 blanks separate the greeting from the active text of t_text.
    EXPECT_EQ(marqueeText(f), "SELAMAT DATANG DI ORQ KANTOR CABANG PEMBANTU SUKAMAJU, " +
                                  settings::config().welcomeSlogan +
                                  "   " + std::string(44, ' ') + "Suku bunga baru");
    // The start-up shortens the stored name, "KANTOR CABANG PEMBANTU" becoming "KCP", while the
    // label and the running text of this same start still show the long form they were given.
    EXPECT_EQ(support::adminQuery("SELECT uker FROM antrian_orq.t_data").text(std::size_t{0}), "ORQ KCP Sukamaju");

    // The seeded jingle (23:00:00), anthem (23:20:00) and any greeting row.
    EXPECT_EQ(label(f, "LblJingle"), "23:00");
    EXPECT_EQ(f.tag("TimeJingle").toStdString(), "0");
    EXPECT_EQ(label(f, "LblMars"), "23:20");
    EXPECT_EQ(label(f, "LblSiang"), "22:00");
    EXPECT_EQ(label(f, "LblSiang2"), "22:30");
    EXPECT_EQ(label(f, "LblSore"), "23:00");
}

TEST_F(StartupTest, NoAnnouncedRowTodayKeepsTheDesignTexts)
{
    // With rows from yesterday alone, LblAntri reads zeros while the four boxes keep their design
    // texts.
    announced("Teller", 5, "1", "2026-12-16");
    announced("CS", 801, "1", "2026-12-16");
    auto& f = board("TestDesign");
    EXPECT_EQ(label(f, "LblAntri"), "000");
    for (const char* name : {"LblT1", "LblTeller1", "LblC1", "LblCS1"})
        EXPECT_EQ(f.text(name), f.controlSpec(name)->text) << name;
}

TEST_F(StartupTest, QuickServiceBoardsShowFourCategoriesWithLetters)
{
    // Each category has its own letter before the three-digit number: A for Teller, B for CS, C
    // for QTeller, D for QCS. The headings drop the Q, and LblAntri takes the number of the last
    // category, QCS, without its letter.
    announced("Teller", 4, "1");
    announced("CS", 802, "A");
    announced("QTeller", 7, "2");
    announced("QCS", 9, "B");
    for (const char* name : {"FQuickService", "FQuickService_1920_1080"}) {
        auto& f = board(name);
        EXPECT_EQ(label(f, "LblT1"), "Teller - 1") << name;
        EXPECT_EQ(label(f, "LblTeller1"), "A004") << name;
        EXPECT_EQ(label(f, "LblC1"), "CS - A") << name;
        EXPECT_EQ(label(f, "LblCS1"), "B802") << name;
        EXPECT_EQ(label(f, "LblQT"), "Teller - 2") << name;
        EXPECT_EQ(label(f, "LblQTeller"), "C007") << name;
        EXPECT_EQ(label(f, "LblQC"), "CS - B") << name;
        EXPECT_EQ(label(f, "LblQCS"), "D009") << name;
        EXPECT_EQ(label(f, "LblAntri"), "009") << name;
        EXPECT_EQ(f.pos(), QPoint(20360 / 15, 0)) << name;
        boards::forms().unload(name);
    }
}

TEST_F(StartupTest, TestDesignCsShowsThreeCsCountersAndUnloadsTheBoardsBeforeIt)
{
    announced("CS", 801, "1");
    announced("CS", 803, "3");
    announced("CS", 810, "4"); // counter 4 has no box
    // Loaded first so that there is a board to unload. The start-up of TestDesignCS destroys it,
    // so the reference must not be used after the next load.
    auto& other = board("TestDesign");
    (void)other;
    auto& f = board("TestDesignCS");
    EXPECT_EQ(label(f, "LblC1"), "CS - 1");
    EXPECT_EQ(label(f, "LblCS1"), "801");
    EXPECT_EQ(label(f, "LblC3"), "CS - 3");
    EXPECT_EQ(label(f, "LblCS3"), "803");
    // Ticket 810 is the highest of the day but belongs to counter 4, so the label stops at 803,
    // the highest among the counters with a box.
    EXPECT_EQ(label(f, "LblAntri"), "803");
    EXPECT_NE(label(f, "LblCS2"), "810");
    EXPECT_EQ(f.pos(), QPoint(15615 / 15, 0));
    EXPECT_EQ(boards::forms().find("TestDesign"), nullptr);
    EXPECT_EQ(f.vars().value("BatasTab").toInt(), 40);
}

TEST_F(StartupTest, RotationLimitFollowsKursx)
{
    // A kursx of 1 gives the limit 40; 0, 2 and NULL all give 30, so anything tested other than 1
    // falls to the lower limit.
    const struct {
        const char* kursx;
        int limit;
    } cases[] = {{"1", 40}, {"0", 30}, {"2", 30}, {"NULL", 30}};
    for (const auto& c : cases) {
        // Must come before the board is loaded, as the limit is set during start-up.
        setKursx(c.kursx);
        auto& f = board("FResolusi1024");
        EXPECT_EQ(f.vars().value("BatasTab").toInt(), c.limit) << c.kursx;
        EXPECT_EQ(f.pos(), QPoint(15615 / 15, 0));
        boards::forms().unload("FResolusi1024");
    }
}

TEST_F(StartupTest, WithoutADisplayRowTheLaterStepsStayUndone)
{
    // The missing row stops the start-up in the middle: rates and running text are already
    // written, while the limit, the anthem, the greetings and the jingle tag are not.
    support::adminExec("DELETE FROM antrian_orq.t_display");
    auto& f = board("TestDesign");
    // The second argument is what value() returns for a variable that was never set, so 0 here
    // means that the step was not reached.
    EXPECT_EQ(f.vars().value("BatasTab", 0).toInt(), 0);
    EXPECT_NE(label(f, "LblMars"), "23:20");
    EXPECT_NE(label(f, "LblSiang"), "22:00");
    EXPECT_TRUE(f.tag("TimeJingle").isEmpty());
    // The steps before it were done.
    EXPECT_EQ(label(f, "LblPair", 0), "USD");
    EXPECT_NE(marqueeText(f).find("SELAMAT DATANG DI"), std::string::npos);
}

TEST_F(StartupTest, ASeventhExchangeRowIsLeftOutAndNullShowsEmpty)
{
    support::adminExec("DELETE FROM antrian_orq.t_kurs");
    // Seven rows for six places. Each row keeps its place even with a NULL in it: the second has
    // an empty pair but still shows its buying rate "3,00", and CNY, the seventh, is dropped
    // without an error.
    support::adminExec("INSERT INTO antrian_orq.t_kurs VALUES ('USD',1,2),(NULL,3,4),('SAR',5,NULL),('SGD',7,8),"
                       "('JPY',9,10),('AUD',11,12),('CNY',13,14)");
    auto& f = board("TestDesign");
    EXPECT_EQ(label(f, "LblPair", 0), "USD");
    EXPECT_EQ(label(f, "LblPair", 1), "");
    EXPECT_EQ(label(f, "LblBeli", 1), "3,00");
    EXPECT_EQ(label(f, "LblJual", 2), "");
    EXPECT_EQ(label(f, "LblPair", 5), "AUD");
    // Goes over the indexes the form really has, so CNY would also be found in an extra element.
    for (int i : f.indexes("LblPair"))
        EXPECT_NE(label(f, "LblPair", i), "CNY");
    // The start-up goes on past the rows.
    EXPECT_EQ(f.vars().value("BatasTab").toInt(), 40);
    EXPECT_EQ(label(f, "LblMars"), "23:20");
}

TEST_F(StartupTest, TheLogoFileIsLoadedAndAnUnreadableOneEndsOnlyFResolusi1024)
{
    fs::create_directories(folder / "Image");
    writePng(folder / "Image" / "Copy of logo.png");
    auto& f = board("TestDesign");
    EXPECT_EQ(app::findLogoFile(folder.string(), "TestDesign"), (folder / "Image" / "Copy of logo.png").string());
    QPixmap logo = f.at("Image3").grab();
    EXPECT_EQ(logo.toImage().pixelColor(logo.width() / 2, logo.height() / 2), QColor(Qt::red));
    boards::forms().unload("TestDesign");

    // The same file, now unreadable. TestDesign_1920_1080 passes over it and still reaches the
    // step that sets BatasTab.
    std::ofstream(folder / "Image" / "Copy of logo.png") << "not a picture";
    auto& g = board("TestDesign_1920_1080");
    EXPECT_EQ(g.vars().value("BatasTab").toInt(), 40); // went on to the end
    boards::forms().unload("TestDesign_1920_1080");

    fs::create_directories(folder / "image");
    // FResolusi1024 gets its own broken file. Its logo step comes before the placement and ends
    // the start-up, so the board stays at (0, 0) without a limit.
    std::ofstream(folder / "image" / "logo.png") << "not a picture";
    auto& h = board("FResolusi1024");
    EXPECT_EQ(h.vars().value("BatasTab", 0).toInt(), 0);
    EXPECT_EQ(h.pos(), QPoint(0, 0)); // never placed
}

TEST_F(StartupTest, ADamagedTableEntersRepairMode)
{
    // Inserted before the damage, while the table can still be written.
    announced("Teller", 5, "1");
    support::damageQueueTable();

    auto& f = board("TestDesign");
    EXPECT_TRUE(f.isControlVisible("PicError"));
    EXPECT_FALSE(f.timerEnabled("Timer1"));
    // Timer5 drives the repair on this board, taking over from the stopped call timer Timer1.
    EXPECT_TRUE(f.timerEnabled("Timer5"));
    // The steps after the failing one stay undone.
    EXPECT_EQ(f.vars().value("BatasTab", 0).toInt(), 0);
    EXPECT_NE(label(f, "LblMars"), "23:20");
}

TEST_F(StartupTest, ASecondCopyEndsAtOnce)
{
    copies->others = true;
    // The end of the program arrives as an exception in the tests, thrown out of the load itself,
    // so board() returns no form to look at.
    EXPECT_THROW(board("TestDesign"), support::ProgramEnded);
}

// ---------------------------------------------------------------- pictures

TEST_F(StartupTest, PicturesAfterStartUp)
{
    // One served row for each of the four categories, so that the boxes of the quick-service board
    // are filled as well.
    announced("Teller", 12, "2");
    announced("CS", 805, "3");
    announced("QTeller", 7, "2");
    announced("QCS", 9, "B");
    support::adminExec("UPDATE antrian_orq.t_data SET uker='ORQ KCP Sukamaju'");
    support::adminExec("UPDATE antrian_orq.t_text SET textNya='Selamat datang', statusx=1 WHERE kd_text=1");
    // A fixed time of day makes the pictures the same on every run. The date must stay the day of
    // the rows above, or the start-up would find nothing served today.
    clock->set(QDateTime(QDate(2026, 12, 17), QTime(10, 42, 5)));
    const fs::path out = fs::path(DISPLAY_PICTURE_DIR);
    fs::create_directories(out);
    for (const char* name : {"TestDesign", "FQuickService_1920_1080"}) {
        auto& f = board(name);
        // Raised by hand before the grab, so that what this tick writes is in the picture.
        f.raise("Timer2_Timer");
        f.show();
        const QPixmap pic = f.grab();
        EXPECT_FALSE(pic.isNull());
        // The pictures are meant for looking at: the test checks that they were made and saved,
        // not what they show.
        EXPECT_TRUE(pic.save(QString::fromStdString((out / (std::string(name) + ".png")).string())));
        boards::forms().unload(name);
    }
}
