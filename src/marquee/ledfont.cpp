/*
 * Turns the dot patterns in kGlyphs into pixel images and works out where each character lies in
 * them. InitCharTable derives the positions from the row lengths, and makeStrip draws at those
 * same positions, so a changed pattern moves both together. charTable fills the shared metrics on
 * demand; fontStrip and blankColumn build their images for all four colours on the first call and
 * return references to them from then on. Colour numbers from callers are folded into range by
 * colourIndex, while glyphRows rejects a character code outside the font.
 */
#include "marquee/ledfont.h"

#include <stdexcept>

namespace marquee {

namespace {

using Rows = std::array<std::string_view, LedRows>;

// Codes 33 (!) to 90 (Z) in order. Each glyph's width in LED columns is its
// row length plus the gap column the strip puts before it; its last column
// always carries a lit dot so that characters stay one column apart.
const std::array<Rows, LastCode - FirstCode + 1> kGlyphs = {{
    /* !  */ {"#", "#", "#", "#", "#", ".", "#"},
    /* "  */ {"#..#", "#..#", "....", "....", "....", "....", "...."},
    /* #  */ {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."},
    /* $  */ {"..#..", ".####", "#.#..", ".###.", "..#.#", "####.", "..#.."},
    /* %  */ {"##...", "##..#", "...#.", "..#..", ".#...", "#..##", "...##"},
    /* &  */ {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"},
    /* '  */ {"#", "#", ".", ".", ".", ".", "."},
    /* (  */ {".#", "#.", "#.", "#.", "#.", "#.", ".#"},
    /* )  */ {"#.", ".#", ".#", ".#", ".#", ".#", "#."},
    /* *  */ {".....", "..#..", "#.#.#", ".###.", "#.#.#", "..#..", "....."},
    /* +  */ {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."},
    /* ,  */ {"..", "..", "..", "..", ".#", ".#", "#."},
    /* -  */ {"....", "....", "....", "####", "....", "....", "...."},
    /* .  */ {".", ".", ".", ".", ".", ".", "#"},
    /* /  */ {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."},
    /* 0  */ {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},
    /* 1  */ {"..#..", ".##..", "#.#..", "..#..", "..#..", "..#..", "#####"},
    /* 2  */ {".####.", "#....#", ".....#", "....#.", "..##..", ".#....", "######"},
    /* 3  */ {".####.", "#....#", ".....#", "..###.", ".....#", "#....#", ".####."},
    /* 4  */ {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},
    /* 5  */ {"######", "#.....", "#####.", ".....#", ".....#", "#....#", ".####."},
    /* 6  */ {"..###.", ".#....", "#.....", "#####.", "#....#", "#....#", ".####."},
    /* 7  */ {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},
    /* 8  */ {".####.", "#....#", "#....#", ".####.", "#....#", "#....#", ".####."},
    /* 9  */ {".####.", "#....#", "#....#", ".#####", ".....#", "....#.", ".###.."},
    /* :  */ {".", "#", ".", ".", ".", "#", "."},
    /* ;  */ {".", "#", ".", ".", ".", "#", "#"},
    /* <  */ {"...#", "..#.", ".#..", "#...", ".#..", "..#.", "...#"},
    /* =  */ {"....", "....", "####", "....", "####", "....", "...."},
    /* >  */ {"#...", ".#..", "..#.", "...#", "..#.", ".#..", "#..."},
    /* ?  */ {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."},
    /* @  */ {".####.", "#....#", "#.##.#", "#.#.##", "#.###.", "#.....", ".####."},
    /* A  */ {"..##..", ".#..#.", "#....#", "#....#", "######", "#....#", "#....#"},
    /* B  */ {"#####.", "#....#", "#....#", "#####.", "#....#", "#....#", "#####."},
    /* C  */ {".####.", "#....#", "#.....", "#.....", "#.....", "#....#", ".####."},
    /* D  */ {"####..", "#...#.", "#....#", "#....#", "#....#", "#...#.", "####.."},
    /* E  */ {"######", "#.....", "#.....", "#####.", "#.....", "#.....", "######"},
    /* F  */ {"######", "#.....", "#.....", "#####.", "#.....", "#.....", "#....."},
    /* G  */ {".####.", "#....#", "#.....", "#..###", "#....#", "#....#", ".####."},
    /* H  */ {"#....#", "#....#", "#....#", "######", "#....#", "#....#", "#....#"},
    /* I  */ {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"},
    /* J  */ {"..####", "....#.", "....#.", "....#.", "#...#.", "#...#.", ".###.."},
    /* K  */ {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"},
    /* L  */ {"#.....", "#.....", "#.....", "#.....", "#.....", "#.....", "######"},
    /* M  */ {"#....#", "##..##", "#.##.#", "#....#", "#....#", "#....#", "#....#"},
    /* N  */ {"#....#", "##...#", "#.#..#", "#..#.#", "#...##", "#....#", "#....#"},
    /* O  */ {".####.", "#....#", "#....#", "#....#", "#....#", "#....#", ".####."},
    /* P  */ {"#####.", "#....#", "#....#", "#####.", "#.....", "#.....", "#....."},
    /* Q  */ {".####.", "#....#", "#....#", "#....#", "#..#.#", "#...#.", ".###.#"},
    /* R  */ {"#####.", "#....#", "#....#", "#####.", "#..#..", "#...#.", "#....#"},
    /* S  */ {".####.", "#....#", "#.....", ".####.", ".....#", "#....#", ".####."},
    /* T  */ {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},
    /* U  */ {"#....#", "#....#", "#....#", "#....#", "#....#", "#....#", ".####."},
    /* V  */ {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."},
    /* W  */ {"#.......#", "#.......#", "#...#...#", ".#.#.#.#.", ".#.#.#.#.", ".##...##.", "..#...#.."},
    /* X  */ {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"},
    /* Y  */ {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."},
    /* Z  */ {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"},
}};

// Sets the top byte, so 0x3B0303 becomes 0xFF3B0303, the opaque pixel word the images hold.
constexpr std::uint32_t rgb(std::uint32_t v) { return 0xFF000000u | v; }

// Indexed by ForeColorValue, so the rows must keep that order. The values within a row are
// background, unlit and lit.
const std::array<LedColours, ColourCount> kColours = {{
    {rgb(0x000000), rgb(0x3B0303), rgb(0xF94141)}, // Red
    {rgb(0x000000), rgb(0x043A08), rgb(0x3AFF4A)}, // Green
    {rgb(0x0E0E0E), rgb(0x223B5C), rgb(0x5CC4FF)}, // Blue
    {rgb(0x000000), rgb(0x33003E), rgb(0xDC3BFF)}, // Purple
}};

// The green blank column has its own, darker unlit dot, so a cleared green
// display differs slightly from the unlit dots inside a message.
constexpr std::uint32_t kGreenBlankUnlit = rgb(0x0D3310);
constexpr std::uint32_t kGreenBlankHighlight = rgb(0x33CD3E);

// Chars is indexed by the character code itself, so entries 0 to 32 are never filled and keep
// Start 0 and Width 0.
CharTable g_table;
bool g_tableFilled = false;

// One 5 x 5 LED cell at (x0, y0): column 0 and row 0 stay background; the dot
// is the 4 x 4 block without its corners. An unlit dot keeps one highlight
// pixel in the centre.
void drawCell(Image& img, int x0, int y0, bool lit, std::uint32_t dot, std::uint32_t highlight)
{
    for (int y = 1; y <= 4; ++y) {
        for (int x = 1; x <= 4; ++x) {
            // Dropping the four corners leaves 12 of the 16 pixels, which makes the dot look
            // round. The skipped pixels keep whatever the image was filled with.
            const bool corner = (x == 1 || x == 4) && (y == 1 || y == 4);
            if (corner)
                continue;
            // A 4 x 4 block has no single middle pixel; (2, 2) is the upper left of its four inner
            // ones. A lit dot is one colour throughout and ignores `highlight`.
            std::uint32_t c = dot;
            if (!lit && x == 2 && y == 2)
                c = highlight;
            img.pixels[static_cast<std::size_t>(y0 + y) * img.width + (x0 + x)] = c;
        }
    }
}

// One LED column at x0 whose dots are lit where `mask` has bit `row` set.
void drawColumn(Image& img, int x0, unsigned mask, std::uint32_t unlit, std::uint32_t lit, std::uint32_t highlight)
{
    // Bit 0 is the top row. The cell of row 6 starts at y 30 and its dot ends at y 34, so y 35
    // stays background.
    for (int row = 0; row < LedRows; ++row) {
        const bool on = (mask >> row) & 1u;
        drawCell(img, x0, row * 5, on, on ? lit : unlit, highlight);
    }
}

// Draws all glyphs in one colour. `index` must already be 0 to 3, as kColours is read here without
// a check.
Image makeStrip(int index)
{
    const CharTable& t = charTable();
    const LedColours& c = kColours[static_cast<std::size_t>(index)];
    // The whole image starts as background because drawCell writes dot pixels only and leaves the
    // edges and corners of a cell alone.
    Image img{StripWidth, LedHeight, std::vector<std::uint32_t>(static_cast<std::size_t>(StripWidth) * LedHeight, c.background)};
    for (int code = FirstCode; code <= LastCode; ++code) {
        const Rows& rows = glyphRows(code);
        int x = t.Chars[static_cast<std::size_t>(code)].Start;
        drawColumn(img, x, 0u, c.unlit, c.lit, c.lit); // the gap column
        // The first row gives the width for all seven, so the rows of a glyph must be equally
        // long; a shorter one would be read past its end.
        for (std::size_t col = 0; col < rows[0].size(); ++col) {
            // Gathers one column of the pattern from top to bottom. The single column of '!' is
            // lit in rows 0 to 4 and 6, which gives the mask 0x5F.
            unsigned mask = 0;
            for (int row = 0; row < LedRows; ++row)
                if (rows[static_cast<std::size_t>(row)][col] == '#')
                    mask |= 1u << row;
            // Stepping before drawing skips the gap column at Start. For '"', Start is 10, its
            // four columns land at 15, 20, 25 and 30, and the next glyph begins at 35.
            x += t.ColWidth;
            drawColumn(img, x, mask, c.unlit, c.lit, c.lit);
        }
    }
    return img;
}

// With mask 0 no dot is lit, so the `lit` argument of drawColumn has no effect here; the bright
// centre pixel comes from the highlight argument.
Image makeBlankColumn(int index)
{
    const LedColours& c = kColours[static_cast<std::size_t>(index)];
    Image img{5, LedHeight, std::vector<std::uint32_t>(5u * LedHeight, c.background)};
    if (index == Green)
        drawColumn(img, 0, 0u, kGreenBlankUnlit, c.lit, kGreenBlankHighlight);
    else
        drawColumn(img, 0, 0u, c.unlit, c.lit, c.lit);
    return img;
}

} // namespace

// Lays the glyphs out from left to right by a running sum of their widths. It reads glyphRows and
// not charTable, which would call back into this function while the flag is still false.
void InitCharTable()
{
    g_table.ColWidth = 5;
    // The strip begins with the gap column of '!', so x 0 does hold a column of unlit dots.
    g_table.BlankColX = 0;
    std::int32_t start = 0;
    for (int code = FirstCode; code <= LastCode; ++code) {
        // The added 1 is the gap column. '!' has 1 + 1 columns, so Start 0 and Width 10; '"' has 4
        // + 1, so Start 10 and Width 25. After Z the sum reaches 343 columns of 5 pixels, which
        // must equal StripWidth or makeStrip would draw outside its image.
        const auto columns = static_cast<std::int32_t>(glyphRows(code)[0].size()) + 1;
        auto& info = g_table.Chars[static_cast<std::size_t>(code)];
        info.Start = start;
        info.Width = columns * g_table.ColWidth;
        start += info.Width;
    }
    g_tableFilled = true;
}

const CharTable& charTable()
{
    if (!g_tableFilled)
        InitCharTable();
    return g_table;
}

const std::array<std::string_view, LedRows>& glyphRows(int code)
{
    if (code < FirstCode || code > LastCode)
        throw std::out_of_range("no LED glyph for this character code");
    return kGlyphs[static_cast<std::size_t>(code - FirstCode)];
}

const LedColours& ledColours(int index)
{
    return kColours[static_cast<std::size_t>(colourIndex(index))];
}

// Values 0 to 3 pass unchanged; 4 or -1 gives 0. The result can therefore index any array of
// ColourCount entries.
int colourIndex(std::int32_t foreColor)
{
    return (foreColor >= Red && foreColor <= Purple) ? static_cast<int>(foreColor) : static_cast<int>(Red);
}

const Image& fontStrip(int index)
{
    // Built once, on the first call for any colour, and kept until the program ends, so callers
    // may hold the reference. A new colour needs its own makeStrip entry here as well as a row in
    // kColours.
    static const std::array<Image, ColourCount> strips = {makeStrip(0), makeStrip(1), makeStrip(2), makeStrip(3)};
    return strips[static_cast<std::size_t>(colourIndex(index))];
}

const Image& blankColumn(int index)
{
    static const std::array<Image, ColourCount> columns = {makeBlankColumn(0), makeBlankColumn(1), makeBlankColumn(2),
                                                           makeBlankColumn(3)};
    return columns[static_cast<std::size_t>(colourIndex(index))];
}

} // namespace marquee
