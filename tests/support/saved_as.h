// Settings files as the branch PCs' editors save them.
#pragma once

#include <QString>

#include <string>

namespace support {

// A settings file's text as editors save it: `lineEnd` ("\r\n", "\r")
// in place of each "\n"; in UTF-8 without a byte-order mark, or with
// `utf16` the text in UTF-16 of that byte order behind its mark, as Windows
// editors save "Unicode".
enum class Utf16 { None, LittleEndian, BigEndian };
inline std::string savedAs(const std::string& utf8, const std::string& lineEnd = "\n", Utf16 utf16 = Utf16::None)
{
    std::string text;
    for (char c : utf8)
        text += c == '\n' ? lineEnd : std::string(1, c);
    if (utf16 == Utf16::None)
        return text;
    const bool big = utf16 == Utf16::BigEndian;
    std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : QString::fromUtf8(text).toStdU16String()) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += big ? std::string{high, low} : std::string{low, high};
    }
    return out;
}

} // namespace support
