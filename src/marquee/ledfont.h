// The LED font of the marquee: the character metrics table, the glyph
// bitmaps, the four colour sets and the images cut from them (the font strip
// and the blank column of each colour). Plain C++, no toolkit: pixels are
// 0xFFRRGGBB words, rows top to bottom.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace marquee {

// One LED is a 5 x 5 cell; a column holds 7 of them and one background row.
inline constexpr int LedRows = 7;
inline constexpr int LedHeight = 36;
inline constexpr int FirstCode = 33; // !
inline constexpr int LastCode = 90;  // Z
inline constexpr int StripWidth = 1715;
inline constexpr int ColourCount = 4;

enum ForeColorValue : std::int32_t { Red = 0, Green = 1, Blue = 2, Purple = 3 };

struct CharInfo {
    std::int32_t Start = 0; // x of the glyph's gap column in the strip
    std::int32_t Width = 0; // pixels, gap column included
};

// The module-wide metrics, shared by every instance.
struct CharTable {
    std::int32_t ColWidth = 0;
    std::int32_t BlankColX = 0;
    std::array<CharInfo, LastCode + 1> Chars{}; // indexed by character code, 33 to 90 filled
};

// Fills the shared table; filling it again gives the same values.
void InitCharTable();
// The shared table, filled on first use.
const CharTable& charTable();

// The dot rows of a glyph, top to bottom, '#' lit and '.' unlit, without its
// leading gap column. code must be in 33..90.
const std::array<std::string_view, LedRows>& glyphRows(int code);

struct LedColours {
    std::uint32_t background;
    std::uint32_t unlit;
    std::uint32_t lit;
};
const LedColours& ledColours(int colourIndex);
// A ForeColor value outside 0..3 draws as Red.
int colourIndex(std::int32_t foreColor);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// picCaps: every glyph of 33..90 edge to edge in the given colour, 1715 x 36.
const Image& fontStrip(int colourIndex);
// picBlankCol: one column of seven unlit dots, 5 x 36, used to clear the view.
const Image& blankColumn(int colourIndex);

} // namespace marquee
