#include "marquee/axmarquee.h"

#include "platform/ascii.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace marquee {

namespace {

using platform::com::ControlError;
using platform::com::PropertyBag;

using platform::equalIgnoringCase;

// Keys of a stored form match whatever their case.
const std::string* findKey(const PropertyBag& bag, const char* key)
{
    for (const auto& [k, v] : bag)
        if (equalIgnoringCase(k, key))
            return &v;
    return nullptr;
}

} // namespace

std::int32_t toInt32(const char* key, const std::string& text)
{
    long long v = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last || text.empty() || v < std::numeric_limits<std::int32_t>::min()
        || v > std::numeric_limits<std::int32_t>::max())
        throw ControlError(std::string("Marquee property \"") + key + "\": \"" + text + "\" is not a 32-bit whole number");
    return static_cast<std::int32_t>(v);
}

bool toBoolean(const char* key, const std::string& text)
{
    if (equalIgnoringCase(text, "true") || text == "-1" || text == "1")
        return true;
    if (equalIgnoringCase(text, "false") || text == "0")
        return false;
    throw ControlError(std::string("Marquee property \"") + key + "\": \"" + text + "\" is not True or False");
}

AXMarquee::AXMarquee(Host* host) : host_(host)
{
    InitCharTable();
}

void AXMarquee::InitProperties()
{
    m_ScrollMode = R_to_L;
    m_Text = DefaultText;
    m_Scrolling = true;
    m_ForeColor = Red;
}

std::vector<std::string> AXMarquee::ReadProperties(const PropertyBag& bag)
{
    // A stored value that does not convert costs only its own property, which
    // keeps its default; the others are read as stored.
    std::vector<std::string> unusable;
    auto read = [&](const char* key, auto convert, auto fallback) {
        const std::string* v = findKey(bag, key);
        if (!v)
            return fallback;
        try {
            return convert(key, *v);
        } catch (const ControlError& e) {
            unusable.push_back(std::string(e.what()) + "; the default is used");
            return fallback;
        }
    };
    const std::int32_t scrollMode = read("ScrollMode", toInt32, std::int32_t{R_to_L});
    const std::string* storedText = findKey(bag, "Text");
    const std::string text = storedText ? *storedText : std::string(DefaultText);
    const bool scrolling = read("Scrolling", toBoolean, false);
    const std::int32_t foreColor = read("ForeColor", toInt32, std::int32_t{Red});

    // Each through its put, in this order, into an instance that is not
    // scrolling yet (whatever a new instance's defaults said): the first two
    // only store; the Scrolling put then draws and starts the timer.
    m_Scrolling = false;
    setScrollMode(scrollMode);
    setText(text);
    setScrolling(scrolling);
    setForeColor(foreColor);
    return unusable;
}

PropertyBag AXMarquee::WriteProperties() const
{
    PropertyBag bag;
    if (m_ScrollMode != R_to_L)
        bag["ScrollMode"] = std::to_string(m_ScrollMode);
    if (m_Text != DefaultText)
        bag["Text"] = m_Text;
    if (m_Scrolling)
        bag["Scrolling"] = "True";
    if (m_ForeColor != Red)
        bag["ForeColor"] = std::to_string(m_ForeColor);
    return bag;
}

void AXMarquee::Resize(int controlWidth)
{
    const int width = std::clamp(controlWidth, 0, MaxSurfaceWidth);
    if (width != surface_.width) {
        surface_.width = width;
        surface_.pixels.assign(static_cast<std::size_t>(width) * LedHeight, 0xFF000000u);
    }
    ViewWidth_ = width - width % charTable().ColWidth;
    ClearDisplay();
    // A left-to-right pass ends when its window lands on the right-most LED
    // column (DestX + 5 = VW), one column further each tick. A window already
    // on or past that column would step beyond it and never end the pass.
    if (m_ScrollMode != R_to_L && !Restart_ && ScrollState_.DestX + charTable().ColWidth >= ViewWidth_)
        Restart_ = true;
}

void AXMarquee::setText(const std::string& New_Text)
{
    m_Text = New_Text;
    notifyChanged("Text");
    applyPut();
}

void AXMarquee::setForeColor(std::int32_t New_ForeColor)
{
    m_ForeColor = New_ForeColor;
    notifyChanged("ForeColor");
    applyPut();
}

void AXMarquee::setScrollMode(std::int32_t New_ScrollMode)
{
    m_ScrollMode = New_ScrollMode;
    notifyChanged("ScrollMode");
    applyPut();
}

void AXMarquee::setScrolling(bool bScrolling)
{
    m_Scrolling = bScrolling;
    notifyChanged("Scrolling");
    if (m_Scrolling) {
        ClearDisplay();
        BuildMessage(m_Text);
        switchTimer(true);
    } else {
        switchTimer(false);
    }
}

// What a Text, ForeColor or ScrollMode put does after storing its value.
void AXMarquee::applyPut()
{
    if (m_Scrolling) {
        switchTimer(false);
        Restart_ = true;
        ClearDisplay();
        BuildMessage(m_Text);
        switchTimer(true);
    } else {
        switchTimer(false);
    }
}

void AXMarquee::switchTimer(bool on)
{
    tAniEnabled_ = on;
    if (host_)
        host_->timerEnabled(on);
}

void AXMarquee::notifyChanged(const char* name)
{
    if (host_)
        host_->propertyChanged(name);
}

void AXMarquee::ClearDisplay()
{
    const Image& blank = blankColumn(colourIndex(m_ForeColor));
    const int w = surface_.width;
    for (int y = 0; y < LedHeight; ++y) {
        std::uint32_t* row = surface_.pixels.data() + static_cast<std::size_t>(y) * w;
        const std::uint32_t* src = blank.pixels.data() + static_cast<std::size_t>(y) * blank.width;
        for (int x = 0; x < w; x += blank.width) {
            const int n = std::min(blank.width, w - x); // the last column is cut at the edge
            std::memcpy(row + x, src, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
        }
    }
    if (host_ && w > 0)
        host_->displayChanged(0, w);
}

void AXMarquee::BuildMessage(std::string text)
{
    const CharTable& t = charTable();
    // Plain ASCII upper-casing; bytes outside the font, among them every byte
    // of a multi-byte character, are dropped below.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');

    auto code = [](char c) { return static_cast<int>(static_cast<unsigned char>(c)); };
    std::int32_t width = 0;
    for (char c : text) {
        const int k = code(c);
        if (k == 32)
            width += 4 * t.ColWidth;
        else if (k >= FirstCode && k <= LastCode)
            width += t.Chars[static_cast<std::size_t>(k)].Width;
    }

    const auto blank = static_cast<std::uint16_t>(t.BlankColX / t.ColWidth);
    msgColumns_.clear();
    msgColumns_.reserve(static_cast<std::size_t>((width + t.ColWidth) / t.ColWidth));
    for (char c : text) {
        const int k = code(c);
        if (k == 32) {
            msgColumns_.insert(msgColumns_.end(), 4, blank);
        } else if (k >= FirstCode && k <= LastCode) {
            const CharInfo& ci = t.Chars[static_cast<std::size_t>(k)];
            for (std::int32_t x = ci.Start; x < ci.Start + ci.Width; x += t.ColWidth)
                msgColumns_.push_back(static_cast<std::uint16_t>(x / t.ColWidth));
        }
    }
    msgColumns_.push_back(blank); // the trailing blank column
    msgColour_ = colourIndex(m_ForeColor);
    MsgWidth_ = static_cast<std::int32_t>(msgColumns_.size()) * t.ColWidth;
    Restart_ = true;
}

void AXMarquee::tAni_Timer()
{
    const std::int32_t col = charTable().ColWidth;
    const std::int32_t VW = ViewWidth_;
    const std::int32_t MW = MsgWidth_;
    // Under two LED columns a pass could never end: show nothing and let the
    // pass wait until the view is wide enough.
    if (VW < 2 * col || MW <= 0)
        return;
    ScrollState& s = ScrollState_;
    const bool rightToLeft = m_ScrollMode == R_to_L;

    if (Restart_) {
        Restart_ = false;
        if (rightToLeft) {
            s.Pos = VW - col;
            s.SrcX = 0;
        } else {
            s.Pos = col;
            s.SrcX = col;
        }
        s.Width = col;
    }

    if (rightToLeft) {
        if (s.Pos > 0) {
            s.DestX = s.Pos;
            s.Width = (VW - s.Pos > MW) ? MW : VW - s.Pos;
        } else {
            s.DestX = 0;
            s.SrcX = -s.Pos;
            s.Width = MW - s.SrcX;
        }
    } else if (s.Pos < VW) {
        if (s.Pos <= MW) {
            s.DestX = 0;
            s.Width = s.Pos;
            s.SrcX = MW - s.Pos;
        } else {
            s.DestX += col;
            s.Width = MW;
            s.SrcX = 0;
        }
    } else if (s.Pos <= MW) {
        s.SrcX = MW - s.Pos;
        s.Width = VW;
    } else {
        s.DestX += col;
        s.Width = MW;
    }

    copyMessage(s.SrcX, s.Width, s.DestX);

    if (rightToLeft) {
        if (s.SrcX + col == MW)
            Restart_ = true;
        else
            s.Pos -= col;
    } else {
        if (s.DestX + col == VW)
            Restart_ = true;
        else
            s.Pos += col;
    }
}

// Copies message columns [srcX, srcX + width) to the surface at destX, cut to
// the view [0, ViewWidth) so that a long message never lands beyond it.
void AXMarquee::copyMessage(std::int32_t srcX, std::int32_t width, std::int32_t destX)
{
    const std::int32_t col = charTable().ColWidth;
    if (destX < 0) {
        srcX -= destX;
        width += destX;
        destX = 0;
    }
    width = std::min({width, ViewWidth_ - destX, MsgWidth_ - srcX});
    if (width <= 0 || srcX < 0)
        return;

    const Image& strip = fontStrip(msgColour_);
    const std::size_t first = static_cast<std::size_t>(srcX / col);
    const std::size_t count = static_cast<std::size_t>(width / col);
    // A glyph's columns lie side by side in the strip: copy each run of them
    // as one block instead of column by column.
    runs_.clear();
    for (std::size_t i = 0; i < count;) {
        const std::uint16_t start = msgColumns_[first + i];
        std::size_t n = 1;
        while (i + n < count && msgColumns_[first + i + n] == start + n)
            ++n;
        runs_.push_back({start, static_cast<std::uint32_t>(n)});
        i += n;
    }
    for (int y = 0; y < LedHeight; ++y) {
        std::uint32_t* dst = surface_.pixels.data() + static_cast<std::size_t>(y) * surface_.width + destX;
        const std::uint32_t* src = strip.pixels.data() + static_cast<std::size_t>(y) * strip.width;
        for (const Run& r : runs_) {
            const std::size_t pixels = static_cast<std::size_t>(r.columns) * col;
            std::memcpy(dst, src + static_cast<std::size_t>(r.stripColumn) * col, pixels * sizeof(std::uint32_t));
            dst += pixels;
        }
    }
    if (host_)
        host_->displayChanged(destX, static_cast<int>(count) * col);
}

} // namespace marquee
