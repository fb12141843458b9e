#include "startup/backup.h"

#include "platform/os/clock.h"
#include "platform/os/process.h"
#include "startup/config.h"
#include "startup/module1.h"

#include <QCoreApplication>
#include <QDate>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

namespace startup {
namespace {

std::string backupFolder() { return config().file.get("backup.folder", "/var/backups/display"); }

std::string tempFile() { return config().file.get("backup.temp_file", backupFolder() + "/dbmelati.sql"); }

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

// The password reaches the dump tool in an options file that only we can
// read, never on its command line.
std::string writeOptionsFile()
{
    char path[] = "/tmp/display-dump-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return {};
    std::string escaped;
    for (char c : config().password) {
        if (c == '\\' || c == '"')
            escaped += '\\';
        escaped += c;
    }
    std::string text = "[client]\npassword=\"" + escaped + "\"\n";
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!ok) {
        unlink(path);
        return {};
    }
    return path;
}

void say(const std::string& line) { std::cerr << "Display: backup: " << line << '\n'; }

// The day's first backup stays; a later one of the same day is dropped.
void fileOnce(const std::string& temp, const std::string& target)
{
    if (::link(temp.c_str(), target.c_str()) == 0 || errno == EEXIST)
        return;
    if (errno == EXDEV) { // the temporary file lies on another file system
        std::error_code ec;
        fs::copy_file(temp, target, fs::copy_options::none, ec);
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
    return backupFolder() + "/" + day.toString("yyyyMMdd").toStdString() + ".zqsql";
}

void BackUp_Database()
{
    try {
        // Filed under the day the dump started, even when it ends after midnight.
        const std::string target = backupFileFor(platform::os::clock().now().date());
        const std::string temp = tempFile();
        const auto& cfg = config();

        std::error_code ec;
        fs::path folder = backupFolder();
        if (!fs::exists(folder, ec)) {
            fs::create_directories(folder, ec);
            if (!ec)
                ::chmod(folder.c_str(), 0700);
        }
        fs::remove(temp, ec);

        const std::string options = writeOptionsFile();
        if (options.empty()) {
            say("cannot write the dump tool's options file");
            return;
        }
        platform::os::Argv argv = {cfg.file.get("backup.dump_tool", "mariadb-dump"),
                                   "--defaults-extra-file=" + options,
                                   "--user=" + std::string(kUserDb),
                                   "--host=" + cfg.server,
                                   "--port=" + std::to_string(cfg.port)};
        if (!cfg.socket.empty())
            argv.push_back("--socket=" + cfg.socket);
        argv.push_back("--result-file=" + temp);
        argv.push_back(kNamaDb);

        QCoreApplication::processEvents();
        const int timeoutMs = cfg.file.getInt("backup.timeout_seconds", 600) * 1000;
        const auto run = platform::os::launcher().runAndWait(argv, timeoutMs);
        ::unlink(options.c_str());

        if (!run.started)
            say("the dump tool " + argv[0] + " did not start");
        else if (run.timedOut)
            say("the dump did not finish in time");
        else if (run.exitCode != 0 || !dumpCompleted(temp))
            say("the dump failed (exit code " + std::to_string(run.exitCode) + "): " + run.lastErrorLine);
        else
            fileOnce(temp, target);
        fs::remove(temp, ec);
    } catch (const std::exception& e) {
        say(e.what());
    }
}

} // namespace startup
