#include "platform/os/process.h"

#include "platform/ascii.h"
#include "platform/os/log.h"
#include "platform/os/ticklog.h"
#include "platform/service.h"
#include "platform/words.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>

extern char** environ;

namespace platform::os {
namespace {

using Clock = std::chrono::steady_clock;

// Enough of a program's standard error to find its last line.
constexpr std::size_t kErrorTail = 64 * 1024;

// How one program starts: its descriptors and its signals. The board's
// descriptors are not all close-on-exec (the ODBC driver's sockets are not),
// so every descriptor above standard error is closed in the new program but
// those it is handed.
class Start {
public:
    explicit Start(bool ownSession)
    {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attributes_);
        // What the board blocks or handles is its own business: the program
        // starts with no signal blocked and every signal at its default.
        sigset_t none, all;
        ::sigemptyset(&none);
        ::sigfillset(&all);
        ::posix_spawnattr_setsigmask(&attributes_, &none);
        ::posix_spawnattr_setsigdefault(&attributes_, &all);
        int flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        // A session of its own: no signal for the board's terminal or process
        // group (a Ctrl+C, a closed terminal) reaches it.
        if (ownSession)
            flags |= POSIX_SPAWN_SETSID;
        ::posix_spawnattr_setflags(&attributes_, static_cast<short>(flags));
    }
    ~Start()
    {
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attributes_);
    }
    Start(const Start&) = delete;
    Start& operator=(const Start&) = delete;

    void open(int fd, const char* path, int flags) { note(::posix_spawn_file_actions_addopen(&actions_, fd, path, flags, 0)); }
    void duplicate(int from, int to) { note(::posix_spawn_file_actions_adddup2(&actions_, from, to)); }

    // Closes every descriptor above standard error but `handedOn`, which keep
    // their numbers and lose close-on-exec.
    void closeAllBut(std::vector<int> handedOn)
    {
        std::sort(handedOn.begin(), handedOn.end());
        handedOn.erase(std::unique(handedOn.begin(), handedOn.end()), handedOn.end());
        int next = STDERR_FILENO + 1;
        for (int fd : handedOn) {
            if (fd < next)
                continue;
            for (; next < fd; ++next)
                note(::posix_spawn_file_actions_addclose(&actions_, next));
            duplicate(fd, fd); // onto itself: clears close-on-exec
            next = fd + 1;
        }
        note(::posix_spawn_file_actions_addclosefrom_np(&actions_, next));
    }

    // The started program's process id; -1 when it could not start, with
    // errno saying why.
    pid_t run(const Argv& argv)
    {
        if (argv.empty() || failed_) {
            errno = failed_; // an empty command has no reason beyond itself
            return -1;
        }
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        pid_t pid = -1;
        const int error = ::posix_spawnp(&pid, args[0], &actions_, &attributes_, args.data(), environ);
        errno = error;
        return error == 0 ? pid : -1;
    }

private:
    void note(int error)
    {
        if (!failed_)
            failed_ = error;
    }

    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
    int failed_ = 0; // the first error of setting the start up
};

// A program nobody waits for is reaped when it ends, so that none is left as
// a zombie while the board runs.
void reapWhenEnded(pid_t pid)
{
    try {
        std::thread([pid] {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error& e) {
        logLine("process " + std::to_string(pid) + " stays a zombie when it ends: no thread to wait for it (" +
                e.what() + ")");
    }
}

// Appends what the pipe holds now (at most kErrorTail); closes it (fd -1) at
// its end.
void readAvailable(int& fd, std::string& text)
{
    char buffer[4096];
    for (std::size_t got = 0; fd >= 0 && got < kErrorTail;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            text.append(buffer, static_cast<std::size_t>(n));
            if (text.size() > kErrorTail)
                text.erase(0, text.size() - kErrorTail);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            return;
        } else {
            ::close(fd);
            fd = -1;
        }
    }
}

struct Ending {
    bool ended = false;
    int exitCode = -1; // -1 unless it exited by itself
};

// Waits for the program's end until `deadline`, reading its standard error
// (errorFd, when open) meanwhile. Its process descriptor (pidFd) wakes the
// wait when it ends; without one the wait looks again every 50 ms.
Ending awaitEnd(pid_t pid, int pidFd, Clock::time_point deadline, int& errorFd, std::string& errorText)
{
    for (;;) {
        int status = 0;
        const pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid)
            return {true, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
        if (w < 0 && errno != EINTR)
            return {true, -1}; // reaped elsewhere: its exit code is lost
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return {};
        pollfd watched[2] = {{pidFd, POLLIN, 0}, {errorFd, POLLIN, 0}};
        const int wait = static_cast<int>(std::min<long long>(left, pidFd >= 0 ? 60'000 : 50));
        if (::poll(watched, 2, wait) > 0 && watched[1].revents != 0)
            readAvailable(errorFd, errorText);
    }
}

// What a program's standard error may end its lines with.
constexpr const char* kOutputBlanks = " \t\r\n\v\f";

class SpawnLauncher final : public Launcher {
public:
    bool startDetached(const Argv& argv) override
    {
        pid_t pid = -1;
        int error = 0;
        {
            Start start(true);
            start.closeAllBut({});
            pid = start.run(argv);
            error = errno;
        }
        if (pid < 0) {
            errno = error; // why, past the clean-up of the start
            return false;
        }
        reapWhenEnded(pid);
        return true;
    }

    RunResult runAndWait(const Argv& argv, int timeoutMs, const std::vector<int>& handedOn) override
    {
        RunResult r;
        int errorPipe[2];
        if (argv.empty())
            return r;
        if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
            r.startError = errno;
            return r;
        }
        Start start(false);
        start.open(STDIN_FILENO, "/dev/null", O_RDONLY);
        start.open(STDOUT_FILENO, "/dev/null", O_WRONLY);
        start.duplicate(errorPipe[1], STDERR_FILENO);
        start.closeAllBut(handedOn);
        const pid_t pid = start.run(argv);
        r.startError = pid < 0 ? errno : 0;
        ::close(errorPipe[1]);
        int errorFd = errorPipe[0];
        if (pid < 0) {
            ::close(errorFd);
            return r;
        }
        r.started = true;
        // Only the board's end reads; the program's end of the pipe blocks as usual.
        ::fcntl(errorFd, F_SETFL, ::fcntl(errorFd, F_GETFL) | O_NONBLOCK);
        // Through syscall(): Debian 12's <sys/pidfd.h> declares pidfd_open
        // without C linkage.
        const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));

        std::string errorText;
        const Ending ending =
            awaitEnd(pid, pidFd, Clock::now() + std::chrono::milliseconds(timeoutMs), errorFd, errorText);
        if (ending.ended) {
            // What it wrote just before its end; a child of it that keeps the
            // pipe open is not waited for.
            readAvailable(errorFd, errorText);
            const std::string text = trimmed(errorText, kOutputBlanks);
            const auto lastLine = text.rfind('\n');
            r.exitCode = ending.exitCode;
            r.lastErrorLine = trimmed(lastLine == std::string::npos ? text : text.substr(lastLine + 1), kOutputBlanks);
        } else {
            r.timedOut = true;
            ::kill(pid, SIGKILL);
            int none = -1;
            if (!awaitEnd(pid, pidFd, Clock::now() + std::chrono::seconds(5), none, errorText).ended)
                reapWhenEnded(pid);
        }
        if (errorFd >= 0)
            ::close(errorFd);
        if (pidFd >= 0)
            ::close(pidFd);
        return r;
    }
};

} // namespace

Launcher& launcher() { return *serviceSlot<Launcher, SpawnLauncher>(); }
std::shared_ptr<Launcher> setLauncher(std::shared_ptr<Launcher> l) { return replaceService<Launcher, SpawnLauncher>(std::move(l)); }

Words<std::string> commandWords(const std::string& command)
{
    return splitWords(command, [](char c) { return c == ' ' || c == '\t'; }, false);
}

Argv splitCommand(const std::string& command) { return commandWords(command).words; }

std::string commandProgram(const std::string& command)
{
    const Argv words = splitCommand(command);
    if (words.empty())
        return "(empty)";
    // A program quoted as a whole ("/opt/x/dump" --opt) starts past its quote.
    std::size_t start = command.find_first_not_of(" \t");
    if (command[start] == '"')
        ++start;
    const auto endsName = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte >= 0x7F || c == '"' || c == '=';
    };
    const auto end = std::find_if(command.begin() + static_cast<std::ptrdiff_t>(start), command.end(), endsName);
    const std::string program(command.begin() + static_cast<std::ptrdiff_t>(start), end);
    const std::string shown = program.empty() ? "\"\"" : program;
    return program == words.front() ? shown : shown + "...";
}

namespace {

// Whether an option of this name (without its dashes) carries a password:
// the password itself, in any form the tool takes or a hand misspells
// ("--pass", "--passwd", "--pasword", "password=" without dashes: a tool
// quotes an option it refuses, value and all), and the options file that
// may hold one.
bool carriesPassword(const std::string& name)
{
    const std::string lower = asciiLowered(name);
    return lower.find("pas") != std::string::npos || lower.find("pw") != std::string::npos ||
           (lower.starts_with("defaults") && lower.ends_with("file"));
}

} // namespace

std::string hidingOptionValues(std::string text, const std::string& command)
{
    const Argv words = splitCommand(command);
    std::vector<std::string> values;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string_view word = words[i];
        std::string_view value;
        bool bare = false; // written without a value
        if (word.starts_with('-') && !word.starts_with("--")) {
            // Short options: -p takes the rest of its word ("-ps3cret").
            if (word.size() < 2 || word[1] != 'p')
                continue;
            value = word.substr(2);
            bare = value.empty();
        } else {
            const std::string_view option = word.substr(std::min(word.find_first_not_of('-'), word.size()));
            const std::size_t equals = option.find('=');
            if (!carriesPassword(std::string(option.substr(0, equals))))
                continue;
            if (equals != std::string_view::npos)
                value = option.substr(equals + 1);
            else
                bare = word.starts_with("--");
        }
        // A password option without its value is followed by a word that a
        // hand may have meant as the password ("-p s3cret").
        if (!value.empty())
            values.emplace_back(value);
        else if (bare && i + 1 < words.size() && !words[i + 1].starts_with('-'))
            values.push_back(words[i + 1]);
    }
    // The longest first: a short value inside a longer one (a password "ab"
    // in an options file's path "/etc/abc.cnf") would otherwise break it up
    // before it is hidden, and leave the rest of it in the line.
    std::ranges::stable_sort(values, std::greater{}, &std::string::size);
    for (const std::string& value : values)
        for (std::size_t at = text.find(value); at != std::string::npos; at = text.find(value, at + 3))
            text.replace(at, value.size(), "...");
    return text;
}

std::string startFailureReason(int error) { return error ? std::string(" (") + std::strerror(error) + ")" : ""; }

namespace {

// Starts `argv` detached; when it cannot start, one line names it as `what`
// with `program`.
bool startNamed(const Argv& argv, const std::string& program, const std::string& what, TickLog* log)
{
    errno = 0;
    if (launcher().startDetached(argv)) {
        if (log)
            log->succeeded();
        return true;
    }
    const int why = errno; // before the line's making may change it
    const std::string line = "the " + what + " " + program + " could not be started" + startFailureReason(why);
    if (log)
        log->failed(line);
    else
        logLine(line);
    return false;
}

} // namespace

bool startCommand(const std::string& command, const std::string& what, TickLog* log)
{
    return startNamed(splitCommand(command), commandProgram(command), what, log);
}

bool startCommand(const Argv& argv, const std::string& what, TickLog* log)
{
    // Named as a command is, up to a blank, quote or '='; a path cut there
    // says so, as a path with blanks is one word here.
    const std::string path = argv.empty() ? std::string() : argv.front();
    std::string shown = commandProgram(path);
    if (!path.empty() && shown != path && !shown.ends_with("..."))
        shown += "...";
    return startNamed(argv, shown, what, log);
}

} // namespace platform::os
