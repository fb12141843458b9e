#include "platform/os/clock.h"
#include "platform/os/instance.h"
#include "platform/os/process.h"
#include "platform/os/settings.h"
#include "settings/config.h"
#include "startup/backup.h"
#include "startup/entry.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"
#include "support/text.h"
#include "support/usb_stick.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

namespace fs = std::filesystem;
using support::readFile;

namespace {

struct BackupTest : ::testing::Test {
    void SetUp() override
    {
        support::freshDatabase();
        fs::remove_all(folder());
    }
    void TearDown() override { startup::resetRunState(); }
    static fs::path folder() { return settings::config().backupFolder; }
    fs::path today() { return startup::backupFileFor(clock->now().date()); }

    support::Doubles doubles;
    std::shared_ptr<platform::os::FixedClock> clock =
        std::make_shared<platform::os::FixedClock>(QDateTime(QDate(2026, 12, 17), QTime(23, 59, 58)));
    support::Installed<platform::os::Clock> installedClock{platform::os::setClock, clock};
};

} // namespace

TEST_F(BackupTest, TheDaysFirstDumpIsFiledAndKept)
{
    startup::BackUp_Database();
    ASSERT_EQ(today().filename(), "20261217.zqsql");
    ASSERT_TRUE(fs::exists(today()));
    const auto first = readFile(today());
    EXPECT_NE(first.find("CREATE TABLE `t_antri`"), std::string::npos);
    EXPECT_NE(first.find("-- Dump completed"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder() / "dbmelati.sql"));
    struct stat st {};
    ASSERT_EQ(stat(folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A later start the same day keeps the first.
    support::adminExec("INSERT INTO antrian_orq.t_antri (no_antri, loket) VALUES (77, 'Teller')");
    startup::BackUp_Database();
    EXPECT_EQ(readFile(today()), first);
    EXPECT_FALSE(fs::exists(folder() / "dbmelati.sql"));

    // The next day gets its own file.
    clock->set(QDateTime(QDate(2026, 12, 18), QTime(0, 0, 1)));
    startup::BackUp_Database();
    EXPECT_TRUE(fs::exists(folder() / "20261218.zqsql"));
}

TEST_F(BackupTest, AFailedDumpLeavesNoFileAndNoTemporaryFile)
{
    fs::create_directories(folder());
    std::ofstream(folder() / "dbmelati.sql") << "left over from an earlier run";
    settings::config().password = "not-the-password";
    startup::BackUp_Database();
    EXPECT_FALSE(fs::exists(today()));
    EXPECT_FALSE(fs::exists(folder() / "dbmelati.sql"));

    // A later start the same day can still take a good one.
    settings::config().password = support::adminQuery("SELECT 'velokrimasudanto'").text(std::size_t{0});
    startup::BackUp_Database();
    EXPECT_TRUE(fs::exists(today()));
}

TEST_F(BackupTest, AMissingDumpToolChangesNothing)
{
    settings::config().dumpTool = "/nonexistent/mariadb-dump";
    testing::internal::CaptureStderr();
    startup::BackUp_Database();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Display: backup: the dump tool /nonexistent/mariadb-dump did not start (No such file or directory)\n");
    EXPECT_FALSE(fs::exists(today()));
    EXPECT_TRUE(doubles.boxes->shown.empty());
}

TEST_F(BackupTest, ThePasswordNeverStandsInTheDumpToolsArguments)
{
    // A dump tool that notes its arguments, then dumps for real.
    fs::path tool = fs::path(folder()).parent_path() / "recording-dump";
    fs::path args = fs::path(folder()).parent_path() / "dump-args.txt";
    std::ofstream(tool) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << args.string() << "'\nexec mariadb-dump \"$@\"\n";
    fs::permissions(tool, fs::perms::owner_all);
    settings::config().password = "velokrimasudanto";
    settings::config().dumpTool = tool.string();
    startup::BackUp_Database();
    ASSERT_TRUE(fs::exists(today()));
    const auto seen = readFile(args);
    EXPECT_NE(seen.find("--user=lorvamedia"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("velokrimasudanto"), std::string::npos) << seen;
    // The options file that carried it is gone.
    EXPECT_EQ(seen.find("--defaults-extra-file="), 0u);
    auto options = seen.substr(std::string("--defaults-extra-file=").size());
    options = options.substr(0, options.find('\n'));
    EXPECT_FALSE(fs::exists(options)) << options;
}

// The day's file is readable by the board's account only, also in a folder
// that already exists and is open to others, whatever the umask.
TEST_F(BackupTest, TheDaysFileIsPrivateInAnyFolder)
{
    fs::create_directories(folder());
    fs::permissions(folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    const mode_t old = umask(022);
    startup::BackUp_Database();
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat(today().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// backup.dump_tool is a command like every other, written the README's way
// (quotes keep a word, a comment follows): its first word is the tool, the
// rest are the tool's options. The password's options file has no name in
// any folder, so a board killed during the dump leaves nothing behind.
TEST_F(BackupTest, TheDumpToolIsACommandAndItsOptionsFileHasNoName)
{
    const fs::path dir = fs::path(folder()).parent_path() / "dump tools";
    fs::create_directories(dir);
    const fs::path tool = dir / "recording dump";
    std::ofstream(tool) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir / "args").string() << "'\n"
                        << "readlink \"${1#--defaults-extra-file=}\" > '" << (dir / "link").string() << "'\n"
                        << "exec mariadb-dump \"$@\"\n";
    fs::permissions(tool, fs::perms::owner_all);
    const auto settings = platform::os::SettingsFile::parse(
        "[backup]\ndump_tool = \"" + tool.string() + "\" --single-transaction   ; run as an argument list\n");
    settings::config().dumpTool = settings.get("backup.dump_tool", "");
    settings::config().password = "velokrimasudanto";
    startup::BackUp_Database();
    ASSERT_TRUE(fs::exists(today()));
    const auto args = readFile(dir / "args");
    EXPECT_EQ(args.rfind("--defaults-extra-file=/dev/fd/", 0), 0u) << args;
    EXPECT_NE(args.find("\n--single-transaction\n--user=lorvamedia\n"), std::string::npos) << args;
    EXPECT_EQ(readFile(dir / "link").rfind("/memfd:", 0), 0u) << readFile(dir / "link");
}

// The dump's time limit is counted in milliseconds without overflow, even
// for a number far past what the settings file accepts (the sanitizer build
// stops at an overflow).
TEST_F(BackupTest, ATimeLimitPastTheSettingsRangeStillLetsTheDumpFinish)
{
    const int saved = settings::config().backupTimeoutSeconds;
    settings::config().backupTimeoutSeconds = std::numeric_limits<int>::max();
    startup::BackUp_Database();
    settings::config().backupTimeoutSeconds = saved;
    EXPECT_TRUE(fs::exists(today()));
}

// A dump kept on another file system than the backup folder (a RAM disk, a
// second disk) is copied across. A copy cut off by a full disk never stands
// under the day's name: it is removed and said once, and a later start of the
// day can still take the day's backup. The disk fills up for real: the
// board's own files may not grow past 16 KiB, as on a small full disk (the
// dump tool lifts that for itself, it writes to the other file system).
TEST_F(BackupTest, ACopyCutOffByAFullDiskIsRemovedAndSaidOnce)
{
    const fs::path otherDisk = "/dev/shm";
    fs::create_directories(folder());
    struct stat a {}, b {};
    if (stat(otherDisk.c_str(), &a) != 0 || stat(folder().c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system for the dump here";
    const fs::path temp = otherDisk / ("display-backup-" + std::to_string(getpid()) + ".sql");
    const fs::path tool = folder().parent_path() / "dump-beyond-the-limit";
    std::ofstream(tool) << "#!/bin/sh\nulimit -S -f unlimited\nexec mariadb-dump \"$@\"\n";
    fs::permissions(tool, fs::perms::owner_all);
    settings::config().backupTempFile = temp.string();
    settings::config().dumpTool = tool.string();
    // Enough rows that the dump is well past what the folder takes.
    for (int i = 0; i < 300; ++i)
        support::adminExec("INSERT INTO antrian_orq.t_antri (no_antri, loket, nama) VALUES (" + std::to_string(i) +
                           ", 'Teller', 'Budi Santoso')");

    constexpr rlim_t kRoom = 16384;
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    ASSERT_TRUE(saved.rlim_max == RLIM_INFINITY || saved.rlim_max > kRoom) << "the limit cannot be lifted again";
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails, as on a full disk
    rlimit small = saved;
    small.rlim_cur = kRoom;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    startup::BackUp_Database();
    const std::string err = testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_FALSE(fs::exists(today())) << fs::file_size(today()) << " bytes under the day's name";
    EXPECT_TRUE(fs::is_empty(folder())) << "nothing of the copy is left";
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(err, "Display: backup: the copy of the dump to " + today().string() +
                       " was cut off (File too large); the partial copy is removed\n");

    // With room again, the day gets its whole backup.
    startup::BackUp_Database();
    ASSERT_TRUE(fs::exists(today()));
    EXPECT_NE(readFile(today()).find("-- Dump completed"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1) << "the day's file only";
    EXPECT_FALSE(fs::exists(temp));
}

// A folder that cannot be made is said as such, with the reason, once; no
// dump is taken.
TEST_F(BackupTest, ABackupFolderThatCannotBeMadeIsSaidWithItsReason)
{
    // A file where the folder's parent should be: no account, not even root,
    // can make a folder inside it.
    const fs::path notAFolder = folder().parent_path() / "backup-parent-is-a-file";
    std::ofstream(notAFolder) << "a file";
    settings::config().backupFolder = (notAFolder / "sub").string();
    testing::internal::CaptureStderr();
    startup::BackUp_Database();
    const std::string err = testing::internal::GetCapturedStderr();
    fs::remove(notAFolder);
    EXPECT_EQ(err, "Display: backup: cannot make the backup folder " + (notAFolder / "sub").string() +
                       ": Not a directory\n");
}

namespace {

// The line a backup into a folder without file modes writes, once.
std::string noModesLine(const fs::path& folder)
{
    return "Display: backup: " + folder.string() +
           " keeps no file modes: who may read the backup there is set by how it is mounted, not by mode 0600\n";
}

// The file holds a whole dump: it ends with the dump tool's closing line.
bool wholeDump(const fs::path& file)
{
    const std::string text = readFile(file);
    return text.find("CREATE TABLE `t_antri`") != std::string::npos &&
           text.find("-- Dump completed", text.size() > 200 ? text.size() - 200 : 0) != std::string::npos;
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct UsbBackupTest : BackupTest, testing::WithParamInterface<support::UsbStick::Kind> {};

} // namespace

// A branch's backup folder is often a USB stick, FAT32 or exFAT, mounted here
// for real: no hard links, no file modes. The day's file is still whole or not
// there, the first of the day stays, nothing else is left in the folder, and
// the missing modes are said once by a start that writes there, naming the
// folder; with the dump inside the folder (the default) and on another disk
// alike.
TEST_P(UsbBackupTest, TheDaysFileLandsWholeOnTheStickAndTheFirstStays)
{
    const support::UsbStick stick(GetParam());
    if (!stick.mounted())
        GTEST_SKIP() << "no " << support::UsbStick::name(GetParam()) << " here: " << stick.whyNot();
    const fs::path otherDisk = folder().parent_path() / "dump-elsewhere";
    fs::remove_all(otherDisk);
    fs::create_directories(otherDisk);
    for (const bool tempElsewhere : {false, true}) {
        SCOPED_TRACE(tempElsewhere ? "the dump on another disk" : "the dump inside the folder");
        const fs::path sub = stick.dir() / (tempElsewhere ? "elsewhere" : "inside") / "sub";
        settings::config().backupFolder = sub.string();
        settings::config().backupTempFile = tempElsewhere ? (otherDisk / "dbmelati.sql").string() : "";
        const fs::path day = today();

        testing::internal::CaptureStderr();
        startup::BackUp_Database();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), noModesLine(sub));
        ASSERT_TRUE(fs::exists(day));
        EXPECT_TRUE(wholeDump(day));
        EXPECT_EQ(namesIn(sub), std::vector<std::string>{"20261217.zqsql"});
        EXPECT_TRUE(fs::is_empty(otherDisk));
        const std::string first = readFile(day);

        // A later start the same day, with one row more, keeps the first
        // and writes nothing onto the stick.
        support::adminExec("INSERT INTO antrian_orq.t_antri (no_antri, loket) VALUES (77, 'Teller')");
        testing::internal::CaptureStderr();
        startup::BackUp_Database();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(readFile(day), first);
        EXPECT_EQ(namesIn(sub), std::vector<std::string>{"20261217.zqsql"});
        EXPECT_TRUE(fs::is_empty(otherDisk));
        support::adminExec("DELETE FROM antrian_orq.t_antri WHERE no_antri = 77");
    }
}

INSTANTIATE_TEST_SUITE_P(FatAndExfat, UsbBackupTest,
                         testing::Values(support::UsbStick::Kind::Fat32, support::UsbStick::Kind::ExFat),
                         [](const auto& param) { return std::string(support::UsbStick::name(param.param)); });

// Where the file system cannot refuse to replace a name (FUSE), the day's name
// is given while this copy holds the single-copy lock: while another copy
// holds it, this copy's dump is not filed and nothing is left; once the lock
// is free, it is.
TEST_F(BackupTest, OnAStickTheDaysNameWaitsForTheSingleCopyLock)
{
    const support::UsbStick stick(support::UsbStick::Kind::Fat32);
    if (!stick.mounted())
        GTEST_SKIP() << "no FAT32 here: " << stick.whyNot();
    const fs::path lockFile = folder().parent_path() / "backup-test.lock";
    const fs::path sub = stick.dir() / "sub";
    settings::config().backupFolder = sub.string();
    const int other = ::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0); // another copy's lock
    support::Installed<platform::os::InstanceLock> lock{platform::os::setInstanceLock,
                                                         std::make_shared<platform::os::FileInstanceLock>(lockFile)};

    testing::internal::CaptureStderr();
    startup::BackUp_Database();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              noModesLine(sub) + "Display: another copy of the board already runs on this PC (it holds " +
                  lockFile.string() + "); this copy ends\nDisplay: backup: " + today().string() +
                  " is not filed while another copy of the board runs\n");
    EXPECT_TRUE(fs::is_empty(sub));

    ::close(other);
    testing::internal::CaptureStderr();
    startup::BackUp_Database();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), noModesLine(sub));
    ASSERT_TRUE(fs::exists(today()));
    EXPECT_TRUE(wholeDump(today()));
    EXPECT_FALSE(platform::os::instanceLock().anotherCopyRunning()) << "this copy holds the lock now";
}

namespace {
// A folder where link() fails as on FAT or exFAT, on a file system that has
// a rename refusing to replace (as the kernel's own FAT and exFAT drivers do).
std::atomic<bool> linksRefused{false};

// The moment at which the day's first file appears, filed by another board of
// the PC after this backup looked for it and before it names its whole dump:
// when a hard link of the dump has failed, or when the file system has then
// refused a rename that never replaces (FUSE), each time right before the
// backup names the dump another way.
enum class Appears { Never, AfterFailedLink, AfterRefusedNoReplace };
std::atomic<Appears> appears{Appears::Never};
const std::string kFiledMeanwhile = "-- the day's first backup, filed by another board\n";

// Files the day's first file under `to`, once, when `now` is its moment and
// the dump `from` is being named in the same folder.
void fileMeanwhile(Appears now, const char* from, const char* to)
{
    if (appears != now || fs::path(from).parent_path() != fs::path(to).parent_path())
        return;
    const int error = errno;
    if (const int fd = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); fd >= 0) {
        (void)!::write(fd, kFiledMeanwhile.data(), kFiledMeanwhile.size());
        ::close(fd);
    }
    appears = Appears::Never;
    errno = error;
}
} // namespace

extern "C" int link(const char* from, const char* to) noexcept
{
    int done = -1;
    if (linksRefused)
        errno = EPERM;
    else
        done = static_cast<int>(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
    if (done != 0)
        fileMeanwhile(Appears::AfterFailedLink, from, to);
    return done;
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept
{
    const int done = static_cast<int>(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
    if (done != 0 && (errno == EINVAL || errno == ENOSYS))
        fileMeanwhile(Appears::AfterRefusedNoReplace, from, to);
    return done;
}

// A day's file that appears while the dump is being named is
// FiledMeanwhileTest's case; here a second backup of the day finds the first.
TEST_F(BackupTest, WithoutHardLinksTheDumpIsNamedByARenameAndALaterOneDropped)
{
    linksRefused = true;
    testing::internal::CaptureStderr();
    startup::BackUp_Database();
    const std::string first = readFile(today());
    support::adminExec("INSERT INTO antrian_orq.t_antri (no_antri, loket) VALUES (77, 'Teller')");
    startup::BackUp_Database();
    const std::string err = testing::internal::GetCapturedStderr();
    linksRefused = false;
    EXPECT_EQ(err, "");
    EXPECT_TRUE(wholeDump(today()));
    EXPECT_EQ(readFile(today()), first);
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"20261217.zqsql"});
    struct stat st {};
    ASSERT_EQ(stat(today().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

namespace {

// Where the day's file is named: a folder without hard links on a file system
// that refuses to replace by itself, or a real FAT32 or exFAT stick.
enum class Where { RefusedLinks, Fat32, ExFat };

struct FiledMeanwhileTest : BackupTest, testing::WithParamInterface<Where> {};

} // namespace

// The day's first file may appear after this backup found none, while its
// dump is still to be named (another board of the PC filed it meanwhile).
// It stays as it is, and nothing of this backup is left, with the dump
// inside the folder (the default) and outside it, at each moment it may
// appear where the folder lies.
TEST_P(FiledMeanwhileTest, TheDaysFirstFileStaysWhenItAppearsBeforeTheNaming)
{
    std::optional<support::UsbStick> stick;
    fs::path base = folder().parent_path() / "filed-meanwhile";
    if (GetParam() != Where::RefusedLinks) {
        const auto kind = GetParam() == Where::Fat32 ? support::UsbStick::Kind::Fat32 : support::UsbStick::Kind::ExFat;
        stick.emplace(kind);
        if (!stick->mounted())
            GTEST_SKIP() << "no " << support::UsbStick::name(kind) << " here: " << stick->whyNot();
        base = stick->dir();
    }
    fs::create_directories(base);
    // The dump outside the folder lies on another file system, whence it is
    // copied into the folder first.
    fs::path outside;
    for (const fs::path& disk : {fs::path("/dev/shm"), folder().parent_path()}) {
        struct stat a {}, b {};
        if (outside.empty() && stat(disk.c_str(), &a) == 0 && stat(base.c_str(), &b) == 0 && a.st_dev != b.st_dev)
            outside = disk / ("display-dump-outside-" + std::to_string(getpid()));
    }
    if (outside.empty())
        GTEST_SKIP() << "no second file system for the dump here";
    fs::remove_all(outside);
    fs::create_directories(outside);
    // A file system that keeps no hard links but refuses to replace by itself
    // never comes to the look before a rename.
    std::vector<Appears> moments = {Appears::AfterFailedLink};
    if (stick)
        moments.push_back(Appears::AfterRefusedNoReplace);
    linksRefused = GetParam() == Where::RefusedLinks;
    for (const Appears moment : moments)
        for (const bool dumpOutside : {false, true}) {
            SCOPED_TRACE(std::string(moment == Appears::AfterFailedLink ? "after the failed link"
                                                                        : "after the refused no-replace rename") +
                         (dumpOutside ? ", the dump outside the folder" : ", the dump inside the folder"));
            const fs::path sub = base / (dumpOutside ? "outside" : "inside") / "sub";
            fs::remove_all(sub);
            settings::config().backupFolder = sub.string();
            settings::config().backupTempFile = dumpOutside ? (outside / "dbmelati.sql").string() : "";
            appears = moment;
            testing::internal::CaptureStderr();
            startup::BackUp_Database();
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(appears, Appears::Never) << "the backup never came to that moment";
            appears = Appears::Never;
            EXPECT_EQ(err, stick ? noModesLine(sub) : "");
            EXPECT_EQ(readFile(today()), kFiledMeanwhile);
            EXPECT_EQ(namesIn(sub), std::vector<std::string>{today().filename().string()});
            EXPECT_TRUE(fs::is_empty(outside));
        }
    linksRefused = false;
    fs::remove_all(outside);
}

INSTANTIATE_TEST_SUITE_P(EveryWayOfNaming, FiledMeanwhileTest,
                         testing::Values(Where::RefusedLinks, Where::Fat32, Where::ExFat), [](const auto& param) {
                             return std::string(param.param == Where::RefusedLinks ? "RefusedLinks"
                                                : param.param == Where::Fat32      ? "FAT32"
                                                                                   : "exFAT");
                         });

// A line that names a command names its program only, whatever the setting
// glued to it: an open quote, a quote inside the first word, a password=
// form in it. No line of the settings check, the backup or the launcher holds
// the secret.
TEST_F(BackupTest, NoLineHoldsWhatFollowsTheProgramOfACommand)
{
    const struct Case {
        std::string value;   // as written in Display.ini
        std::string program; // as the lines name it
        bool openQuote;
    } cases[] = {
        {"\"mariadb-dump --password=s3cret --single-transaction", "mariadb-dump...", true},
        {"mariadb-dump\"--password=s3cret", "mariadb-dump...", true},
        {"mariadb-dump\"--password=s3cret\" --single-transaction", "mariadb-dump...", false},
        {"\"mariadb-dump --password=s3cret\" --single-transaction", "mariadb-dump...", false},
        {"mariadb-dump--password=s3cret", "mariadb-dump--password...", false},
        {"--password=s3cret mariadb-dump", "--password...", false},
        {"password=s3cret", "password...", false},
        {"\"/opt/dump tools/mariadb-dump\" \"--password=s3cret", "/opt/dump...", true},
        // Pasted from a web page or a chat: a no-break space, a vertical tab
        // or another byte that is not printable ASCII ends the program's name.
        {"mariadb-dump\xC2\xA0-ps3cret --single-transaction", "mariadb-dump...", false},
        {"mariadb-dump\v-ps3cret", "mariadb-dump...", false},
        {"mariadb-dump\x1B[8m -ps3cret", "mariadb-dump...", false},
        {"mariadb-dump\xC2\xA0\"-ps3cret", "mariadb-dump...", true},
    };
    doubles.launcher->canStart = false;
    doubles.launcher->failure = ENOENT;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const auto file = platform::os::SettingsFile::parse(
            "[backup]\ndump_tool = " + c.value + "\n[power]\nshutdown_command = " + c.value +
                "\n[paths]\nsettings_program = " + c.value + "\n",
            "Display.ini");
        testing::internal::CaptureStderr();
        const settings::Config read = settings::configFrom(file);
        settings::config().dumpTool = read.dumpTool;
        startup::BackUp_Database();
        platform::os::startCommand(read.shutdownCommand, "shutdown command");
        platform::os::startCommand(platform::os::Argv{read.settingsProgram}, "settings program");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("s3cret"), std::string::npos) << err;
        std::string expected;
        if (c.openQuote)
            for (const char* key : {"backup.dump_tool", "power.shutdown_command"})
                expected += "Display: settings Display.ini: line " +
                            std::string(key[0] == 'b' ? "2" : "4") + ": " + key + " (program " + c.program +
                            ") has a double quote that is never closed; it is run as if closed at the end\n";
        expected += "Display: backup: the dump tool " + c.program + " did not start (No such file or directory)\n";
        for (const char* what : {"shutdown command", "settings program"})
            expected += "Display: the " + std::string(what) + " " + c.program +
                        " could not be started (No such file or directory)\n";
        EXPECT_EQ(err, expected);
    }
}

// The real dump tool quotes an option it refuses, value and all: the line
// that names the failure keeps the tool's words but none of the values of
// the setting's options that can hold a password. The tool's own words (an
// error number, a host, an option it refuses) reach the line whole, whatever
// the values of the other options.
TEST_F(BackupTest, TheDumpToolsOwnWordsNeverCarryTheValuesOfItsOptions)
{
    const struct Case {
        std::string dumpTool;
        std::string shown; // what the line keeps of the tool's words
        bool wrongPassword = false;
    } cases[] = {
        {"mariadb-dump --pasword=s3cret", "unknown variable 'pasword=...'"},
        // A value inside a longer one ("root" in the password) hides nothing of it.
        {"mariadb-dump --user=root --pasword=s3cret_root", "unknown variable 'pasword=...'"},
        {"mariadb-dump --single-transaction --no-such-option s3cret", "unknown option '--no-such-option'"},
        {"mariadb-dump --net-buffer-length=1 -j", "unknown option '-j'"},
        // The options file gives a password the server refuses.
        {"mariadb-dump --net-buffer-length=1 --protocol=tcp",
         "Got error: 1045: \"Access denied for user 'lorvamedia'@'localhost' (using password: YES)\"", true},
    };
    const std::string password = settings::config().password;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dumpTool);
        settings::config().dumpTool = c.dumpTool;
        settings::config().password = c.wrongPassword ? "not-the-s3cret" : password;
        testing::internal::CaptureStderr();
        startup::BackUp_Database();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(support::logLinesWith(err, {"backup: the dump failed (exit code", c.shown}), 1) << err;
        EXPECT_EQ(err.find("s3cret"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(today()));
    }
}

namespace {

// The settings as the board reads them from a branch's Display.ini that names
// `folder` for the backup, over the tests' own server.
void readSettingsNaming(const fs::path& folder)
{
    const auto file = platform::os::SettingsFile::parse(
        "[database]\nport = " + std::to_string(support::server().port) + "\nsocket = \"" + support::server().socket +
        "\"\n[backup]\nfolder = \"" + folder.string() + "\"\n");
    settings::config() = settings::configFrom(file);
}

// The tests' own folder on the system disk, whatever backup folder a test names.
fs::path testsFolder() { return fs::path(support::server().dataDir).parent_path(); }

// A dump tool, a shell script of `body`, in the tests' folder; `body` finds
// the file the dump goes to in $f.
std::string dumpToolDoing(const std::string& name, const std::string& body)
{
    const fs::path tool = testsFolder() / name;
    std::ofstream(tool) << "#!/bin/sh\nfor a in \"$@\"; do case \"$a\" in --result-file=*) f=\"${a#--result-file=}\";; "
                           "esac; done\n"
                        << body << "\n";
    fs::permissions(tool, fs::perms::owner_all);
    return tool.string();
}

// Where a test's backup folder lies: a folder of the system disk, or a real
// FAT32 or exFAT stick.
enum class Medium { SystemDisk, Fat32, ExFat };

struct MediumTest : BackupTest, testing::WithParamInterface<Medium> {
    // The medium's top folder, empty: a new folder of the system disk, or the
    // stick's top folder; an empty path when there is no such stick here.
    fs::path top()
    {
        if (GetParam() == Medium::SystemDisk) {
            const fs::path dir = testsFolder() / "system-disk";
            fs::remove_all(dir);
            fs::create_directories(dir);
            return dir;
        }
        stick.emplace(GetParam() == Medium::Fat32 ? support::UsbStick::Kind::Fat32 : support::UsbStick::Kind::ExFat);
        return stick->mounted() ? stick->dir() : fs::path();
    }
    std::optional<support::UsbStick> stick;
};

std::string mediumName(const testing::TestParamInfo<Medium>& param)
{
    return param.param == Medium::SystemDisk ? "SystemDisk" : param.param == Medium::Fat32 ? "FAT32" : "exFAT";
}

} // namespace

// A folder that backup.folder names is never made: under the mount point of a
// USB stick not plugged in (an empty folder of the system disk) it would take
// the day's dump onto the system disk unseen, hidden again once the stick is
// back. The start says so in one line, naming the setting and the folder, and
// takes no backup; with the folder there again, it takes the day's.
TEST_P(MediumTest, AFolderThatASettingNamesIsNeverMade)
{
    const fs::path mountPoint = top();
    if (mountPoint.empty())
        GTEST_SKIP() << "no stick here: " << stick->whyNot();
    const fs::path sub = mountPoint / "sub";
    readSettingsNaming(sub);
    testing::internal::CaptureStderr();
    startup::BackUp_Database();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Display: backup: backup.folder " + sub.string() +
                  " is missing (is its USB stick plugged in?); no backup is taken, and a folder that a setting "
                  "names is never made\n");
    EXPECT_TRUE(fs::is_empty(mountPoint)) << "nothing is written under the mount point";

    // The stick back, with its folder.
    fs::create_directory(sub);
    testing::internal::CaptureStderr();
    startup::BackUp_Database();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), GetParam() == Medium::SystemDisk ? "" : noModesLine(sub));
    EXPECT_TRUE(wholeDump(today()));
    EXPECT_EQ(namesIn(sub), std::vector<std::string>{"20261217.zqsql"});
}

// A later start of the day finds the day's file, whatever the letter case of
// its name (a folder copied from a Windows PC), and starts no dump at all: a
// dump of the whole database would be written and dropped at every start, or
// fail on a stick that holds the day's file and little room besides.
TEST_P(MediumTest, AStartThatFindsTheDaysFileInAnyLetterCaseStartsNoDump)
{
    const fs::path top = this->top();
    if (top.empty())
        GTEST_SKIP() << "no stick here: " << stick->whyNot();
    const fs::path sub = top / "sub";
    const fs::path starts = testsFolder() / "dump-starts";
    readSettingsNaming(sub);
    settings::config().dumpTool = dumpToolDoing("noting-dump", "echo started >> '" + starts.string() +
                                                                   "'\nexec mariadb-dump \"$@\"");
    const std::string first = "-- the day's first backup\n";
    for (const char* name : {"20261217.zqsql", "20261217.ZQSQL", "20261217.Zqsql"}) {
        SCOPED_TRACE(name);
        fs::remove_all(sub);
        fs::create_directory(sub);
        std::ofstream(sub / name) << first;
        fs::remove(starts);
        testing::internal::CaptureStderr();
        startup::BackUp_Database();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(fs::exists(starts)) << "the dump tool was started";
        EXPECT_EQ(namesIn(sub), std::vector<std::string>{name});
        EXPECT_EQ(readFile(sub / name), first);
    }
    // The day before's file is no day's file.
    fs::remove_all(sub);
    fs::create_directory(sub);
    std::ofstream(sub / "20261216.ZQSQL") << first;
    testing::internal::CaptureStderr();
    startup::BackUp_Database();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::exists(starts));
    EXPECT_TRUE(wholeDump(today()));
}

INSTANTIATE_TEST_SUITE_P(DiskAndSticks, MediumTest, testing::Values(Medium::SystemDisk, Medium::Fat32, Medium::ExFat),
                         mediumName);

// A stick pulled while the dump runs (umount -l): the dump tool writes on into
// the detached stick and ends without an error, but its file can no longer be
// read back. The line says so with the reason; nothing is filed, and nothing
// is written under the mount point, now an empty folder of the system disk.
// The dump tool pulls the stick itself as its dump ends, which makes the
// moment certain.
TEST_P(UsbBackupTest, AStickPulledDuringTheDumpIsSaidWithTheReason)
{
    const support::UsbStick stick(GetParam());
    if (!stick.mounted())
        GTEST_SKIP() << "no " << support::UsbStick::name(GetParam()) << " here: " << stick.whyNot();
    const fs::path sub = stick.dir() / "sub";
    fs::create_directory(sub);
    readSettingsNaming(sub);
    settings::config().dumpTool = dumpToolDoing(
        "pulling-dump", "mariadb-dump \"$@\"\nstatus=$?\numount -l '" + stick.dir().string() + "'\nexit $status");
    testing::internal::CaptureStderr();
    startup::BackUp_Database();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              noModesLine(sub) + "Display: backup: the dump tool ended without an error, but its file " +
                  (sub / "dbmelati.sql").string() +
                  " cannot be read back (No such file or directory); nothing is filed\n");
    EXPECT_TRUE(fs::is_empty(stick.dir()));
    EXPECT_FALSE(fs::exists(today()));
}

// A dump tool that ends without a word never leaves the line without a
// reason: a cut dump behind an exit code of 0 is said as such, and a failure
// that the tool did not explain names its exit code alone. Nothing is filed.
TEST_F(BackupTest, ADumpThatEndsWithoutAWordIsSaidWithWhatWasWrong)
{
    const struct Case {
        const char* tool;
        std::string line;
    } cases[] = {
        {"printf 'CREATE TABLE' > \"$f\"\nexit 0",
         "the dump tool ended without an error, but its file " + settings::backupTempFile() +
             " holds no whole dump (its closing line is missing); nothing is filed"},
        {"exit 3", "the dump failed (exit code 3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        settings::config().dumpTool = dumpToolDoing("silent-dump", c.tool);
        testing::internal::CaptureStderr();
        startup::BackUp_Database();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Display: backup: " + c.line + "\n");
        EXPECT_EQ(namesIn(folder()), std::vector<std::string>{});
    }
}
