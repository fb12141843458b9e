// The repair screen's repair step runs beside the board's thread: a server
// that stands still on the REPAIR holds the repair, not the board.
#include "app_test.h"

#include "app/callengine.h"
#include "app/keypad.h"
#include "app/program.h"
#include "app/repair.h"
#include "database/shared.h"
#include "platform/os/clock.h"
#include "startup/boardscreens.h"
#include "startup/entry.h"
#include "support/damage.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"
#include "support/platform_doubles.h"
#include "support/relay.h"
#include "support/text.h"

#include <QProgressBar>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

using Argv = std::vector<std::string>;

struct RepairBesideTest : ::testing::Test {
    void SetUp() override
    {
        support::application();
        support::freshDatabase();
        apptest::resetForms();
        app::attachKeypad(boards::forms());
        app::attachRepairScreen(boards::forms());
        app::attachCallEngine(boards::forms());
    }
    void TearDown() override
    {
        apptest::resetForms();
        startup::resetRunState();
    }

    support::Doubles doubles;
    support::Installed<platform::os::Keypad> installedKeys{platform::os::setKeypad,
                                                           std::make_shared<apptest::HeldKeys>()};
    support::Installed<platform::os::Pointer> installedPointer{platform::os::setPointer,
                                                               std::make_shared<support::RecordingPointer>()};
    support::Installed<platform::os::Clock> installedClock{
        platform::os::setClock,
        std::make_shared<platform::os::FixedClock>(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)))};
    support::Installed<startup::BoardScreens> installedScreens{startup::setBoardScreens,
                                                               app::makeBoardScreens(boards::forms())};

    // Code 2 in its repair screen, the repair's connections going through the
    // relay, which holds the REPAIR of the queue table; the board's shared
    // connection stays as it is, on the socket.
    boards::BoardForm& repairHeldByTheRelay()
    {
        support::useServerSettingsThrough(relay.port());
        auto& board = apptest::load("TestDesign");
        relay.holdStatement("REPAIR TABLE t_antri");
        app::enterRepairMode(board);
        return board;
    }

    support::Relay relay{support::server().port};
};

} // namespace

TEST_F(RepairBesideTest, TheBoardGoesOnWhileTheServerHoldsTheRepairAndTheHoldIsSaidOnce)
{
    support::damageQueueTable();
    const std::string rowsBefore = support::rows("SELECT COUNT(*) FROM antrian_orq.t_antri");
    auto& board = repairHeldByTheRelay();
    QProgressBar* bar = board.progressBar();
    ASSERT_NE(bar, nullptr);
    testing::internal::CaptureStderr();
    for (int i = 1; i <= 51; ++i)
        board.raise("Timer5_Timer");
    const bool held = relay.waitHeld(std::chrono::seconds(30));

    // The server stands still on the repair; the board's thread is free: a
    // remote restart is carried out at the keypad tick, at once.
    support::adminExec("UPDATE antrian_orq.t_shutdown SET matikan=3");
    board.raise("Timer4_Timer");
    EXPECT_EQ(doubles.launcher->started, (std::vector<Argv>{{"systemctl", "reboot"}}));

    // Held longer than a repair of years of rows takes (the lock wait and
    // 30 s), while the repair timer's ticks hold the bar half-way.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(33);
    while (std::chrono::steady_clock::now() < until) {
        board.raise("Timer5_Timer");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(bar->value(), 50);
    relay.release();
    apptest::tickThroughRepairStep(board, "Timer5_Timer");
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(held) << "the repair never reached the relay";
    EXPECT_EQ(bar->value(), 51);
    EXPECT_EQ(support::logLinesWith(err, {"the database server 127.0.0.1:" + std::to_string(relay.port()) +
                                          " has not answered the repair of t_antri for 31 s; the repair goes on "
                                          "waiting for it"}),
              1)
        << err;
    // The repair went through: no failure is said.
    EXPECT_EQ(support::logLinesWith(err, {"repair"}), 1) << err;
    EXPECT_EQ(support::rows("SELECT jmlh_error FROM antrian_orq.cek_error"), "1");

    for (int i = 52; i <= 100; ++i)
        board.raise("Timer5_Timer");
    EXPECT_EQ(bar->value(), 100);
    EXPECT_FALSE(board.isControlVisible("PicError"));
    EXPECT_TRUE(board.timerEnabled("Timer1"));
    EXPECT_FALSE(board.timerEnabled("Timer5"));
    // The call poll resumes on the repaired table, which kept its rows.
    testing::internal::CaptureStderr();
    board.raise("Timer1_Timer");
    const std::string pollErr = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(board.isControlVisible("PicError")) << pollErr;
    EXPECT_TRUE(board.timerEnabled("Timer1")) << pollErr;
    EXPECT_EQ(support::rows("SELECT COUNT(*) FROM antrian_orq.t_antri"), rowsBefore);
}

// The repair step takes the sleeper in force when it starts: one installed in
// its place while the step runs (a test's double put back) is never reached
// from the step's thread.
TEST_F(RepairBesideTest, TheStepKeepsTheSleeperItStartedWith)
{
    auto& board = repairHeldByTheRelay();
    const auto atStart = std::make_shared<support::RecordingSleeper>();
    bool held = false;
    {
        const support::Installed<platform::os::Sleeper> installed{platform::os::setSleeper, atStart};
        for (int i = 1; i <= 51; ++i)
            board.raise("Timer5_Timer");
        held = relay.waitHeld(std::chrono::seconds(30));
    }
    // The fixture's sleeper is back in place while the server holds the repair.
    relay.release();
    apptest::tickThroughRepairStep(board, "Timer5_Timer");
    EXPECT_TRUE(held) << "the repair never reached the relay";
    EXPECT_EQ(board.progressBar()->value(), 51);
    EXPECT_EQ(atStart->waits, std::vector<int>{2000});
    EXPECT_TRUE(doubles.sleeper->waits.empty());
}
