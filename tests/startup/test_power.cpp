/*
 * Drives the shutdown check through rows in antrian_orq.t_shutdown, where a first column of 1 ends
 * the program, 2 powers off and 3 reboots. Each test writes its rows, runs the check, then
 * compares the return value, the calls recorded by the launcher, pointer and screens, or the rows
 * left behind. A handled command leaves the row at 0,0, so a later check finds nothing to do.
 */
#include "power_test.h"

#include "settings/config.h"

#include <gtest/gtest.h>

using support::ProgramEnded;

TEST_F(PowerTest, EachCommandDoesItsOwnThing)
{
    using Argv = std::vector<std::string>;
    struct Case {
        const char* rowsBefore;
        bool ends;
        std::vector<Argv> started;
        int releases;
        const char* rowsAfter;
    } cases[] = {
        {"", false, {}, 0, ""},
        {"(0,5)", false, {}, 0, "0,5"},
        {"(4,1)", false, {}, 0, "4,1"},
        {"(NULL,1)", false, {}, 0, "NULL,1"},
        {"(0,0),(3,0)", false, {}, 0, "0,0;3,0"}, // only the first row counts
        {"(2,7)", false, {{"systemctl", "poweroff"}}, 3, "0,0"},
        {"(3,7)", false, {{"systemctl", "reboot"}}, 3, "0,0"},
        {"(1,7)", true, {}, 3, "0,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rowsBefore);
        setRows(c.rowsBefore);
        // The recorders keep their entries between checks, so without clearing them the calls of
        // one case would be counted in the next.
        doubles.launcher->started.clear();
        pointer->calls.clear();
        screens->calls.clear();
        EXPECT_EQ(check(), c.ends);
        EXPECT_EQ(doubles.launcher->started, c.started);
        // Builds the expected list from the count: 3 gives three "release" entries, and 0 gives an
        // empty list, so an idle row must not touch the pointer.
        EXPECT_EQ(pointer->calls, std::vector<std::string>(static_cast<std::size_t>(c.releases), "release"));
        EXPECT_EQ(rows(), c.rowsAfter);
    }
}

TEST_F(PowerTest, QuitUnloadsTheSelectableBoardsInCodeOrder)
{
    setRows("(1,0)");
    EXPECT_TRUE(check());
    // Whole vectors are compared, so a missing, extra or reordered unload fails the test.
    EXPECT_EQ(screens->calls,
              (std::vector<std::string>{"unload TestDesign_1920_1080", "unload TestDesign", "unload FResolusi1024",
                                        "unload FDisplayAjaNew_1920_1080", "unload FDisplayAjaNew",
                                        "unload FAntrianRes1024_768", "unload TestDesignNoKursNew_1920_1080",
                                        "unload TestDesignNoKursNew", "unload TestDesignNoKurs1024",
                                        "unload FQuickService_1920_1080", "unload FQuickService"}));
}

TEST_F(PowerTest, ACommandWrittenBetweenReadAndClearIsNeitherLostNorWiped)
{
    setRows("(2,0)");
    // The pointer is released after the read and before the clear.
    pointer->onRelease = [] { support::adminExec("UPDATE antrian_orq.t_shutdown SET matikan=3"); };
    // The check read 2 but the row holds 3 by the time of the clear, so it starts nothing and
    // leaves 3,0 for the next check.
    EXPECT_FALSE(check());
    EXPECT_TRUE(doubles.launcher->started.empty());
    EXPECT_EQ(rows(), "3,0");
    pointer->onRelease = nullptr;
    EXPECT_FALSE(check());
    EXPECT_EQ(doubles.launcher->started, (std::vector<std::vector<std::string>>{{"systemctl", "reboot"}}));
    EXPECT_EQ(rows(), "0,0");
}

TEST_F(PowerTest, AnEmptyTntTableDoesNotLoseTheShutdown)
{
    support::adminExec("DELETE FROM antrian_orq.t_tnt");
    // The quotes keep "now please" together as one argument, giving three entries in the started
    // command.
    settings::config().shutdownCommand = "/sbin/shutdown -h \"now please\"";
    setRows("(2,0)");
    EXPECT_FALSE(check());
    EXPECT_EQ(doubles.launcher->started,
              (std::vector<std::vector<std::string>>{{"/sbin/shutdown", "-h", "now please"}}));
}

// A command that cannot start is said once: the row is cleared before the
// start, so the next tick neither tries it again nor says it again.
TEST_F(PowerTest, ACommandThatCannotStartIsSaidOnce)
{
    doubles.launcher->canStart = false;
    settings::config().restartCommand = "\"/opt/branch/re start\" --now";
    setRows("(3,0)");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(check());
    // Runs inside the same capture, so a repeated message would break the exact comparison below.
    EXPECT_FALSE(check());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Display: the power command /opt/branch/re... could not be started\n");
    // The launcher records the attempt even when it cannot start; one entry after two checks
    // proves there was no retry.
    EXPECT_EQ(doubles.launcher->started, (std::vector<std::vector<std::string>>{{"/opt/branch/re start", "--now"}}));
    EXPECT_EQ(rows(), "0,0");
}

TEST_F(PowerTest, AMissingTableGoesToTheCaller)
{
    support::adminExec("DROP TABLE antrian_orq.t_shutdown");
    EXPECT_THROW(startup::Cek_Shutdown(releasePointer), platform::db::DbError);
}
