// The LED marquee control without its toolkit frame: the four properties with
// the effects of their puts, the stored-property lifecycle, and the rendering
// and scrolling into a pixel buffer of the control's size. The frame (a Qt
// widget) owns the timer and paints the buffer; it hears of both through Host.
#pragma once

#include "marquee/ledfont.h"
#include "platform/com/control.h"

#include <cstdint>
#include <string>
#include <vector>

namespace marquee {

enum ScrollModeValue : std::int32_t { R_to_L = 0, L_to_R = 1 };

// What the control asks of the frame that hosts it.
class Host {
public:
    virtual ~Host() = default;
    // Switches the scroll timer tAni on or off; on restarts its period.
    virtual void timerEnabled(bool on) = 0;
    // A property was put, so a designing host knows its stored form is stale.
    virtual void propertyChanged(const char* name) = 0;
    // Pixels of the surface in [x, x + width) x [0, 36) were drawn.
    virtual void displayChanged(int x, int width) = 0;
};

struct ScrollState {
    std::int32_t Pos = 0;
    std::int32_t DestX = 0;
    std::int32_t SrcX = 0;
    std::int32_t Width = 0;
};

// The text of a new instance and of a stored one that has no "Text".
inline constexpr const char* DefaultText = "Selamat Datang";
// Period of the scroll timer, ms: 5 px a tick, 100 px a second.
inline constexpr int ScrollInterval = 50;
// The widest surface the control draws. X11 addresses no pixel of a window
// farther than 32767 from its corner, so no screen shows more of a control
// than that; a layout may make one up to 16777215 pixels wide, whose pixel
// buffer would take 2.4 GB. A wider control scrolls its text within its
// first MaxSurfaceWidth pixels, as one of that width does.
inline constexpr int MaxSurfaceWidth = 32767;

// Stored and late-bound values are text: whole numbers in decimal, Booleans
// as True or False (any case; -1, 1 and 0 are read too). Anything else raises
// platform::com::ControlError naming the property.
std::int32_t toInt32(const char* key, const std::string& text);
bool toBoolean(const char* key, const std::string& text);

class AXMarquee {
public:
    // Initialize: fills the shared character table. The instance starts
    // stopped with the stored-property defaults and an empty surface.
    explicit AXMarquee(Host* host = nullptr);
    void setHost(Host* host) { host_ = host; }

    // Lifecycle.
    void InitProperties();
    // Returns a line for each stored value that does not convert; that
    // property keeps its default, the others are read.
    std::vector<std::string> ReadProperties(const platform::com::PropertyBag& bag);
    platform::com::PropertyBag WriteProperties() const;
    // The control is `controlWidth` pixels wide; its surface covers them, or
    // the first MaxSurfaceWidth of them.
    void Resize(int controlWidth);

    // Properties: gets return what was stored, puts have the control's effects.
    const std::string& Text() const { return m_Text; }
    bool Scrolling() const { return m_Scrolling; }
    std::int32_t ForeColor() const { return m_ForeColor; }
    std::int32_t ScrollMode() const { return m_ScrollMode; }
    void setText(const std::string& New_Text);
    void setScrolling(bool bScrolling);
    void setForeColor(std::int32_t New_ForeColor);
    void setScrollMode(std::int32_t New_ScrollMode);

    // Rendering.
    void ClearDisplay();
    void BuildMessage(std::string text);
    void tAni_Timer();

    // State, for the frame and for tests.
    bool tAniEnabled() const { return tAniEnabled_; }
    std::int32_t MsgWidth() const { return MsgWidth_; }
    std::int32_t ViewWidth() const { return ViewWidth_; }
    bool Restart() const { return Restart_; }
    const ScrollState& scrollState() const { return ScrollState_; }
    // The control's surface as shown: surfaceWidth() x 36 pixels, 0xFFRRGGBB,
    // the control's width up to MaxSurfaceWidth.
    int surfaceWidth() const { return surface_.width; }
    const Image& surface() const { return surface_; }
    // The message as strip column indices (one per LED column) and the
    // colour it was built in.
    const std::vector<std::uint16_t>& messageColumns() const { return msgColumns_; }
    int messageColour() const { return msgColour_; }

private:
    void applyPut();
    void switchTimer(bool on);
    void notifyChanged(const char* name);
    void copyMessage(std::int32_t srcX, std::int32_t width, std::int32_t destX);

    Host* host_ = nullptr;
    std::string m_Text = DefaultText;
    bool m_Scrolling = false;
    std::int32_t m_ForeColor = Red;
    std::int32_t m_ScrollMode = R_to_L;

    bool tAniEnabled_ = false;
    std::int32_t MsgWidth_ = 0;
    std::int32_t ViewWidth_ = 0;
    bool Restart_ = false;
    ScrollState ScrollState_;
    // A long text costs two bytes per LED column, not a pixel image.
    std::vector<std::uint16_t> msgColumns_;
    int msgColour_ = Red;
    struct Run {
        std::uint32_t stripColumn;
        std::uint32_t columns;
    };
    std::vector<Run> runs_; // scratch of one tick, kept to avoid allocating
    Image surface_{0, LedHeight, {}};
};

} // namespace marquee
