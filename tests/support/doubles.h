// Recording doubles for what cannot exist in a test: message boxes waiting
// for an operator, real sleeps, the end of the process, a sound card.
#pragma once

#include "platform/media/mediacommands.h"
#include "platform/media/soundplayer.h"
#include "platform/os/os.h"
#include "platform/os/process.h"
#include "platform/ui/messagebox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace support {

struct ShownMessage {
    std::string text;
    std::string title;
    platform::ui::Icon icon;
};

class RecordingMessageBoxes final : public platform::ui::MessageBoxes {
public:
    void show(const std::string& text, const std::string& title, platform::ui::Icon icon) override
    {
        shown.push_back({text, title, icon});
    }
    std::vector<ShownMessage> shown;
};

// Safe to sleep on from a thread beside the board's (the repair screen's
// pause); a test reads `waits` once that thread has ended.
class RecordingSleeper final : public platform::os::Sleeper {
public:
    void sleep(int milliseconds) override
    {
        std::lock_guard lock(mutex_);
        waits.push_back(milliseconds);
    }
    std::vector<int> waits;

private:
    std::mutex mutex_;
};

// Thrown instead of ending the process; not a std::exception, so no handler
// of the board can swallow it.
struct ProgramEnded {
    int exitCode;
};

class ThrowingTerminator final : public platform::os::Terminator {
public:
    [[noreturn]] void endProgram(int exitCode) override { throw ProgramEnded{exitCode}; }
};

// Records the programs the board starts detached (a shutdown, a download
// script) instead of starting them; programs it waits for run for real.
class RecordingLauncher final : public platform::os::Launcher {
public:
    explicit RecordingLauncher(std::shared_ptr<platform::os::Launcher> real) : real_(std::move(real)) {}
    bool startDetached(const platform::os::Argv& argv) override
    {
        started.push_back(argv);
        if (!canStart)
            errno = failure;
        return canStart;
    }
    platform::os::RunResult runAndWait(const platform::os::Argv& argv, int timeoutMs,
                                       const std::vector<int>& handedOn) override
    {
        return real_->runAndWait(argv, timeoutMs, handedOn);
    }
    std::vector<platform::os::Argv> started;
    bool canStart = true;
    int failure = 0; // the errno of a start that fails; 0: no reason known

private:
    std::shared_ptr<platform::os::Launcher> real_;
};

// Installs the doubles for the lifetime of the object.
struct Doubles {
    Doubles();
    ~Doubles();
    std::shared_ptr<RecordingMessageBoxes> boxes;
    std::shared_ptr<RecordingSleeper> sleeper;
    std::shared_ptr<RecordingLauncher> launcher;

private:
    std::shared_ptr<platform::ui::MessageBoxes> oldBoxes_;
    std::shared_ptr<platform::os::Sleeper> oldSleeper_;
    std::shared_ptr<platform::os::Terminator> oldTerminator_;
    std::shared_ptr<platform::os::Launcher> oldLauncher_;
};

} // namespace support

namespace support {

// Installs a platform service for the lifetime of the object, then puts the
// previous one back.
template <class Interface> class Installed {
public:
    using Setter = std::shared_ptr<Interface> (*)(std::shared_ptr<Interface>);
    Installed(Setter set, std::shared_ptr<Interface> next) : set_(set), old_(set(std::move(next))) {}
    ~Installed() { set_(old_); }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

private:
    Setter set_;
    std::shared_ptr<Interface> old_;
};

} // namespace support

namespace support {

// Runs `run`; true when it ended the program, whose exit code must then be
// `expectedCode`.
template <class Run> bool endsProgram(Run&& run, int expectedCode = 0)
{
    try {
        run();
        return false;
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.exitCode, expectedCode);
        return true;
    }
}

// Records the file name of every sound that would be played (an empty path,
// the tone of a missing sound, as "(tone)"); `onPlay` runs as each one plays,
// with the count played so far.
class RecordingPlayer final : public platform::media::SoundPlayer {
public:
    void playSync(const std::string& path) override
    {
        played.push_back(path.empty() ? "(tone)" : std::filesystem::path(path).filename().string());
        if (onPlay)
            onPlay(played.size());
    }
    std::vector<std::string> played;
    std::function<void(std::size_t)> onPlay;
};

// Records the media command strings instead of playing; answers the status
// queries from `replies` (by the whole command text). A query without an
// entry fails, as a query of a device that is not open does.
class RecordingMediaCommands final : public platform::media::MediaCommands {
public:
    int send(const std::string& command, std::string* reply, std::size_t capacity) override
    {
        sent.push_back(command);
        const auto it = replies.find(command);
        const bool query = command.rfind("status ", 0) == 0;
        if (reply)
            *reply = it != replies.end() ? it->second.substr(0, capacity > 0 ? capacity - 1 : 0) : std::string();
        if (onSend)
            onSend(command);
        return query && it == replies.end() ? platform::media::kMediaBadDevice : platform::media::kMediaOk;
    }
    std::vector<std::string> sent;
    std::map<std::string, std::string> replies;
    std::function<void(const std::string&)> onSend;
};

} // namespace support
