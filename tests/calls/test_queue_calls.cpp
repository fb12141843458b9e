// The call side of the queue-only boards on real board forms against the
// private server, through the one engine, with a sound player that records
// what would be spoken: the latest-call panels, the counter grid and the
// waiting line of the counter-grid boards, and the boxes with name lines and
// pictures of the 1024x768 boards.
#include "calls_test.h"

#include "calls/countergrid.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace callstest;

using Labels = std::vector<std::pair<std::string, std::string>>;
using Sounds = std::vector<std::string>;
using Grid = std::vector<std::string>;

// Adds the helpers shared by the tests below. Rows go straight into the queue table through the
// admin connection, and the results are read back from the form's labels. A test can therefore
// check the panels and the grid either after a direct rebuild, without a call, or after whole
// ticks.
struct QueueCallTest : CallFixture {
    // An announced row; `ke` and `lm` are SQL literals.
    static void announced(const char* loket, int no, const char* ke, const char* lm, const char* day = kToday)
    {
        // The row is written with ket '2', the state a call has after it was spoken and closed, so
        // no tick is needed to get it onto the grid. loket and day are quoted here; ke and lm go
        // in as they stand, so the caller writes "'3'" for a counter and can pass NULL for either.
        support::adminExec(std::string("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, nama, ket, ket_cs, ke, "
                                       "lm) VALUES ('") +
                           day + "', " + std::to_string(no) + ", '" + loket + "', 'Nasabah', '2', '2', " + ke + ", " +
                           lm + ")");
    }

    // The two panels ("<counter> <number>"), then the ten cells of the grid
    // ("<caption>/<number>"): Teller 1 to 5, then CS A to E.
    static Grid shown(const boards::BoardForm& f)
    {
        // The cells CS and CS1 are control arrays read by index, 0 to 9; the panel labels stand
        // alone and are read with the index left at -1.
        auto t = [&f](const char* name, int index = -1) { return f.text(name, index).toStdString(); };
        // The result has twelve entries in a fixed order, which the expected grids below must
        // follow. Caption and number go into one string, so a wrong pairing fails too. The
        // captions also tell a written cell from an untouched one: the design has "Teller - 3", a
        // rebuild writes "Teller 3" without the dash. The panels keep the dash in both states.
        Grid out = {t("LblT1") + " " + t("LblTeller1"), t("LblC1") + " " + t("LblCS1")};
        for (int i = 0; i < 10; ++i)
            out.push_back(t("CS", i) + "/" + t("CS1", i));
        // Returned by value, so a test can keep a snapshot and compare it after the form has
        // changed or been unloaded.
        return out;
    }
    // Checks just the labels listed, in contrast to shown(). The same list is often checked after
    // several ticks, so `when` goes into the message to tell which check failed.
    void expectLabels(boards::BoardForm& f, const Labels& expected, const std::string& when)
    {
        for (const auto& [name, text] : expected)
            EXPECT_EQ(label(f, name), text) << when << ": " << name;
    }
    // Runs the rebuild by itself: nothing is shown as a new call, spoken or closed, and the pacing
    // counter stays as it is. The day comes from the test's clock, so setting the clock past
    // midnight changes which rows the rebuild finds.
    void rebuild(boards::BoardForm& f)
    {
        app::FormCallBoard board(f);
        calls::MunculAntrianNyaGrid(board, clock->now().date());
    }
};

// The boards with two panels and ten cells; the calls reach those through the announced rows.
const char* const kCounterGrid[] = {"FDisplayAjaNew", "FDisplayAjaNew_1920_1080"};
// The boards whose Teller and CS boxes carry a name line and a picture; a tick writes these boxes
// directly from the call.
const char* const kNameLine[] = {"FAntrianRes1024_768", "FDisplay2"};

// What a freshly loaded counter-grid board shows. It is the expected result wherever no row
// qualifies, and each cell a case doesn't fill must still read as it does here.
const Grid kDesign = {"Teller - 1 000", "CS - 1 000",
         "Teller - 1/-", "Teller - 2/-", "Teller - 3/-", "Teller - 4/-", "Teller - 5/-",
         "CS - A/-", "CS - B/-", "CS - C/-", "CS - D/-", "CS - E/-"};

} // namespace

// ------------------------------------------------------------ counter grid

TEST_F(QueueCallTest, PanelsAndGridFollowTheAnnouncedRowsOfToday)
{
    // The arguments of one announced() call. The day comes last with a default because one case
    // alone needs a row of another day.
    struct Row {
        const char* loket;
        int no;
        const char* ke;
        const char* lm;
        const char* day = kToday;
    };
    // Each case gives the full grid and not just the changed cells, so a number that lands in a
    // wrong cell as well fails the comparison. The rows are listed with their lm because the
    // greatest lm decides: among 20 with lm 5, 7 with lm 9 and 30 with lm NULL, the panel and cell
    // 1 show 007, since the server sorts NULL last in descending order.
    struct Case {
        const char* name;
        std::vector<Row> rows;
        Grid shown;
    } cases[] = {
        {"no announced row today", {{"Teller", 4, "'1'", "1", "2026-12-16"}}, kDesign},
        {"counter 3 announced 5, then 9",
         {{"Teller", 5, "'3'", "10"}, {"Teller", 9, "'3'", "20"}},
         Grid{"Teller - 3 009", "CS - 1 000",
         "Teller - 1/-", "Teller - 2/-", "Teller 3/009", "Teller - 4/-", "Teller - 5/-",
         "CS - A/-", "CS - B/-", "CS - C/-", "CS - D/-", "CS - E/-"}},
        {"the greatest lm, not the greatest number",
         {{"Teller", 20, "'1'", "5"}, {"Teller", 7, "'1'", "9"}, {"Teller", 30, "'1'", "NULL"}},
         Grid{"Teller - 1 007", "CS - 1 000",
         "Teller 1/007", "Teller - 2/-", "Teller - 3/-", "Teller - 4/-", "Teller - 5/-",
         "CS - A/-", "CS - B/-", "CS - C/-", "CS - D/-", "CS - E/-"}},
        {"lettered CS counters fill the lower row",
         {{"CS", 801, "'A'", "1"}, {"CS", 802, "'B'", "2"}, {"CS", 805, "'E'", "3"}},
         Grid{"Teller - 1 000", "CS - E 805",
         "Teller - 1/-", "Teller - 2/-", "Teller - 3/-", "Teller - 4/-", "Teller - 5/-",
         "CS A/801", "CS B/802", "CS - C/-", "CS - D/-", "CS E/805"}},
        {"a numbered CS counter keeps the shared cell, however late its partner",
         {{"CS", 802, "'B'", "1"}, {"CS", 805, "'2'", "2"}, {"CS", 809, "'B'", "3"}},
         Grid{"Teller - 1 000", "CS - B 809",
         "Teller - 1/-", "Teller - 2/-", "Teller - 3/-", "Teller - 4/-", "Teller - 5/-",
         "CS - A/-", "CS 2/805", "CS - C/-", "CS - D/-", "CS - E/-"}},
        {"every numbered CS counter keeps the cell it shares with a lettered one",
         {{"CS", 811, "'1'", "1"}, {"CS", 812, "'2'", "2"}, {"CS", 813, "'3'", "3"}, {"CS", 814, "'4'", "4"},
          {"CS", 815, "'5'", "5"}, {"CS", 801, "'A'", "6"}, {"CS", 802, "'B'", "7"}, {"CS", 803, "'C'", "8"},
          {"CS", 804, "'D'", "9"}, {"CS", 805, "'E'", "10"}},
         Grid{"Teller - 1 000", "CS - E 805",
         "Teller - 1/-", "Teller - 2/-", "Teller - 3/-", "Teller - 4/-", "Teller - 5/-",
         "CS 1/811", "CS 2/812", "CS 3/813", "CS 4/814", "CS 5/815"}},
        {"a forwarded call at teller counter 2 is the latest CS call",
         {{"Teller", 11, "'2'", "1"}, {"CS", 803, "'2'", "2"}},
         Grid{"Teller - 2 011", "CS - 2 803",
         "Teller - 1/-", "Teller 2/011", "Teller - 3/-", "Teller - 4/-", "Teller - 5/-",
         "CS - A/-", "CS 2/803", "CS - C/-", "CS - D/-", "CS - E/-"}},
        {"Teller counter 6 and a lettered teller counter: panel only",
         {{"Teller", 3, "'6'", "1"}, {"Teller", 4, "'A'", "2"}},
         Grid{"Teller - A 004", "CS - 1 000",
         "Teller - 1/-", "Teller - 2/-", "Teller - 3/-", "Teller - 4/-", "Teller - 5/-",
         "CS - A/-", "CS - B/-", "CS - C/-", "CS - D/-", "CS - E/-"}},
        {"QTeller and QCS are never shown",
         {{"QTeller", 3, "'1'", "1"}, {"QCS", 4, "'A'", "2"}},
         kDesign},
        {"the latest Teller row without a counter",
         {{"Teller", 3, "'1'", "1"}, {"Teller", 4, "NULL", "2"}, {"CS", 801, "NULL", "3"}},
         Grid{"Teller -  004", "CS -  801",
         "Teller 1/003", "Teller - 2/-", "Teller - 3/-", "Teller - 4/-", "Teller - 5/-",
         "CS - A/-", "CS - B/-", "CS - C/-", "CS - D/-", "CS - E/-"}},
        {"the server compares the counter: lower-case b is counter B",
         {{"CS", 806, "'b'", "1"}},
         Grid{"Teller - 1 000", "CS - b 806",
         "Teller - 1/-", "Teller - 2/-", "Teller - 3/-", "Teller - 4/-", "Teller - 5/-",
         "CS - A/-", "CS B/806", "CS - C/-", "CS - D/-", "CS - E/-"}},
        {"four digits stay four",
         {{"CS", 1234, "'C'", "1"}},
         Grid{"Teller - 1 000", "CS - C 1234",
         "Teller - 1/-", "Teller - 2/-", "Teller - 3/-", "Teller - 4/-", "Teller - 5/-",
         "CS - A/-", "CS - B/-", "CS C/1234", "CS - D/-", "CS - E/-"}},
    };
    // Both boards must give the same grid for the same rows, so they share one table of cases.
    for (const char* form : {"FDisplayAjaNew", "FDisplayAjaNew_1920_1080"})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(form) + ": " + c.name);
            // Rows left from the case before would compete by lm with the rows of this one.
            support::adminExec("DELETE FROM antrian_orq.t_antri");
            for (const auto& r : c.rows)
                announced(r.loket, r.no, r.ke, r.lm, r.day);
            // Waiting and called rows are not announced ones.
            support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, ket, ket_cs, ke, lm) VALUES "
                               "('2026-12-17', 50, 'Teller', '0', '2', '4', 99), "
                               "('2026-12-17', 51, 'Teller', '1', '2', '5', 99)");
            // The two rows just inserted carry lm 99, above every lm in the cases. A rebuild that
            // ignored ket would show 50 or 51 in the Teller panel and fill the cells of counters 4
            // and 5.
            auto& f = board(form);
            rebuild(f);
            EXPECT_EQ(shown(f), c.shown);
            // A rebuild leaves alone what it has no row for, so a form kept loaded would carry the
            // numbers of this case into the next. Unloading brings the design texts back.
            boards::forms().unload(form);
        }
}

// The rebuild answers the seventeen reads with one statement: on days of
// mixed rows its labels end exactly as the seventeen reads, run one after the
// other in their order as the counter programs' protocol states them, leave
// them.
TEST_F(QueueCallTest, OneStatementLeavesEveryLabelAsTheSeventeenReadsWould)
{
    // Two reads for the panels, five for Teller 1 to 5, five for CS A to E and five for CS 1 to 5.
    // Each text ends inside the quote of the date, which the loop below closes. The order matters:
    // the last five write the same cells as the five before them, so a numbered CS counter
    // replaces a lettered one even when its lm is smaller.
    const char* const conditions[17] = {
        "Where loket='Teller' AND ket='2' AND tgl='",          "Where loket='CS' AND ket='2' AND tgl='",
        "Where loket='Teller' AND ke='1' AND ket='2' AND tgl='", "Where loket='Teller' AND ke='2' AND ket='2' AND tgl='",
        "Where loket='Teller' AND ke='3' AND ket='2' AND tgl='", "Where loket='Teller' AND ke='4' AND ket='2' AND tgl='",
        "Where loket='Teller' AND ke='5' AND ket='2' AND tgl='", "Where loket='CS' AND ke='A' AND ket='2' AND tgl='",
        "Where loket='CS' AND ke='B' AND ket='2' AND tgl='",     "Where loket='CS' AND ke='C' AND ket='2' AND tgl='",
        "Where loket='CS' AND ke='D' AND ket='2' AND tgl='",     "Where loket='CS' AND ke='E' AND ket='2' AND tgl='",
        "Where loket='CS' AND ke='1' AND ket='2' AND tgl='",     "Where loket='CS' AND ke='2' AND ket='2' AND tgl='",
        "Where loket='CS' AND ke='3' AND ket='2' AND tgl='",     "Where loket='CS' AND ke='4' AND ket='2' AND tgl='",
        "Where loket='CS' AND ke='5' AND ket='2' AND tgl='",
    };
    // The values carry their own SQL quotes. The quick categories must stay off the board, and
    // 'cs' in lower case leaves it to the server's comparison whether the row counts as CS.
    const char* const lokets[] = {"'Teller'", "'CS'", "'QTeller'", "'QCS'", "'cs'"};
    // Besides the counters of the grid there are values where a comparison in the program could
    // differ from the server's: a lower-case letter, a space before or after the digit, and NULL.
    // The test doesn't say what they should match; both ways just have to agree.
    const char* const counters[] = {"'1'", "'2'", "'3'", "'4'", "'5'", "'6'", "'A'", "'B'", "'C'",
                                    "'D'", "'E'", "'b'", "NULL", "' 1'", "'1 '"};
    // '2' stands three times in five, so about three rows in five are announced ones and the rest
    // are rows the reads must pass over.
    const char* const states[] = {"'2'", "'2'", "'2'", "'1'", "'0'"};
    // The fixed seed repeats the same rows from run to run, so a round that failed can be run
    // again.
    std::srand(20261217);
    // The rounds grow from 6 rows to 50. The small ones leave many cells at their design text; the
    // large ones make several rows compete for one cell.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        clearQueue();
        std::string values;
        // With at most 50 rows, i * 7 % 101 gives no value twice, as 101 is prime. It also parts
        // the order of lm from the order of insertion: the fifteenth row gets 98 and the sixteenth
        // 105 % 101 = 4, so taking the last row inserted would be wrong.
        for (int i = 0; i < 6 + round * 4; ++i) {
            // Distinct lm values: among equal ones the server's order decides.
            values += std::string(values.empty() ? "" : ", ") + "('" + (std::rand() % 5 ? kToday : "2026-12-16") +
                      "', " + std::to_string(std::rand() % 900 + 1) + ", " + lokets[std::rand() % 5] +
                      ", 'Nasabah', " + states[std::rand() % 5] + ", '2', " + counters[std::rand() % 15] + ", " +
                      std::to_string(i * 7 % 101) + ")";
        }
        insert(values);
        auto& f = board("FDisplayAjaNew");
        rebuild(f);
        // Taken before the unload, because the comparison board is the same form under the same
        // name.
        const Grid shownByTheBoard = shown(f);
        boards::forms().unload("FDisplayAjaNew");

        // The seventeen reads one after the other, on the same design texts.
        auto& g = board("FDisplayAjaNew");
        // The label each read writes, in the order of the conditions; -1 marks the two panels.
        // Entries 12 to 16 name cells 5 to 9 again: read 7 (CS 'A') and read 12 (CS '1') both
        // write cell 5, and the later one stays.
        const std::pair<const char*, int> captions[17] = {{"LblT1", -1}, {"LblC1", -1}, {"CS", 0}, {"CS", 1},
                                                          {"CS", 2},     {"CS", 3},     {"CS", 4}, {"CS", 5},
                                                          {"CS", 6},     {"CS", 7},     {"CS", 8}, {"CS", 9},
                                                          {"CS", 5},     {"CS", 6},     {"CS", 7}, {"CS", 8},
                                                          {"CS", 9}};
        // A cell is captioned by the read that matched and not by the row's own counter: a row
        // with ke 'b' found by the read for 'B' makes the cell "CS B". The first two entries are
        // null because the panels build their caption from the row.
        const char* const cellCaptions[17] = {nullptr, nullptr, "Teller 1", "Teller 2", "Teller 3", "Teller 4",
                                              "Teller 5", "CS A", "CS B", "CS C", "CS D", "CS E",
                                              "CS 1", "CS 2", "CS 3", "CS 4", "CS 5"};
        for (int i = 0; i < 17; ++i) {
            // The rows haven't changed since the rebuild, so both ways work on the same data. The
            // statement returns the matching rows in descending lm, and just the first one is
            // used.
            auto rs = support::adminQuery(std::string("Select no_antri, loket, nama, ke From antrian_orq.t_antri ") +
                                          conditions[i] + "2026/12/17' order by lm desc");
            // A read without a row writes nothing. The cell keeps its design text or what an
            // earlier read put there, which is how "CS A" survives when there is no row for CS
            // '1'.
            if (rs.eof())
                continue;
            const auto& [caption, index] = captions[i];
            const std::string number = calls::format000(rs.text("no_antri"));
            // The panels show the counter as the row has it, unlike the cells: for ke 'b' the CS
            // panel reads "CS - b" while its cell reads "CS B".
            if (i == 0)
                g.setText(caption, QString::fromStdString("Teller - " + rs.text("ke")));
            else if (i == 1)
                g.setText(caption, QString::fromStdString("CS - " + rs.text("ke")));
            else
                g.setText(caption, index, cellCaptions[i]);
            // The number goes beside its caption: into the panel's own label, or into CS1 at the
            // index the caption has in CS.
            if (i < 2)
                g.setText(i == 0 ? "LblTeller1" : "LblCS1", QString::fromStdString(number));
            else
                g.setText("CS1", index, QString::fromStdString(number));
        }
        // The twelve strings are compared together, so captions left at their design text count as
        // much as the numbers.
        EXPECT_EQ(shownByTheBoard, shown(g));
        boards::forms().unload("FDisplayAjaNew");
    }
}

// Three rebuilds run on one loaded form, with no unload between them, because what stays on the
// labels is the thing under test.
TEST_F(QueueCallTest, NothingIsEverCleared)
{
    auto& f = board("FDisplayAjaNew");
    announced("Teller", 5, "'3'", "1");
    announced("CS", 801, "'A'", "2");
    rebuild(f);
    const Grid first = shown(f);
    // Past midnight: yesterday's calls stay until today's replace them.
    clock->set(QDateTime(QDate(2026, 12, 18), QTime(0, 0, 5)));
    // The clock now says the 18th and both rows are of the 17th, so this rebuild finds no row at
    // all and must leave the labels alone.
    rebuild(f);
    EXPECT_EQ(shown(f), first);
    // This row has the same lm as yesterday's Teller row and a lower number, so just its day can
    // bring it to the screen. The CS panel and cell have no row today and keep 801.
    announced("Teller", 1, "'3'", "1", "2026-12-18");
    rebuild(f);
    EXPECT_EQ(shown(f), (Grid{"Teller - 3 001", "CS - A 801",
         "Teller - 1/-", "Teller - 2/-", "Teller 3/001", "Teller - 4/-", "Teller - 5/-",
         "CS A/801", "CS - B/-", "CS - C/-", "CS - D/-", "CS - E/-"}));
}

// ------------------------------------------------------- 1024x768 boards

// One call on a name-line board: its box written on the first tick (number,
// counter, name line, the box's picture over the other's), spoken and closed
// on the second.
TEST_F(QueueCallTest, NameLineBoardsShowEachCallInItsBoxWithNameAndPicture)
{
    // One call and what the board must show and store for it. The expected labels include some of
    // the box that was not called, which must still have its design texts.
    struct Case {
        const char* name;
        // A whole row in place of announced(), since ket and ket_cs decide the kind of call: '1'
        // and '2' are a normal call, '0' and '1' a CS ticket forwarded to a teller counter. The
        // forwarded one goes to the Teller box and is spoken as "Teller" although its loket is CS.
        const char* row; // VALUES of (tgl, no_antri, loket, nama, ket, ket_cs, ke, lm)
        Labels shown;    // after the first tick
        // One flag covers both pictures: exactly one of GmbrT and GmbrC may be visible after a
        // call.
        bool tellerPicture;
        Sounds spoken;   // on the second tick
        // Number, loket, ket and ket_cs. A closed call ends at 2/2, whether it began as 1/2 or,
        // when forwarded, as 0/1.
        const char* statesAfter;
        // Rows without a name are not counted and a forwarded call stores no count, so those cases
        // end at 0/0 although the call was spoken and closed.
        const char* countsAfter; // cs_on/teller_on
    } cases[] = {
        {"a Teller call at counter 2", "('2026-12-17', 7, 'Teller', 'Budi', '1', '2', '2', 1)",
         {{"LblAntri", "007"}, {"LblT1", "Teller - 2"}, {"LblT1x", "Budi"}, {"LblTeller1", "007"},
          {"LblC1", "CS - 1"}, {"LblC1x", "CS - 1"}, {"LblCS1", "000"}},
         true, {"lanjut.wav", "Nomor Antrian.wav", "0.wav", "0.wav", "7.wav", "Teller.wav", "2.wav"},
         "7/Teller/2/2", "0/1"},
        {"a CS call at counter A", "('2026-12-17', 801, 'CS', 'Cici', '1', '2', 'A', 1)",
         {{"LblAntri", "801"}, {"LblC1", "CS - A"}, {"LblC1x", "Cici"}, {"LblCS1", "801"},
          {"LblT1", "Teller - 1"}, {"LblT1x", "Teller - 1"}, {"LblTeller1", "000"}},
         false, {"lanjut.wav", "Nomor Antrian.wav", "8.wav", "0.wav", "1.wav", "CustomerService.wav", "A.wav"},
         "801/CS/2/2", "1/0"},
        {"a CS ticket forwarded to teller counter 3", "('2026-12-17', 805, 'CS', 'Dodi', '0', '1', '3', 1)",
         {{"LblAntri", "805"}, {"LblT1", "Teller - 3"}, {"LblT1x", "Dodi"}, {"LblTeller1", "805"},
          {"LblC1", "CS - 1"}, {"LblCS1", "000"}},
         true, {"lanjut.wav", "Nomor Antrian.wav", "8.wav", "0.wav", "5.wav", "Teller.wav", "3.wav"},
         "805/CS/2/2", "0/0"},
        {"a call without a name", "('2026-12-17', 9, 'Teller', NULL, '1', '2', '1', 1)",
         {{"LblAntri", "009"}, {"LblT1", "Teller - 1"}, {"LblT1x", ""}, {"LblTeller1", "009"}},
         true, {"lanjut.wav", "Nomor Antrian.wav", "0.wav", "0.wav", "9.wav", "Teller.wav", "1.wav"},
         "9/Teller/2/2", "0/0"},
        {"a quick-teller call goes to the Teller box", "('2026-12-17', 4, 'QTeller', 'Eka', '1', '2', '2', 1)",
         {{"LblAntri", "004"}, {"LblT1", "Teller - 2"}, {"LblT1x", "Eka"}, {"LblTeller1", "004"}},
         true, {"lanjut.wav", "Nomor Antrian.wav", "0.wav", "0.wav", "4.wav", "Teller.wav", "2.wav"},
         "4/QTeller/2/2", "0/0"},
    };
    for (const char* form : kNameLine)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(form) + ": " + c.name);
            clearQueue();
            insert(c.row);
            auto& f = board(form);
            // The player keeps its list across cases; without this the sounds of the case before
            // would be compared as well.
            player->played.clear();
            tick(f);
            expectLabels(f, c.shown, "first tick");
            EXPECT_EQ(f.isControlVisible("GmbrT"), c.tellerPicture);
            EXPECT_EQ(f.isControlVisible("GmbrC"), !c.tellerPicture);
            EXPECT_TRUE(player->played.empty());
            // The pacing counter is what separates the two ticks: at 1 the call is on the screen
            // but not yet spoken, and the close sets it back to 0.
            EXPECT_EQ(label(f, "angka_cok"), "1");
            tick(f);
            EXPECT_EQ(player->played, c.spoken);
            EXPECT_EQ(states(), c.statesAfter);
            EXPECT_EQ(counts(), c.countsAfter);
            EXPECT_EQ(label(f, "angka_cok"), "0");
            // Speaking and closing must not rewrite the boxes: the same labels hold after the
            // second tick.
            expectLabels(f, c.shown, "second tick");
            boards::forms().unload(form);
        }
}

// The two boxes are independent: a call replaces the texts of its own box, while the picture moves
// to whichever box was written last.
TEST_F(QueueCallTest, EachBoxKeepsItsLastCallAndThePictureMarksTheBoxWrittenLast)
{
    insert("('2026-12-17', 3, 'Teller', 'Ani', '1', '2', '1', 1), ('2026-12-17', 802, 'CS', 'Cici', '1', '2', 'B', 2)");
    auto& f = board("FAntrianRes1024_768");
    // Each call takes two ticks, one to show it and one to speak and close it. The lower number
    // goes first, so ticks 1 and 2 serve ticket 3 and ticks 3 and 4 serve 802.
    for (int i = 0; i < 4; ++i)
        tick(f);
    EXPECT_EQ(states(), "3/Teller/2/2 802/CS/2/2");
    expectLabels(f, {{"LblAntri", "802"}, {"LblT1", "Teller - 1"}, {"LblT1x", "Ani"}, {"LblTeller1", "003"},
                     {"LblC1", "CS - B"}, {"LblC1x", "Cici"}, {"LblCS1", "802"}},
                 "after both");
    EXPECT_FALSE(f.isControlVisible("GmbrT"));
    EXPECT_TRUE(f.isControlVisible("GmbrC"));
    // A later forwarded call goes into the Teller box and takes the picture back.
    insert("('2026-12-17', 806, 'CS', 'Dodi', '0', '1', '4', 3)");
    // One tick is enough here, since the box and the picture change when the call is shown, before
    // it is spoken.
    tick(f);
    expectLabels(f, {{"LblT1", "Teller - 4"}, {"LblT1x", "Dodi"}, {"LblTeller1", "806"}, {"LblC1x", "Cici"},
                     {"LblCS1", "802"}},
                 "forwarded");
    EXPECT_TRUE(f.isControlVisible("GmbrT"));
    EXPECT_FALSE(f.isControlVisible("GmbrC"));
}

// ------------------------------------------------------------ counter grid

// A call on a counter-grid board: the first tick shows it only in LblAntri;
// the second speaks and closes it, and the panels and the grid take it in
// when it is the latest (greatest lm) of its kind.
TEST_F(QueueCallTest, CounterGridBoardsShowCallsThroughTheAnnouncedRows)
{
    // Earlier today: Teller counter 1 and CS counter A announced.
    const char* const history = "('2026-12-17', 1, 'Teller', 'Ani', '2', '2', '1', 10), "
                                "('2026-12-17', 800, 'CS', 'Budi', '2', '2', 'A', 11)";
    // The grid that the two history rows give. It must hold through the first tick and while the
    // call is spoken.
    const Grid before = {"Teller - 1 001", "CS - A 800",
         "Teller 1/001", "Teller - 2/-", "Teller - 3/-", "Teller - 4/-", "Teller - 5/-",
         "CS A/800", "CS - B/-", "CS - C/-", "CS - D/-", "CS - E/-"};
    // The cases differ mainly in lm against the history's 10 and 11. Ticket 12 with lm 5 is spoken
    // and closed like the others, but ticket 1 with lm 10 stays the latest for both the panel and
    // counter 1, so its expected grid is `before`.
    struct Case {
        const char* name;
        const char* row;
        const char* antri; // LblAntri after the first tick
        Sounds spoken;
        Grid after; // panels and grid after the second tick
        const char* statesAfter;
        // Announced rows of the history count too: a Teller call gives 0/2, the new row and ticket
        // 1. The forwarded call stores nothing and leaves 0/0.
        const char* countsAfter;
    } cases[] = {
        {"the latest Teller call", "('2026-12-17', 9, 'Teller', 'Cici', '1', '2', '2', 20)", "009",
         {"lanjut.wav", "Nomor Antrian.wav", "0.wav", "0.wav", "9.wav", "Teller.wav", "2.wav"},
         Grid{"Teller - 2 009", "CS - A 800",
         "Teller 1/001", "Teller 2/009", "Teller - 3/-", "Teller - 4/-", "Teller - 5/-",
         "CS A/800", "CS - B/-", "CS - C/-", "CS - D/-", "CS - E/-"},
         "1/Teller/2/2 9/Teller/2/2 800/CS/2/2", "0/2"},
        {"a Teller call older by lm than the panel's", "('2026-12-17', 12, 'Teller', 'Cici', '1', '2', '1', 5)",
         "012", {"lanjut.wav", "Nomor Antrian.wav", "0.wav", "1.wav", "2.wav", "Teller.wav", "1.wav"}, before,
         "1/Teller/2/2 12/Teller/2/2 800/CS/2/2", "0/2"},
        {"a forwarded call at teller counter 2 is the latest CS call",
         "('2026-12-17', 803, 'CS', 'Dodi', '0', '1', '2', 30)", "803",
         {"lanjut.wav", "Nomor Antrian.wav", "8.wav", "0.wav", "3.wav", "Teller.wav", "2.wav"},
         Grid{"Teller - 1 001", "CS - 2 803",
         "Teller 1/001", "Teller - 2/-", "Teller - 3/-", "Teller - 4/-", "Teller - 5/-",
         "CS A/800", "CS 2/803", "CS - C/-", "CS - D/-", "CS - E/-"},
         "1/Teller/2/2 800/CS/2/2 803/CS/2/2", "0/0"},
        {"a CS call at counter 1 takes the cell of counter A",
         "('2026-12-17', 804, 'CS', 'Eka', '1', '2', '1', 40)", "804",
         {"lanjut.wav", "Nomor Antrian.wav", "8.wav", "0.wav", "4.wav", "CustomerService.wav", "1.wav"},
         Grid{"Teller - 1 001", "CS - 1 804",
         "Teller 1/001", "Teller - 2/-", "Teller - 3/-", "Teller - 4/-", "Teller - 5/-",
         "CS 1/804", "CS - B/-", "CS - C/-", "CS - D/-", "CS - E/-"},
         "1/Teller/2/2 800/CS/2/2 804/CS/2/2", "2/0"},
        {"a Teller call at counter 6 shows in the panel only",
         "('2026-12-17', 15, 'Teller', 'Fani', '1', '2', '6', 50)", "015",
         {"lanjut.wav", "Nomor Antrian.wav", "0.wav", "1.wav", "5.wav", "Teller.wav", "6.wav"},
         Grid{"Teller - 6 015", "CS - A 800",
         "Teller 1/001", "Teller - 2/-", "Teller - 3/-", "Teller - 4/-", "Teller - 5/-",
         "CS A/800", "CS - B/-", "CS - C/-", "CS - D/-", "CS - E/-"},
         "1/Teller/2/2 15/Teller/2/2 800/CS/2/2", "0/2"},
    };
    for (const char* form : kCounterGrid)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(form) + ": " + c.name);
            clearQueue();
            insert(history);
            insert(c.row);
            auto& f = board(form);
            // The first tick is compared with `before`, so the history has to be on the labels
            // already.
            rebuild(f); // as the start-up leaves it
            player->played.clear();
            tick(f);
            EXPECT_EQ(label(f, "LblAntri"), c.antri);
            // The call isn't announced yet, its ket is not '2', so it appears in LblAntri and
            // nowhere in the panels or the grid.
            EXPECT_EQ(shown(f), before);
            EXPECT_TRUE(player->played.empty());
            EXPECT_EQ(label(f, "angka_cok"), "1");
            // What the screen shows while the call is spoken.
            Grid whileSpeaking;
            // The hook runs inside the second tick at the first sound, the one moment when the
            // call is being spoken but not closed. It shows that the grid takes the call in after
            // the close and not before the sounds.
            player->onPlay = [&](std::size_t n) {
                if (n == 1)
                    whileSpeaking = shown(f);
            };
            tick(f);
            // The hook holds a reference to whileSpeaking, which ends with this pass of the loop,
            // so it must not stay set for the ticks of the next case.
            player->onPlay = nullptr;
            EXPECT_EQ(whileSpeaking, before);
            EXPECT_EQ(player->played, c.spoken);
            EXPECT_EQ(shown(f), c.after);
            EXPECT_EQ(states(), c.statesAfter);
            EXPECT_EQ(counts(), c.countsAfter);
            EXPECT_EQ(label(f, "angka_cok"), "0");
            boards::forms().unload(form);
        }
}

// Three called rows with lower numbers stand before ticket 6, and none of them has a counter to
// send the customer to. They must neither be shown nor hold up the queue.
TEST_F(QueueCallTest, ACalledRowWithoutACounterIsNeverTakenAndLaterCallsPassIt)
{
    insert("('2026-12-17', 2, 'Teller', 'Ani', '1', '2', NULL, 1), ('2026-12-17', 3, 'Teller', 'Budi', '1', '2', '0', 2), "
           "('2026-12-17', 5, 'CS', 'Cici', '1', '2', '!', 3), ('2026-12-17', 6, 'Teller', 'Dodi', '1', '2', '3', 4)");
    auto& f = board("FDisplayAjaNew");
    tick(f);
    // The very first tick already shows ticket 6, so sending rows back to waiting costs the later
    // call no extra tick.
    EXPECT_EQ(label(f, "LblAntri"), "006");
    tick(f);
    EXPECT_EQ(player->played.size(), 7u);
    // NULL stays called; '0' and '!' (below '0' as text) went back to waiting.
    EXPECT_EQ(states(), "2/Teller/1/2 3/Teller/0/2 5/CS/0/2 6/Teller/2/2");
    player->played.clear();
    // Ticket 2 is still in the called state with its NULL counter. Two more ticks, enough to show
    // and speak a call, prove that it is not picked up once the queue is otherwise empty.
    tick(f);
    tick(f);
    EXPECT_TRUE(player->played.empty());
    EXPECT_EQ(label(f, "angka_cok"), "0");
}

// Follows the waiting line and the grid through ticks that have no call to serve, so what changes
// on the screen comes from the rebuild of an idle tick.
TEST_F(QueueCallTest, TheWaitingLineNamesTellerFirstFromTheFirstTickAndEveryTickRebuilds)
{
    // Of the waiting rows, tickets 1, 2 and 800 count. The quick categories and yesterday's ticket
    // 5 don't, which gives Teller 2 and CS 1. Ticket 6 is an announced quick row with a high lm,
    // there to show that it stays off the grid.
    insert("('2026-12-17', 1, 'Teller', NULL, '0', '2', '0', NULL), ('2026-12-17', 2, 'Teller', NULL, '0', '2', '0', NULL), "
           "('2026-12-17', 800, 'CS', NULL, '0', '2', '0', NULL), ('2026-12-17', 3, 'QTeller', NULL, '0', '2', '0', NULL), "
           "('2026-12-17', 4, 'QCS', NULL, '0', '2', '0', NULL), ('2026-12-16', 5, 'Teller', NULL, '0', '2', '0', NULL), "
           "('2026-12-17', 6, 'QTeller', 'Q', '2', '2', '1', 99)");
    for (const char* form : kCounterGrid) {
        SCOPED_TRACE(form);
        auto& f = board(form);
        // The design text names CS first, so the changed order after the tick also proves that the
        // line was written and not just left standing.
        EXPECT_EQ(label(f, "LblWaiting"), "Antrian Menunggu (CS : 0, Teller : 0)");
        tick(f);
        EXPECT_EQ(label(f, "LblWaiting"), "Antrian Menunggu (Teller : 2, CS : 1)");
        EXPECT_EQ(shown(f), kDesign); // a quick row never shows
        // Another program announces a call and issues a ticket: the next idle
        // tick shows both.
        announced("CS", 801, "'C'", "5");
        insert("('2026-12-17', 802, 'CS', NULL, '0', '2', '0', NULL)");
        tick(f);
        EXPECT_EQ(label(f, "LblWaiting"), "Antrian Menunggu (Teller : 2, CS : 2)");
        EXPECT_EQ(shown(f), (Grid{"Teller - 1 000", "CS - C 801",
         "Teller - 1/-", "Teller - 2/-", "Teller - 3/-", "Teller - 4/-", "Teller - 5/-",
         "CS - A/-", "CS - B/-", "CS C/801", "CS - D/-", "CS - E/-"}));
        EXPECT_TRUE(player->played.empty());
        // Takes away what this pass added, so that the second board starts from the same queue and
        // the same counts of waiting tickets.
        support::adminExec("DELETE FROM antrian_orq.t_antri WHERE no_antri IN (801, 802)");
        boards::forms().unload(form);
    }
}

// A failure in the rebuild right after a close ends the tick before the
// day's count; the call stays closed and is not spoken again.
TEST_F(QueueCallTest, AFailedRebuildAfterACloseEndsTheTickBeforeTheCount)
{
    insert("('2026-12-17', 5, 'Teller', 'Ani', '1', '2', '1', 1)");
    auto& f = board("FDisplayAjaNew");
    tick(f);
    // Dropping lm at the seventh and last sound places the failure exactly: the poll and the
    // speaking are over, the close doesn't need the column, and the rebuild that sorts by it is
    // the first to fail.
    player->onPlay = [&](std::size_t n) {
        if (n == 7)
            support::adminExec("ALTER TABLE antrian_orq.t_antri ADD COLUMN lm_gone Integer, DROP COLUMN lm");
    };
    tick(f);
    player->onPlay = nullptr;
    EXPECT_EQ(player->played.size(), 7u);
    EXPECT_EQ(states(), "5/Teller/2/2");
    // Without the failure this named Teller row would have made it 0/1; the count comes after the
    // rebuild and is not reached.
    EXPECT_EQ(counts(), "0/0");
    // The counter stays raised because the tick ended before setting it back to 0, as it does
    // after a failed close.
    EXPECT_EQ(label(f, "angka_cok"), "2");
    EXPECT_EQ(label(f, "LblTeller1"), "000");
    // A missing column is an ordinary statement error and not a damaged table, so the board
    // doesn't go over to its repair screen.
    EXPECT_FALSE(f.isControlVisible("PicError"));
    player->played.clear();
    // The row is already at ket '2', so this tick has no call to repeat even though the pacing
    // counter was left at 2.
    tick(f);
    EXPECT_TRUE(player->played.empty());
}

// Checks on all four queue-only boards that a damaged table stops the poll and starts the repair
// timer belonging to that board.
TEST_F(QueueCallTest, ADamagedQueueTableStartsTheBoardsRepairScreen)
{
    insert("('2026-12-17', 5, 'Teller', 'Ani', '1', '2', '1', 1)");
    // The repair timer differs by kind of board: Timer5 on the counter-grid boards, Timer4 on the
    // ones with name lines.
    const std::pair<const char*, const char*> boards[] = {{"FDisplayAjaNew", "Timer5"},
                                                          {"FDisplayAjaNew_1920_1080", "Timer5"},
                                                          {"FAntrianRes1024_768", "Timer4"},
                                                          {"FDisplay2", "Timer4"}};
    // Timer1 is switched on first, so that finding it off after the tick shows that the tick
    // stopped it.
    for (const auto& [name, repairTimer] : boards)
        board(name).setTimerEnabled("Timer1", true);
    damageQueueTable();
    for (const auto& [name, repairTimer] : boards) {
        SCOPED_TRACE(name);
        auto& f = board(name);
        tick(f);
        EXPECT_TRUE(f.isControlVisible("PicError"));
        EXPECT_FALSE(f.timerEnabled("Timer1"));
        EXPECT_TRUE(f.timerEnabled(repairTimer));
        // Nothing of the poll ran: no call shown, the pacing counter not raised.
        EXPECT_EQ(label(f, "LblAntri"), "000");
        EXPECT_EQ(label(f, "angka_cok"), "0");
    }
}
