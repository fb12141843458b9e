#include "platform/os/log.h"

#include <cstdio>
#include <iostream>

namespace platform::os {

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

void logLine(const std::string& text) { std::cerr << "Display: " + withControlsEscaped(text) + '\n'; }

} // namespace platform::os
