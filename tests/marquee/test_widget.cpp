// The Qt frame: fixed height, the scroll timer following the puts, and the
// painted image equal to the control's pixel buffer (offscreen).
#include "marquee/marqueewidget.h"
#include "model.h"
#include "qtapp.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace marquee;
using namespace marqueetest;

namespace {

std::string compareGrab(MarqueeWidget& w)
{
    const QImage shot = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const Image& s = w.control().surface();
    if (shot.width() != s.width || shot.height() != s.height)
        return "grab is " + std::to_string(shot.width()) + "x" + std::to_string(shot.height());
    for (int y = 0; y < s.height; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(shot.constScanLine(y));
        for (int x = 0; x < s.width; ++x)
            if (line[x] != s.pixel(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    }
    return "";
}

TEST(MarqueeWidget, HeightIsOneLedLineAndTheViewWholeColumns)
{
    ensureApp();
    MarqueeWidget w;
    w.setGeometry(0, 0, 1003, 60);
    w.show(); // a hidden widget hears of its size when it is shown
    EXPECT_EQ(w.height(), 36);
    EXPECT_EQ(w.width(), 1003);
    EXPECT_EQ(w.control().surfaceWidth(), 1003);
    EXPECT_EQ(w.control().ViewWidth(), 1000);
}

TEST(MarqueeWidget, TimerFollowsThePuts)
{
    ensureApp();
    MarqueeWidget w;
    EXPECT_FALSE(w.scrollTimer().isActive());
    EXPECT_EQ(w.scrollTimer().interval(), 50);
    w.control().ReadProperties({{"Text", "Halo"}, {"Scrolling", "True"}, {"ForeColor", "2"}});
    EXPECT_TRUE(w.scrollTimer().isActive());
    w.control().setScrolling(false);
    EXPECT_FALSE(w.scrollTimer().isActive());
    w.control().setText("Lagi");
    EXPECT_FALSE(w.scrollTimer().isActive());
    w.control().setScrolling(true);
    EXPECT_TRUE(w.scrollTimer().isActive());
}

TEST(MarqueeWidget, PaintedImageEqualsTheBuffer)
{
    ensureApp();
    struct Case {
        int width;
        std::int32_t colour, mode;
        int ticks;
    };
    const Case cases[] = {{1003, Blue, R_to_L, 37}, {640, Green, L_to_R, 80}, {333, Purple, R_to_L, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width));
        MarqueeWidget w;
        w.resize(c.width, 36);
        w.show();
        w.control().ReadProperties({{"Text", "Antrian 0042 ke Teller 3"},
                                    {"Scrolling", "True"},
                                    {"ForeColor", std::to_string(c.colour)},
                                    {"ScrollMode", std::to_string(c.mode)}});
        for (int i = 0; i < c.ticks; ++i)
            w.tick();
        EXPECT_EQ(compareGrab(w), "");
        // And the buffer is the frame the model expects, so the picture is too.
        DisplayModel model(c.width, messageColumns("Antrian 0042 ke Teller 3"), c.colour, c.mode == R_to_L);
        std::vector<std::uint32_t> want = clearedFrame(c.width, c.colour);
        for (int k = 0; k < c.ticks; ++k)
            want = model.frame(k);
        EXPECT_EQ(firstDifference(w.control().surface().pixels, want, c.width), "");
    }
}

// A layout may make a control as wide as Qt allows (16777215 pixels); no
// screen shows more than 32767 pixels of it. The control's buffer covers
// the control up to that width and no further, so such a control starts with
// 36 rows of 32767 pixels instead of 2.4 GB; its text scrolls in from the
// right end of that buffer as on a control of that width, and past it the
// control is painted dark.
TEST(MarqueeWidget, AControlWiderThanAnyScreenDrawsOnlyWhatAScreenCanShow)
{
    ensureApp();
    const struct Case {
        int width;
        int surface;
    } cases[] = {
        {1369, 1369}, // TestDesign's, a little wider than its window
        {MaxSurfaceWidth, MaxSurfaceWidth},
        {MaxSurfaceWidth + 1, MaxSurfaceWidth},
        {QWIDGETSIZE_MAX, MaxSurfaceWidth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        QWidget window; // the board's window, a screen wide
        window.resize(1366, 768);
        auto* w = new MarqueeWidget(&window);
        w->setGeometry(0, 24, c.width, 36);
        window.show();
        ASSERT_EQ(w->width(), c.width);
        const AXMarquee& control = w->control();
        EXPECT_EQ(control.surfaceWidth(), c.surface);
        EXPECT_EQ(control.surface().pixels.size(), static_cast<std::size_t>(c.surface) * LedHeight);
        EXPECT_EQ(control.ViewWidth(), c.surface - c.surface % 5);
        if (c.width != QWIDGETSIZE_MAX)
            continue;

        const std::string text = "Antrian 0042 ke Teller 3";
        // Blue, whose background is no plain black.
        w->control().ReadProperties({{"Text", text}, {"Scrolling", "True"}, {"ForeColor", "2"}});
        DisplayModel model(MaxSurfaceWidth, messageColumns(text), Blue, true);
        std::vector<std::uint32_t> want;
        for (int k = 0; k < 3; ++k) {
            w->tick();
            want = model.frame(k);
        }
        EXPECT_EQ(firstDifference(control.surface().pixels, want, MaxSurfaceWidth), "");

        // The text's first columns at the buffer's end, then the dark past it.
        const int from = MaxSurfaceWidth - 40;
        const QImage shot = w->grab(QRect(from, 0, 80, LedHeight)).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shot.size(), QSize(80, LedHeight));
        const std::uint32_t dark = ledColours(Blue).background;
        std::string differs;
        for (int y = 0; y < LedHeight && differs.empty(); ++y)
            for (int x = 0; x < 80 && differs.empty(); ++x) {
                const std::uint32_t expected = from + x < MaxSurfaceWidth ? control.surface().pixel(from + x, y) : dark;
                if (shot.pixel(x, y) != expected)
                    differs = std::to_string(from + x) + "," + std::to_string(y);
            }
        EXPECT_EQ(differs, "");
    }
}

} // namespace
