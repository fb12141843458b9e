/*
 * Turns text into one printable line for standard error, walking it a UTF-8 character at a time.
 * The line is joined before it is written, so it goes out in a single insertion.
 */
#include "platform/os/log.h"

#include "platform/utf8.h"

#include <cstdio>
#include <iostream>

namespace platform::os {

std::string withUnprintablesEscaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    const auto escape = [&out](char c) {
        // Four characters, such as \x1B, and the closing NUL.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
        out += hex;
    };
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        const std::size_t length = utf8CharacterAt(text, i);
        if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (length == 0 || byte < 0x20 || byte == 0x7F) {
            escape(c);
        } else if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            // A C1 control: each of its two bytes.
            escape(c);
            escape(text[i + 1]);
        } else {
            out.append(text, i, length);
        }
        // Length 0 marks a byte outside any character; stepping over it by one keeps the loop
        // moving.
        i += length == 0 ? 1 : length;
    }
    return out;
}

void logLine(const std::string& text) { std::cerr << "Display: " + withUnprintablesEscaped(text) + '\n'; }

} // namespace platform::os
