// The clock of every board and the rate rotation, on real board forms
// against the private server. Time is virtual: the tick handlers are called
// by hand under a clock that stands still.
#include "panels_test.h"

#include "boards/boardform.h"
#include "panels/ratepanels.h"
#include "support/text.h"

#include <string>
#include <vector>

using namespace panelstest;

namespace {

// Ticks real boards by raising Timer2_Timer and reads the results back from their labels, tags and
// variables. Two things advance on a tick: the clock labels, taken from the fixture's fixed clock,
// and the rate rotation, whose counter is the InformasiBunga tag and whose upper limit is the
// variable BatasTab. The limit is settled when a board loads, so a test that needs another kursx
// calls setKursx before board(). Rate rows are read at load and again when the counter enters a
// group, which lets a test change or remove the table between ticks.
void setKursx(const char* value)
{
    support::adminExec(std::string("UPDATE antrian_orq.t_display SET kursx=") + value);
}

} // namespace

using ClockTest = BoardTest;

TEST_F(ClockTest, EveryBoardWritesItsDateAndTheClockAndTheChangeRunsOncePerMinute)
{
    clock->set(QDateTime(QDate(2026, 8, 21), QTime(9, 59, 59))); // a Friday
    for (const auto& name : boards::forms().formNames()) {
        const auto* v = boards::variantByForm(name);
        if (!v || v->family == boards::Family::Bare)
            continue;
        int changes = 0;
        // Attached before the board loads, so a change raised during the load would be counted as
        // well.
        boards::forms().attach(name, "LblJam2_Change", [&changes](boards::BoardForm&) { ++changes; });
        auto& f = board(name);
        // Set again for each board, because the previous round left the clock at 10:00:01.
        clock->set(QDateTime(QDate(2026, 8, 21), QTime(9, 59, 59)));
        f.raise("Timer2_Timer");
        EXPECT_EQ(label(f, "LblJam"), panels::dateText(name, clock->now()).toStdString()) << name;
        EXPECT_EQ(label(f, "LblJam2"), "09:59") << name;
        EXPECT_EQ(changes, 1) << name;
        clock->set(QDateTime(QDate(2026, 8, 21), QTime(10, 0, 0)));
        f.raise("Timer2_Timer");
        EXPECT_EQ(label(f, "LblJam2"), "10:00") << name;
        clock->set(QDateTime(QDate(2026, 8, 21), QTime(10, 0, 1)));
        f.raise("Timer2_Timer");
        // The tick at 10:00:00 made the second change; one second later the text is still "10:00",
        // so the count must stay at 2.
        EXPECT_EQ(changes, 2) << name;
        boards::forms().unload(name);
        // The handler holds a reference to this round's counter and has to be replaced before that
        // variable goes out of scope.
        boards::forms().attach(name, "LblJam2_Change", {});
    }
}

TEST_F(ClockTest, QuickServiceDateHasTwoLines)
{
    auto& f = board("FQuickService");
    // Moved after the load, away from the fixture's December date, so the expected text can only
    // come from the tick.
    clock->set(QDateTime(QDate(2026, 3, 4), QTime(8, 0)));
    f.raise("Timer2_Timer");
    EXPECT_EQ(label(f, "LblJam"), "Rabu\r\n04 Mar 2026");
}

// The panel as read after one tick. The exchange flag needs both PicKurs and ImgKurs4 visible; the
// counter is kept as text, just as the tag holds it.
struct Shown {
    std::string title;
    bool exchange;
    std::string counter;
};

// What the rate panel shows after each of `ticks` ticks.
std::vector<Shown> rotate(boards::BoardForm& f, int ticks)
{
    std::vector<Shown> out;
    for (int i = 0; i < ticks; ++i) {
        f.raise("Timer2_Timer");
        out.push_back({f.text("JudulTab").toStdString(), f.isControlVisible("PicKurs") && f.isControlVisible("ImgKurs4"),
                       f.tag("InformasiBunga").toStdString()});
    }
    return out;
}

// Tests the highest range first, since a counter of 35 would also pass the lower comparisons. With
// limit 40 the ranges are 0 to 9, 10 to 19, 20 to 30 and 31 to 40; with limit 30 the last one does
// not exist and DEPOSITO runs to the end.
std::string expectedAt(int counter, int limit)
{
    if (counter >= 31 && limit == 40)
        return "kurs";
    if (counter >= 20)
        return "DEPOSITO";
    if (counter >= 10)
        return "TAMORIX";
    return "KULMERA";
}

TEST_F(ClockTest, AFullRotationCycleWithAndWithoutExchangeRates)
{
    for (const char* kursx : {"1", "0"}) {
        setKursx(kursx);
        auto& f = board("TestDesign");
        const int limit = f.vars().value("BatasTab").toInt();
        ASSERT_EQ(limit, std::string(kursx) == "1" ? 40 : 30);
        // A cycle has limit + 1 steps because 0 counts too: 82 ticks for limit 40, 62 for limit
        // 30. The second round shows that the panel comes back from the last range to the first.
        const auto shown = rotate(f, 2 * (limit + 1));
        for (int t = 0; t < static_cast<int>(shown.size()); ++t) {
            // The board starts at 0, so the first tick already shows 1. With limit 40, t = 39
            // gives 40 and t = 40 gives 0.
            const int counter = (t + 1) % (limit + 1);
            const std::string want = expectedAt(counter, limit);
            if (want == "kurs") {
                EXPECT_TRUE(shown[static_cast<std::size_t>(t)].exchange) << "kursx " << kursx << " counter " << counter;
                // The exchange rates appear without a heading of their own, so the title of the
                // group before them stays.
                EXPECT_EQ(shown[static_cast<std::size_t>(t)].title, "DEPOSITO");
            } else {
                EXPECT_FALSE(shown[static_cast<std::size_t>(t)].exchange) << "kursx " << kursx << " counter " << counter;
                EXPECT_EQ(shown[static_cast<std::size_t>(t)].title, want) << "kursx " << kursx << " counter " << counter;
            }
            EXPECT_EQ(shown[static_cast<std::size_t>(t)].counter, std::to_string(counter));
        }
        // Unloading makes the next board() load afresh and pick up the other kursx.
        boards::forms().unload("TestDesign");
    }
}

TEST_F(ClockTest, GroupsShowSixRowsInOrderLeavingTheRestOutAndNullEmpty)
{
    support::adminExec("DELETE FROM antrian_orq.t_simpanan");
    // Inserted out of order so that the order on screen must come from the first column. Row 7 is
    // one too many for the six lines, row 12 names two groups and belongs to both, and row 13
    // matches none.
    support::adminExec("INSERT INTO antrian_orq.t_simpanan VALUES "
                       "(7,'kulmera7','g',7.00),(1,'kulmera1','a',1.5),(3,'kulmera3','c',1234.5),"
                       "(2,'kulmera2',NULL,2.25),(4,'kulmera4','d',NULL),(5,'kulmera5','e',5),(6,'kulmera6','f',6),"
                       "(11,'tamorix1','t1',3),(12,'tamorix deposito','both',4),(13,'other','never',9)");
    auto& f = board("TestDesign");
    const char* names[] = {"a", "", "c", "d", "e", "f"};
    const char* rates[] = {"1,50", "2,25", "1.234,50", "", "5,00", "6,00"};
    // No tick has been raised yet, so the first group must already be filled by the load.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(label(f, "Nominal", i), names[i]) << i;
        EXPECT_EQ(label(f, "Persen", i), rates[i]) << i;
    }
    // Counter 10: the second group has two rows; the rows below are emptied.
    f.setTag("InformasiBunga", "9");
    f.raise("Timer2_Timer");
    EXPECT_EQ(label(f, "JudulTab"), "TAMORIX");
    EXPECT_EQ(label(f, "Nominal", 0), "t1");
    EXPECT_EQ(label(f, "Nominal", 1), "both");
    // The first group had filled this line; a shorter group must empty it or old rates would stand
    // under the new title.
    EXPECT_EQ(label(f, "Nominal", 2), "");
    EXPECT_EQ(label(f, "Persen", 5), "");
    f.setTag("InformasiBunga", "19");
    f.raise("Timer2_Timer");
    EXPECT_EQ(label(f, "JudulTab"), "DEPOSITO");
    EXPECT_EQ(label(f, "Nominal", 0), "both");
    EXPECT_EQ(label(f, "Nominal", 1), "");
}

TEST_F(ClockTest, AFailingRotationTickIsLoggedAndTheBoardStays)
{
    auto& f = board("TestDesign");
    // Dropped only after the load, so the first read to fail is the one at counter 10, reached by
    // the next tick from 9.
    support::adminExec("DROP TABLE antrian_orq.t_simpanan");
    f.setTag("InformasiBunga", "9");
    clock->set(QDateTime(kToday, QTime(11, 11)));
    EXPECT_NO_THROW(f.raise("Timer2_Timer"));
    EXPECT_EQ(label(f, "LblJam2"), "11:11");
    // The counter moves on although the read failed; otherwise the rotation would stay stuck at
    // this group.
    EXPECT_EQ(f.tag("InformasiBunga").toStdString(), "10");
    // Not a number counts as 0; with the limit still 0 the counter stays 0.
    f.vars()["BatasTab"] = 0;
    f.setTag("InformasiBunga", "x");
    f.raise("Timer2_Timer");
    EXPECT_EQ(f.tag("InformasiBunga").toStdString(), "0");
}

TEST_F(ClockTest, ARateTableThatStaysAwayIsWrittenOnceUntilAReadSucceeds)
{
    auto& f = board("TestDesign");
    // Fetching the captured text also ends the capture, so this can be called once for each
    // CaptureStderr.
    const auto lines = [] { return support::occurrences(testing::internal::GetCapturedStderr(), "Timer2_Timer"); };
    const auto cycle = [&f] { // counter 0 to 40 and round again: the reads at 0, 10 and 20
        for (int i = 0; i < 41; ++i)
            f.raise("Timer2_Timer");
    };
    testing::internal::CaptureStderr();
    // Renamed instead of dropped, so the same rows can come back later in the test.
    support::adminExec("RENAME TABLE antrian_orq.t_simpanan TO antrian_orq.t_simpanan_away");
    cycle();
    cycle();
    EXPECT_EQ(lines(), 1u); // six failed reads, with clock ticks between them
    testing::internal::CaptureStderr();
    support::adminExec("RENAME TABLE antrian_orq.t_simpanan_away TO antrian_orq.t_simpanan");
    // These three reads succeed and write nothing, but they end the run of failures, so the next
    // cycle's three failed reads give one new line.
    cycle();
    support::adminExec("RENAME TABLE antrian_orq.t_simpanan TO antrian_orq.t_simpanan_away");
    cycle();
    support::adminExec("RENAME TABLE antrian_orq.t_simpanan_away TO antrian_orq.t_simpanan");
    EXPECT_EQ(lines(), 1u); // written again after the reads that succeeded
}
