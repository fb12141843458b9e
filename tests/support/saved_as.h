// Settings files as the branch PCs' editors save them.
#pragma once

#include <QString>

#include <cstdint>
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

// The code units of `text` in the given byte order, each as wide as its type
// (UTF-16 or UTF-32), behind the byte-order mark when `mark` is set. Units
// are taken as they stand: a lone surrogate stays one, as a damaged file has it.
template <class Unit> std::string unitBytes(std::basic_string<Unit> units, bool bigEndian, bool mark)
{
    if (mark)
        units.insert(units.begin(), Unit(0xFEFF));
    std::string out;
    for (const Unit unit : units)
        for (std::size_t i = 0; i < sizeof(Unit); ++i) {
            const std::size_t shift = 8 * (bigEndian ? sizeof(Unit) - 1 - i : i);
            out += static_cast<char>((static_cast<std::uint32_t>(unit) >> shift) & 0xFF);
        }
    return out;
}
inline std::string codeUnits(const std::u16string& text, bool bigEndian, bool mark = true)
{
    return unitBytes(text, bigEndian, mark);
}
inline std::string codeUnits(const std::u32string& text, bool bigEndian, bool mark = true)
{
    return unitBytes(text, bigEndian, mark);
}

} // namespace support
