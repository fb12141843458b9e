#include "platform/media/videosurface.h"

#include <QEvent>
#include <QGuiApplication>
#include <QResizeEvent>

#include <gst/video/videooverlay.h>

#include <X11/Xlib.h>

namespace platform::media {

VideoSurface::VideoSurface(QWidget* parent, bool drawnByGst) : QWidget(parent), drawnByGst_(drawnByGst)
{
    // A native child window is clipped by its native parent: making it
    // native makes every widget up to the form native too, so that the
    // frame holding the player clips the picture, also while the board
    // moves into place.
    setAttribute(Qt::WA_NativeWindow);
    if (drawnByGst_) {
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_OpaquePaintEvent);
    } else {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::black);
        setPalette(pal);
    }
}

QPaintEngine* VideoSurface::paintEngine() const { return drawnByGst_ ? nullptr : QWidget::paintEngine(); }

void VideoSurface::clear()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !internalWinId())
        return;
    Display* display = x11->display();
    const auto window = static_cast<Window>(internalWinId());
    XSetWindowBackground(display, window, BlackPixel(display, DefaultScreen(display)));
    XClearWindow(display, window);
    XFlush(display);
}

void VideoSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (changed)
        changed();
}

bool VideoSurface::event(QEvent* event)
{
    const bool done = QWidget::event(event);
    if (changed && (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show))
        changed();
    return done;
}

void WindowHandover::adopt(GstElement* drawer)
{
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(drawer), "force-aspect-ratio"))
        g_object_set(drawer, "force-aspect-ratio", keepAspect_ ? TRUE : FALSE, nullptr);
    std::lock_guard guard(lock_);
    drawer_ = shared(drawer);
}

ElementRef WindowHandover::current()
{
    std::lock_guard guard(lock_);
    return shared(drawer_.get());
}

void WindowHandover::forgetDrawer()
{
    std::lock_guard guard(lock_);
    drawer_.reset();
}

// The element is called outside the lock: it may be drawing, holding its
// own locks, while it asks on its streaming thread.

void WindowHandover::drawerAsks(GstElement* drawer)
{
    adopt(drawer);
    // Read after the element is stored: a window set meanwhile reaches the
    // element here or through setWindow, never through neither. setWindow
    // may store and hand over a new window between this read and this
    // hand-over, so that the older window would land last: the window is
    // read again after each hand-over until it is the one handed over.
    // Either the board's thread hands over the newest window after this
    // thread has read it, or this thread reads it and hands it over last.
    guintptr window = window_.load();
    if (!window)
        return;
    for (guintptr given = 0; window != given; window = window_.load()) {
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(drawer), window);
        given = window;
    }
}

void WindowHandover::setWindow(guintptr window)
{
    window_.store(window);
    if (const ElementRef d = current())
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(d.get()), window);
}

void WindowHandover::expose()
{
    if (const ElementRef d = current())
        gst_video_overlay_expose(GST_VIDEO_OVERLAY(d.get()));
}

} // namespace platform::media
