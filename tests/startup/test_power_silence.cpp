// A power command whose clear meets a server that stops answering: the
// board gives the clear up, yet a server that was only stopped may still
// carry it out. The command is neither lost nor run twice.
#include "power_test.h"

#include "database/shared.h"
#include "settings/config.h"
#include "support/relay.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Argv = std::vector<std::string>;

struct PowerSilenceTest : PowerTest {
    void SetUp() override
    {
        PowerTest::SetUp();
        // The board's connection goes through the relay.
        support::useServerSettingsThrough(relay.port());
        database::Conn = database::newConnection();
        database::Conn->open(
            database::connectionString(database::kNamaDb, database::kUserDb, settings::config().password));
    }

    // One keypad tick's watch of the table; true when it ended the program.
    // A failure goes to the keypad tick, whose handler the outage's own lines
    // already speak for; `failed` tells.
    bool tick()
    {
        failed = false;
        try {
            return check();
        } catch (const platform::db::DbError& e) {
            failed = true;
            failedWith = e.nativeCode();
            return false;
        }
    }
    // Ticks, a tenth of a second apart, until one runs through (the
    // connection is back), then a few more.
    void tickOnceTheServerAnswers()
    {
        for (int i = 0; i < 150; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_FALSE(tick());
            if (!failed)
                break;
        }
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(tick());
    }

    bool failed = false;
    long failedWith = 0; // the server's error number of the last failed tick
    support::Relay relay{support::server().port};
};

} // namespace

TEST_F(PowerSilenceTest, ACommandWhoseClearMetASilenceRunsOnceWhateverBecameOfTheClear)
{
    const Argv poweroff = {"systemctl", "poweroff"};
    const Argv reboot = {"systemctl", "reboot"};
    struct Case {
        const char* command;
        // The piece the server stands still on: the clear's COMMIT, which it
        // carries out once it runs again, or its UPDATE, whose transaction
        // it rolls back then, as the connection is gone.
        const char* held;
        std::vector<Argv> started;
        int ends;
        const char* line;
        // A tick comes while the server still holds the COMMIT: it reads the
        // command as before and its clear meets the late clear's lock.
        bool tickWhileHeld = false;
    } cases[] = {
        {"3", "COMMIT", {reboot}, 0,
         "the power command restart (t_shutdown.matikan = 3), whose clear met the database outage, is taken as "
         "cleared by the server after all (t_shutdown.matikan reads 0, as after its clear or after another "
         "program's cancel); it is carried out now"},
        {"3", "COMMIT", {reboot}, 0,
         "the power command restart (t_shutdown.matikan = 3), whose clear met the database outage, is taken as "
         "cleared by the server after all",
         true},
        {"3", "Update t_shutdown", {reboot}, 0,
         "the power command restart (t_shutdown.matikan = 3), whose clear met the database outage, was not cleared "
         "then; it is cleared and carried out now"},
        {"2", "COMMIT", {poweroff}, 0, "shutdown (t_shutdown.matikan = 2), whose clear met the database outage, is "
                                       "taken as cleared by the server after all"},
        {"2", "Update t_shutdown", {poweroff}, 0,
         "shutdown (t_shutdown.matikan = 2), whose clear met the database outage, was not cleared then"},
        {"1", "COMMIT", {}, 1, "quit (t_shutdown.matikan = 1), whose clear met the database outage, is taken as "
                               "cleared by the server after all"},
        {"1", "Update t_shutdown", {}, 1,
         "quit (t_shutdown.matikan = 1), whose clear met the database outage, was not cleared then"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " held at " + c.held);
        setRows(std::string("(") + c.command + ", 7)");
        doubles.launcher->started.clear();
        relay.holdStatement(c.held);
        testing::internal::CaptureStderr();

        // The tick whose clear the server does not answer: given up, and
        // nothing is carried out.
        int ends = tick() ? 1 : 0;
        EXPECT_EQ(ends, 0);
        EXPECT_TRUE(doubles.launcher->started.empty());
        const bool held = relay.waitHeld(std::chrono::seconds(0));
        if (c.tickWhileHeld) {
            // The ticks until the connection is back: the first that reads
            // the row meets the late clear's lock (error 1205).
            bool metLock = false;
            for (int i = 0; i < 100 && !metLock; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                EXPECT_FALSE(tick());
                metLock = failed && failedWith == 1205;
            }
            EXPECT_TRUE(metLock) << "no tick met the late clear's lock";
            EXPECT_TRUE(doubles.launcher->started.empty());
        }
        relay.release();

        // The next ticks, once the server answers, learn what became of the
        // clear and carry the command out, once.
        for (int i = 0; i < 150 && doubles.launcher->started.empty() && ends == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ends += tick() ? 1 : 0;
        }
        for (int i = 0; i < 5; ++i)
            ends += tick() ? 1 : 0;
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_TRUE(held) << "the clear never reached the relay";
        EXPECT_EQ(doubles.launcher->started, c.started);
        EXPECT_EQ(ends, c.ends);
        EXPECT_EQ(rows(), "0,0");
        EXPECT_EQ(support::logLinesWith(err, {c.line}), 1) << err;
        EXPECT_EQ(support::logLinesWith(err, {"power command"}), 1) << err;
    }
}

// Another program changed the row while the clear's outcome was unknown:
// which way the clear went cannot be known, so the kept command is not
// guessed at, and the row's own command is handled as usual.
TEST_F(PowerSilenceTest, ARowChangedMeanwhileIsSaidAndItsOwnCommandHandled)
{
    const Argv reboot = {"systemctl", "reboot"};
    struct Case {
        const char* change; // what another program does to t_shutdown meanwhile
        std::vector<Argv> started;
        const char* line;
        const char* rowsAtEnd;
    } cases[] = {
        {"UPDATE antrian_orq.t_shutdown SET matikan=3", {reboot}, "t_shutdown.matikan now holds 3", "0,0"},
        {"DELETE FROM antrian_orq.t_shutdown", {}, "t_shutdown has no row", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        setRows("(2, 7)");
        doubles.launcher->started.clear();
        relay.holdStatement("COMMIT");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(tick());
        relay.release();
        // The late COMMIT lands first; then the other program's change.
        for (int i = 0; i < 100 && support::rows("SELECT matikan FROM antrian_orq.t_shutdown") != "0"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        support::adminExec(c.change);
        tickOnceTheServerAnswers();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(doubles.launcher->started, c.started);
        EXPECT_EQ(support::logLinesWith(err, {"whether the power command shutdown", "cannot be known", c.line}), 1)
            << err;
        EXPECT_EQ(rows(), c.rowsAtEnd);
    }
}
