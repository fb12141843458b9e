// Process services the board expects of its operating system.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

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
// The installed sleeper, for a thread beside the board's to keep (see
// platform/service.h); taken on the board's thread, where sleepers are installed.
std::shared_ptr<Sleeper> heldSleeper();
Terminator& terminator();
// Installs another implementation (tests); returns the previous one.
std::shared_ptr<Sleeper> setSleeper(std::shared_ptr<Sleeper> s);
std::shared_ptr<Terminator> setTerminator(std::shared_ptr<Terminator> t);

// The folder of the running executable.
std::string executableFolder();

} // namespace platform::os

namespace platform::os {

// Paths under the program folder. Its files and folders come from PCs whose
// file systems ignore letter case, so "SOUND/NOMOR ANTRIAN.WAV" serves for
// "Sound/Nomor Antrian.wav" and "Image/" for "image/". Each component of
// `relative` ('/' between them) is matched by the ASCII rule, the same under
// every locale; at each level the name as written is tried first, then the
// names that differ from it only in case, in byte order. Every component
// but the last must be a folder; the last is a file or a folder as `kind`
// says. A path as written that exists costs one stat; otherwise a lookup
// reads each folder it passes at most once. `folder` itself is taken as it is.
enum class Kind { File, Folder };

// The existing path that matches, or an empty string when none does.
std::string findIgnoringCase(const std::string& folder, std::string_view relative, Kind kind = Kind::File);
// The same, but `folder`/`relative` as written when nothing matches, so that
// whoever reports the missing file names what was looked for.
std::string pathIgnoringCase(const std::string& folder, std::string_view relative, Kind kind = Kind::File);

} // namespace platform::os
