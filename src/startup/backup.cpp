#include "startup/backup.h"

#include "database/shared.h"
#include "platform/os/clock.h"
#include "platform/os/log.h"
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
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace startup {

using settings::config;
using settings::backupTempFile;

using database::kUserDb;
using database::kNamaDb;
namespace {

// A dump that ran to its end closes with this comment line.
bool dumpCompleted(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    auto size = static_cast<std::streamoff>(in.tellg());
    std::streamoff from = size > 256 ? size - 256 : 0;
    in.seekg(from);
    std::string tail((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return tail.find("-- Dump completed") != std::string::npos;
}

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

// The dump goes into a file that only the board's account can read, made
// before the dump tool writes into it: the queue data and the counters'
// password hashes must not be world-readable whatever the umask or folder.
bool makePrivateFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

void say(const std::string& line) { platform::os::logLine(std::string("backup: ") + line); }

// The day's first backup stays; a later one of the same day is dropped.
void fileOnce(const std::string& temp, const std::string& target)
{
    if (::link(temp.c_str(), target.c_str()) == 0 || errno == EEXIST)
        return;
    if (errno == EXDEV) { // the temporary file lies on another file system
        std::error_code ec;
        fs::copy_file(temp, target, fs::copy_options::none, ec);
        if (!ec)
            ::chmod(target.c_str(), 0600);
        if (!ec || ec == std::errc::file_exists)
            return;
        say("cannot file " + target + ": " + ec.message());
        return;
    }
    say("cannot file " + target + ": " + std::strerror(errno));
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

        std::error_code ec;
        fs::path folder = config().backupFolder;
        if (!fs::exists(folder, ec)) {
            fs::create_directories(folder, ec);
            if (!ec)
                ::chmod(folder.c_str(), 0700);
        }
        fs::remove(temp, ec);
        if (!makePrivateFile(temp)) {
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
        if (argv.empty())
            argv = {"mariadb-dump"};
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
            say("the dump tool " + argv[0] + " did not start" + platform::os::startFailureReason(run.startError));
        else if (run.timedOut)
            say("the dump did not finish in time");
        else if (run.exitCode != 0 || !dumpCompleted(temp))
            say("the dump failed (exit code " + std::to_string(run.exitCode) + "): " + run.lastErrorLine);
        else if (::chmod(temp.c_str(), 0600) != 0) // the tool may have made the file anew
            say("cannot make " + temp + " private: " + std::strerror(errno));
        else
            fileOnce(temp, target);
        fs::remove(temp, ec);
    } catch (const std::exception& e) {
        say(e.what());
    }
}

} // namespace startup
