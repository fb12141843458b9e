// The board's log: no file, one line to standard error for what the board
// swallows (a failed tick, a failed backup, a missing sound file), which
// systemd's journal keeps. Every line starts "Display: ". No secrets in it.
#pragma once

#include <string>

namespace platform::os {

// Writes "Display: <text>" as one line, through withUnprintablesEscaped: no
// control character and no byte that is not UTF-8 reaches standard error.
void logLine(const std::string& text);

// The text with each control character (NUL, tab, CR, line feed, escape, ...,
// and the C1 controls U+0080 to U+009F) written out as "\t", "\n", "\r" or
// "\xNN" a byte, and each byte that is no part of a UTF-8 character written
// out as "\xNN" too. Lines name files, settings, rows, sounds and other
// programs' words as they were found: a NUL, a CR or an escape sequence in
// one of them would break the line or hide part of it on a terminal, and the
// journal keeps a line with a control character or a byte that is not UTF-8
// (a file saved in an ANSI code page) as a blob that nobody reads.
std::string withUnprintablesEscaped(const std::string& text);

} // namespace platform::os
