// The call poll of the video boards, their recent-calls list and the waiting
// counts: real board forms against the private server, through the one
// engine, with a sound player that records what would be spoken.
#include "calls_test.h"
#include "database/shared.h"

#include "calls/recentcalls.h"
#include "calls/waiting.h"

#include <sstream>

namespace {

using namespace callstest;

// "CS(0)=Teller - 3; CS1(0)=812; angka_cok=0" as (control, index, text).
struct Expected {
    std::string control;
    int index;
    std::string text;
};

std::vector<Expected> labels(const std::string& list)
{
    std::vector<Expected> out;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ';');) {
        while (!item.empty() && item.front() == ' ')
            item.erase(0, 1);
        if (item.empty())
            continue;
        const auto eq = item.find('=');
        std::string name = item.substr(0, eq);
        int index = -1;
        if (const auto open = name.find('('); open != std::string::npos) {
            index = std::stoi(name.substr(open + 1));
            name.erase(open);
        }
        out.push_back({name, index, item.substr(eq + 1)});
    }
    return out;
}

// "0 0 7 Teller 2": the files of one announcement after its two openers.
std::vector<std::string> say(const std::string& words)
{
    std::vector<std::string> files = {"lanjut.wav", "Nomor Antrian.wav"};
    std::stringstream in(words);
    for (std::string w; in >> w;)
        files.push_back(w == "(tone)" ? w : w + ".wav");
    return files;
}

struct Tick {
    std::string spoken{}; // the announcement's words (say), "" for a silent tick
    std::string during{}; // labels while the first file plays
    std::string after{};  // labels when the tick has ended
    std::string then{};   // what a counter program does after this tick (SQL)
};

struct Scenario {
    const char* name;
    const char* form;
    const char* rows; // VALUES of t_antri (tgl, no_antri, loket, nama, ket, ket_cs, ke, lm)
    std::vector<Tick> ticks;
    const char* rowsAfter;   // no/loket/ket/ket_cs of every row
    const char* countsAfter; // cs_on/teller_on of today
};

struct VideoCallTest : CallFixture {
    std::string shown(boards::BoardForm& f, const std::string& control, int index)
    {
        return f.text(control, index).toStdString();
    }
    void expectLabels(boards::BoardForm& f, const std::string& list, const std::string& when)
    {
        for (const auto& e : labels(list))
            EXPECT_EQ(shown(f, e.control, e.index), e.text)
                << when << ": " << e.control << (e.index >= 0 ? "(" + std::to_string(e.index) + ")" : "");
    }
    void run(const Scenario& s)
    {
        SCOPED_TRACE(std::string(s.name) + " on " + s.form);
        clearQueue();
        insert(s.rows);
        auto& f = board(s.form);
        int n = 0;
        for (const Tick& t : s.ticks) {
            const std::string when = "tick " + std::to_string(++n);
            player->played.clear();
            bool seen = false;
            player->onPlay = [&](std::size_t played) {
                if (played == 1) {
                    seen = true;
                    expectLabels(f, t.during, when + " while speaking");
                }
            };
            tick(f);
            player->onPlay = nullptr;
            EXPECT_EQ(player->played, t.spoken.empty() ? std::vector<std::string>{} : say(t.spoken)) << when;
            EXPECT_EQ(seen, !t.spoken.empty()) << when;
            expectLabels(f, t.after, when);
            if (!t.then.empty())
                support::adminExec(t.then);
        }
        EXPECT_EQ(states(), s.rowsAfter);
        EXPECT_EQ(counts(), s.countsAfter);
        boards::forms().unload(s.form);
    }
};

const char* const kVideoBoards[] = {"TestDesignNoKursNew_1920_1080", "TestDesignNoKursNew", "TestDesignNoKurs1024",
                                    "TestDesignNoKurs"};

} // namespace

// Every scenario checks which tick speaks, what the top row of the list and
// the called number show while it speaks and afterwards, the rows closed and
// the day's counts.
TEST_F(VideoCallTest, CallsOnTheVideoBoards)
{
    const char* const forwarded = "('2026-12-17', 812, 'CS', 'Teller 3', '0', '1', '3', 50)";
    const char* const forwardedAndOrdinary =
        "('2026-12-17', 8, 'Teller', 'Teller 1', '1', '2', '1', 60), ('2026-12-17', 20, 'CS', 'Teller 2', '0', '1', "
        "'2', 61)";
    const char* const withoutCounter = "('2026-12-17', 7, 'Teller', 'Teller 1', '1', '2', NULL, 80), "
                                       "('2026-12-17', 9, 'CS', 'CS A', '1', '2', '0', 81), "
                                       "('2026-12-17', 10, 'CS', 'CS B', '1', '2', '', 82)";
    const char* const withdrawn = "('2026-12-17', 5, 'Teller', 'Teller 2', '1', '2', '2', 70), "
                                  "('2026-12-17', 6, 'Teller', 'Teller 4', '1', '2', '4', 71)";
    const char* const csAndQuick = "('2026-12-17', 801, 'CS', 'CS A', '1', '2', 'A', 90), "
                                   "('2026-12-17', 3, 'QTeller', 'Teller 5', '1', '2', '1', 91), "
                                   "('2026-12-16', 2, 'Teller', 'Teller 5', '1', '2', '1', 10)";
    const Scenario scenarios[] = {
        // A forwarded call is spoken on the tick that finds it; the rebuilt
        // list names the counter by its name ("Teller 3"), not by loket.
        {"forwarded call",
         "TestDesignNoKursNew",
         forwarded,
         {{"8 1 2 Teller 3", "CS(0)=Teller - 3; CS1(0)=812; LblAntri=812",
           "CS(0)=Teller - 3; CS1(0)=812; CS(1)=-; CS1(1)=-; angka_cok=0"}},
         "812/CS/2/2",
         "0/0"},
        {"forwarded call", "TestDesignNoKursNew_1920_1080", forwarded,
         {{"8 1 2 Teller 3", "CS(0)=Teller - 3; CS1(0)=812", "CS(0)=Teller - 3; CS1(0)=812; angka_cok=0"}},
         "812/CS/2/2", "0/0"},
        {"forwarded call", "TestDesignNoKurs1024", forwarded,
         {{"8 1 2 Teller 3", "CS(0)=Teller - 3; CS1(0)=812", "CS(0)=Teller - 3; CS1(0)=812; angka_cok=0"}},
         "812/CS/2/2", "0/0"},
        // The older board speaks it on the second tick, and its one-query
        // list names the row's own category: "CS - 3".
        {"forwarded call",
         "TestDesignNoKurs",
         forwarded,
         {{"", "", "CS(0)=Teller - 3; CS1(0)=812; LblAntri=812; angka_cok=1"},
          {"8 1 2 Teller 3", "CS(0)=Teller - 3", "CS(0)=CS - 3; CS1(0)=812; CS(1)=-; LblAntri=812; angka_cok=0"}},
         "812/CS/2/2",
         "0/0"},

        // The forwarded call goes first whatever the numbers; the ordinary
        // one is shown on the next tick and spoken on the one after.
        {"forwarded before ordinary",
         "TestDesignNoKursNew",
         forwardedAndOrdinary,
         {{"0 2 0 Teller 2", "CS(0)=Teller - 2; CS1(0)=020", "CS(0)=Teller - 2; CS1(0)=020; CS(1)=-"},
          {"", "", "LblAntri=008; CS(0)=Teller - 2; CS1(0)=020; angka_cok=1"},
          {"0 0 8 Teller 1", "CS(0)=Teller - 1; CS1(0)=008",
           "CS(0)=Teller - 2; CS1(0)=020; CS(1)=Teller - 1; CS1(1)=008; CS(2)=-; angka_cok=0"}},
         "8/Teller/2/2 20/CS/2/2",
         "0/1"},
        // The full-HD twin speaks every call on the tick that finds it.
        {"forwarded before ordinary",
         "TestDesignNoKursNew_1920_1080",
         forwardedAndOrdinary,
         {{"0 2 0 Teller 2", "CS(0)=Teller - 2", "CS(0)=Teller - 2; CS1(0)=020"},
          {"0 0 8 Teller 1", "CS(0)=Teller - 1; CS1(0)=008", "CS(1)=Teller - 1; CS1(1)=008; angka_cok=0"}},
         "8/Teller/2/2 20/CS/2/2",
         "0/1"},
        {"forwarded before ordinary",
         "TestDesignNoKurs",
         forwardedAndOrdinary,
         {{"", "", "CS(0)=Teller - 2; CS1(0)=020"},
          {"0 2 0 Teller 2", "", "CS(0)=CS - 2; CS1(0)=020"},
          {"", "", "CS(0)=CS - 2; LblAntri=020; angka_cok=1"},
          {"0 0 8 Teller 1", "CS(0)=Teller - 1; CS1(0)=008; LblAntri=008",
           "CS(0)=CS - 2; CS1(0)=020; CS(1)=Teller - 1; CS1(1)=008; CS(2)=-; LblAntri=008"}},
         "8/Teller/2/2 20/CS/2/2",
         "0/1"},

        // A call set back to waiting before its speaking tick is not spoken;
        // the next called row is shown and spoken on that same tick.
        {"withdrawn call",
         "TestDesignNoKursNew",
         withdrawn,
         {{"", "", "CS(0)=Teller - 2; CS1(0)=005; LblAntri=005",
           "UPDATE antrian_orq.t_antri SET ket='0' WHERE no_antri=5"},
          {"0 0 6 Teller 4", "CS(0)=Teller - 4; CS1(0)=006", "CS(0)=Teller - 4; CS1(0)=006; angka_cok=0"}},
         "5/Teller/0/2 6/Teller/2/2",
         "0/1"},
        {"withdrawn call",
         "TestDesignNoKurs1024",
         withdrawn,
         {{"", "", "CS(0)=Teller - 2; CS1(0)=005", "UPDATE antrian_orq.t_antri SET ket='0' WHERE no_antri=5"},
          {"0 0 6 Teller 4", "CS(0)=Teller - 4", "CS(0)=Teller - 4; CS1(0)=006"}},
         "5/Teller/0/2 6/Teller/2/2",
         "0/1"},

        // A called row without a counter: NULL is neither taken nor reset;
        // '0' and '' go back to waiting and count as waiting again.
        {"rows without a counter",
         "TestDesignNoKursNew",
         withoutCounter,
         {{"", "", "CS(0)=-; LblAntri=000; angka_cok=0; LblWaiting=Antrian Menunggu (CS : 0, Teller : 0)"},
          {"", "", "CS(0)=-; LblAntri=000; angka_cok=0; LblWaiting=Antrian Menunggu (CS : 2, Teller : 0)"}},
         "7/Teller/1/2 9/CS/0/2 10/CS/0/2",
         "0/0"},
        {"rows without a counter", "TestDesignNoKurs1024", withoutCounter,
         {{"", "", "CS(0)=-; LblAntri=000; angka_cok=0"}, {"", "", "angka_cok=0"}},
         "7/Teller/1/2 9/CS/0/2 10/CS/0/2", "0/0"},
        {"rows without a counter", "TestDesignNoKursNew_1920_1080", withoutCounter,
         {{"", "", "LblAntri=000; angka_cok=0"}, {"", "", "LblAntri=000"}}, "7/Teller/1/2 9/CS/0/2 10/CS/0/2",
         "0/0"},
        // The older board resets nothing and takes every called row: the
        // row without a counter is spoken with a tone for its counter file.
        {"rows without a counter",
         "TestDesignNoKurs",
         withoutCounter,
         {{"", "", "CS(0)=Teller - ; CS1(0)=007; LblAntri=007; angka_cok=1"},
          {"0 0 7 Teller (tone)", "", "CS(0)=Teller - ; CS1(0)=007; angka_cok=0"}},
         "7/Teller/2/2 9/CS/1/2 10/CS/1/2",
         "0/1"},

        // A quick category shows under its own name, speaks as a teller
        // call and stores the Teller count; a CS call the CS count. A call
        // of yesterday is never taken.
        {"CS and quick-teller calls",
         "TestDesignNoKursNew_1920_1080",
         csAndQuick,
         {{"0 0 3 Teller 1", "CS(0)=QTeller - 1; CS1(0)=003", "CS(0)=Teller - 1; CS1(0)=003; CS(1)=-"},
          {"8 0 1 CustomerService A", "CS(0)=CS - A; CS1(0)=801",
           "CS(0)=Teller - 1; CS1(0)=003; CS(1)=CS - A; CS1(1)=801; CS(2)=-"},
          {"", "", "angka_cok=0"}},
         "2/Teller/1/2 3/QTeller/2/2 801/CS/2/2",
         "1/0"},
        {"CS and quick-teller calls",
         "TestDesignNoKursNew",
         csAndQuick,
         {{"", "", "CS(0)=QTeller - 1; CS1(0)=003"},
          {"0 0 3 Teller 1", "", "CS(0)=Teller - 1"},
          {"", "", "CS(0)=Teller - 1; CS1(0)=003; LblAntri=801"},
          {"8 0 1 CustomerService A", "CS(0)=CS - A", "CS(1)=CS - A; CS1(1)=801"}},
         "2/Teller/1/2 3/QTeller/2/2 801/CS/2/2",
         "1/0"},
    };
    for (const Scenario& s : scenarios)
        run(s);
}

// The list after an idle tick (no call), as every video board but the
// older one rebuilds it; the design rows read "-", and rows 2 and 3 start
// with texts of an earlier run so that their reset shows.
TEST_F(VideoCallTest, TheRecentCallsListFollowsTheAnnouncedRowsOfToday)
{
    struct Case {
        const char* name;
        const char* rows; // VALUES as in the scenarios
        const char* list; // the four rows after the tick
    } cases[] = {
        {"nothing announced today: nothing changes",
         "('2026-12-16', 4, 'Teller', 'Teller 1', '2', '2', '1', 5), ('2026-12-17', 5, 'Teller', 'Teller 1', '1', '2', "
         "'0', 6)",
         "CS(0)=-; CS1(0)=-; CS(2)=Teller - 9; CS1(2)=999; CS(3)=CS - 9; CS1(3)=998"},
        {"two counters, newest first",
         "('2026-12-17', 5, 'Teller', 'Teller 1', '2', '2', '1', 10), ('2026-12-17', 801, 'CS', 'CS A', '2', '2', 'A', "
         "11)",
         "CS(0)=CS - A; CS1(0)=801; CS(1)=Teller - 1; CS1(1)=005; CS(2)=-; CS1(2)=-; CS(3)=-; CS1(3)=-"},
        {"six counters: the four newest, numbers of 1 to 4 digits",
         "('2026-12-17', 1, 'Teller', 'Teller 1', '2', '2', '1', 10), ('2026-12-17', 2, 'Teller', 'Teller 2', '2', '2', "
         "'2', 20), ('2026-12-17', 5, 'Teller', 'Teller 3', '2', '2', '3', 30), ('2026-12-17', 42, 'Teller', 'Teller "
         "4', '2', '2', '4', 40), ('2026-12-17', 123, 'CS', 'CS A', '2', '2', 'A', 50), ('2026-12-17', 1234, 'CS', 'CS "
         "B', '2', '2', 'B', 60)",
         "CS(0)=CS - B; CS1(0)=1234; CS(1)=CS - A; CS1(1)=123; CS(2)=Teller - 4; CS1(2)=042; CS(3)=Teller - 3; "
         "CS1(3)=005"},
        {"a counter's latest call by lm, not its greatest number",
         "('2026-12-17', 9, 'Teller', 'Teller 3', '2', '2', '3', 10), ('2026-12-17', 5, 'Teller', 'Teller 3', '2', "
         "'2', '3', 11)",
         "CS(0)=Teller - 3; CS1(0)=005; CS(1)=-"},
        {"a quote in the name, a lower-case c",
         "('2026-12-17', 7, 'Teller', 'Teller O''Neil', '2', '2', '2', 10), ('2026-12-17', 804, 'CS', 'cs B', '2', "
         "'2', 'B', 11), ('2026-12-17', 805, 'CS', 'C\\\\', '2', '2', 'C', 12)",
         "CS(0)=CS - C; CS1(0)=805; CS(1)=Teller - B; CS1(1)=804; CS(2)=Teller - 2; CS1(2)=007; CS(3)=-"},
        {"rows without a name show their own latest call",
         "('2026-12-17', 6, 'Teller', NULL, '2', '2', '2', 90), ('2026-12-17', 3, 'Teller', NULL, '2', '2', '3', 80), "
         "('2026-12-17', 5, 'Teller', 'Teller 1', '2', '2', '1', 10)",
         "CS(0)=Teller - 2; CS1(0)=006; CS(1)=Teller - 1; CS1(1)=005; CS(2)=-; CS1(2)=-"},
        {"a row without a number shows the design text",
         "('2026-12-17', NULL, 'Teller', 'Teller 6', '2', '2', '6', 95)", "CS(0)=Teller - 6; CS1(0)=-; CS(1)=-"},
        {"rows without a name and rows with an empty one are two counters",
         "('2026-12-17', 6, 'Teller', NULL, '2', '2', '2', 90), ('2026-12-17', 8, 'Teller', '', '2', '2', '4', 10)",
         "CS(0)=Teller - 2; CS1(0)=006; CS(1)=Teller - 4; CS1(1)=008; CS(2)=-"},
    };
    for (const char* form : {"TestDesignNoKursNew_1920_1080", "TestDesignNoKursNew", "TestDesignNoKurs1024"})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " on " + form);
            clearQueue();
            insert(c.rows);
            auto& f = board(form);
            f.setText("CS", 2, "Teller - 9");
            f.setText("CS1", 2, "999");
            f.setText("CS", 3, "CS - 9");
            f.setText("CS1", 3, "998");
            tick(f);
            EXPECT_TRUE(player->played.empty());
            expectLabels(f, c.list, "after the tick");
            boards::forms().unload(form);
        }
}

// A counter program that leaves the name empty (NULL): that counter's calls
// form a group of their own, which shows its own latest call. Looked up by
// an empty name it would find nothing and its row would keep the call shown
// there before, so one call would stand in two rows.
TEST_F(VideoCallTest, ACounterWithoutANameShowsItsOwnCallAndNoCallStandsTwice)
{
    const std::string add = "INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, nama, ket, ket_cs, ke, lm) VALUES ";
    run({"calls of a counter without a name between named counters",
         "TestDesignNoKursNew_1920_1080",
         "('2026-12-17', 123, 'Teller', 'Teller 4', '1', '2', '4', 10)",
         {
             {.spoken = "1 2 3 Teller 4",
              .after = "CS(0)=Teller - 4; CS1(0)=123; CS(1)=-; CS1(1)=-",
              .then = add + "('2026-12-17', 801, 'CS', 'CS A', '1', '2', 'A', 20)"},
             {.spoken = "8 0 1 CustomerService A",
              .after = "CS(0)=CS - A; CS1(0)=801; CS(1)=Teller - 4; CS1(1)=123; CS(2)=-",
              .then = add + "('2026-12-17', 124, 'Teller', NULL, '1', '2', '2', 30)"},
             {.spoken = "1 2 4 Teller 2",
              .after = "CS(0)=Teller - 2; CS1(0)=124; CS(1)=CS - A; CS1(1)=801; CS(2)=Teller - 4; CS1(2)=123; CS(3)=-",
              .then = add + "('2026-12-17', 802, 'CS', 'CS A', '1', '2', 'A', 40)"},
             {.spoken = "8 0 2 CustomerService A",
              .after = "CS(0)=CS - A; CS1(0)=802; CS(1)=Teller - 2; CS1(1)=124; CS(2)=Teller - 4; CS1(2)=123; "
                       "CS(3)=-; CS1(3)=-"},
             {.after = "CS(0)=CS - A; CS1(0)=802; CS(1)=Teller - 2; CS1(1)=124; CS(2)=Teller - 4; CS1(2)=123"},
         },
         "123/Teller/2/2 124/Teller/2/2 801/CS/2/2 802/CS/2/2",
         "2/1"});
}

// The older board's one-query list: per counter its greatest number with
// its category and counter, today's rows only, at most four; rows the
// result does not reach keep their texts; LblAntri ends with the last row.
TEST_F(VideoCallTest, TheOlderListTakesTheGreatestNumberOfEachCounterOfToday)
{
    insert("('2026-08-30', 3, 'Teller', 'Teller 9', '2', '2', '9', 99), "
           "('2026-12-16', 4, 'Teller', 'Teller 8', '2', '2', '8', 98), "
           "('2026-12-17', 9, 'Teller', 'Teller 3', '2', '2', '3', 10), "
           "('2026-12-17', 5, 'Teller', 'Teller 3', '2', '2', '3', 11), "
           "('2026-12-17', 42, 'CS', 'CS A', '2', '2', 'A', 20), "
           "('2026-12-17', 6, 'QCS', 'CS B', '2', '2', 'B', 5)");
    auto& f = board("TestDesignNoKurs");
    f.setText("CS", 3, "Teller - 9");
    tick(f);
    expectLabels(f, "CS(0)=CS - A; CS1(0)=042; CS(1)=Teller - 3; CS1(1)=009; CS(2)=QCS - B; CS1(2)=006; "
                    "CS(3)=Teller - 9; CS1(3)=-; LblAntri=006",
                 "after the tick");
    // A counter whose rows have no number: its row and LblAntri show their
    // design texts.
    insert("('2026-12-17', NULL, 'Teller', 'Teller 7', '2', '2', '7', 1)");
    tick(f);
    expectLabels(f, "CS(3)=Teller - 7; CS1(3)=-; LblAntri=000", "with a row without a number");
    // Five counters: the four newest.
    insert("('2026-12-17', 7, 'Teller', 'Teller 4', '2', '2', '4', 30), "
           "('2026-12-17', 8, 'Teller', 'Teller 5', '2', '2', '5', 1)");
    tick(f);
    expectLabels(f, "CS(0)=Teller - 4; CS1(0)=007; CS(3)=QCS - B; CS1(3)=006; LblAntri=006", "with five counters");
}

// Lists whose grouped query picks fields outside the group stop working on
// a server with ONLY_FULL_GROUP_BY (MySQL 5.7 and later by default); both
// lists read only what stands under it.
TEST_F(VideoCallTest, TheListsWorkUnderOnlyFullGroupBy)
{
    database::Conn->execute("SET SESSION sql_mode=CONCAT(@@sql_mode, ',ONLY_FULL_GROUP_BY')");
    EXPECT_THROW(database::Conn->query("Select no_antri, loket, nama, ke, max(lm) as lm From t_antri Where ket='2' "
                                       "group by nama"),
                 platform::db::DbError);
    insert("('2026-12-17', 5, 'Teller', 'Teller 1', '2', '2', '1', 10), "
           "('2026-12-17', 801, 'CS', 'CS A', '2', '2', 'A', 11)");
    auto& f = board("TestDesignNoKursNew");
    tick(f);
    expectLabels(f, "CS(0)=CS - A; CS1(0)=801; CS(1)=Teller - 1; CS1(1)=005; CS(2)=-", "four-row list");
    auto& older = board("TestDesignNoKurs");
    tick(older);
    expectLabels(older, "CS(0)=CS - A; CS1(0)=801; CS(1)=Teller - 1; CS1(1)=005; LblAntri=005", "older list");
}

TEST_F(VideoCallTest, TheWaitingLineCountsTodaysWaitingCsAndTellerTickets)
{
    struct Case {
        const char* name;
        const char* form;
        const char* before; // LblWaiting before the tick
        const char* after;
    } cases[] = {
        {"CS first", "TestDesignNoKursNew", "Antrian Menunggu (CS : 0, Teller : 0)",
         "Antrian Menunggu (CS : 3, Teller : 12)"},
        {"CS first", "TestDesignNoKursNew_1920_1080", "Antrian Menunggu (CS : 0, Teller : 0)",
         "Antrian Menunggu (CS : 3, Teller : 12)"},
        // Nothing counts on this board: the label keeps its design text.
        {"not counted", "TestDesignNoKurs1024", "Antrian Menunggu (CS : 0, Teller : 0)",
         "Antrian Menunggu (CS : 0, Teller : 0)"},
    };
    // Waiting today: 3 CS, 12 Teller. Not counted: quick categories, other
    // days, called and announced rows, a row without a number.
    support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, ket, ket_cs, ke) SELECT '2026-12-17', "
                       "seq, 'Teller', '0', '2', '0' FROM antrian_orq.seq_1_to_12");
    insert("('2026-12-17', 800, 'CS', NULL, '0', '2', '0', NULL), ('2026-12-17', 801, 'CS', NULL, '0', '2', '0', NULL), "
           "('2026-12-17', 802, 'CS', NULL, '0', '2', '0', NULL), ('2026-12-17', NULL, 'CS', NULL, '0', '2', '0', NULL), "
           "('2026-12-17', 1, 'QTeller', NULL, '0', '2', '0', NULL), ('2026-12-17', 1, 'QCS', NULL, '0', '2', '0', NULL), "
           "('2026-12-16', 803, 'CS', NULL, '0', '2', '0', NULL), ('2026-12-17', 804, 'CS', 'CS A', '2', '2', 'A', 1), "
           "('2026-12-17', 805, 'CS', 'CS A', '1', '2', NULL, 2)");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " on " + c.form);
        auto& f = board(c.form);
        EXPECT_EQ(label(f, "LblWaiting"), c.before);
        tick(f);
        EXPECT_EQ(label(f, "LblWaiting"), c.after);
        boards::forms().unload(c.form);
    }
    // The counter-grid boards' order names the Teller count first.
    auto& grid = board("FDisplayAjaNew");
    app::FormCallBoard calls(grid);
    calls::WaitingList(calls, calls::WaitingOrder::TellerFirst, QDate(2026, 12, 17));
    EXPECT_EQ(label(grid, "LblWaiting"), "Antrian Menunggu (Teller : 12, CS : 3)");
    // A called ticket set back to waiting counts again.
    support::adminExec("UPDATE antrian_orq.t_antri SET ket='0' WHERE no_antri=805");
    calls::WaitingList(calls, calls::WaitingOrder::CsFirst, QDate(2026, 12, 17));
    EXPECT_EQ(label(grid, "LblWaiting"), "Antrian Menunggu (CS : 4, Teller : 12)");
}

// A damaged queue table met by the first count stops the tick before the
// reset and the polls, and hands over to the repair screen.
TEST_F(VideoCallTest, ADamagedTableInTheWaitingCountsStartsTheRepairScreen)
{
    insert("('2026-12-17', 5, 'Teller', 'Teller 1', '1', '2', '0', 1)");
    auto& f = board("TestDesignNoKursNew");
    damageQueueTable();
    f.setTimerEnabled("Timer1", true);
    tick(f);
    expectRepairMode(f);
    EXPECT_EQ(label(f, "angka_cok"), "0");
    EXPECT_EQ(label(f, "LblWaiting"), "Antrian Menunggu (CS : 0, Teller : 0)");
}

// A failure in the list rebuild right after a close: the call stays closed
// and is not spoken again; its count waits for the next call of its kind,
// and the pacing counter keeps its raised value.
TEST_F(VideoCallTest, AFailedRebuildAfterACloseEndsTheTickBeforeTheCount)
{
    insert("('2026-12-17', 5, 'Teller', 'Teller 1', '1', '2', '1', 1)");
    auto& f = board("TestDesignNoKursNew_1920_1080");
    // While the call is spoken the table loses the list's ordering column:
    // the close still goes through, the rebuild after it fails.
    player->onPlay = [&](std::size_t n) {
        if (n == 7)
            support::adminExec("ALTER TABLE antrian_orq.t_antri ADD COLUMN lm_gone Integer, DROP COLUMN lm");
    };
    tick(f);
    player->onPlay = nullptr;
    EXPECT_EQ(player->played, say("0 0 5 Teller 1"));
    EXPECT_EQ(states(), "5/Teller/2/2");
    EXPECT_EQ(counts(), "0/0");
    EXPECT_EQ(label(f, "angka_cok"), "1");
    EXPECT_FALSE(f.isControlVisible("PicError"));
    player->played.clear();
    tick(f);
    EXPECT_TRUE(player->played.empty());
}
