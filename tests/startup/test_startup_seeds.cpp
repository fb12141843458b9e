// A first start against an empty server cut off while it makes and seeds
// the tables (a power loss, a network that breaks, a server that stops on one
// statement), then the next start: every table as an undisturbed first start
// leaves it, and an older installation of fewer tables still told apart.
#include "database/shared.h"
#include "startup/boardscreens.h"
#include "startup/entry.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"
#include "support/platform_doubles.h"
#include "support/relay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

namespace {

// Each table's row count and checksum, by name.
using Tables = std::map<std::string, std::string>;

struct SeedsTest : ::testing::Test {
    static void SetUpTestSuite() { support::keepRootAtLocalhostOnly(); }
    void SetUp() override { support::useServerSettingsThrough(relay.port()); }
    void TearDown() override { startup::resetRunState(); }

    // A start of the program; true when it ran through to the board.
    bool start()
    {
        startup::resetRunState();
        const bool ran = !support::endsProgram([] { EXPECT_EQ(startup::Main(), 0); }, 1);
        startup::resetRunState();
        return ran;
    }

    static Tables tables()
    {
        Tables out;
        for (auto rs = support::adminQuery("SELECT table_name FROM information_schema.tables "
                                           "WHERE table_schema='antrian_orq'");
             !rs.eof(); rs.moveNext()) {
            const std::string name = rs.text(std::size_t{0});
            out[name] = support::rows("SELECT COUNT(*) FROM antrian_orq.`" + name + "`") + " rows, checksum " +
                        support::adminQuery("CHECKSUM TABLE antrian_orq.`" + name + "`").text(std::size_t{1});
        }
        return out;
    }

    // Waits until the server has ended every connection of the board's
    // account: a statement that reached it is carried out or rolled back.
    static void waitForTheServerToSettle()
    {
        for (int i = 0; i < 100; ++i) {
            if (support::rows("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER IN "
                              "('lorvamedia','root')") == "0")
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        FAIL() << "the server still holds the board's connections";
    }

    // What an undisturbed first start leaves.
    const Tables& undisturbed()
    {
        static const Tables made = [this] {
            support::resetServer();
            EXPECT_TRUE(start());
            // The monthly video update switched on, once.
            EXPECT_EQ(support::rows("SELECT * FROM antrian_orq.t_autoupdate"), "1,0,0");
            return tables();
        }();
        return made;
    }

    support::Relay relay{support::server().port};
    support::Doubles doubles;
    support::Installed<startup::BoardScreens> installedScreens{startup::setBoardScreens,
                                                               std::make_shared<support::RecordingScreens>()};
};

} // namespace

TEST_F(SeedsTest, AFirstStartCutOffWhileItMakesTheTablesIsFinishedByTheNextAsIfNeverCut)
{
    const Tables whole = undisturbed();
    ASSERT_EQ(whole.size(), 25u);
    struct Case {
        const char* at; // the statement the start is cut off at
        bool carriedOut; // the server carries it out (the network breaks after it went out), or never gets it
    } cases[] = {
        // The first table of an empty database.
        {"CREATE TABLE IF NOT EXISTS t_autoupdate", true},
        {"CREATE TABLE IF NOT EXISTS t_autoupdate", false},
        // A table seeded when empty, and one after the display setting.
        {"CREATE TABLE IF NOT EXISTS t_loket", true},
        {"CREATE TABLE IF NOT EXISTS t_loket", false},
        {"CREATE TABLE IF NOT EXISTS t_history", true},
        {"CREATE TABLE IF NOT EXISTS user", false},
        // The rate tables, seeded only by the start that makes them.
        {"CREATE TABLE IF NOT EXISTS t_kurs", true},
        {"CREATE TABLE IF NOT EXISTS t_simpanan", false},
        // The last table: once it is there, no start makes tables again.
        {"CREATE TABLE IF NOT EXISTS t_awalx", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.at) + (c.carriedOut ? ", carried out" : ", never carried out"));
        support::resetServer();
        relay.cutAt(c.at, c.carriedOut);
        const bool ran = start();
        ASSERT_TRUE(relay.waitHeld(std::chrono::seconds(0))) << "the start never reached the statement";
        EXPECT_FALSE(ran) << "the start was not cut off";
        waitForTheServerToSettle();

        EXPECT_TRUE(start());
        EXPECT_EQ(tables(), whole);
    }
}

// The way it happens at a branch: the server stops on the statement, the
// board gives it up after its answer wait and the start ends, and the server
// carries the statement out when it runs again.
TEST_F(SeedsTest, ARateTableWhoseMakingTheServerCarriesOutLateIsWhole)
{
    const Tables whole = undisturbed();
    support::resetServer();
    relay.holdStatement("CREATE TABLE IF NOT EXISTS t_kurs");
    EXPECT_FALSE(start());
    ASSERT_TRUE(relay.waitHeld(std::chrono::seconds(0)));
    relay.release();
    waitForTheServerToSettle();
    EXPECT_EQ(support::rows("SELECT COUNT(*) FROM antrian_orq.t_kurs"), "6");
    EXPECT_TRUE(start());
    EXPECT_EQ(tables(), whole);
}

// A table emptied by hand gets its seed rows back all together: a start cut
// off at them leaves none, and the next start seeds it whole.
TEST_F(SeedsTest, AnEmptiedTableIsSeededAllOrNothing)
{
    const Tables whole = undisturbed();
    support::resetServer();
    ASSERT_TRUE(start());
    support::adminExec("DELETE FROM antrian_orq.t_loket");
    // One table short: the next start makes the schema whole again.
    support::adminExec("DROP TABLE antrian_orq.t_awalx");
    relay.cutAt("('03','Teller 3')", false);
    EXPECT_FALSE(start());
    ASSERT_TRUE(relay.waitHeld(std::chrono::seconds(0)));
    waitForTheServerToSettle();
    EXPECT_EQ(support::rows("SELECT COUNT(*) FROM antrian_orq.t_loket"), "0");
    EXPECT_TRUE(start());
    EXPECT_EQ(tables().at("t_loket"), whole.at("t_loket"));
}
