// Scrolling checked frame by frame against an independent model of where the
// message stands: pass lengths, restarts, both directions, messages wider
// than the view, a view that is not a whole number of LED columns, and
// characters the font does not have.
#include "model.h"

#include <gtest/gtest.h>

using namespace marquee;
using namespace marqueetest;

namespace {

// Drives the marquee control tick by tick and compares its pixel buffer with a model built from
// the same width, columns, colour and direction. One parameterised test runs the table of cases;
// the tests after it take up dropped characters, views too narrow to scroll and a resize in
// mid-pass. The tick comes first and the comparison second, so the model's frame 0 is the picture
// after the first tick. Restart() joins the passes: once it is true, the next tick begins a new
// one.
struct ScrollCase {
    const char* name;
    std::string text;
    int surfaceWidth;
    std::int32_t scrollMode;
    std::int32_t foreColor;
    int expectedPassLength; // 0: only the model's
};

// Repeats the 40-character phrase until it reaches n and then cuts the surplus, so the length is
// exact: 120 gives three whole copies, 200 gives five.
std::string longText(std::size_t n)
{
    const std::string words = "ANTRIAN NOMOR 123, SILAKAN KE TELLER 4! ";
    std::string s;
    while (s.size() < n)
        s += words;
    s.resize(n);
    return s;
}

class Scrolling : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(Scrolling, EveryFrameMatchesTheModelOverTwoPasses)
{
    const ScrollCase& c = GetParam();
    AXMarquee m;
    m.Resize(c.surfaceWidth);
    m.setForeColor(c.foreColor);
    m.setScrollMode(c.scrollMode);
    m.setText(c.text);
    m.setScrolling(true);
    ASSERT_TRUE(m.tAniEnabled());

    // A colour outside 0 to 3 is drawn as Red, so the case with 7 expects red LEDs. The direction
    // follows the same idea: whatever is not R_to_L, such as mode 2, runs left to right.
    const int colour = (c.foreColor >= 0 && c.foreColor <= 3) ? c.foreColor : Red;
    DisplayModel model(c.surfaceWidth, messageColumns(c.text), colour, c.scrollMode == R_to_L);
    // Checked before the first tick, so the message must already be built once scrolling is on. A
    // mismatch stops here instead of showing up later as a confusing pixel difference.
    ASSERT_EQ(m.MsgWidth(), model.msgWidth());
    ASSERT_EQ(std::vector<int>(m.messageColumns().begin(), m.messageColumns().end()), messageColumns(c.text));
    // A fixed number ties down the model itself, which otherwise would only be compared with the
    // control.
    if (c.expectedPassLength) {
        ASSERT_EQ(model.passLength(), c.expectedPassLength);
    }

    for (int pass = 0; pass < 2; ++pass) {
        // The model's index goes back to 0 for the second pass while the control simply runs on,
        // so anything left over from the first pass shows as a difference.
        for (int k = 0; k < model.passLength(); ++k) {
            SCOPED_TRACE("pass " + std::to_string(pass) + " tick " + std::to_string(k));
            m.tAni_Timer();
            const auto want = model.frame(k);
            ASSERT_EQ(firstDifference(m.surface().pixels, want, c.surfaceWidth), "");
            // The pass ends exactly on its last tick.
            ASSERT_EQ(m.Restart(), k == model.passLength() - 1);
        }
    }
}

// For "A" on 1000 pixels, the view has 1000 / 5 = 200 columns and the letter adds 7, hence 207 in
// both directions. An empty text ends after one tick going left, but crosses all 100 / 5 = 20
// columns going right. "AA" is 2 * 35 + 5 = 75 pixels, exactly its view, and 1003 leaves 3 pixels
// over after the last whole column.
INSTANTIATE_TEST_SUITE_P(
    Marquee, Scrolling,
    ::testing::Values(
        ScrollCase{"OneLetterRightToLeft", "A", 1000, R_to_L, Blue, 207},
        ScrollCase{"OneLetterLeftToRight", "A", 1000, L_to_R, Blue, 207},
        ScrollCase{"LowerCaseGreen", "abc 12", 300, R_to_L, Green, 0},
        ScrollCase{"GreenLeftToRight", "Loket 3", 300, L_to_R, Green, 0},
        ScrollCase{"WiderThanViewRightToLeft", longText(120), 200, R_to_L, Purple, 0},
        ScrollCase{"WiderThanViewLeftToRight", longText(120), 200, L_to_R, Red, 0},
        ScrollCase{"EqualToView", "AA", 35 * 2 + 5, L_to_R, Red, 0},
        ScrollCase{"View1003RightToLeft", "SELAMAT DATANG", 1003, R_to_L, Blue, 0},
        ScrollCase{"View1003LeftToRight", "SELAMAT DATANG", 1003, L_to_R, Blue, 0},
        ScrollCase{"WideOn1003LeftToRight", longText(200), 1003, L_to_R, Green, 0},
        ScrollCase{"DroppedCharacters", "a_b\t[~]\xC3\xA9", 100, R_to_L, Red, 0},
        ScrollCase{"EmptyRightToLeft", "", 100, R_to_L, Red, 1},
        ScrollCase{"EmptyLeftToRight", "", 100, L_to_R, Red, 20},
        ScrollCase{"ColourAndModeOutOfRange", "HALO", 150, 2, 7, 0},
        ScrollCase{"TwoColumnView", "XY", 10, R_to_L, Red, 0},
        ScrollCase{"TwoColumnViewLeftToRight", "XY", 12, L_to_R, Red, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ScrollingText, DroppedCharactersLeaveOneGapAndCaseIsKept)
{
    AXMarquee m;
    m.setText("a_b\xC3\xA9");
    m.BuildMessage(m.Text());
    // Kept as a copy because the next BuildMessage replaces the columns. Equality with "AB" shows
    // that the underscore and the two trailing bytes add no columns, and that small letters are
    // drawn as capitals.
    const std::vector<std::uint16_t> withDrops = m.messageColumns();
    m.BuildMessage("AB");
    EXPECT_EQ(withDrops, m.messageColumns());
    EXPECT_EQ(m.Text(), "a_b\xC3\xA9");
    // A then B: A's 7 columns (gap first), B's 7, the trailing blank.
    EXPECT_EQ(m.MsgWidth(), 35 + 35 + 5);
}

TEST(ScrollingText, NarrowViewWaitsAndAStoredInstanceScrollsOnceSized)
{
    // Scrolling starts from the stored properties before the first resize.
    AXMarquee m;
    m.ReadProperties({{"Scrolling", "True"}, {"Text", "HALO"}});
    ASSERT_TRUE(m.tAniEnabled());
    // Neither width holds two whole columns: 7 pixels make one column with 2 left over. Ticks must
    // then draw nothing and leave Restart() true, so that the pass has not begun when a usable
    // width arrives.
    for (int width : {0, 7}) {
        m.Resize(width);
        const auto before = m.surface().pixels;
        for (int i = 0; i < 5; ++i)
            m.tAni_Timer();
        EXPECT_EQ(m.surface().pixels, before) << width;
        EXPECT_TRUE(m.Restart()) << width;
    }
    m.Resize(403);
    DisplayModel model(403, messageColumns("HALO"), Red, true);
    // Frame 0 is due on the first tick after the resize, so the ten ticks spent waiting must not
    // count towards the pass.
    for (int k = 0; k < model.passLength(); ++k) {
        m.tAni_Timer();
        ASSERT_EQ(firstDifference(m.surface().pixels, model.frame(k), 403), "") << k;
    }
    EXPECT_TRUE(m.Restart());
}

TEST(ScrollingText, ResizeClearsAndKeepsThePassUnlessALeftToRightPassCouldNotEnd)
{
    struct Case {
        std::int32_t mode;
        int ticks;
        int newWidth;
        bool restarts;
    };
    // A pass to the left ends at the left edge, which a new width does not move, so those rows
    // never restart. A pass to the right ends at the right edge, and shrinking the view can put
    // that edge behind the message.
    const Case cases[] = {
        {R_to_L, 30, 300, false},
        {R_to_L, 30, 700, false},
        {L_to_R, 60, 700, false},
        {L_to_R, 60, 250, true}, // the message already stands past x = 245
        {L_to_R, 60, 265, true}, // its window stands on the new right-most column, x = 260
        {L_to_R, 60, 400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.newWidth));
        AXMarquee m;
        m.Resize(500);
        m.setScrollMode(c.mode);
        m.setText("A");
        m.setScrolling(true);
        for (int i = 0; i < c.ticks; ++i)
            m.tAni_Timer();
        // Taken before the resize, so the later check covers both steps: the resize leaves Pos
        // alone and the next tick moves it by one column, 5 pixels.
        const ScrollState before = m.scrollState();
        m.Resize(c.newWidth);
        EXPECT_EQ(m.ViewWidth(), c.newWidth);
        EXPECT_EQ(firstDifference(m.surface().pixels, clearedFrame(c.newWidth, Red), c.newWidth), "");
        EXPECT_EQ(m.Restart(), c.restarts);
        m.tAni_Timer();
        if (c.restarts) {
            DisplayModel model(c.newWidth, messageColumns("A"), Red, false);
            EXPECT_EQ(firstDifference(m.surface().pixels, model.frame(0), c.newWidth), "");
        } else {
            EXPECT_EQ(m.scrollState().Pos, before.Pos + (c.mode == R_to_L ? -5 : 5));
        }
        // Whatever happened, the pass ends again.
        int guard = 0;
        // The limit turns an endless pass into a failed check below. It is ample: the widest view
        // here, 700 pixels, needs about 700 / 5 + 7 = 147 ticks.
        while (!m.Restart() && guard++ < 1000)
            m.tAni_Timer();
        EXPECT_TRUE(m.Restart());
    }
}

} // namespace
