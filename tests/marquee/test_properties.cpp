// The property puts with and without scrolling, and the stored-property
// lifecycle: defaults, case-blind keys, the order of the reads and a
// round trip that leaves default values out.
#include "model.h"

#include <gtest/gtest.h>

#include <functional>

using namespace marquee;
using namespace marqueetest;
using platform::com::ControlError;
using platform::com::PropertyBag;

namespace {

// Drives AXMarquee without a widget or a running clock: the host only logs what it is told, and
// each scroll step is a direct call of tAni_Timer. Frames are compared with DisplayModel, which
// works out the pixels on its own, or with a freshly cleared display. The central rule is that a
// put stores its value and builds a new message only while Scrolling is on. The persistence tests
// build on it, since ReadProperties goes through the same puts. The width is a multiple of 5,
// giving 40 whole LED columns.
constexpr int kWidth = 200;

// One put and its expected effects. colourAfter is compared only when the display is cleared or a
// message is built, so ForeColorWhileStopped keeps Red here although the property has become
// Green.
struct PutCase {
    const char* name;
    bool scrollingBefore;
    std::function<void(AXMarquee&)> put;
    std::vector<std::string> events; // "draw" entries stand for a cleared display
    bool clears;                     // the display shows the unlit background afterwards
    std::string newMessage;          // the message built, "" when none is built
    int colourAfter;
};

class PropertyPut : public ::testing::TestWithParam<PutCase> {};

// Brings a control into a known state, empties the log, makes one put, then checks the calls, the
// pixels and the message in turn.
TEST_P(PropertyPut, HasItsEffectsInOrder)
{
    const PutCase& c = GetParam();
    RecordingHost host;
    AXMarquee m(&host);
    m.Resize(kWidth);
    m.setText("LAMA");
    m.setScrolling(c.scrollingBefore);
    // "LAMA" has 4 * 7 + 1 = 29 columns, so a pass takes (200 + 145) / 5 - 1 = 68 ticks. After 12
    // of them the message starts at x 195 - 55 = 140, so a put that clears has something to
    // remove. A stopped control gets no ticks.
    for (int i = 0; i < 12; ++i) // mid-pass when scrolling
        if (m.tAniEnabled())
            m.tAni_Timer();
    // Copies, not references, so the put cannot change what it is compared with.
    const auto before = m.surface().pixels;
    const auto msgBefore = m.messageColumns();
    const bool restartBefore = m.Restart();
    // The setup puts and ticks have logged events of their own, which must not count.
    host.events.clear();

    c.put(m);

    EXPECT_EQ(host.events, c.events);
    if (c.clears)
        EXPECT_EQ(firstDifference(m.surface().pixels, clearedFrame(kWidth, c.colourAfter), kWidth), "");
    else
        EXPECT_EQ(m.surface().pixels, before);
    // No message built means that the old one and its Restart flag are both untouched.
    if (c.newMessage.empty()) {
        EXPECT_EQ(m.messageColumns(), msgBefore);
        EXPECT_EQ(m.Restart(), restartBefore);
    } else {
        // Restart makes the next tick begin a pass instead of continuing the old one at its
        // position.
        EXPECT_TRUE(m.Restart());
        EXPECT_EQ(std::vector<int>(m.messageColumns().begin(), m.messageColumns().end()), messageColumns(c.newMessage));
        EXPECT_EQ(m.messageColour(), c.colourAfter);
        // The next tick shows the first frame of a new pass.
        m.tAni_Timer();
        // A new model has no covered columns, which matches a display just cleared. From right to
        // left, frame 0 shows only the message's first column, at x 195 to 199.
        DisplayModel model(kWidth, messageColumns(c.newMessage), c.colourAfter, m.ScrollMode() == R_to_L);
        EXPECT_EQ(firstDifference(m.surface().pixels, model.frame(0), kWidth), "");
    }
}

// Clearing redraws the full width, logged as "draw 0 200".
const std::string kClear = "draw 0 " + std::to_string(kWidth);

// Text, ForeColor and ScrollMode stop the timer before anything else and restart it only when
// Scrolling is on. Turning Scrolling on clears and starts without a stop first. Putting an
// unchanged value still restarts the pass. The row names become test names, so they must be unique
// and use only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Marquee, PropertyPut,
    ::testing::Values(
        PutCase{"TextWhileScrolling", true, [](AXMarquee& m) { m.setText("Baru"); },
                {"changed Text", "timer off", kClear, "timer on"}, true, "Baru", Red},
        PutCase{"SameTextWhileScrolling", true, [](AXMarquee& m) { m.setText("LAMA"); },
                {"changed Text", "timer off", kClear, "timer on"}, true, "LAMA", Red},
        PutCase{"TextWhileStopped", false, [](AXMarquee& m) { m.setText("Baru"); },
                {"changed Text", "timer off"}, false, "", Red},
        PutCase{"ForeColorWhileScrolling", true, [](AXMarquee& m) { m.setForeColor(Green); },
                {"changed ForeColor", "timer off", kClear, "timer on"}, true, "LAMA", Green},
        PutCase{"ForeColorWhileStopped", false, [](AXMarquee& m) { m.setForeColor(Green); },
                {"changed ForeColor", "timer off"}, false, "", Red},
        PutCase{"ScrollModeWhileScrolling", true, [](AXMarquee& m) { m.setScrollMode(L_to_R); },
                {"changed ScrollMode", "timer off", kClear, "timer on"}, true, "LAMA", Red},
        PutCase{"ScrollModeWhileStopped", false, [](AXMarquee& m) { m.setScrollMode(L_to_R); },
                {"changed ScrollMode", "timer off"}, false, "", Red},
        PutCase{"ScrollingOnWhileStopped", false, [](AXMarquee& m) { m.setScrolling(true); },
                {"changed Scrolling", kClear, "timer on"}, true, "LAMA", Red},
        PutCase{"ScrollingOnWhileScrolling", true, [](AXMarquee& m) { m.setScrolling(true); },
                {"changed Scrolling", kClear, "timer on"}, true, "LAMA", Red},
        PutCase{"ScrollingOffKeepsTheLastFrame", true, [](AXMarquee& m) { m.setScrolling(false); },
                {"changed Scrolling", "timer off"}, false, "", Red}),
    [](const auto& p) { return std::string(p.param.name); });

// Puts made while stopped are only stored, and turning Scrolling on builds the message from all of
// them. "Nanti" has 34 columns, 170 pixels, so the first frame from left to right puts its start
// at 5 - 170 = -165 and its last column at x 0.
TEST(MarqueeProperties, TextSetWhileStoppedShowsWhenScrollingStarts)
{
    AXMarquee m;
    m.Resize(kWidth);
    m.setText("Nanti");
    m.setForeColor(Purple);
    m.setScrollMode(L_to_R);
    EXPECT_FALSE(m.tAniEnabled());
    m.setScrolling(true);
    EXPECT_TRUE(m.tAniEnabled());
    DisplayModel model(kWidth, messageColumns("Nanti"), Purple, false);
    m.tAni_Timer();
    EXPECT_EQ(firstDifference(m.surface().pixels, model.frame(0), kWidth), "");
}

// 7 and 2 name no colour or mode used elsewhere in these tests, yet are returned as stored, not
// clamped.
TEST(MarqueeProperties, GetsReturnWhatWasStored)
{
    AXMarquee m;
    m.setText("Halo bank");
    m.setForeColor(7);
    m.setScrollMode(2);
    EXPECT_EQ(m.Text(), "Halo bank");
    EXPECT_EQ(m.ForeColor(), 7);
    EXPECT_EQ(m.ScrollMode(), 2);
}

TEST(MarqueePersistence, EmptyBagGivesTheDefaultsAndAStillBackground)
{
    AXMarquee m;
    m.ReadProperties({});
    EXPECT_EQ(m.ScrollMode(), R_to_L);
    EXPECT_EQ(m.Text(), DefaultText);
    EXPECT_FALSE(m.Scrolling());
    EXPECT_EQ(m.ForeColor(), Red);
    EXPECT_FALSE(m.tAniEnabled());
    m.Resize(kWidth);
    EXPECT_EQ(firstDifference(m.surface().pixels, clearedFrame(kWidth, Red), kWidth), "");
}

TEST(MarqueePersistence, KeysMatchInAnyCaseAndAreReadInOrderThroughThePuts)
{
    RecordingHost host;
    AXMarquee m(&host);
    m.ReadProperties({{"scrolling", "True"}});
    EXPECT_TRUE(m.Scrolling());
    EXPECT_TRUE(m.tAniEnabled());
    EXPECT_EQ(m.Text(), DefaultText);
    EXPECT_EQ(m.ForeColor(), Red);
    EXPECT_EQ(m.ScrollMode(), R_to_L);
    // Before the first resize the surface is empty: nothing is drawn.
    const std::vector<std::string> order = {"changed ScrollMode", "timer off", "changed Text", "timer off",
                                            "changed Scrolling", "timer on", "changed ForeColor", "timer off",
                                            "timer on"};
    // All four properties are put, missing ones with their defaults, in the order ScrollMode,
    // Text, Scrolling, ForeColor. The first two find Scrolling off and only stop the timer;
    // ForeColor finds it on and restarts it.
    EXPECT_EQ(host.events, order);

    AXMarquee blue;
    blue.Resize(kWidth);
    // "-1" counts as True, and a key the control does not know is ignored.
    blue.ReadProperties({{"TEXT", "Selamat pagi"}, {"Scrolling", "-1"}, {"forecolor", "2"}, {"_extenty", "953"}});
    EXPECT_EQ(blue.Text(), "Selamat pagi");
    // The colour of the built message, not just the property: ForeColor is read after Scrolling,
    // so its put must rebuild the message.
    EXPECT_EQ(blue.messageColour(), Blue);
    blue.tAni_Timer();
    DisplayModel model(kWidth, messageColumns("Selamat pagi"), Blue, true);
    EXPECT_EQ(firstDifference(blue.surface().pixels, model.frame(0), kWidth), "");
}

TEST(MarqueePersistence, RoundTripWritesOnlyValuesOtherThanTheDefaults)
{
    struct Case {
        std::string text;
        bool scrolling;
        std::int32_t foreColor, scrollMode;
        PropertyBag written;
    };
    // Empty text differs from the default and is therefore written. The values 7 and 2 must
    // survive the trip unchanged.
    const Case cases[] = {
        {DefaultText, false, Red, R_to_L, {}},
        {"Selamat datang", true, Blue, R_to_L, {{"Text", "Selamat datang"}, {"Scrolling", "True"}, {"ForeColor", "2"}}},
        {DefaultText, false, 7, 2, {{"ForeColor", "7"}, {"ScrollMode", "2"}}},
        {"", true, Green, L_to_R, {{"Text", ""}, {"Scrolling", "True"}, {"ForeColor", "1"}, {"ScrollMode", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AXMarquee m;
        m.setText(c.text);
        m.setForeColor(c.foreColor);
        m.setScrollMode(c.scrollMode);
        m.setScrolling(c.scrolling);
        const PropertyBag bag = m.WriteProperties();
        EXPECT_EQ(bag, c.written);
        AXMarquee back;
        back.ReadProperties(bag);
        EXPECT_EQ(back.Text(), c.text);
        EXPECT_EQ(back.Scrolling(), c.scrolling);
        EXPECT_EQ(back.tAniEnabled(), c.scrolling);
        EXPECT_EQ(back.ForeColor(), c.foreColor);
        EXPECT_EQ(back.ScrollMode(), c.scrollMode);
        EXPECT_EQ(back.WriteProperties(), bag);
    }
}

TEST(MarqueePersistence, AValueThatDoesNotConvertIsReportedAndCostsOnlyItsOwnProperty)
{
    // A layout edited by hand: one damaged value among good ones.
    const struct {
        // The values after badKey are those expected once reading is done; the damaged property
        // has its default. "1.5" is not rounded, and 4294967296 is 2^32, too large for 32 bits, so
        // it is refused and not cut to 0.
        PropertyBag bag;
        const char* badKey;
        std::int32_t foreColor;
        std::int32_t scrollMode;
        bool scrolling;
    } cases[] = {
        {{{"Text", "Halo"}, {"Scrolling", "True"}, {"ForeColor", "Blue"}}, "ForeColor", Red, R_to_L, true},
        {{{"Text", "Halo"}, {"Scrolling", "True"}, {"ForeColor", "2"}, {"ScrollMode", "1.5"}}, "ScrollMode", 2, R_to_L, true},
        {{{"Text", "Halo"}, {"Scrolling", "yes"}, {"ForeColor", "2"}}, "Scrolling", 2, R_to_L, false},
        {{{"Text", "Halo"}, {"Scrolling", "True"}, {"ForeColor", "4294967296"}, {"ScrollMode", "1"}}, "ForeColor", Red,
         L_to_R, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.badKey);
        AXMarquee m;
        const std::vector<std::string> problems = m.ReadProperties(c.bag);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(std::string("\"") + c.badKey + '"'), std::string::npos) << problems[0];
        EXPECT_EQ(m.Text(), "Halo");
        EXPECT_EQ(m.ForeColor(), c.foreColor);
        EXPECT_EQ(m.ScrollMode(), c.scrollMode);
        EXPECT_EQ(m.Scrolling(), c.scrolling);
        EXPECT_EQ(m.tAniEnabled(), c.scrolling);
    }
    AXMarquee good;
    EXPECT_TRUE(good.ReadProperties({{"Text", "Halo"}, {"ForeColor", "2"}}).empty());
}

TEST(MarqueePersistence, ANewInstanceScrollsOnlyAfterAPut)
{
    RecordingHost host;
    AXMarquee m(&host);
    // Sets Scrolling without a put, so nothing starts the timer. The one logged draw comes from
    // Resize, and the Text put below is the first to find Scrolling on.
    m.InitProperties();
    m.Resize(kWidth);
    EXPECT_TRUE(m.Scrolling());
    EXPECT_FALSE(m.tAniEnabled());
    EXPECT_EQ(firstDifference(m.surface().pixels, clearedFrame(kWidth, Red), kWidth), "");
    EXPECT_EQ(host.events, std::vector<std::string>{kClear}); // InitProperties itself puts nothing
    m.setText("Mulai");
    EXPECT_TRUE(m.tAniEnabled());
}

} // namespace
