#include "platform/os/log.h"

#include <iostream>

namespace platform::os {

void logLine(const std::string& text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string line = "Display: ";
    line.reserve(line.size() + text.size() + 1);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            line += "\\x";
            line += kHex[byte >> 4];
            line += kHex[byte & 0xf];
        } else {
            line += c;
        }
    }
    line += '\n';
    std::cerr << line;
}

} // namespace platform::os
