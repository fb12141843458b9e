#include "platform/os/log.h"

#include <cstdio>
#include <iostream>

namespace platform::os {

namespace {

// The text with each control character written out: lines name files,
// settings, rows and sounds as they were found, and a NUL, a CR or an
// escape sequence in one of them would break the line, hide part of it on
// a terminal or turn the journal's entry into a blob.
std::string withControlsEscaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out;
}

} // namespace

void logLine(const std::string& text) { std::cerr << "Display: " + withControlsEscaped(text) + '\n'; }

} // namespace platform::os
