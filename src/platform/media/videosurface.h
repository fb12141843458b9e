// Where the video player's picture is drawn: a native X11 window of the
// control, and the hand-over of that window to whichever element of the
// sink draws through the overlay interface, whenever that element appears.
#pragma once

#include "platform/media/gst.h"

#include <QWidget>

#include <atomic>
#include <functional>
#include <mutex>

namespace platform::media {

// The window the picture is drawn into. On X11 Qt does not paint it at all
// (the sink owns its pixels; the X server clears it to black where no frame
// is drawn); elsewhere it paints black.
class VideoSurface final : public QWidget {
public:
    VideoSurface(QWidget* parent, bool drawnByGst);
    QPaintEngine* paintEngine() const override;
    // Called when the window is made, shown or resized.
    std::function<void()> changed;
    // Has the X server paint the window black now and wherever no frame is
    // drawn later.
    void clear();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool drawnByGst_;
};

// The window and the element that draws into it; either may come first.
// Whatever the sink (an X sink, autovideosink, a bin of the setting), the
// element that draws asks for a window on a streaming thread, through the
// prepare-window-handle message, each time it starts without one and before
// it would open a window of its own: that is where it is found.
class WindowHandover {
public:
    explicit WindowHandover(bool keepAspect) : keepAspect_(keepAspect) {}

    // The sink is replaced: the drawing element of the old one is let go.
    // The board's thread, the pipeline down.
    void forgetDrawer();
    // A drawing element asks for its window. Any thread.
    void drawerAsks(GstElement* drawer);
    // The window to draw into. The board's thread.
    void setWindow(guintptr window);
    guintptr window() const { return window_.load(); }
    // Has the drawing element draw its picture again at the window's size.
    void expose();

private:
    void adopt(GstElement* drawer);
    ElementRef current();

    const bool keepAspect_;
    std::atomic<guintptr> window_{0};
    std::mutex lock_;
    ElementRef drawer_;
};

} // namespace platform::media
