// The board's log: no file, one line to standard error for what the board
// swallows (a failed tick, a failed backup, a missing sound file), which
// systemd's journal keeps. Every line starts "Display: ". No secrets in it.
#pragma once

#include <string>

namespace platform::os {

// Writes "Display: <text>" as one line.
void logLine(const std::string& text);

} // namespace platform::os
