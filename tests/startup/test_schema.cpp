/*
 * Runs the start's table makers against a MariaDB server and compares the tables, seed rows and
 * indexes they leave with the expected ones. Each test begins with a reset run state and a newly
 * made database without tables, and database::Conn is opened on it before a maker is called. A
 * test then calls startup::Buat_Tabel for a whole run or single makers for one table, and sets
 * startup::Jumlah_Tabel by hand where the outcome depends on the table count. Results are read
 * back through separate admin queries, so reading them leaves the makers' shared recordset
 * database::Rs1 as it was.
 */
#include "database/shared.h"
#include "settings/config.h"
#include "startup/entry.h"
#include "startup/schema.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace {

// SetUp makes the database but no table in it, so the table list a test reads holds only what its
// own calls have made.
struct SchemaTest : ::testing::Test {
    void SetUp() override
    {
        // The order counts: the settings are loaded before the password is taken from them for
        // CREATE USER, and the database exists before the connection names it.
        support::resetServer();
        support::useServerSettings();
        startup::resetRunState();
        support::adminExec("CREATE DATABASE antrian_orq");
        database::Conn = std::make_unique<platform::db::Connection>();
        database::Conn->open(support::adminConnectionString("antrian_orq"));
        // The board's account, which the upkeep (the queue indexes) logs in as.
        support::adminExec("CREATE USER 'lorvamedia'@'%' IDENTIFIED BY '" +
                           platform::db::escapeLiteral(settings::config().password) + "'");
        // The account gets its rights on this one database only; without them it could not add an
        // index to t_antri.
        support::adminExec("GRANT ALL PRIVILEGES ON antrian_orq.* TO 'lorvamedia'@'%'");
    }
    // The run state sits in globals such as startup::Ada_Kurs, which would otherwise carry over
    // into the next test of the same process.
    void TearDown() override { startup::resetRunState(); }

    // Every row of a table, its fields joined by '|', NULL as "NULL".
    std::vector<std::string> rows(const std::string& table)
    {
        // The query has no ORDER BY, so expected lists must name the rows in the order the server
        // returns them. An empty table gives an empty vector.
        auto rs = support::adminQuery("SELECT * FROM antrian_orq.`" + table + "`");
        std::vector<std::string> out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            std::string line;
            // The first field gets no bar before it: the two fields of t_jingle become
            // "23:00:00|0".
            for (std::size_t i = 0; i < rs.fieldCount(); ++i)
                line += (i ? "|" : "") + rs.field(i).value_or("NULL");
            out.push_back(line);
        }
        return out;
    }
    // The tables of the database by name (their creation times are whole
    // seconds, so a run that crosses a second would reorder them).
    std::vector<std::string> tables()
    {
        // information_schema.tables lists views too, so a view in the database would be counted
        // here like a table.
        auto rs = support::adminQuery("SELECT table_name FROM information_schema.tables "
                                      "WHERE table_schema='antrian_orq' ORDER BY table_name");
        std::vector<std::string> out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out.push_back(rs.text(std::size_t{0}));
        return out;
    }
    support::Doubles doubles;
};

// Gives the hash as 32 lower-case hex digits, the form in which the user rows hold the password.
std::string md5(const std::string& s)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(s), QCryptographicHash::Md5).toHex().toStdString();
}

} // namespace

TEST_F(SchemaTest, ANewDatabaseGetsAll25TablesWithExactlyTheirSeedRows)
{
    // Must be set before the run, because the ten user rows are seeded with the hash of this
    // value.
    settings::config().counterPassword = "kiosk-77";
    startup::Buat_Tabel();
    const std::string d = md5("kiosk-77");
    struct Expect {
        const char* table;
        std::vector<std::string> rows;
    } expected[] = {
        {"setvol", {"10"}},
        {"tidak_puas", {}},
        {"tprint", {}},
        {"t_absen", {}},
        {"t_antri", {}},
        {"t_data", {"Nama Unit Kerja|-|-|Unit|Mikro|Nama Kantor Cabang|0|-|0|-"}},
        {"t_display", {"2|1|0"}},
        {"t_history", {}},
        {"t_loket",
         {"01|Teller 1", "02|Teller 2", "03|Teller 3", "04|Teller 4", "05|Teller 5", "06|Customer Service 1",
          "07|Customer Service 2", "08|Customer Service 3", "09|Customer Service 4", "10|Customer Service 5"}},
        {"t_kurs",
         {"USD|15120.00|15190.00", "EUR|16252.51|16374.23", "SAR|4012.56|4061.03", "SGD|11336.03|11420.62",
          "JPY|115.64|116.48", "AUD|10036.66|10121.54"}},
        {"t_simpanan",
         {"1|deposito1|1 Bulan|2.25", "2|deposito2|2 Bulan|0.00", "3|deposito3|3 Bulan|2.50",
          "4|deposito4|6 Bulan|2.75", "5|deposito5|12 Bulan|3.00", "6|deposito6|18 - 24 Bulan|3.00",
          "7|tamorix1|0 s/d < 500,000|0.00", "8|tamorix2|500,000 s/d 5 JT|0.00", "9|tamorix3|> 5 JT s/d 50 JT|0.00",
          "10|tamorix4|> 50 JT s/d 100 JT|0.10", "11|tamorix5|> 100 JT s/d 1 M|0.60", "12|tamorix6|> 1 Milyar|0.80",
          "13|kulmera1|0 s/d < 100,000|0.00", "14|kulmera2|100,000 s/d 5 JT|0.00", "15|kulmera3|> 5 JT s/d 10 JT|0.00",
          "16|kulmera4|> 10 Juta|0.10", "17|kulmera5|-|0.00", "18|kulmera6|-|0.00"}},
        {"t_text", {"1|-|0", "2|-|0", "3|-|0"}},
        {"t_jingle", {"23:00:00|0"}},
        {"t_mars", {"23:20:00|0"}},
        {"t_greeting", {"07:30:00|12:00:00|13:00:00|16:30:00"}},
        {"t_os", {"64"}},
        {"user",
         {"teller1|" + d + "|teller|Teller 1|Teller", "teller2|" + d + "|teller|Teller 2|Teller",
          "teller3|" + d + "|teller|Teller 3|Teller", "teller4|" + d + "|teller|Teller 4|Teller",
          "teller5|" + d + "|teller|Teller 5|Teller", "cs1|" + d + "|cs|Customer Service 1|Customer Service",
          "cs2|" + d + "|cs|Customer Service 2|Customer Service", "cs3|" + d + "|cs|Customer Service 3|Customer Service",
          "cs4|" + d + "|cs|Customer Service 4|Customer Service", "cs5|" + d + "|cs|Customer Service 5|Customer Service"}},
        {"t_tnt", {"0|0|0|0|0"}},
        {"t_shutdown", {"0|0"}},
        {"cek_error", {"0"}},
        {"t_windows", {"1"}},
        {"t_resolusi", {"1"}},
        {"t_autodb", {"0"}},
        {"t_autoupdate", {"1|0|0"}},
        {"t_awalx", {"0"}},
    };
    // The loop below looks only at the tables it names, so this count is what catches an extra
    // one.
    EXPECT_EQ(tables().size(), 25u);
    for (const auto& e : expected)
        EXPECT_EQ(rows(e.table), e.rows) << e.table;
}

// All columns are folded into one string in table order, so a column added, dropped, renamed,
// retyped or moved fails the comparison.
TEST_F(SchemaTest, ColumnsAreTheSchemasOwn)
{
    startup::Buat_Tabel();
    auto rs = support::adminQuery("SELECT GROUP_CONCAT(column_name, ':', column_type ORDER BY ordinal_position) "
                                  "FROM information_schema.columns WHERE table_schema='antrian_orq' AND table_name='t_antri'");
    EXPECT_EQ(rs.text(std::size_t{0}),
              "tgl:date,id_tidak_puas:int(11),no_antri:int(11),loket:varchar(7),nama:varchar(75),ket:varchar(2),"
              "ket_cs:varchar(2),msk:time,klr:time,lm:int(11),ke:varchar(3)");
}

TEST_F(SchemaTest, TheUpdateRowFollowsTheTableCount)
{
    // The first field of the row is 1 for a count of 0 and from 23 upwards, and 0 from 1 to 22; 22
    // and 23 are the two sides of that limit.
    struct Case {
        std::int16_t count;
        const char* row;
    } cases[] = {{0, "1|0|0"}, {1, "0|0|0"}, {10, "0|0|0"}, {22, "0|0|0"}, {23, "1|0|0"}, {24, "1|0|0"}};
    for (const auto& c : cases) {
        // Without the drop the rows of earlier cases would stay, since the maker adds a row on
        // each call.
        support::adminExec("DROP TABLE IF EXISTS antrian_orq.t_autoupdate");
        startup::Jumlah_Tabel = c.count;
        startup::Buat_t_autoupdate();
        EXPECT_EQ(rows("t_autoupdate"), std::vector<std::string>{c.row}) << c.count;
    }
    // No count test: every run adds one more row.
    startup::Buat_t_autoupdate();
    // The loop's last case left one row, and the call above added the second.
    EXPECT_EQ(rows("t_autoupdate").size(), 2u);
}

// A database of some tables without t_autoupdate is an older installation,
// whose monthly video update stays off; one that holds t_autoupdate but not
// t_awalx is a first start cut off (an empty database gets t_autoupdate
// first, t_awalx last), finished with the update as it began it.
TEST_F(SchemaTest, AFirstStartCutOffIsNotTakenForAnOlderInstallation)
{
    // The table count alone cannot tell the two cases apart: it is 7 in the first and 8 in the
    // second, both within the range that writes 0|0|0. What differs is whether t_autoupdate is
    // already there when the full run begins.
    struct Case {
        const char* name;
        bool autoupdateFirst;
        std::vector<std::string> rows;
    } cases[] = {
        {"an older installation of 7 tables", false, {"0|0|0"}},
        {"a first start cut off after 7 tables", true, {"1|0|0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::adminExec("DROP DATABASE antrian_orq");
        support::adminExec("CREATE DATABASE antrian_orq");
        startup::resetRunState();
        // Dropping a database leaves a session that was using it with no default database, so a
        // new connection is opened on the one just made.
        database::Conn = std::make_unique<platform::db::Connection>();
        database::Conn->open(support::adminConnectionString("antrian_orq"));
        // Comes before the count is changed below, so the row is written as on an empty database:
        // 1|0|0.
        if (c.autoupdateFirst)
            startup::Buat_t_autoupdate();
        for (auto* make : {startup::Buat_setvol, startup::Buat_tidak_puas, startup::Buat_tprint, startup::Buat_t_absen,
                           startup::Buat_t_antri, startup::Buat_t_data, startup::Buat_t_display})
            make();
        // Counts what really exists at this point, so the full run sees 7 tables or 8.
        startup::Jumlah_Tabel = static_cast<std::int16_t>(tables().size());
        startup::Buat_Tabel();
        EXPECT_EQ(tables().size(), 25u);
        // Exactly one row is expected: in the second case the full run must keep the 1|0|0 and not
        // add another.
        EXPECT_EQ(rows("t_autoupdate"), c.rows);
    }
}

// Shows which tables are filled again. The emptied t_display gets its seed back, the emptied
// t_kurs does not, and a single row in user is enough to keep its ten seed rows out. The edited
// text in t_text survives.
TEST_F(SchemaTest, ASecondRunChangesOnlyTheUpdateRowsAndReseedsEmptiedTables)
{
    startup::Buat_Tabel();
    support::adminExec("DELETE FROM antrian_orq.t_display");
    support::adminExec("DELETE FROM antrian_orq.t_kurs");
    support::adminExec("DELETE FROM antrian_orq.user");
    support::adminExec("INSERT INTO antrian_orq.user (username) VALUES ('only')");
    support::adminExec("UPDATE antrian_orq.t_text SET textNya='Selamat datang' WHERE kd_text=1");
    // A count of 25 lies above the limit of 23, so the row added by the second run is again 1|0|0.
    startup::Jumlah_Tabel = 25;
    startup::Buat_Tabel();
    EXPECT_EQ(rows("t_display"), std::vector<std::string>{"2|1|0"});
    EXPECT_TRUE(rows("t_kurs").empty());
    EXPECT_EQ(rows("user"), std::vector<std::string>{"only|NULL|NULL|NULL|NULL"});
    EXPECT_EQ(rows("t_text")[0], "1|Selamat datang|0");
    EXPECT_EQ(rows("t_autoupdate"), (std::vector<std::string>{"1|0|0", "1|0|0"}));
}

// Ada_Kurs and Ada_Simpanan are still empty after the run that makes the tables and turn to "ADA"
// in the next run, which finds them listed.
TEST_F(SchemaTest, ListedRateTablesAreNeverMadeAgainInTheSameRun)
{
    startup::Buat_Tabel();
    EXPECT_EQ(startup::Ada_Kurs, "");
    startup::Buat_Tabel();
    EXPECT_EQ(startup::Ada_Kurs, "ADA");
    EXPECT_EQ(startup::Ada_Simpanan, "ADA");
    // The flag is not taken back when the table goes: the third run still holds "ADA", skips
    // t_kurs and ends with 24 tables.
    support::adminExec("DROP TABLE antrian_orq.t_kurs");
    startup::Buat_Tabel();
    EXPECT_EQ(tables().size(), 24u);
    EXPECT_EQ(rows("t_simpanan").size(), 18u);
}

// Tables of the same names in another database must not set the flags; otherwise both rate tables
// would be left out here.
TEST_F(SchemaTest, RateTablesOfAnotherDatabaseDoNotCount)
{
    // Clears what a run that threw before its last line would have left on the server.
    support::adminExec("DROP DATABASE IF EXISTS elsewhere");
    support::adminExec("CREATE DATABASE elsewhere");
    support::adminExec("CREATE TABLE elsewhere.t_kurs (x Integer)");
    support::adminExec("CREATE TABLE elsewhere.t_simpanan (x Integer)");
    startup::Buat_Tabel();
    EXPECT_EQ(rows("t_kurs").size(), 6u);
    EXPECT_EQ(rows("t_simpanan").size(), 18u);
    EXPECT_EQ(startup::Ada_Kurs, "");
    support::adminExec("DROP DATABASE elsewhere");
}

// Rs1 is shared by the makers and keeps the count of the last one called, so the order of the
// calls decides what "tott" reads: 1 after t_tnt, 3 after t_text.
TEST_F(SchemaTest, TheStandaloneProceduresMakeAndSeedOnlyTheirTable)
{
    startup::Buat_t_text();
    startup::Buat_t_jingle();
    startup::Buat_t_tnt();
    EXPECT_EQ(tables(), (std::vector<std::string>{"t_jingle", "t_text", "t_tnt"}));
    EXPECT_EQ(rows("t_text").size(), 3u);
    EXPECT_EQ(rows("t_jingle"), std::vector<std::string>{"23:00:00|0"});
    // Made with its seed row, which its count test then finds.
    EXPECT_EQ(database::Rs1.text("tott"), "1");
    // Present and seeded: nothing more.
    support::adminExec("UPDATE antrian_orq.t_tnt SET tnt=1");
    startup::Buat_t_tnt();
    startup::Buat_t_text();
    EXPECT_EQ(rows("t_tnt"), std::vector<std::string>{"1|0|0|0|0"});
    EXPECT_EQ(rows("t_text").size(), 3u);
    EXPECT_EQ(database::Rs1.text("tott"), "3");
}

TEST_F(SchemaTest, AFailingStatementStopsTheRunAndReachesTheCaller)
{
    // A view named like a seeded table: its count works, its insert cannot.
    support::adminExec("CREATE VIEW antrian_orq.t_data AS SELECT 1 AS one FROM DUAL WHERE 1=0");
    // The view has no rows, so the count asks for a seed row, and the insert into a view over no
    // real table is refused by the server.
    try {
        startup::Buat_Tabel();
        FAIL() << "the run should have failed";
    } catch (const platform::db::DbError& e) {
        EXPECT_NE(e.nativeCode(), 0);
    }
    // Tables before the failing one exist, those after it do not.
    auto made = tables();
    // The expected neighbours give the order of the run: t_antri is made before t_data, t_display
    // after it.
    EXPECT_NE(std::find(made.begin(), made.end(), "t_antri"), made.end());
    EXPECT_EQ(std::find(made.begin(), made.end(), "t_display"), made.end());
    // A transaction left open by the failure would take in whatever the caller next does on this
    // connection.
    EXPECT_FALSE(database::Conn->inTransaction());
}

// The once-a-second polls read today's rows through these indexes; without
// them an idle tick reads years of history. They are made at every start
// when missing, so a second start leaves them as they are.
TEST_F(SchemaTest, TheQueueIndexesAreMadeOnceWithTheirColumnsInOrder)
{
    startup::Buat_t_antri();
    startup::Buat_Index_Antrian();
    startup::Buat_Index_Antrian();
    // seq_in_index gives each column's place in its index, so two swapped columns would fail the
    // test. No PRIMARY appears in the result, as t_antri has no primary key.
    auto rs = support::adminQuery(
        "SELECT index_name, GROUP_CONCAT(column_name ORDER BY seq_in_index) FROM information_schema.statistics "
        "WHERE table_schema='antrian_orq' AND table_name='t_antri' GROUP BY index_name ORDER BY index_name");
    std::vector<std::string> indexes;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        indexes.push_back(rs.text(std::size_t{0}) + "(" + rs.text(std::size_t{1}) + ")");
    EXPECT_EQ(indexes, (std::vector<std::string>{"t_antri_day_counter(tgl,ket,nama,lm)",
                                                 "t_antri_day_forwarded(tgl,ket_cs)",
                                                 "t_antri_day_state(tgl,ket,loket,ke,lm)", "t_antri_ke_ket(ke,ket)",
                                                 "t_antri_tgl(tgl)"}));
}

// Another program holding the queue table locked keeps the indexes from
// being made now; the start goes on after the session's short lock wait and
// the next start tries again.
TEST_F(SchemaTest, ALockedQueueTableLeavesTheIndexesToTheNextStart)
{
    startup::Buat_t_antri();
    // Set before the call, so that the blocked attempt gives up after about a second.
    settings::config().lockWaitSeconds = 1;
    // A table lock holds back only other sessions, so it needs a connection of its own, kept open
    // until the unlock.
    auto other = support::adminConnection("antrian_orq");
    other->execute("LOCK TABLES t_antri WRITE");
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(startup::Buat_Index_Antrian());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("tried again at the next start"), std::string::npos);
    other->execute("UNLOCK TABLES");
    startup::Buat_Index_Antrian();
    // The view has one row for each indexed column, 4 + 2 + 5 + 2 + 1 = 14 for this table, so only
    // distinct names give the 5 indexes.
    EXPECT_EQ(support::adminQuery("SELECT COUNT(DISTINCT index_name) FROM information_schema.statistics "
                                  "WHERE table_schema='antrian_orq' AND table_name='t_antri'")
                  .text(std::size_t{0}),
              "5");
}
