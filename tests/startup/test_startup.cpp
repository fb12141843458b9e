#include "database/shared.h"
#include "settings/config.h"
#include "startup/boardscreens.h"
#include "startup/entry.h"
#include "startup/schema.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"
#include "support/platform_doubles.h"
#include "support/text.h"

#include <gtest/gtest.h>

using platform::ui::Icon;
using support::ProgramEnded;

namespace {

struct StartupTest : ::testing::Test {
    void SetUp() override
    {
        support::resetServer();
        support::useServerSettings();
        startup::resetRunState();
    }
    void TearDown() override { startup::resetRunState(); }

    // A second start of the program on the same server.
    int startAgain()
    {
        startup::resetRunState();
        doubles.boxes->shown.clear();
        doubles.sleeper->waits.clear();
        return startup::Main();
    }

    std::string one(const std::string& sql) { return support::adminQuery(sql).text(std::size_t{0}); }
    int tableCount() { return std::stoi(one("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='antrian_orq'")); }

    support::Doubles doubles;
    support::Installed<startup::BoardScreens> installedScreens{startup::setBoardScreens,
                                                               std::make_shared<support::RecordingScreens>()};
};

std::vector<std::string> texts(const std::vector<support::ShownMessage>& shown)
{
    std::vector<std::string> out;
    for (const auto& m : shown)
        out.push_back(m.text);
    return out;
}

} // namespace

TEST_F(StartupTest, FromAnEmptyServerTheAccountDatabaseAndTablesAreMadeInTurn)
{
    EXPECT_EQ(startup::Main(), 0);

    EXPECT_EQ(texts(doubles.boxes->shown), (std::vector<std::string>{
                                              "User Sudah Dibuat\r\nKlik 'OK', dan Mohon Menunggu",
                                              "Database Sudah Dibuat\r\nKlik 'OK', dan Mohon Menunggu",
                                              "Tabel Sudah Dibuat\r\nTerima Kasih",
                                          }));
    for (const auto& m : doubles.boxes->shown) {
        EXPECT_EQ(m.title, "Information");
        EXPECT_EQ(m.icon, Icon::Information);
    }
    // 2 s first; 1 s retry and 2 s after the account; 1 s retries without the
    // 2 s wait after the database was made (and kept after the tables).
    EXPECT_EQ(doubles.sleeper->waits, (std::vector<int>{2000, 1000, 2000, 1000, 1000}));
    EXPECT_EQ(tableCount(), 25);

    // The account may connect from any host and has every privilege.
    EXPECT_EQ(one("SELECT COUNT(*) FROM mysql.user WHERE user='lorvamedia' AND host='%'"), "1");
    // The administrator now has the new password, and only that one.
    platform::db::Connection root;
    root.open(database::connectionString("", "root", "garpundi486"));
    EXPECT_TRUE(root.isOpen());
    platform::db::Connection emptyRoot;
    EXPECT_THROW(emptyRoot.open(database::connectionString("", "root", "")), platform::db::DbError);
}

TEST_F(StartupTest, ACompleteDatabaseGoesStraightToTheSelector)
{
    ASSERT_EQ(startup::Main(), 0);
    EXPECT_EQ(startAgain(), 0);
    EXPECT_TRUE(doubles.boxes->shown.empty());
    EXPECT_EQ(doubles.sleeper->waits, std::vector<int>{2000});
    EXPECT_EQ(startup::Jumlah_Tabel, 25);
    EXPECT_EQ(one("SELECT COUNT(*) FROM antrian_orq.t_autoupdate"), "1");
}

TEST_F(StartupTest, AMissingTableIsMadeQuietlyAndTheOthersKeepTheirRows)
{
    ASSERT_EQ(startup::Main(), 0);
    support::adminExec("UPDATE antrian_orq.setvol SET volx=55");
    support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, ket) VALUES ('2026-12-17', 4, 'Teller', '0')");
    support::adminExec("DROP TABLE antrian_orq.t_mars");

    EXPECT_EQ(startAgain(), 0);
    EXPECT_TRUE(doubles.boxes->shown.empty());
    EXPECT_EQ(tableCount(), 25);
    EXPECT_EQ(one("SELECT CONCAT(marsx, '/', jmlh) FROM antrian_orq.t_mars"), "23:20:00/0");
    EXPECT_EQ(one("SELECT volx FROM antrian_orq.setvol"), "55");
    EXPECT_EQ(one("SELECT COUNT(*) FROM antrian_orq.t_antri"), "1");
    // Counted 24 tables: the run adds an update row with the update switched on.
    EXPECT_EQ(one("SELECT COUNT(*) FROM antrian_orq.t_autoupdate WHERE u_orqvision=1"), "2");
}

TEST_F(StartupTest, ASetAdministratorPasswordEndsTheProgramWithTheErrorReport)
{
    support::adminExec("ALTER USER 'root'@'localhost' IDENTIFIED BY 'someone-else'");
    try {
        startup::Main();
        FAIL() << "the program should have ended";
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.exitCode, 1);
    }
    ASSERT_EQ(doubles.boxes->shown.size(), 1u);
    const auto& m = doubles.boxes->shown[0];
    EXPECT_EQ(m.title, "Display");
    EXPECT_EQ(m.icon, Icon::Critical);
    EXPECT_NE(m.text.find("Access denied for user 'root'@'localhost'"), std::string::npos) << m.text;
    EXPECT_EQ(m.text.find("User Sudah Dibuat"), std::string::npos);
    EXPECT_EQ(m.text.find("someone-else"), std::string::npos);
    EXPECT_EQ(one("SELECT COUNT(*) FROM mysql.user WHERE user='lorvamedia'"), "0");
}

TEST_F(StartupTest, AnUnknownFailureShowsTheFallbackMessageAndEnds)
{
    ASSERT_EQ(startup::Main(), 0);
    // t_display turned into a view over a table that is gone: error 1356.
    support::adminExec("DROP TABLE antrian_orq.t_display");
    support::adminExec("CREATE TABLE antrian_orq.gone (x Integer)");
    support::adminExec("CREATE VIEW antrian_orq.t_display AS SELECT x FROM antrian_orq.gone");
    support::adminExec("DROP TABLE antrian_orq.gone");
    settings::config().contactLine = "Hubungi Bagian TI di 021-5550101";
    try {
        startAgain();
        FAIL() << "the program should have ended";
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.exitCode, 1);
    }
    ASSERT_EQ(doubles.boxes->shown.size(), 1u);
    const auto& m = doubles.boxes->shown[0];
    EXPECT_EQ(m.title, "Error");
    EXPECT_EQ(m.icon, Icon::Critical);
    const std::string head = "Error Number : -2147467259\r\nError Description : ";
    ASSERT_EQ(m.text.rfind(head, 0), 0u) << m.text;
    EXPECT_NE(m.text.find("references invalid table"), std::string::npos) << m.text;
    const std::string tail = "\r\n\r\nTerjadi Kesalahan Pada Jaringan\r\nHubungi Bagian TI di 021-5550101\r\n"
                             "Dan Infokan Error Number Beserta Error Description Diatas";
    EXPECT_EQ(m.text.substr(m.text.size() - tail.size()), tail);
}

TEST_F(StartupTest, ATableTheSelectorMissesIsRepairedAndTheWholeStartRunsAgain)
{
    ASSERT_EQ(startup::Main(), 0);
    // Still 25 tables, so no schema step: the selector's read is what fails.
    support::adminExec("CREATE TABLE antrian_orq.extra (x Integer)");
    support::adminExec("DROP TABLE antrian_orq.t_autoupdate");
    support::adminExec("UPDATE antrian_orq.cek_error SET jmlh_error=0");
    EXPECT_EQ(startAgain(), 0);
    EXPECT_EQ(texts(doubles.boxes->shown), std::vector<std::string>{"Tabel Sudah Dibuat\r\nTerima Kasih"});
    // 2 s, then the retry after 1 s; the table repair keeps the flag, so 2 s again.
    EXPECT_EQ(doubles.sleeper->waits, (std::vector<int>{2000, 1000, 2000}));
    EXPECT_EQ(one("SELECT COUNT(*) FROM antrian_orq.t_autoupdate"), "1");
    EXPECT_EQ(one("SELECT jmlh_error FROM antrian_orq.cek_error"), "1");
}

TEST_F(StartupTest, ARemovedDatabaseIsMadeAgainAndRetriedAtOnce)
{
    ASSERT_EQ(startup::Main(), 0);
    support::adminExec("DROP DATABASE antrian_orq");
    EXPECT_EQ(startAgain(), 0);
    EXPECT_EQ(texts(doubles.boxes->shown), (std::vector<std::string>{
                                              "Database Sudah Dibuat\r\nKlik 'OK', dan Mohon Menunggu",
                                              "Tabel Sudah Dibuat\r\nTerima Kasih",
                                          }));
    EXPECT_EQ(doubles.sleeper->waits, (std::vector<int>{2000, 1000, 1000}));
    EXPECT_EQ(tableCount(), 25);
}

namespace {

// The program's own message boxes, which write to standard error here (no
// screen) as on a board run with DISPLAY_MESSAGES=stderr.
TEST(UnhandledError, IsReportedOnceWhenMessagesGoToStandardError)
{
    support::Installed<platform::os::Terminator> ending{platform::os::setTerminator,
                                                        std::make_shared<support::ThrowingTerminator>()};
    ASSERT_TRUE(platform::ui::messageBoxes().writesToStandardError());
    testing::internal::CaptureStderr();
    EXPECT_THROW(startup::reportUnhandled(platform::db::AppError(5, "Invalid procedure call or argument")),
                 ProgramEnded);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(support::occurrences(err, "Invalid procedure call or argument"), 1u) << err;
    EXPECT_NE(err.find("Run-time error '5'"), std::string::npos) << err;
}

// A box that goes to standard error (no screen to show it on) keeps its
// lines, each ended as a terminal and the journal expect, without the CR of
// the box's line ends; a control character in what it shows from the
// settings (the contact line) is written out, never sent raw.
TEST(UnhandledError, ABoxOnStandardErrorEndsItsLinesWithoutCrAndWritesControlCharactersOut)
{
    ASSERT_TRUE(platform::ui::messageBoxes().writesToStandardError());
    settings::config() = settings::configFrom(
        platform::os::SettingsFile::parse("[board]\ncontact_line = Hubungi TI\x1B[8m 021\x07\n"));
    testing::internal::CaptureStderr();
    platform::ui::messageBoxes().show(
        startup::failureMessage("", platform::db::AppError(-2147467259, "Can't connect to server on 'localhost' (115)")),
        "Error", Icon::Critical);
    const std::string err = testing::internal::GetCapturedStderr();
    settings::config() = settings::Config();
    EXPECT_EQ(err, "Error: Error Number : -2147467259\n"
                   "Error Description : Can't connect to server on 'localhost' (115)\n"
                   "\n"
                   "Terjadi Kesalahan Pada Jaringan\n"
                   "Hubungi TI\\x1B[8m 021\\x07\n"
                   "Dan Infokan Error Number Beserta Error Description Diatas\n");
}

TEST(UnhandledError, BesideABoxOnTheScreenItAlsoGoesToStandardError)
{
    support::Doubles doubles; // boxes that an operator closes, as on a screen
    testing::internal::CaptureStderr();
    EXPECT_THROW(startup::reportUnhandled(platform::db::AppError(5, "Invalid procedure call or argument")),
                 ProgramEnded);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Display: unhandled error 5: Invalid procedure call or argument"), std::string::npos) << err;
    ASSERT_EQ(doubles.boxes->shown.size(), 1u);
}

} // namespace
