// The LED font: metrics, the glyph bitmaps the board's font fixes, the cell
// and colour rules of lit and unlit dots, and the blank column.
#include "marquee/ledfont.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace marquee;

namespace {

// Widths in LED columns (gap column included) by character code.
std::map<int, int> expectedColumns()
{
    std::map<int, int> w;
    auto set = [&w](std::initializer_list<int> codes, int cols) {
        for (int c : codes)
            w[c] = cols;
    };
    set({33, 39, 46, 58, 59}, 2);
    set({40, 41, 44}, 3);
    set({34, 45, 60, 61, 62}, 5);
    set({35, 36, 37, 38, 42, 43, 47, 48, 49, 52, 55, 63, 73, 75, 84, 86, 88, 89, 90}, 6);
    set({50, 51, 53, 54, 56, 57, 64, 65, 66, 67, 68, 69, 70, 71, 72, 74, 76, 77, 78, 79, 80, 81, 82, 83, 85}, 7);
    set({87}, 10);
    return w;
}

bool litAt(const Image& strip, int ledColumnX, int row, const LedColours& c)
{
    // Cell pixel (3, 2) is part of the dot and never the highlight.
    const std::uint32_t p = strip.pixel(ledColumnX + 3, row * 5 + 2);
    EXPECT_TRUE(p == c.lit || p == c.unlit) << "x " << ledColumnX << " row " << row;
    return p == c.lit;
}

// A glyph as the strip shows it: '#' lit, '.' unlit, gap column included.
std::vector<std::string> glyphFromStrip(int code, int colour)
{
    const CharInfo ci = charTable().Chars[static_cast<std::size_t>(code)];
    const Image& strip = fontStrip(colour);
    std::vector<std::string> rows(7);
    for (int row = 0; row < 7; ++row)
        for (int x = ci.Start; x < ci.Start + ci.Width; x += 5)
            rows[static_cast<std::size_t>(row)] += litAt(strip, x, row, ledColours(colour)) ? '#' : '.';
    return rows;
}

} // namespace

TEST(LedFont, WidthsAndStartsFollowTheWidthTable)
{
    InitCharTable();
    const CharTable first = charTable();
    InitCharTable(); // filling again gives the same values
    const CharTable& t = charTable();
    EXPECT_EQ(t.ColWidth, 5);
    EXPECT_EQ(t.BlankColX, 0);

    const auto cols = expectedColumns();
    ASSERT_EQ(cols.size(), 58u);
    int start = 0;
    for (int code = 33; code <= 90; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        const CharInfo ci = t.Chars[static_cast<std::size_t>(code)];
        EXPECT_EQ(ci.Width, cols.at(code) * 5);
        EXPECT_EQ(ci.Start, start);
        EXPECT_EQ(ci.Start, first.Chars[static_cast<std::size_t>(code)].Start);
        start += ci.Width;
    }
    EXPECT_EQ(start, 1715);
    EXPECT_EQ(fontStrip(Red).width, 1715);
    EXPECT_EQ(fontStrip(Red).height, 36);
}

TEST(LedFont, GivenGlyphsAreExactInEveryColour)
{
    const std::map<int, std::vector<std::string>> given = {
        {'!', {".#", ".#", ".#", ".#", ".#", "..", ".#"}},
        {'0', {"..###.", ".#...#", ".#...#", ".#...#", ".#...#", ".#...#", "..###."}},
        {'T', {".#####", "...#..", "...#..", "...#..", "...#..", "...#..", "...#.."}},
        {'W', {".#.......#", ".#.......#", ".#...#...#", "..#.#.#.#.", "..#.#.#.#.", "..##...##.", "...#...#.."}},
    };
    for (int colour = 0; colour < 4; ++colour)
        for (const auto& [code, rows] : given) {
            SCOPED_TRACE(std::string("glyph ") + static_cast<char>(code) + " colour " + std::to_string(colour));
            EXPECT_EQ(glyphFromStrip(code, colour), rows);
        }
}

TEST(LedFont, EveryGlyphHasAnUnlitGapAndEndsLitAndTheStripsDifferOnlyInColour)
{
    for (int code = 33; code <= 90; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        const auto rows = glyphFromStrip(code, Blue);
        bool lastLit = false;
        for (const auto& r : rows) {
            EXPECT_EQ(r.front(), '.');
            lastLit = lastLit || r.back() == '#';
        }
        EXPECT_TRUE(lastLit);
        for (int colour : {Red, Green, Purple})
            EXPECT_EQ(glyphFromStrip(code, colour), rows);
    }
    // The bottom row is background across the strip.
    for (int colour = 0; colour < 4; ++colour)
        for (int x = 0; x < 1715; ++x)
            ASSERT_EQ(fontStrip(colour).pixel(x, 35), ledColours(colour).background) << x;
}

TEST(LedFont, LitAndUnlitCellsAndTheBlankColumnPixelByPixel)
{
    // b background, u unlit dot, l lit dot, h highlight of the blank column.
    const std::vector<std::string> lit = {"bbbbb", "bbllb", "bllll", "bllll", "bbllb"};
    const std::vector<std::string> unlit = {"bbbbb", "bbuub", "buhuu", "buuuu", "bbuub"};
    struct Case {
        int colour;
        std::uint32_t background, unlitDot, litDot, blankUnlit, blankHighlight;
    };
    const Case cases[] = {
        {Red, 0x000000, 0x3B0303, 0xF94141, 0x3B0303, 0xF94141},
        {Green, 0x000000, 0x043A08, 0x3AFF4A, 0x0D3310, 0x33CD3E},
        {Blue, 0x0E0E0E, 0x223B5C, 0x5CC4FF, 0x223B5C, 0x5CC4FF},
        {Purple, 0x000000, 0x33003E, 0xDC3BFF, 0x33003E, 0xDC3BFF},
    };
    auto check = [](const Image& img, int x0, int y0, const std::vector<std::string>& pattern, std::uint32_t b,
                    std::uint32_t u, std::uint32_t l, std::uint32_t h) {
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                const char k = pattern[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                const std::uint32_t want = 0xFF000000u | (k == 'b' ? b : k == 'u' ? u : k == 'l' ? l : h);
                ASSERT_EQ(img.pixel(x0 + x, y0 + y), want) << "cell pixel " << x << "," << y;
            }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("colour " + std::to_string(c.colour));
        const Image& strip = fontStrip(c.colour);
        // The '!' glyph: its dot column (x 5) is lit in row 0 and unlit in row 5.
        check(strip, 5, 0, lit, c.background, c.unlitDot, c.litDot, c.litDot);
        check(strip, 5, 25, unlit, c.background, c.unlitDot, c.litDot, c.litDot);
        // The blank column: seven unlit dots, its own colours for green.
        const Image& blank = blankColumn(c.colour);
        ASSERT_EQ(blank.width, 5);
        ASSERT_EQ(blank.height, 36);
        for (int row = 0; row < 7; ++row)
            check(blank, 0, row * 5, unlit, c.background, c.blankUnlit, c.litDot, c.blankHighlight);
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(blank.pixel(x, 35), 0xFF000000u | c.background);
    }
    // Outside 0..3 the LEDs are red.
    EXPECT_EQ(&fontStrip(7), &fontStrip(Red));
    EXPECT_EQ(&blankColumn(-1), &blankColumn(Red));
}
