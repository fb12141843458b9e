// The board's log: no file, one line to standard error for what the board
// swallows (a failed tick, a failed backup, a missing sound file), which
// systemd's journal keeps. Every line starts "Display: ". No secrets in it.
#pragma once

#include <string>

namespace platform::os {

// Writes "Display: <text>" as one line. Each control character of the text
// (NUL, tab, CR, line feed, escape, ...) is written out as "\t", "\n", "\r"
// or "\xNN": no such byte reaches standard error.
void logLine(const std::string& text);

// The text with each control character written out as above. Lines name
// files, settings, rows and sounds as they were found, and a NUL, a CR or an
// escape sequence in one of them would break the line, hide part of it on a
// terminal or make the journal keep the line as a blob.
std::string withControlsEscaped(const std::string& text);

} // namespace platform::os
