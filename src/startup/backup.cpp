#include "startup/backup.h"

#include "database/shared.h"
#include "platform/os/clock.h"
#include "platform/os/instance.h"
#include "platform/os/log.h"
#include "platform/os/os.h"
#include "platform/os/process.h"
#include "settings/config.h"

#include <QCoreApplication>
#include <QDate>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <set>

namespace fs = std::filesystem;

namespace startup {

using settings::config;
using settings::backupTempFile;

using database::kUserDb;
using database::kNamaDb;
namespace {

// The password reaches the dump tool in an options file, never on its
// command line. The file has no name in any folder: it lives in memory, the
// dump tool is handed it and opens it as /dev/fd/N, and it is gone when both
// processes have closed it, also when the board is killed during a dump.
class OptionsFile {
public:
    OptionsFile()
    {
        std::string escaped;
        for (char c : config().password) {
            if (c == '\\' || c == '"')
                escaped += '\\';
            escaped += c;
        }
        const std::string text = "[client]\npassword=\"" + escaped + "\"\n";
        // Close-on-exec: only the dump tool is handed it, no other program the
        // board starts meanwhile. The dump tool ignores an options file that
        // others may write.
        fd_ = ::memfd_create("display-dump-options", MFD_CLOEXEC);
        if (fd_ >= 0 && (::fchmod(fd_, 0600) != 0 ||
                         ::write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~OptionsFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OptionsFile(const OptionsFile&) = delete;
    OptionsFile& operator=(const OptionsFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    std::string path() const { return "/dev/fd/" + std::to_string(fd_); }

private:
    int fd_ = -1;
};

void say(const std::string& line) { platform::os::logLine(std::string("backup: ") + line); }

// Opens `path` (`flags` with O_CLOEXEC, `mode` for a file it makes), runs
// `use` on it and closes it; false (errno says why) when the open or `use`
// fails.
template <class Use>
bool withOpenFile(const std::string& path, int flags, mode_t mode, Use use)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const bool ok = use(fd);
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

// Why the file that the dump tool ended with holds no whole dump, to follow
// its name; empty when it does. A dump that ran to its end closes with the
// comment line "-- Dump completed".
std::string notWhole(const std::string& path)
{
    char tail[256];
    ssize_t got = -1;
    const bool read = withOpenFile(path, O_RDONLY, 0, [&](int fd) {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return false;
        const off_t from = std::max<off_t>(st.st_size - static_cast<off_t>(sizeof tail), 0);
        got = ::pread(fd, tail, sizeof tail, from);
        return got >= 0;
    });
    // A USB stick pulled during the dump: the tool wrote on into the detached
    // stick, but its file is gone from the folder.
    if (!read)
        return std::string("cannot be read back (") + std::strerror(errno) + ")";
    if (std::string_view(tail, static_cast<std::size_t>(got)).find("-- Dump completed") == std::string_view::npos)
        return "holds no whole dump (its closing line is missing)";
    return {};
}

// The dump and the day's file are readable by the board's account only: the
// queue data and the counters' password hashes must not be world-readable
// whatever the umask or folder. FAT and exFAT (a branch's USB stick) keep no
// modes: a mode change fails there (EPERM from the kernel's driver, ENOSYS
// through FUSE) or is taken and forgotten (exfat-fuse). The backup goes on
// there, and says once per folder that who may read it is the mount's choice.
class Privacy {
public:
    // Gives the open file `fd`, named `path`, mode 0600; false (errno says
    // why) when that fails on a file system that keeps modes.
    bool make(int fd, const std::string& path)
    {
        if (::fchmod(fd, 0600) != 0 && errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP)
            return false;
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return false;
        if ((st.st_mode & 07777) == 0600)
            return true;
        const std::string folder = fs::path(path).parent_path().string();
        if (saidFolders_.insert(folder).second)
            say(folder + " keeps no file modes: who may read the backup there is set by how it is mounted, not by "
                         "mode 0600");
        return true;
    }

    // The same for a file by its name.
    bool make(const std::string& path)
    {
        return withOpenFile(path, O_RDONLY, 0, [&](int fd) { return make(fd, path); });
    }

private:
    std::set<std::string> saidFolders_;
};

// Makes the new private file the dump tool writes into; false (errno says
// why) when it cannot be made.
bool makePrivateFile(const std::string& path, Privacy& privacy)
{
    return withOpenFile(path, O_WRONLY | O_CREAT | O_EXCL, 0600, [&](int fd) { return privacy.make(fd, path); });
}

std::string errorText(int error) { return std::strerror(error); }

// Writes what the file holds to its disk: a name given to it afterwards never
// stands for data that a power cut would lose. False (errno says why) when the
// disk cannot take it.
bool syncFile(const std::string& path)
{
    return withOpenFile(path, O_RDONLY, 0, [](int fd) { return ::fsync(fd) == 0; });
}

// Makes a new name in a folder last through a power cut.
void syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Copies `from` into the new private file `to`, to its disk; false (errno says
// why) when any of it could not be written.
bool copyWhole(const std::string& from, const std::string& to, Privacy& privacy)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        errno = error;
        return false;
    }
    bool ok = privacy.make(out, to);
    char buffer[65536];
    while (ok) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < got;) {
            const ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (put > 0)
                done += put;
            else if (put == 0 || errno != EINTR)
                ok = false;
        }
    }
    int error = ok ? 0 : errno;
    // A full disk may tell only now, when the data goes to it.
    if (ok && ::fsync(out) != 0) {
        ok = false;
        error = errno;
    }
    if (::close(out) != 0 && ok) {
        ok = false;
        error = errno;
    }
    ::close(in);
    errno = error;
    return ok;
}

// What link() says on a file system without hard links (FAT, exFAT).
bool noHardLinks(int error) { return error == EPERM || error == ENOSYS || error == EOPNOTSUPP; }

// Renames `from` to `target` unless `target` is there, where the file system
// cannot refuse to replace it by itself (FUSE): the look and the rename are
// made while this copy holds the single-copy lock, so that no other board of
// the PC names the day's file between the two. Another copy that holds the
// lock keeps it; this copy ends at its board's start, and its dump is dropped.
// 0 when renamed; -1 with errno otherwise, EEXIST when the name is taken.
int renameUnderLock(const std::string& from, const std::string& target)
{
    if (platform::os::instanceLock().anotherCopyRunning()) {
        say(target + " is not filed while another copy of the board runs");
        errno = EEXIST;
        return -1;
    }
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    if (errno != ENOENT)
        return -1;
    return std::rename(from.c_str(), target.c_str());
}

// Gives `from` the day's name unless the day has its file already; the first
// backup of a day stays, a later one is dropped. A hard link gives the name
// at once; a file system without hard links gets a rename that refuses to
// replace, or where it has none of that either, a rename under the
// single-copy lock. False (errno says why) when the name cannot be given.
bool nameOnce(const std::string& from, const std::string& target)
{
    int done = ::link(from.c_str(), target.c_str());
    if (done != 0 && noHardLinks(errno)) {
        done = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (done != 0 && (errno == EINVAL || errno == ENOSYS))
            done = renameUnderLock(from, target);
    }
    if (done == 0) {
        syncFolder(fs::path(target).parent_path());
        return true;
    }
    return errno == EEXIST;
}

// Whether the day's file `target` is there, whatever the letter case of its
// name: a folder copied from a Windows PC may hold 20261217.ZQSQL.
bool daysFileFound(const std::string& target)
{
    const fs::path path(target);
    return !platform::os::findIgnoringCase(path.parent_path().string(), path.filename().string()).empty();
}

// Whether the backup folder is there to take the dump; made when it is the
// built-in one. A folder that backup.folder names is never made: under the
// mount point of a USB stick that is not plugged in (an empty folder of the
// system disk) it would take the dump onto the system disk unseen, hidden
// again under the stick once it is back. One line says why there is none.
bool folderReady(const fs::path& folder)
{
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (fs::is_directory(status))
        return true;
    if (config().backupFolderNamed) {
        if (status.type() == fs::file_type::not_found)
            say("backup.folder " + folder.string() +
                " is missing (is its USB stick plugged in?); no backup is taken, and a folder that a setting names "
                "is never made");
        else
            say("backup.folder " + folder.string() + " cannot be used (" +
                (ec ? ec.message() : std::string("it is no folder")) + "); no backup is taken");
        return false;
    }
    fs::create_directories(folder, ec);
    if (ec) {
        say("cannot make the backup folder " + folder.string() + ": " + ec.message());
        return false;
    }
    ::chmod(folder.c_str(), 0700);
    return true;
}

// Files the whole dump under the day's name. The day's file is either whole
// or not there: the name is given only to a file that holds the complete
// dump, on its disk. A dump that lies on another file system is first copied
// under a temporary name beside the day's file; a copy cut off (a full disk)
// is removed.
void fileOnce(const std::string& temp, const std::string& target, Privacy& privacy)
{
    std::error_code ec;
    if (daysFileFound(target))
        return;
    if (!syncFile(temp)) {
        say("cannot write the dump " + temp + " to its disk: " + errorText(errno));
        return;
    }
    if (nameOnce(temp, target))
        return;
    if (errno != EXDEV) {
        say("cannot file " + target + ": " + errorText(errno));
        return;
    }
    const std::string part = target + ".part";
    fs::remove(part, ec); // left by a board that ended during a copy
    if (!copyWhole(temp, part, privacy)) {
        const int error = errno;
        fs::remove(part, ec);
        say("the copy of the dump to " + target + " was cut off (" + errorText(error) + "); the partial copy is removed");
        return;
    }
    if (!nameOnce(part, target))
        say("cannot file " + target + ": " + errorText(errno));
    fs::remove(part, ec);
}

} // namespace

std::string backupFileFor(const QDate& day)
{
    return config().backupFolder + "/" + day.toString("yyyyMMdd").toStdString() + ".zqsql";
}

void BackUp_Database()
{
    try {
        // Filed under the day the dump started, even when it ends after midnight.
        const std::string target = backupFileFor(platform::os::clock().now().date());
        const std::string temp = backupTempFile();
        const auto& cfg = config();

        if (!folderReady(cfg.backupFolder))
            return;
        std::error_code ec;
        fs::remove(temp, ec); // left by a board that ended during its dump
        // The day's first file stays: a start that finds it has nothing to
        // dump. Another copy of the board may file it during this dump; the
        // filing never replaces it.
        if (daysFileFound(target))
            return;
        Privacy privacy;
        if (!makePrivateFile(temp, privacy)) {
            say("cannot make " + temp + ": " + std::strerror(errno));
            return;
        }

        const OptionsFile options;
        if (!options.ok()) {
            say("cannot write the dump tool's options file");
            fs::remove(temp, ec);
            return;
        }
        // The setting is a command like every other: its first word is the
        // dump tool, the words after it are options of the tool. The options
        // file must be the tool's first option.
        platform::os::Argv argv = platform::os::splitCommand(cfg.dumpTool);
        const std::string command = argv.empty() ? "mariadb-dump" : cfg.dumpTool;
        if (argv.empty())
            argv = {command};
        argv.insert(argv.begin() + 1, "--defaults-extra-file=" + options.path());
        argv.insert(argv.end(), {"--user=" + std::string(kUserDb), "--host=" + cfg.server,
                                 "--port=" + std::to_string(cfg.port)});
        if (!cfg.socket.empty())
            argv.push_back("--socket=" + cfg.socket);
        argv.push_back("--result-file=" + temp);
        argv.push_back(kNamaDb);

        QCoreApplication::processEvents();
        // In 64 bits and bounded: no setting may overflow the milliseconds,
        // end every dump at once (0) or wait for ever (negative).
        const int timeoutMs = static_cast<int>(
            std::clamp(cfg.backupTimeoutSeconds * 1000LL, 1000LL, static_cast<long long>(INT_MAX)));
        const auto run = platform::os::launcher().runAndWait(argv, timeoutMs, {options.fd()});

        if (!run.started)
            say("the dump tool " + platform::os::commandProgram(command) + " did not start" +
                platform::os::startFailureReason(run.startError));
        else if (run.timedOut)
            say("the dump did not finish in time");
        else if (run.exitCode != 0) {
            const std::string why = platform::os::hidingOptionValues(run.lastErrorLine, command);
            say("the dump failed (exit code " + std::to_string(run.exitCode) + ")" + (why.empty() ? "" : ": " + why));
        } else if (const std::string why = notWhole(temp); !why.empty())
            say("the dump tool ended without an error, but its file " + temp + " " + why + "; nothing is filed");
        else if (!privacy.make(temp)) // the tool may have made the file anew
            say("cannot make " + temp + " private: " + std::strerror(errno));
        else
            fileOnce(temp, target, privacy);
        fs::remove(temp, ec);
    } catch (const std::exception& e) {
        say(e.what());
    }
}

} // namespace startup
