// The video update writes its flags before it starts the download script: a
// write that meets a server that stops answering is given up, yet a server
// that was only stopped may still carry it out. The download is neither lost
// nor started twice.
#include "database/shared.h"
#include "platform/os/clock.h"
#include "settings/config.h"
#include "startup/entry.h"
#include "startup/selector.h"
#include "startup/videoupdate.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"
#include "support/relay.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct VideoUpdateSilenceTest : ::testing::Test {
    void SetUp() override
    {
        support::freshDatabase();
        support::useServerSettingsThrough(relay.port());
        settings::config().programFolder = folder.string();
        fs::remove_all(folder);
        fs::create_directories(folder / "Video");
        database::Conn = database::newConnection();
        database::Conn->open(
            database::connectionString(database::kNamaDb, database::kUserDb, settings::config().password));
    }
    void TearDown() override
    {
        startup::resetRunState();
        fs::remove_all(folder);
    }

    // One check of the rate boards' video-update timer; false when it failed
    // (the timer's handler, which the outage's own lines speak for).
    bool tick()
    {
        try {
            startup::videoUpdateTick();
            return true;
        } catch (const platform::db::DbError& e) {
            failedWith = e.nativeCode();
            return false;
        }
    }

    long failedWith = 0; // the server's error number of the last failed check
    support::Doubles doubles;
    std::shared_ptr<platform::os::FixedClock> clock =
        std::make_shared<platform::os::FixedClock>(QDateTime(QDate(2026, 12, 3), QTime(10, 0)));
    support::Installed<platform::os::Clock> installedClock{platform::os::setClock, clock};
    fs::path folder = fs::temp_directory_path() / ("display-video-silence-" + std::to_string(getpid()));
    support::Relay relay{support::server().port};
};

} // namespace

TEST_F(VideoUpdateSilenceTest, AFlagWrittenInASilenceStillStartsTheDownloadOnce)
{
    struct Case {
        const char* name;
        bool requested;    // another program asks for the download (t_data.update_orqvision = 1)
        const char* held;  // where the server stands still: the write's UPDATE (rolled back) or its COMMIT
        const char* line;
        // A check comes while the server still holds the COMMIT: it reads the
        // row as before and its write meets the late write's lock.
        bool checkWhileHeld = false;
    } cases[] = {
        {"request, COMMIT", true, "COMMIT",
         "the video download's request (t_data.update_orqvision = 1), whose clear met the database outage, is taken "
         "as cleared by the server after all"},
        {"request, COMMIT after a check", true, "COMMIT",
         "the video download's request (t_data.update_orqvision = 1), whose clear met the database outage, is taken "
         "as cleared by the server after all",
         true},
        {"request, UPDATE", true, "Update t_data",
         "the video download's request (t_data.update_orqvision = 1), whose clear met the database outage, was not "
         "cleared then; it is cleared and the download script started now"},
        // The month's download, due again after a reset window of the day.
        {"monthly, COMMIT", false, "COMMIT",
         "the monthly video check's flag (t_awalx.stats = 1), whose write met the database outage, was written by "
         "the server after all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The month's download is due before 15:00 only.
        clock->set(QDateTime(QDate(2026, 12, 3), c.requested ? QTime(18, 0) : QTime(10, 0)));
        support::adminExec(std::string("UPDATE antrian_orq.t_data SET update_orqvision=") +
                           (c.requested ? "1" : "0"));
        support::adminExec("UPDATE antrian_orq.t_awalx SET stats=0");
        startup::Stats_Awal = 1;
        doubles.launcher->started.clear();
        relay.holdStatement(c.held);
        testing::internal::CaptureStderr();

        EXPECT_FALSE(tick()) << "the write was not given up";
        EXPECT_TRUE(doubles.launcher->started.empty());
        EXPECT_TRUE(relay.waitHeld(std::chrono::seconds(0))) << "the write never reached the relay";
        if (c.checkWhileHeld) {
            // The checks until the connection is back: the first that reads
            // the row meets the late write's lock (error 1205).
            bool metLock = false;
            for (int i = 0; i < 100 && !metLock; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                metLock = !tick() && failedWith == 1205;
            }
            EXPECT_TRUE(metLock) << "no check met the late write's lock";
            EXPECT_TRUE(doubles.launcher->started.empty());
        }
        relay.release();
        // The checks once the server answers again, 5 s apart on the board.
        bool ran = false;
        for (int i = 0; i < 150 && !ran; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ran = tick();
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(tick());
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_TRUE(ran) << err;
        ASSERT_EQ(doubles.launcher->started.size(), 1u) << err;
        EXPECT_EQ(fs::path(doubles.launcher->started[0].at(0)).filename(), "ftpmikro.sh");
        EXPECT_EQ(support::rows("SELECT update_orqvision FROM antrian_orq.t_data"), "0");
        EXPECT_EQ(support::rows("SELECT stats FROM antrian_orq.t_awalx"), c.requested ? "0" : "1");
        EXPECT_EQ(support::logLinesWith(err, {c.line}), 1) << err;
        EXPECT_EQ(support::logLinesWith(err, {"outage"}), 1) << err;
    }
}

// Another program removed the request meanwhile in a way the board cannot
// take for its own clear: the download is not guessed at.
TEST_F(VideoUpdateSilenceTest, ARequestChangedMeanwhileIsSaidAndNotStarted)
{
    clock->set(QDateTime(QDate(2026, 12, 3), QTime(18, 0)));
    support::adminExec("UPDATE antrian_orq.t_data SET update_orqvision=1");
    relay.holdStatement("Update t_data");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(tick());
    relay.release();
    support::adminExec("UPDATE antrian_orq.t_data SET update_orqvision=NULL");
    bool ran = false;
    for (int i = 0; i < 150 && !ran; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ran = tick();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ran) << err;
    EXPECT_TRUE(doubles.launcher->started.empty());
    EXPECT_EQ(support::logLinesWith(err, {"whether the video download's request", "cannot be known",
                                          "t_data.update_orqvision now holds NULL", "no download is started"}),
              1)
        << err;
}
