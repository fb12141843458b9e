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

namespace platform::os {

// Finds a file in a folder by name ignoring letter case (the board's files
// come from a platform where "a.wav" and "A.wav" are one file). Returns the
// full path of the exact name when it exists, else of the first name that
// matches ignoring case, else an empty string.
std::string findFileIgnoringCase(const std::string& folder, const std::string& name);
// The same for a folder inside a folder.
std::string findFolderIgnoringCase(const std::string& folder, const std::string& name);

} // namespace platform::os
