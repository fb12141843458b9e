#include "database/shared.h"
#include "platform/os/process.h"
#include "support/mariadb_server.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using platform::os::Argv;
using support::readFile;

namespace {

// Waits (at most 20 s) until `done` holds.
template <class Done> bool waitFor(Done done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The descriptors of this process that a started program would inherit
// unless the launcher closes them: sockets that are not close-on-exec.
int inheritableSockets()
{
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(e.path().filename().string());
        std::error_code ec;
        const auto target = fs::read_symlink(e.path(), ec).string();
        const int flags = ::fcntl(fd, F_GETFD);
        if (target.rfind("socket:", 0) == 0 && flags >= 0 && !(flags & FD_CLOEXEC))
            ++n;
    }
    return n;
}

struct Listing {
    std::set<int> numbers;
    std::map<int, std::string> targets;
};

// The output of `ls -l /proc/self/fd` without the directory ls reads it from.
Listing parseListing(const std::string& text)
{
    Listing out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto arrow = line.find(" -> ");
        if (arrow == std::string::npos)
            continue;
        const std::string target = line.substr(arrow + 4);
        const auto nameStart = line.rfind(' ', arrow - 1) + 1;
        const int fd = std::stoi(line.substr(nameStart, arrow - nameStart));
        if (target.rfind("/proc/", 0) == 0 && target.size() > 3 && target.compare(target.size() - 3, 3, "/fd") == 0)
            continue;
        out.numbers.insert(fd);
        out.targets[fd] = target;
    }
    return out;
}

// The session in a /proc/<pid>/stat line: the fields after the command's
// closing parenthesis are state, parent, group, session.
long sessionIn(const std::string& stat)
{
    std::istringstream rest(stat.substr(stat.rfind(')') + 1));
    std::string state;
    long parent = 0, group = 0, session = -1;
    rest >> state >> parent >> group >> session;
    return session;
}

struct ProcessTest : ::testing::Test {
    void SetUp() override
    {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A shell line that lists the descriptors of its program into `out`
    // (complete once it is there), followed by `more`.
    Argv lister(const fs::path& out, const std::string& more = "") const
    {
        return {"/bin/sh", "-c", "ls -l /proc/self/fd > \"$0.part\" && mv \"$0.part\" \"$0\"" + more, out.string()};
    }

    fs::path dir = fs::temp_directory_path() / ("display-process-" + std::to_string(::getpid()));
};

} // namespace

// The board's database connections (its own over the socket, one over TCP)
// and a socket of its own are open, none close-on-exec; the programs it starts
// see none of them: only standard input, output and error, and the options
// file a dump tool is handed.
TEST_F(ProcessTest, StartedProgramsHoldOnlyWhatTheyAreHanded)
{
    support::freshDatabase();
    platform::db::Connection tcp;
    tcp.open("DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=" + std::to_string(support::server().port) +
             ";UID=lorvamedia;PWD=velokrimasudanto;OPTION=3");
    tcp.execute("SELECT 1");
    database::Conn->execute("SELECT 1");
    const int plain = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(plain, 0);
    ASSERT_GE(inheritableSockets(), 3) << "nothing here a started program could inherit";

    // The dump tool's way: an options file in memory, close-on-exec like every
    // other descriptor the board opens, handed on by the launcher.
    const int options = ::memfd_create("options", MFD_CLOEXEC);
    const std::string text = "[client]\npassword=\"secret\"\n";
    ASSERT_EQ(::write(options, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    const fs::path waited = dir / "waited";
    const auto run = platform::os::launcher().runAndWait(
        lister(waited, " && cat /dev/fd/" + std::to_string(options) + " > \"$0.options\""), 20000, {options});
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0) << run.lastErrorLine;
    const Listing w = parseListing(readFile(waited));
    EXPECT_EQ(w.numbers, (std::set<int>{0, 1, 2, options})) << readFile(waited);
    EXPECT_EQ(w.targets.count(options) ? w.targets.at(options).rfind("/memfd:options", 0) : std::string::npos, 0u)
        << readFile(waited);
    EXPECT_EQ(readFile(dir / "waited.options"), text);

    // A detached program: the same descriptors, a session of its own, and no
    // zombie left when it has ended.
    const fs::path detached = dir / "detached";
    ASSERT_TRUE(platform::os::launcher().startDetached(
        lister(detached, " && cat /proc/$$/stat > \"$0.stat.part\" && mv \"$0.stat.part\" \"$0.stat\"")));
    ASSERT_TRUE(waitFor([&] { return fs::exists(dir / "detached.stat"); }));
    const Listing d = parseListing(readFile(detached));
    EXPECT_EQ(d.numbers, (std::set<int>{0, 1, 2})) << readFile(detached);
    const std::string stat = readFile(dir / "detached.stat");
    const pid_t pid = std::stoi(stat);
    EXPECT_TRUE(waitFor([&] { return !fs::exists("/proc/" + std::to_string(pid)); }))
        << "still there: " << readFile("/proc/" + std::to_string(pid) + "/stat");
    EXPECT_NE(sessionIn(stat), static_cast<long>(::getsid(0)));
    ::close(options);
    ::close(plain);
}

// A waited-for program: its exit code and the last line it wrote to standard
// error; standard input and output on /dev/null; a program past its time is
// killed and gone when the wait returns; one that cannot start says why.
TEST_F(ProcessTest, AWaitedProgramEndsWithinItsTime)
{
    const fs::path pidFile = dir / "pid";
    struct Case {
        Argv argv;
        int timeoutMs;
        bool started, timedOut;
        int exitCode;
        std::string lastLine;
        int startError = 0;
    } cases[] = {
        {{"/bin/sh", "-c", "echo first >&2; printf '  last words \\n\\n' >&2; exit 3"}, 20000, true, false, 3,
         "last words"},
        {{"/bin/sh", "-c", "readlink /proc/$$/fd/0 /proc/$$/fd/1 | tr '\\n' ' ' >&2"}, 20000, true, false, 0,
         "/dev/null /dev/null"},
        {{"/bin/sh", "-c", "echo going >&2; kill -KILL $$"}, 20000, true, false, -1, "going"},
        {{"/bin/sh", "-c", "echo $$ > " + pidFile.string() + "; exec sleep 600"}, 1000, true, true, -1, ""},
        {{"/nonexistent/dump-tool", "--help"}, 20000, false, false, -1, "", ENOENT},
        {{}, 20000, false, false, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv.empty() ? "(no program)" : c.argv.back());
        const auto r = platform::os::launcher().runAndWait(c.argv, c.timeoutMs, {});
        EXPECT_EQ(r.started, c.started);
        EXPECT_EQ(r.timedOut, c.timedOut);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.lastErrorLine, c.lastLine);
        EXPECT_EQ(r.startError, c.startError);
    }
    ASSERT_TRUE(fs::exists(pidFile));
    const pid_t killed = std::stoi(readFile(pidFile));
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(killed)));
}

// The shutdown keys and the remote power commands start their command
// settings one way: a command that cannot start is said in one line naming
// it, its program and why.
TEST_F(ProcessTest, ACommandThatCannotStartIsSaidInOneLine)
{
    const fs::path plainFile = dir / "not executable";
    std::ofstream(plainFile) << "#!/bin/sh\n";
    const std::pair<std::string, std::string> cases[] = {
        {"", "Display: the shutdown command (empty) could not be started\n"},
        {"/nonexistent/poweroff now",
         "Display: the shutdown command /nonexistent/poweroff could not be started (No such file or directory)\n"},
        // Its name is cut at its blank: what follows a blank is never named.
        {"\"" + plainFile.string() + "\" -h", "Display: the shutdown command " + (dir / "not").string() +
                                                  "... could not be started (Permission denied)\n"},
        {"/bin/true --now", ""},
    };
    for (const auto& [command, line] : cases) {
        SCOPED_TRACE(command);
        testing::internal::CaptureStderr();
        EXPECT_EQ(platform::os::startCommand(command, "shutdown command"), line.empty());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
    }
    // A path given whole is named the same way, and where it is cut says so.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::os::startCommand(Argv{plainFile.string()}, "settings program"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Display: the settings program " + (dir / "not").string() +
                                                          "... could not be started (Permission denied)\n");
}

// Command settings split at blanks with double quotes keeping a word; unlike
// a layout file's texts they know no backslash escapes (a path keeps its
// backslashes), and an open quote keeps the rest of the line in one word.
TEST(SplitCommand, SplitsAtBlanksKeepingQuotedWords)
{
    const std::pair<const char*, Argv> cases[] = {
        {"systemctl poweroff", {"systemctl", "poweroff"}},
        {"  /sbin/shutdown\t-h  \"now please\" ", {"/sbin/shutdown", "-h", "now please"}},
        {"run a\"b c\"d \"\"", {"run", "ab cd", ""}},
        {"\"/opt/a\\b\" c\\\"d e", {"/opt/a\\b", "c\\d e"}},
        {"run \"the rest", {"run", "the rest"}},
        {"   ", {}},
    };
    for (const auto& [command, words] : cases)
        EXPECT_EQ(platform::os::splitCommand(command), words) << command;
}

// What a started program wrote reaches its line with the values of the
// setting's options that can hold a password hidden, in every form a hand
// writes them, and nothing else hidden: the tool's own words, its error
// numbers, hosts and options stay whole however short the values of the
// other options are.
TEST(HidingOptionValues, HidesWhatCanHoldAPasswordAndNothingElse)
{
    const std::string refused = "Got error: 1045: \"Access denied for user 'lorvamedia'@'127.0.0.1' (using password: "
                                "YES)\" when trying to connect";
    const struct Case {
        const char* command;
        std::string text;
        std::string shown;
    } cases[] = {
        {"mariadb-dump --net-buffer-length=1 -h 127.0.0.1 --port=3306", refused, refused},
        {"mariadb-dump -X --net-buffer-length=1 -u lorvamedia", "unknown option '-X'", "unknown option '-X'"},
        {"mariadb-dump --skip-opt --net-buffer-length=1 -v", "unknown variable 'net-buffer-length=1'",
         "unknown variable 'net-buffer-length=1'"},
        {"mariadb-dump --password=s3cret", "Got error: 1049: Unknown database 's3cret'",
         "Got error: 1049: Unknown database '...'"},
        {"mariadb-dump -ps3cret -P 3306", "unknown option '-ps3cret'", "unknown option '-p...'"},
        {"mariadb-dump -p s3cret", "Got error: 1049: Unknown database 's3cret'",
         "Got error: 1049: Unknown database '...'"},
        {"mariadb-dump --password s3cret", "Got error: 1049: Unknown database 's3cret'",
         "Got error: 1049: Unknown database '...'"},
        {"mariadb-dump --pasword=s3cret", "unknown variable 'pasword=s3cret'", "unknown variable 'pasword=...'"},
        {"mariadb-dump --PASS=s3cret --loose_passwd=t0p", "s3cret t0p", "... ..."},
        {"mariadb-dump password=s3cret", "Unknown database 'password=s3cret'", "Unknown database 'password=...'"},
        {"mariadb-dump --db-pw=s3cret", "unknown variable 'db-pw=s3cret'", "unknown variable 'db-pw=...'"},
        // A password of one letter is hidden wherever it stands.
        {"mariadb-dump --password=1 --net-buffer-length=1", refused,
         "Got error: ...045: \"Access denied for user 'lorvamedia'@'...27.0.0....' (using password: YES)\" when "
         "trying to connect"},
        {"mariadb-dump --defaults-extra-file=/etc/board/dump.cnf",
         "Could not open required defaults file: /etc/board/dump.cnf",
         "Could not open required defaults file: ..."},
        // The longer value first: the path holds the password.
        {"mariadb-dump --password=board --defaults-file=/etc/board.cnf", "/etc/board.cnf and board", "... and ..."},
        {"mariadb-dump --password= --password --single-transaction", "Got error: 1045", "Got error: 1045"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(platform::os::hidingOptionValues(c.text, c.command), c.shown);
    }
}
