/*
 * Drives the startup video update against a private MariaDB server, a fixed clock and a launcher
 * that records scripts instead of starting them. A test sets up three inputs, the flag rows in the
 * database, the run-wide Stats_Awal and the Video folder on disk, then calls Update_Video or
 * Cek_Update_Video. It judges the result by the recorded starts and by the flags left behind, read
 * back over a separate admin connection.
 */
#include "platform/os/clock.h"
#include "settings/config.h"
#include "startup/entry.h"
#include "startup/selector.h"
#include "startup/videoupdate.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct VideoUpdateTest : ::testing::Test {
    void SetUp() override
    {
        support::freshDatabase();
        // Has to follow freshDatabase, which replaces the whole Config and would discard the
        // folder.
        settings::config().programFolder = folder.string();
        fs::remove_all(folder);
        fs::create_directories(folder / "Video");
    }
    void TearDown() override
    {
        startup::resetRunState();
        fs::remove_all(folder);
    }
    std::string one(const std::string& sql) { return support::adminQuery(sql).text(std::size_t{0}); }
    // Reduces each recorded start to the file name of its program, so expectations need not repeat
    // the temporary folder.
    std::vector<std::string> scripts()
    {
        std::vector<std::string> out;
        for (const auto& argv : doubles.launcher->started)
            out.push_back(fs::path(argv.at(0)).filename().string());
        return out;
    }

    support::Doubles doubles;
    // December 2026 makes 122026 the month's file name, and 09:00 lies before the 15:00 limit, so
    // the monthly download is due unless a test moves the clock.
    std::shared_ptr<platform::os::FixedClock> clock =
        std::make_shared<platform::os::FixedClock>(QDateTime(QDate(2026, 12, 3), QTime(9, 0)));
    // Declared after clock because members are initialised in order and this one takes the clock;
    // it is also destroyed first, which puts the previous clock back.
    support::Installed<platform::os::Clock> installedClock{platform::os::setClock, clock};
    // The process id keeps test programs that run at the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("display-video-" + std::to_string(getpid()));
};

} // namespace

TEST_F(VideoUpdateTest, TheMonthsFileDecidesAndTheFlagsGateTheDownload)
{
    struct Case {
        const char* name;
        bool filePresent;
        const char* time;
        // In order: t_awalx.stats, Stats_Awal, t_autoupdate.u_orqvision and
        // t_data.update_orqvision. The monthly download is held back only when both of the first
        // two are 1: with 1 and 0 at 10:00 ftpmikro.sh still starts.
        int statsRow, statsAwal, autoUpdate, requested;
        const char* typeUker; // nullptr: NULL
        // Only the exact text Mikro selects ftpmikro.sh; mikro, Retail and NULL all lead to
        // ftpritel.sh.
        std::vector<std::string> started;
        // A file that is present sets the row's flag alone and leaves a request at 1. A request at
        // 18:00 with the switch off is cleared and starts the script, yet both monthly flags stay
        // 0. When both are due at 10:00, all three values change but one script starts.
        int statsAfter, statsAwalAfter, requestedAfter;
    } cases[] = {
        {"present", true, "09:00:00", 0, 0, 1, 0, "Mikro", {}, 1, 0, 0},
        {"present, request stays", true, "09:00:00", 0, 0, 1, 1, "Mikro", {}, 1, 0, 1},
        {"missing before three", false, "14:59:59", 0, 0, 1, 0, "Mikro", {"ftpmikro.sh"}, 1, 1, 0},
        {"missing at three", false, "15:00:00", 0, 0, 1, 0, "Mikro", {}, 0, 0, 0},
        {"row set, run-wide flag not", false, "10:00:00", 1, 0, 1, 0, "Mikro", {"ftpmikro.sh"}, 1, 1, 0},
        {"both set", false, "10:00:00", 1, 1, 1, 0, "Mikro", {}, 1, 1, 0},
        {"switch off", false, "10:00:00", 0, 0, 0, 0, "Mikro", {}, 0, 0, 0},
        {"lower-case type", false, "10:00:00", 0, 0, 1, 0, "mikro", {"ftpritel.sh"}, 1, 1, 0},
        {"no type", false, "10:00:00", 0, 0, 1, 0, nullptr, {"ftpritel.sh"}, 1, 1, 0},
        {"request after three, switch off", false, "18:00:00", 0, 0, 0, 1, "Mikro", {"ftpmikro.sh"}, 0, 0, 0},
        {"request and monthly: one start", false, "10:00:00", 0, 0, 1, 1, "Retail", {"ftpritel.sh"}, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doubles.launcher->started.clear();
        // Cases share one folder, so a file left by a "present" case would make the later
        // "missing" cases pass for the wrong reason.
        fs::remove_all(folder / "Video");
        fs::create_directories(folder / "Video");
        if (c.filePresent)
            std::ofstream(folder / "Video" / "122026.MP4") << "video"; // letter case does not matter
        clock->set(QDateTime(QDate(2026, 12, 3), QTime::fromString(c.time, "HH:mm:ss")));
        support::adminExec("UPDATE antrian_orq.t_awalx SET stats=" + std::to_string(c.statsRow));
        support::adminExec("UPDATE antrian_orq.t_autoupdate SET u_orqvision=" + std::to_string(c.autoUpdate));
        support::adminExec("UPDATE antrian_orq.t_data SET update_orqvision=" + std::to_string(c.requested) +
                           ", type_uker=" + (c.typeUker ? "'" + std::string(c.typeUker) + "'" : std::string("NULL")));
        startup::Stats_Awal = static_cast<std::int16_t>(c.statsAwal);
        startup::Update_Video();
        EXPECT_EQ(scripts(), c.started);
        EXPECT_EQ(one("SELECT stats FROM antrian_orq.t_awalx"), std::to_string(c.statsAfter));
        EXPECT_EQ(startup::Stats_Awal, c.statsAwalAfter);
        EXPECT_EQ(one("SELECT update_orqvision FROM antrian_orq.t_data"), std::to_string(c.requestedAfter));
    }
}

TEST_F(VideoUpdateTest, MissingRowsMeanNoDownloadAndNoFailure)
{
    for (const char* table : {"t_autoupdate", "t_data", "t_awalx"}) {
        SCOPED_TRACE(table);
        // Restores the row the previous pass deleted; the new Config then needs its programFolder
        // again.
        support::freshDatabase();
        settings::config().programFolder = folder.string();
        doubles.launcher->started.clear();
        // The control run: with all rows in place the call succeeds, so the false below comes from
        // the deleted row.
        EXPECT_TRUE(startup::Update_Video()) << "with every row";
        support::freshDatabase();
        doubles.launcher->started.clear();
        support::adminExec(std::string("DELETE FROM antrian_orq.") + table);
        EXPECT_FALSE(startup::Update_Video());
        EXPECT_TRUE(doubles.launcher->started.empty());
    }
}

// A script that cannot start is said in one line, with its path and why.
TEST_F(VideoUpdateTest, AScriptThatCannotStartIsNoDownloadAndNoFailure)
{
    doubles.launcher->canStart = false;
    doubles.launcher->failure = ENOENT;
    support::adminExec("UPDATE antrian_orq.t_data SET update_orqvision=1");
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(startup::Update_Video());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Display: the video update's download script " +
                                                          (folder / "PlugIn" / "ftpmikro.sh").string() +
                                                          " could not be started (No such file or directory)\n");
    // The double records the attempt before it reports failure, so one entry means one try.
    EXPECT_EQ(doubles.launcher->started.size(), 1u);
    // The flags are written before the start and are not taken back when it fails: at 09:00 the
    // monthly check was due as well, hence stats 1 beside the cleared request.
    EXPECT_EQ(one("SELECT stats FROM antrian_orq.t_awalx"), "1");
    EXPECT_EQ(one("SELECT update_orqvision FROM antrian_orq.t_data"), "0");
}

TEST_F(VideoUpdateTest, AFlagThatCannotBeWrittenStartsNoScript)
{
    // Another program holds t_awalx: the flag write fails after the short lock
    // wait, and the script must not run unrecorded.
    auto holder = support::adminConnection("antrian_orq");
    // The row lock lasts only as long as this transaction; without it the lock would end with the
    // SELECT.
    holder->begin();
    holder->execute("SELECT * FROM t_awalx FOR UPDATE");
    EXPECT_THROW(startup::Update_Video(), platform::db::DbError);
    EXPECT_TRUE(doubles.launcher->started.empty());
    holder->rollback();
}

// Unlike a direct Update_Video, which honours a request with the switch off, Cek_Update_Video
// starts nothing until the switch is on, even with a request waiting.
TEST_F(VideoUpdateTest, TheSwitchGatesThePeriodicCheck)
{
    support::adminExec("UPDATE antrian_orq.t_autoupdate SET u_orqvision=0");
    support::adminExec("UPDATE antrian_orq.t_data SET update_orqvision=1");
    startup::Cek_Update_Video();
    EXPECT_TRUE(doubles.launcher->started.empty());
    support::adminExec("UPDATE antrian_orq.t_autoupdate SET u_orqvision=1");
    startup::Cek_Update_Video();
    EXPECT_EQ(scripts(), std::vector<std::string>{"ftpmikro.sh"});
    EXPECT_EQ(fs::path(doubles.launcher->started[0][0]).parent_path(), folder / "PlugIn");
}

// A program folder copied from a Windows PC: VIDEO/ holds the month's file
// and PLUGIN/ the download scripts.
TEST_F(VideoUpdateTest, TheMonthsFileAndTheScriptAreFoundWhateverTheCaseOfTheirFolders)
{
    fs::remove_all(folder / "Video");
    fs::create_directories(folder / "VIDEO");
    fs::create_directories(folder / "PLUGIN");
    std::ofstream(folder / "PLUGIN" / "FTPMIKRO.SH") << "x";
    std::ofstream(folder / "VIDEO" / "122026.mp4") << "x";
    EXPECT_TRUE(startup::Update_Video());
    EXPECT_TRUE(doubles.launcher->started.empty()) << "the month's file is there";
    EXPECT_EQ(one("SELECT stats FROM antrian_orq.t_awalx"), "1");

    // The run above set stats to 1 but left Stats_Awal at 0, so once the file is gone the download
    // is due again.
    fs::remove(folder / "VIDEO" / "122026.mp4");
    EXPECT_TRUE(startup::Update_Video());
    // Compares the full path, which must carry the spelling found on disk and not the default
    // PlugIn/ftpmikro.sh.
    EXPECT_EQ(doubles.launcher->started, std::vector<platform::os::Argv>{{(folder / "PLUGIN" / "FTPMIKRO.SH").string()}});
}
