// Starting outside programs: always as an argument list, never through a shell.
// A started program gets standard input, output and error and the descriptors
// it is handed, no other descriptor of the board (the board's database
// connections are open sockets that would otherwise pass to it).
#pragma once

#include "platform/words.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::os {

using Argv = std::vector<std::string>;

struct RunResult {
    bool started = false;
    int startError = 0; // why it did not start (an errno), 0 when not known
    bool timedOut = false;
    int exitCode = -1;
    std::string lastErrorLine; // the last line the program wrote to standard error
};

class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts the program without waiting for it; false when it cannot start
    // (errno then says why, where the launcher knows).
    // It runs in a session of its own with the board's standard input, output
    // and error, and goes on when the board ends.
    virtual bool startDetached(const Argv& argv) = 0;
    // Runs it hidden (standard input and output on /dev/null) and waits at most
    // timeoutMs; a program past its time is killed. Each descriptor of
    // `handedOn` (above standard error) reaches the program under its own
    // number, also when it is close-on-exec.
    virtual RunResult runAndWait(const Argv& argv, int timeoutMs, const std::vector<int>& handedOn) = 0;
};

Launcher& launcher();
std::shared_ptr<Launcher> setLauncher(std::shared_ptr<Launcher> l);

// Splits a command setting ("systemctl poweroff") into its words; double
// quotes keep blanks inside one word.
Argv splitCommand(const std::string& command);
// The same, saying also whether a quote was left open (the rest of the
// command is then its last word), for the place that reads the setting.
Words<std::string> commandWords(const std::string& command);

// How a line names a command: by its program alone, never by its options (a
// dump tool's options may hold a password). The program is the command's
// first word up to its first blank, double quote or "=", or any other byte
// that is not printable ASCII (a no-break space pasted from a web page, a
// vertical tab: the command splits at spaces and tabs only, and such a byte
// glues the options to the program's word); that is what was meant as the
// program even when a quote left open or put inside the word has glued
// options to it. "..." follows it when the first word goes on past that
// point. A command without a word is "(empty)". Every line that names a
// command or a program path it starts goes through this.
std::string commandProgram(const std::string& command);
// What a program started from the command setting `command` wrote (its last
// error line), with every value of the setting's options that can hold a
// password written as "...": a program quotes an option it refuses ("unknown
// variable 'pasword=...'"), value and all. Those are the values of -p and of
// every option whose name holds "pas" or "pw" (--password, --pass, a misspelt
// --pasword, password= without dashes), the word after such an option written
// without a value ("-p s3cret"), and the options file's path (--defaults-file,
// --defaults-extra-file). Nothing else is touched: the tool's own words, its
// host, port and error numbers, reach the line whole.
std::string hidingOptionValues(std::string text, const std::string& command);

// Why a program did not start, to close a line about it: " (<errno's text>)",
// or nothing when the reason is not known (0).
std::string startFailureReason(int error);

class TickLog;

// Starts a command setting detached. When it cannot start, says so in one line
// that names it as `what` ("shutdown command") with its program; false then.
// A tick that starts it again and again (a key held down) passes its log, so
// that the line is written once until a start succeeds.
bool startCommand(const std::string& command, const std::string& what, TickLog* log = nullptr);
// The same for a program already in words (a path that is one word whatever
// its blanks).
bool startCommand(const Argv& argv, const std::string& what, TickLog* log = nullptr);

} // namespace platform::os
