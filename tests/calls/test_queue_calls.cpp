// The queue-only boards' call side on real board forms against the private
// server: the latest-call panels and the counter grid of the counter-grid
// boards.
#include "boards/forms.h"
#include "boards/shell/callengine.h"
#include "calls/countergrid.h"
#include "platform/os/clock.h"
#include "startup/module1.h"
#include "support/app.h"
#include "support/boards.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kToday = "2026-12-17";

struct GridTest : ::testing::Test {
    static void SetUpTestSuite() { support::application(); }
    void SetUp() override { support::freshDatabase(); }
    void TearDown() override
    {
        support::unloadAllForms();
        startup::resetRunState();
    }

    // An announced row; `ke` and `lm` are SQL literals.
    static void announced(const char* loket, int no, const char* ke, const char* lm, const char* day = kToday)
    {
        support::adminExec(std::string("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, nama, ket, ket_cs, ke, "
                                       "lm) VALUES ('") +
                           day + "', " + std::to_string(no) + ", '" + loket + "', 'Nasabah', '2', '2', " + ke + ", " +
                           lm + ")");
    }

    // The two panels, then the ten cells (caption/number), as one line.
    static std::string shown(const boards::BoardForm& f)
    {
        auto t = [&f](const char* name, int index = -1) { return f.text(name, index).toStdString(); };
        std::string out = t("LblT1") + " " + t("LblTeller1") + " | " + t("LblC1") + " " + t("LblCS1") + " |";
        for (int i = 0; i < 10; ++i)
            out += " " + t("CS", i) + "/" + t("CS1", i) + (i == 4 ? " |" : i < 9 ? "," : "");
        return out;
    }

    void rebuild(boards::BoardForm& f)
    {
        boards::FormCallBoard board(f);
        calls::MunculAntrianNyaGrid(board, clock->now().date());
    }

    support::Doubles doubles;
    std::shared_ptr<platform::os::FixedClock> clock =
        std::make_shared<platform::os::FixedClock>(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    support::Installed<platform::os::Clock> installedClock{platform::os::setClock, clock};
};

const char* const kDesign = "Teller - 1 000 | CS - 1 000 | Teller - 1/-, Teller - 2/-, Teller - 3/-, Teller - 4/-, "
                            "Teller - 5/- | CS - A/-, CS - B/-, CS - C/-, CS - D/-, CS - E/-";

} // namespace

TEST_F(GridTest, PanelsAndGridFollowTheAnnouncedRowsOfToday)
{
    struct Row {
        const char* loket;
        int no;
        const char* ke;
        const char* lm;
        const char* day = kToday;
    };
    struct Case {
        const char* name;
        std::vector<Row> rows;
        const char* shown;
    } cases[] = {
        {"no announced row today", {{"Teller", 4, "'1'", "1", "2026-12-16"}}, kDesign},
        {"counter 3 announced 5, then 9",
         {{"Teller", 5, "'3'", "10"}, {"Teller", 9, "'3'", "20"}},
         "Teller - 3 009 | CS - 1 000 | Teller - 1/-, Teller - 2/-, Teller 3/009, Teller - 4/-, Teller - 5/- | "
         "CS - A/-, CS - B/-, CS - C/-, CS - D/-, CS - E/-"},
        {"the greatest lm, not the greatest number",
         {{"Teller", 20, "'1'", "5"}, {"Teller", 7, "'1'", "9"}, {"Teller", 30, "'1'", "NULL"}},
         "Teller - 1 007 | CS - 1 000 | Teller 1/007, Teller - 2/-, Teller - 3/-, Teller - 4/-, Teller - 5/- | "
         "CS - A/-, CS - B/-, CS - C/-, CS - D/-, CS - E/-"},
        {"lettered CS counters fill the lower row",
         {{"CS", 801, "'A'", "1"}, {"CS", 802, "'B'", "2"}, {"CS", 805, "'E'", "3"}},
         "Teller - 1 000 | CS - E 805 | Teller - 1/-, Teller - 2/-, Teller - 3/-, Teller - 4/-, Teller - 5/- | "
         "CS A/801, CS B/802, CS - C/-, CS - D/-, CS E/805"},
        {"a numbered CS counter keeps the shared cell, however late its partner",
         {{"CS", 802, "'B'", "1"}, {"CS", 805, "'2'", "2"}, {"CS", 809, "'B'", "3"}},
         "Teller - 1 000 | CS - B 809 | Teller - 1/-, Teller - 2/-, Teller - 3/-, Teller - 4/-, Teller - 5/- | "
         "CS - A/-, CS 2/805, CS - C/-, CS - D/-, CS - E/-"},
        {"a forwarded call at teller counter 2 is the latest CS call",
         {{"Teller", 11, "'2'", "1"}, {"CS", 803, "'2'", "2"}},
         "Teller - 2 011 | CS - 2 803 | Teller - 1/-, Teller 2/011, Teller - 3/-, Teller - 4/-, Teller - 5/- | "
         "CS - A/-, CS 2/803, CS - C/-, CS - D/-, CS - E/-"},
        {"Teller counter 6 and a lettered teller counter: panel only",
         {{"Teller", 3, "'6'", "1"}, {"Teller", 4, "'A'", "2"}},
         "Teller - A 004 | CS - 1 000 | Teller - 1/-, Teller - 2/-, Teller - 3/-, Teller - 4/-, Teller - 5/- | "
         "CS - A/-, CS - B/-, CS - C/-, CS - D/-, CS - E/-"},
        {"QTeller and QCS are never shown",
         {{"QTeller", 3, "'1'", "1"}, {"QCS", 4, "'A'", "2"}},
         kDesign},
        {"the latest Teller row without a counter",
         {{"Teller", 3, "'1'", "1"}, {"Teller", 4, "NULL", "2"}, {"CS", 801, "NULL", "3"}},
         "Teller -  004 | CS -  801 | Teller 1/003, Teller - 2/-, Teller - 3/-, Teller - 4/-, Teller - 5/- | "
         "CS - A/-, CS - B/-, CS - C/-, CS - D/-, CS - E/-"},
        {"the server compares the counter: lower-case b is counter B",
         {{"CS", 806, "'b'", "1"}},
         "Teller - 1 000 | CS - b 806 | Teller - 1/-, Teller - 2/-, Teller - 3/-, Teller - 4/-, Teller - 5/- | "
         "CS - A/-, CS B/806, CS - C/-, CS - D/-, CS - E/-"},
        {"four digits stay four",
         {{"CS", 1234, "'C'", "1"}},
         "Teller - 1 000 | CS - C 1234 | Teller - 1/-, Teller - 2/-, Teller - 3/-, Teller - 4/-, Teller - 5/- | "
         "CS - A/-, CS - B/-, CS C/1234, CS - D/-, CS - E/-"},
    };
    for (const char* form : {"FDisplayAjaNew", "FDisplayAjaNew_1920_1080"})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(form) + ": " + c.name);
            support::adminExec("DELETE FROM antrian_orq.t_antri");
            for (const auto& r : c.rows)
                announced(r.loket, r.no, r.ke, r.lm, r.day);
            // Waiting and called rows are not announced ones.
            support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, ket, ket_cs, ke, lm) VALUES "
                               "('2026-12-17', 50, 'Teller', '0', '2', '4', 99), "
                               "('2026-12-17', 51, 'Teller', '1', '2', '5', 99)");
            auto& f = support::loadHeld(form);
            rebuild(f);
            EXPECT_EQ(shown(f), c.shown);
            boards::forms().unload(form);
        }
}

TEST_F(GridTest, NothingIsEverCleared)
{
    auto& f = support::loadHeld("FDisplayAjaNew");
    announced("Teller", 5, "'3'", "1");
    announced("CS", 801, "'A'", "2");
    rebuild(f);
    const std::string first = shown(f);
    // Past midnight: yesterday's calls stay until today's replace them.
    clock->set(QDateTime(QDate(2026, 12, 18), QTime(0, 0, 5)));
    rebuild(f);
    EXPECT_EQ(shown(f), first);
    announced("Teller", 1, "'3'", "1", "2026-12-18");
    rebuild(f);
    EXPECT_EQ(shown(f), "Teller - 3 001 | CS - A 801 | Teller - 1/-, Teller - 2/-, Teller 3/001, Teller - 4/-, "
                        "Teller - 5/- | CS A/801, CS - B/-, CS - C/-, CS - D/-, CS - E/-");
}
