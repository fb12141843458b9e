// Starting outside programs: always as an argument list, never through a shell.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform::os {

using Argv = std::vector<std::string>;

struct RunResult {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    std::string lastErrorLine; // the last line the program wrote to standard error
};

class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts the program without waiting for it; false when it cannot start.
    virtual bool startDetached(const Argv& argv) = 0;
    // Runs it hidden and waits at most timeoutMs; a program past its time is killed.
    virtual RunResult runAndWait(const Argv& argv, int timeoutMs) = 0;
};

Launcher& launcher();
std::shared_ptr<Launcher> setLauncher(std::shared_ptr<Launcher> l);

// Splits a command setting ("systemctl poweroff") into its words; double
// quotes keep blanks inside one word.
Argv splitCommand(const std::string& command);

} // namespace platform::os
