/*
 * Runs the board selector startup::Pilih_Display against a seeded database and checks which
 * screens it unloads and shows, which display mode it asks for, which programs it starts and what
 * it writes back. A test first edits the settings rows or the clock, then calls the selector and
 * reads the calls recorded by the doubles for screens, modes and launcher. Because the doubles
 * keep recording, loops clear them before each case. The clock decides the morning flag, the video
 * download and the name of the backup file. Two further tests check the mode switch by itself,
 * without the fixture.
 */
#include "platform/os/clock.h"
#include "settings/config.h"
#include "startup/backup.h"
#include "startup/boardscreens.h"
#include "startup/entry.h"
#include "startup/selector.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"
#include "support/platform_doubles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace fs = std::filesystem;
using support::ProgramEnded;

namespace {

// Holds a fresh database, a program folder under the temp directory and the doubles that stand in
// for screen, display and clock.
struct SelectorTest : ::testing::Test {
    void SetUp() override
    {
        support::freshDatabase();
        settings::config().programFolder = programFolder.string();
        // Both folders are emptied first, so that a backup found later was taken by the running
        // test.
        fs::remove_all(backupFolder());
        fs::remove_all(programFolder);
        fs::create_directories(programFolder / "Video");
        // Each entry is width, height, bits and id. The 16-bit 1366x768 stands before the 32-bit
        // one, so a search that ignored the bits would pick the wrong mode.
        modes->available = {{1024, 768, 32, 1}, {1366, 768, 16, 2}, {1366, 768, 32, 3}, {1920, 1080, 32, 4}};
    }
    void TearDown() override { startup::resetRunState(); }
    static fs::path backupFolder() { return settings::config().backupFolder; }
    void at(const char* when) { clock->set(QDateTime::fromString(when, "yyyy-MM-dd HH:mm:ss")); }
    std::string one(const std::string& sql) { return support::adminQuery(sql).text(std::size_t{0}); }
    // Looks for the file of the fixed clock's day, so a test that moves the clock also moves the
    // file looked for.
    bool backupTaken() { return fs::exists(startup::backupFileFor(clock->now().date())); }
    // Reduces each command to the file name of its program, dropping the arguments and the folder,
    // which changes with the process id.
    std::vector<std::string> startedPrograms()
    {
        std::vector<std::string> out;
        for (const auto& argv : doubles.launcher->started)
            out.push_back(fs::path(argv.at(0)).filename().string());
        return out;
    }
    // Runs the selector; true when it ended the program.
    bool select() { return support::endsProgram(startup::Pilih_Display); }

    support::Doubles doubles;
    std::shared_ptr<support::RecordingScreens> screens = std::make_shared<support::RecordingScreens>();
    std::shared_ptr<support::FakeDisplayModes> modes = std::make_shared<support::FakeDisplayModes>();
    // The 17th at nine in the morning is past the days on which the video download runs, so tests
    // that leave the clock alone expect "setting" as the only program started.
    std::shared_ptr<platform::os::FixedClock> clock =
        std::make_shared<platform::os::FixedClock>(QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
    // The process id keeps test programs running at the same time out of each other's folder.
    fs::path programFolder = fs::temp_directory_path() / ("display-selector-" + std::to_string(getpid()));
    // Members are built in the order they are declared, so the doubles above must stay above these
    // lines, which hand them over.
    support::Installed<startup::BoardScreens> installedScreens{startup::setBoardScreens, screens};
    support::Installed<platform::os::DisplayModes> installedModes{platform::os::setDisplayModes, modes};
    support::Installed<platform::os::Clock> installedClock{platform::os::setClock, clock};
};

// Builds the full call list: an unload for each code in `before`, the one show, then an unload for
// each code in `after`. With {1, 2} and "FResolusi1024" the show is the third entry. The codes
// must name boards, as the result of boardForCode is used unchecked.
std::vector<std::string> expectedCalls(const std::vector<int>& before, const char* shown, const std::vector<int>& after)
{
    std::vector<std::string> out;
    for (int c : before)
        out.push_back(std::string("unload ") + startup::boardForCode(c)->form);
    out.push_back(std::string("show ") + shown);
    for (int c : after)
        out.push_back(std::string("unload ") + startup::boardForCode(c)->form);
    return out;
}

} // namespace

TEST_F(SelectorTest, EveryCodeShowsItsBoardBetweenItsSweeps)
{
    // Each case unloads the ten other boards and never the one shown. Codes 1 and 2 unload nothing
    // beforehand; from 3 on, the lower codes go first and the higher ones after the show. Where 11
    // and 12 both come after, 12 goes before 11.
    struct Case {
        int code;
        const char* form;
        std::vector<int> before, after;
        int width, height;
    } cases[] = {
        {1, "TestDesign_1920_1080", {}, {2, 3, 4, 5, 6, 8, 9, 10, 12, 11}, 1920, 1080},
        {2, "TestDesign", {}, {1, 3, 4, 5, 6, 8, 9, 10, 12, 11}, 1366, 768},
        {3, "FResolusi1024", {1, 2}, {4, 5, 6, 8, 9, 10, 12, 11}, 1024, 768},
        {4, "FDisplayAjaNew_1920_1080", {1, 2, 3}, {5, 6, 8, 9, 10, 12, 11}, 1920, 1080},
        {5, "FDisplayAjaNew", {1, 2, 3, 4}, {6, 8, 9, 10, 12, 11}, 1366, 768},
        {6, "FAntrianRes1024_768", {1, 2, 3, 4, 5}, {8, 9, 10, 12, 11}, 1024, 768},
        {8, "TestDesignNoKursNew_1920_1080", {1, 2, 3, 4, 5, 6}, {9, 10, 12, 11}, 1920, 1080},
        {9, "TestDesignNoKursNew", {1, 2, 3, 4, 5, 6, 8}, {10, 12, 11}, 1366, 768},
        {10, "TestDesignNoKurs1024", {1, 2, 3, 4, 5, 6, 8, 9}, {12, 11}, 1024, 768},
        {11, "FQuickService_1920_1080", {1, 2, 3, 4, 5, 6, 8, 9, 10}, {12}, 1920, 1080},
        {12, "FQuickService", {1, 2, 3, 4, 5, 6, 8, 9, 10, 11}, {}, 1366, 768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The doubles live for the whole test, so without these three lines a case would also see
        // the calls of the earlier ones.
        screens->calls.clear();
        modes->changes.clear();
        doubles.launcher->started.clear();
        support::adminExec("UPDATE antrian_orq.t_display SET bungax=" + std::to_string(c.code));
        EXPECT_FALSE(select());
        EXPECT_EQ(screens->calls, expectedCalls(c.before, c.form, c.after));
        // The seeded t_resolusi asks for the board's own mode, at 32 bits.
        ASSERT_EQ(modes->changes.size(), 1u);
        // Safe to index only because the ASSERT above leaves the test when the list is not exactly
        // one long.
        EXPECT_EQ(modes->changes[0].width, c.width);
        EXPECT_EQ(modes->changes[0].height, c.height);
        EXPECT_EQ(modes->changes[0].bitsPerPixel, 32);
        EXPECT_EQ(startedPrograms(), std::vector<std::string>{"setting"});
    }
    EXPECT_TRUE(backupTaken());
    // Eleven runs end with 1, so the selector does not add one for each run.
    EXPECT_EQ(one("SELECT jmlh_error FROM antrian_orq.cek_error"), "1");
}

// The program ends, as a failure, with one line that names the setting and
// its value: a dark hall screen is never left without a word.
TEST_F(SelectorTest, ACodeThatNamesNoBoardEndsTheProgramAfterBackupAndReads)
{
    // 7 is the gap in the codes, and 0 and 13 lie just outside them. 65538 is 65536 + 2: cut to
    // sixteen bits it would become 2 and show a board.
    for (const char* code : {"7", "0", "13", "99", "NULL", "-1", "65538"}) {
        SCOPED_TRACE(code);
        screens->calls.clear();
        doubles.launcher->started.clear();
        // Removed for each code, so the backup found below was taken by this very run, before the
        // program ended.
        fs::remove_all(backupFolder());
        support::adminExec(std::string("UPDATE antrian_orq.t_display SET bungax=") + code);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(support::endsProgram(startup::Pilih_Display, 1));
        // Compares the whole output, so a second line would fail too. The value is printed as
        // stored, with NULL as a word.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("Display: t_display.bungax = ") + code +
                      " names no board (codes 1 to 6, 8 to 12); the program ends\n");
        EXPECT_TRUE(screens->calls.empty());
        EXPECT_TRUE(modes->changes.empty());
        EXPECT_TRUE(startedPrograms().empty());
        EXPECT_TRUE(backupTaken());
    }
}

TEST_F(SelectorTest, WithoutADisplayRowTheDefaultBoardShowsWithNothingElse)
{
    support::adminExec("DELETE FROM antrian_orq.t_display");
    // At nine in the morning a normal run would turn this 0 into 1; that it stays 0 shows the flag
    // step was skipped.
    support::adminExec("UPDATE antrian_orq.t_awalx SET stats=0");
    EXPECT_FALSE(select());
    // The board is that of code 2, but here 11 is unloaded before 12, the reverse of the order
    // used when a row holds the code.
    EXPECT_EQ(screens->calls, expectedCalls({1}, "TestDesign", {3, 4, 5, 6, 8, 9, 10, 11, 12}));
    EXPECT_TRUE(modes->changes.empty());
    EXPECT_FALSE(backupTaken());
    EXPECT_EQ(one("SELECT stats FROM antrian_orq.t_awalx"), "0");
    EXPECT_EQ(startedPrograms(), std::vector<std::string>{"setting"});
}

// A settings program that cannot start is said in one line, with its path
// and why; the board is shown all the same.
TEST_F(SelectorTest, ASettingsProgramThatCannotStartIsSaidWithWhy)
{
    // Without a display row there is neither a backup nor a mode switch, so the settings program
    // is the one thing left that can fail.
    support::adminExec("DELETE FROM antrian_orq.t_display");
    doubles.launcher->canStart = false;
    // The launcher's error number becomes the words in the message: EACCES reads "Permission
    // denied".
    doubles.launcher->failure = EACCES;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(select());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Display: the settings program " +
                                                          (programFolder / "setting").string() +
                                                          " could not be started (Permission denied)\n");
    EXPECT_EQ(screens->calls, expectedCalls({1}, "TestDesign", {3, 4, 5, 6, 8, 9, 10, 11, 12}));
}

TEST_F(SelectorTest, TheModeSwitchFollowsItsSetting)
{
    // Only the value 1 switches. 2 counts as off, as does a missing row, given here as a null
    // pointer.
    struct Case {
        const char* otomatis; // NULL text: no row
        bool switched;
    } cases[] = {{"1", true}, {"0", false}, {"2", false}, {nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.otomatis ? c.otomatis : "no row");
        modes->changes.clear();
        support::adminExec("DELETE FROM antrian_orq.t_resolusi");
        if (c.otomatis)
            support::adminExec(std::string("INSERT INTO antrian_orq.t_resolusi VALUES (") + c.otomatis + ")");
        EXPECT_FALSE(select());
        EXPECT_EQ(modes->changes.size(), c.switched ? 1u : 0u);
    }
}

TEST_F(SelectorTest, TheMorningFlagAndTheVideoCheckFollowTheClock)
{
    // Two rules meet here. Before 13:00 the flag is written as 1, from 13:00 on it stays as it
    // was. The download runs up to the 10th of the month if the switch is 1 and the flag was 0
    // when read. In the first case the flag is read as 0 and written as 1, yet the download still
    // runs; on the 5th it was already 1, so nothing is fetched.
    struct Case {
        const char* when;
        const char* statsBefore;
        const char* autoUpdate;
        const char* statsAfterSelector; // before the board is shown
        bool videoUpdate;
    } cases[] = {
        {"2026-12-03 12:59:59", "0", "1", "1", true},  // the check uses the value read before the update
        {"2026-12-03 13:00:00", "0", "1", "1", true},  // the row stays 0; the update itself sets it
        {"2026-12-03 13:00:00", "0", "0", "0", false}, // switch off: the row stays 0
        {"2026-12-10 09:00:00", "0", "1", "1", true},
        {"2026-12-11 09:00:00", "0", "1", "1", false},
        {"2026-12-11 12:59:59", "0", "1", "1", false}, // the morning flag alone
        {"2026-12-11 13:00:00", "0", "1", "0", false},
        {"2026-12-11 14:00:00", "0", "1", "0", false},
        {"2026-12-05 09:00:00", "1", "1", "1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        // Stats_Awal is a global that keeps its value between runs, so it is reset along with the
        // database for each case.
        startup::resetRunState();
        support::freshDatabase();
        doubles.launcher->started.clear();
        at(c.when);
        support::adminExec(std::string("UPDATE antrian_orq.t_awalx SET stats=") + c.statsBefore);
        support::adminExec(std::string("UPDATE antrian_orq.t_autoupdate SET u_orqvision=") + c.autoUpdate);
        EXPECT_FALSE(select());
        EXPECT_EQ(one("SELECT stats FROM antrian_orq.t_awalx"), c.statsAfterSelector);
        auto started = startedPrograms();
        // Searched for rather than compared as a list, since the settings program may be among the
        // started ones as well.
        bool downloaded = std::find(started.begin(), started.end(), "ftpmikro.sh") != started.end();
        EXPECT_EQ(downloaded, c.videoUpdate);
    }
}

TEST_F(SelectorTest, ASwitchValueBeyondSixteenBitsFailsAsItsConversionDoes)
{
    // 65537 is 65536 + 1: cut to sixteen bits it would read 1 and switch the mode. The conversion
    // must throw instead.
    support::adminExec("UPDATE antrian_orq.t_resolusi SET otomatis=65537");
    try {
        startup::Pilih_Display();
        FAIL() << "the conversion should have failed";
    } catch (const platform::db::AppError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    // The error comes before the first visible step: no mode was changed and no board unloaded or
    // shown.
    EXPECT_TRUE(modes->changes.empty());
    EXPECT_TRUE(screens->calls.empty());
}

TEST_F(SelectorTest, MissingAwalxRowKeepsTheEarlierStats)
{
    support::adminExec("DELETE FROM antrian_orq.t_awalx");
    // An early day with the flag at 0 would normally start the download, so its absence below is
    // due to the missing row.
    at("2026-12-02 08:00:00");
    EXPECT_FALSE(select());
    EXPECT_EQ(startup::Stats_Awal, 0);
    // The update wanted to run but found no t_awalx row: no download, no end.
    EXPECT_EQ(startedPrograms(), std::vector<std::string>{"setting"});
}

// The selector does not catch the error itself; it must reach the caller with its kind intact, as
// the kind is what tells a missing table from other database errors.
TEST_F(SelectorTest, AMissingSettingsTableGoesToTheStartupsRepair)
{
    support::adminExec("DROP TABLE antrian_orq.t_autoupdate");
    try {
        startup::Pilih_Display();
        FAIL() << "the read should have failed";
    } catch (const platform::db::DbError& e) {
        EXPECT_EQ(e.kind(), platform::db::ErrorKind::TableMissing);
    }
}

TEST(ModeSwitch, TheFirstExactModeIsAppliedAndFailuresAreReported)
{
    support::Doubles doubles;
    auto modes = std::make_shared<support::FakeDisplayModes>();
    support::Installed<platform::os::DisplayModes> installed{platform::os::setDisplayModes, modes};
    // Ids 2 and 3 are the same mode, so the expected id 2 proves that the first match is taken; id
    // 1 differs from them in its bits alone.
    modes->available = {{1366, 768, 16, 1}, {1366, 768, 32, 2}, {1366, 768, 32, 3}, {1920, 1080, 32, 4}};
    // `result` is what the fake returns for the change. 0 is silent, 1 asks for a restart, -1 to
    // -4 each have their own message, and -5 is silent as well. The last two cases would return
    // -1, but their mode is not in the list, so no change is tried and no box appears.
    struct Case {
        int w, h, bits, result;
        unsigned long applied; // 0: none
        const char* message;
        platform::ui::Icon icon;
    } cases[] = {
        {1366, 768, 32, 0, 2, nullptr, platform::ui::Icon::None},
        {1366, 768, 32, 1, 2, "Komputer harus di-restart agar mode grafik dapat berfungsi!", platform::ui::Icon::Question},
        {1366, 768, 32, -1, 2, "Driver dari tampilan gagal memilih mode grafik!", platform::ui::Icon::Critical},
        {1366, 768, 32, -2, 2, "Mode grafik tidak mendukung!", platform::ui::Icon::Critical},
        {1366, 768, 32, -3, 2, "Tidak dapat menulis setting ke dalam registry", platform::ui::Icon::Critical},
        {1366, 768, 32, -4, 2, "Anda memasukkan data yang tidak valid!", platform::ui::Icon::Critical},
        {1366, 768, 32, -5, 2, nullptr, platform::ui::Icon::None},
        {1024, 768, 32, -1, 0, nullptr, platform::ui::Icon::None}, // no such mode: nothing at all
        {1920, 1080, 16, -1, 0, nullptr, platform::ui::Icon::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + std::to_string(c.result));
        modes->changes.clear();
        doubles.boxes->shown.clear();
        modes->result = c.result;
        startup::Ubah_Resolusi(static_cast<std::int16_t>(c.w), static_cast<std::int16_t>(c.h),
                               static_cast<std::int16_t>(c.bits));
        if (c.applied) {
            ASSERT_EQ(modes->changes.size(), 1u);
            // Width, height and bits are equal for ids 2 and 3, so only the id tells which entry
            // was applied.
            EXPECT_EQ(modes->changes[0].id, c.applied);
        } else {
            EXPECT_TRUE(modes->changes.empty());
        }
        if (c.message) {
            ASSERT_EQ(doubles.boxes->shown.size(), 1u);
            EXPECT_EQ(doubles.boxes->shown[0].text, c.message);
            EXPECT_EQ(doubles.boxes->shown[0].title, "Display");
            EXPECT_EQ(doubles.boxes->shown[0].icon, c.icon);
        } else {
            EXPECT_TRUE(doubles.boxes->shown.empty());
        }
    }
}

TEST(ModeSwitch, WithoutAnXDisplayThereIsNoMatchingMode)
{
    auto* display = std::getenv("DISPLAY");
    // Copied before unsetenv, since the pointer from getenv may no longer be valid once the
    // environment changes.
    std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    EXPECT_TRUE(platform::os::displayModes().modes().empty());
    // Puts the variable back for the tests that run later in the same process.
    if (!saved.empty())
        setenv("DISPLAY", saved.c_str(), 1);
}
