// The board's log: no file, one line to standard error for what the board
// swallows (a failed tick, a failed backup, a missing sound file), which
// systemd's journal keeps. Every line starts "Display: ". No secrets in it.
#pragma once

#include <string>

namespace platform::os {

// Writes "Display: <text>" as one line. A control character in the text (a
// NUL or a line end inside a value from a row or a file) is written escaped,
// as \x00, so that the line stays one line of plain text.
void logLine(const std::string& text);

} // namespace platform::os
