// Helpers shared by the marquee tests: a recording host and an independent
// model of what the display shows after each scroll tick.
#pragma once

#include "marquee/axmarquee.h"

#include <cstdint>
#include <string>
#include <vector>

namespace marqueetest {

// Logs what the control asks of its frame, in order.
class RecordingHost : public marquee::Host {
public:
    std::vector<std::string> events;
    void timerEnabled(bool on) override { events.push_back(on ? "timer on" : "timer off"); }
    void propertyChanged(const char* name) override { events.push_back(std::string("changed ") + name); }
    void displayChanged(int x, int width) override
    {
        events.push_back("draw " + std::to_string(x) + " " + std::to_string(width));
    }
};

// The message as LED columns of the font strip: plain ASCII upper-casing, a
// space is four unlit columns, codes 33..90 their strip columns, everything
// else dropped, and one unlit column at the end.
inline std::vector<int> messageColumns(const std::string& text)
{
    const marquee::CharTable& t = marquee::charTable();
    std::vector<int> cols;
    for (unsigned char c : text) {
        int k = c;
        if (k >= 'a' && k <= 'z')
            k -= 32;
        if (k == ' ') {
            cols.insert(cols.end(), 4, 0);
        } else if (k >= 33 && k <= 90) {
            const auto& ci = t.Chars[static_cast<std::size_t>(k)];
            for (int x = ci.Start; x < ci.Start + ci.Width; x += 5)
                cols.push_back(x / 5);
        }
    }
    cols.push_back(0);
    return cols;
}

// What the display shows: where a message of `cols` stands during a pass,
// and which LED columns it has covered since the display was last cleared
// (those keep the unlit gap column it left behind).
class DisplayModel {
public:
    DisplayModel(int surfaceWidth, std::vector<int> cols, int colour, bool rightToLeft)
        : surfaceWidth_(surfaceWidth),
          viewWidth_(surfaceWidth - surfaceWidth % 5),
          cols_(std::move(cols)),
          colour_(colour),
          rightToLeft_(rightToLeft),
          touched_(static_cast<std::size_t>(viewWidth_ / 5), false)
    {
    }

    int msgWidth() const { return static_cast<int>(cols_.size()) * 5; }
    // Ticks in one pass.
    int passLength() const
    {
        if (rightToLeft_ && msgWidth() == 5)
            return 1;
        return (viewWidth_ + msgWidth()) / 5 - 1;
    }
    // x of the message's first column at tick k (0-based) of a pass.
    int left(int k) const { return rightToLeft_ ? viewWidth_ - 5 - 5 * k : 5 * (k + 1) - msgWidth(); }

    void clear() { touched_.assign(touched_.size(), false); }

    // The frame after tick k of the pass; marks the covered columns.
    std::vector<std::uint32_t> frame(int k)
    {
        const marquee::Image& strip = marquee::fontStrip(colour_);
        const marquee::Image& blank = marquee::blankColumn(colour_);
        std::vector<std::uint32_t> f(static_cast<std::size_t>(surfaceWidth_) * 36);
        const int l = left(k);
        for (int x = 0; x < surfaceWidth_; ++x) {
            const int c = x / 5;
            const int m = (x - l) >= 0 ? (x - l) / 5 : -1;
            const bool inView = x < viewWidth_;
            const bool covered = inView && m >= 0 && m < static_cast<int>(cols_.size());
            for (int y = 0; y < 36; ++y) {
                std::uint32_t p;
                if (covered)
                    p = strip.pixel(cols_[static_cast<std::size_t>(m)] * 5 + x % 5, y);
                else if (inView && touched_[static_cast<std::size_t>(c)])
                    p = strip.pixel(x % 5, y);
                else
                    p = blank.pixel(x % 5, y);
                f[static_cast<std::size_t>(y) * surfaceWidth_ + x] = p;
            }
        }
        for (int c = 0; c < viewWidth_ / 5; ++c) {
            const int m = c - (l >= 0 ? l / 5 : -((-l) / 5));
            if (m >= 0 && m < static_cast<int>(cols_.size()))
                touched_[static_cast<std::size_t>(c)] = true;
        }
        return f;
    }

private:
    int surfaceWidth_;
    int viewWidth_;
    std::vector<int> cols_;
    int colour_;
    bool rightToLeft_;
    std::vector<bool> touched_;
};

// The display just cleared: the blank column of the colour tiled across.
inline std::vector<std::uint32_t> clearedFrame(int surfaceWidth, int colour)
{
    const marquee::Image& blank = marquee::blankColumn(colour);
    std::vector<std::uint32_t> f(static_cast<std::size_t>(surfaceWidth) * 36);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < surfaceWidth; ++x)
            f[static_cast<std::size_t>(y) * surfaceWidth + x] = blank.pixel(x % 5, y);
    return f;
}

// Index of the first differing pixel as "x,y", or "" when equal.
inline std::string firstDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int width)
{
    if (a.size() != b.size())
        return "sizes differ";
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return std::to_string(i % static_cast<std::size_t>(width)) + "," + std::to_string(i / static_cast<std::size_t>(width));
    return "";
}

} // namespace marqueetest
