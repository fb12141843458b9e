// Process services the board expects of its operating system.
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace platform::os {

// The blocking waits of the board (start-up pauses, keypad pauses). They block
// the user-interface thread by design; tests install a recording double.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleep(int milliseconds) = 0;
};

// Ends the process at once: no handler, no unload, no further timer tick.
class Terminator {
public:
    virtual ~Terminator() = default;
    [[noreturn]] virtual void endProgram(int exitCode) = 0;
};

Sleeper& sleeper();
Terminator& terminator();
// Installs another implementation (tests); returns the previous one.
std::shared_ptr<Sleeper> setSleeper(std::shared_ptr<Sleeper> s);
std::shared_ptr<Terminator> setTerminator(std::shared_ptr<Terminator> t);

// The folder of the running executable.
std::string executableFolder();

} // namespace platform::os
