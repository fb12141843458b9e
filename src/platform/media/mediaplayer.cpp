#include "platform/media/mediaplayer.h"

#include "platform/media/gst.h"
#include "platform/os/log.h"

#include <QGuiApplication>
#include <QResizeEvent>

#include <gst/video/videooverlay.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace platform::media {

namespace {

VideoOutputs& outputs()
{
    static VideoOutputs o;
    return o;
}

bool truth(const platform::com::PropertyBag& bag, const char* key, bool fallback)
{
    const auto it = bag.find(key);
    if (it == bag.end())
        return fallback;
    return it->second == "True" || it->second == "-1" || it->second == "1";
}

std::string text(const platform::com::PropertyBag& bag, const char* key, const std::string& fallback)
{
    const auto it = bag.find(key);
    return it == bag.end() ? fallback : it->second;
}

// Whether the control has an X11 window to draw into.
bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The window the picture is drawn into. On X11 Qt does not paint it at all
// (the sink owns its pixels; the X server clears it to black where no frame
// is drawn); elsewhere it paints black.
class VideoSurface final : public QWidget {
public:
    explicit VideoSurface(QWidget* parent, bool drawnByGst) : QWidget(parent), drawnByGst_(drawnByGst)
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
    QPaintEngine* paintEngine() const override { return drawnByGst_ ? nullptr : QWidget::paintEngine(); }
    std::function<void()> changed;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (changed)
            changed();
    }
    bool event(QEvent* event) override
    {
        const bool done = QWidget::event(event);
        if (changed && (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show))
            changed();
        return done;
    }

private:
    bool drawnByGst_;
};

// The factory names of an element, or of the elements inside a bin, joined
// by ",".
QString factoryNames(GstElement* e)
{
    if (!GST_IS_BIN(e)) {
        GstElementFactory* f = gst_element_get_factory(e);
        return f ? QString::fromUtf8(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(f))) : QString();
    }
    QStringList names;
    GstIterator* it = gst_bin_iterate_sorted(GST_BIN(e));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        names.prepend(factoryNames(GST_ELEMENT(g_value_get_object(&item))));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return names.join(',');
}

// The element of `sink` that draws through the overlay interface, or nullptr
// (a sink that draws nowhere). Returns a new reference.
GstElement* overlayOf(GstElement* sink)
{
    if (GST_IS_VIDEO_OVERLAY(sink))
        return GST_ELEMENT(gst_object_ref(sink));
    if (GST_IS_BIN(sink))
        return gst_bin_get_by_interface(GST_BIN(sink), GST_TYPE_VIDEO_OVERLAY);
    return nullptr;
}

GstElement* makeElement(const char* factory)
{
    GstElement* e = gst_element_factory_make(factory, nullptr);
    if (e)
        gst_object_ref_sink(e);
    return e;
}

// playbin's flags: video, audio, volume, deinterlacing of interlaced media,
// and "native video": the sink's own converter is the only one (no second
// conversion or scaling before it).
constexpr guint kPlayVideo = 0x1, kPlayAudio = 0x2, kSoftVolume = 0x10, kNativeVideo = 0x40, kDeinterlace = 0x200;

struct VideoSink {
    GstElement* element = nullptr; // a new (non-floating) reference
    bool convertsItself = false;
};

// Makes the picture's sink: nowhere without X11, else the setting's, else
// the automatic choice.
VideoSink makeVideoSink(bool x11, bool stretch)
{
    if (!x11) {
        GstElement* sink = makeElement("fakesink");
        g_object_set(sink, "sync", TRUE, nullptr);
        return {sink};
    }
    if (GstElement* configured = makeSinkBin(outputs().video, "video.sink"))
        return {GST_ELEMENT(gst_object_ref_sink(configured))};
    const std::string automatic = automaticVideoSink();
    if (automatic != "ximagesink")
        return {makeElement(automatic.c_str())};
    // X images are not scaled by the server: the picture is scaled to the
    // window in one pass with its conversion to the server's pixels, with
    // black borders (black in the server's RGB, as the window around it)
    // where the aspect ratio is kept.
    const std::string description =
        std::string("videoconvertscale add-borders=") + (stretch ? "false" : "true") + " ! ximagesink";
    if (GstElement* bin = makeSinkBin(description, "the automatic video sink"))
        return {GST_ELEMENT(gst_object_ref_sink(bin)), true};
    return {makeElement("ximagesink")};
}

} // namespace

void setVideoOutputs(VideoOutputs o) { outputs() = std::move(o); }

std::string automaticVideoSink()
{
    // Asked once: XVideo either is in the server or is not, and the question
    // opens a connection to it.
    static const std::string choice = [] {
        ensureGst();
        GstElement* xv = makeElement("xvimagesink");
        if (!xv)
            return std::string("ximagesink");
        // Without XVideo adaptors the sink cannot reach READY.
        const bool usable = gst_element_set_state(xv, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
        gst_element_set_state(xv, GST_STATE_NULL);
        gst_object_unref(xv);
        return std::string(usable ? "xvimagesink" : "ximagesink");
    }();
    return choice;
}

// Relays the pipeline's bus to the board's thread. Runs on whichever
// GStreamer thread posts a message; it touches no widget and drops every
// message, so none piles up in the bus.
struct BusRelay {
    static GstBusSyncReply onMessage(GstBus*, GstMessage* msg, gpointer data)
    {
        // A sync handler that drops a message owns it: the bus does not
        // release it. Left alive, every message would also keep alive the
        // element that posted it, and with it the decoders of every file
        // played.
        relay(msg, static_cast<MediaPlayer*>(data));
        gst_message_unref(msg);
        return GST_BUS_DROP;
    }

    static void relay(GstMessage* msg, MediaPlayer* self)
    {
        if (gst_is_video_overlay_prepare_window_handle_message(msg)) {
            if (const auto window = self->window_.load())
                gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(GST_MESSAGE_SRC(msg)), window);
            return;
        }
        MediaPlayer::Report what;
        QString text;
        switch (GST_MESSAGE_TYPE(msg)) {
        case GST_MESSAGE_ERROR: {
            GError* err = nullptr;
            gst_message_parse_error(msg, &err, nullptr);
            text = QString::fromUtf8(err ? err->message : "the player failed");
            if (err)
                g_error_free(err);
            what = MediaPlayer::Report::Error;
            break;
        }
        case GST_MESSAGE_EOS:
            what = MediaPlayer::Report::End;
            break;
        case GST_MESSAGE_ASYNC_DONE:
        case GST_MESSAGE_DURATION_CHANGED:
            what = MediaPlayer::Report::Length;
            break;
        default:
            return;
        }
        const unsigned generation = self->generation_.load();
        QMetaObject::invokeMethod(
            self, [self, generation, what, text] { self->onReport(generation, what, text); }, Qt::QueuedConnection);
    }
};

MediaPlayer::MediaPlayer(const platform::com::PropertyBag& stored, QWidget* parent) : QWidget(parent)
{
    autoStart_ = truth(stored, "AutoStart", true);
    stretchToFit_ = truth(stored, "StretchToFit", false);
    contextMenu_ = truth(stored, "EnableContextMenu", true);
    errorDialogs_ = truth(stored, "ShowErrorDialogs", false);
    uiMode_ = QString::fromStdString(text(stored, "UiMode", "full"));
    playCount_ = std::max(1, std::stoi(text(stored, "PlayCount", "1")));
    rate_ = std::stod(text(stored, "Rate", "1"));
    strip_ = uiMode_ == "full" ? std::max(0, std::stoi(text(stored, "StripHeight", "64"))) : 0;

    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setContextMenuPolicy(contextMenu_ ? Qt::DefaultContextMenu : Qt::NoContextMenu);

    const bool x11 = onX11();
    auto* surface = new VideoSurface(this, x11);
    surface->changed = [this] { surfaceChanged(); };
    surface_ = surface;

    // The player's own control strip: a dark bar that the board's frame hides.
    stripWidget_ = new QWidget(this);
    stripWidget_->setAutoFillBackground(true);
    QPalette sp = stripWidget_->palette();
    sp.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    stripWidget_->setPalette(sp);
    stripWidget_->setVisible(strip_ > 0);

    build();
    setVolume(std::stoi(text(stored, "Volume", "50")));

    const QString url = QString::fromStdString(text(stored, "URL", ""));
    if (!url.isEmpty())
        setUrl(url);
    placeChildren();
}

MediaPlayer::~MediaPlayer()
{
    // The surface outlives this body (children go last): it must not call
    // back into a player half gone.
    static_cast<VideoSurface*>(surface_)->changed = nullptr;
    if (pipeline_) {
        // Once the pipeline is down no GStreamer thread posts any more; the
        // relay goes before the player does.
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        GstBus* bus = gst_element_get_bus(pipeline_);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(pipeline_);
    }
    if (overlay_)
        gst_object_unref(overlay_);
    overlay_ = nullptr;
}

void MediaPlayer::build()
{
    ensureGst();
    pipeline_ = makeElement("playbin");
    if (!pipeline_) {
        platform::os::logLine("the video player cannot be made: GStreamer's playbin is missing");
        return;
    }
    const bool x11 = onX11();
    const VideoSink sink = makeVideoSink(x11, stretchToFit_);
    guint flags = kPlayVideo | kPlayAudio | kSoftVolume | kDeinterlace;
    if (sink.convertsItself)
        flags |= kNativeVideo;
    g_object_set(pipeline_, "flags", flags, nullptr);
    if (GstElement* video = sink.element) {
        videoSinkName_ = factoryNames(video);
        overlay_ = overlayOf(video);
        if (overlay_ && g_object_class_find_property(G_OBJECT_GET_CLASS(overlay_), "force-aspect-ratio"))
            g_object_set(overlay_, "force-aspect-ratio", stretchToFit_ ? FALSE : TRUE, nullptr);
        g_object_set(pipeline_, "video-sink", video, nullptr);
        gst_object_unref(video);
    }
    if (GstElement* audio = makeSinkBin(outputs().audio, "audio.sink")) {
        audioSinkName_ = factoryNames(audio);
        g_object_set(pipeline_, "audio-sink", audio, nullptr);
    }
    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_set_sync_handler(bus, &BusRelay::onMessage, this, nullptr);
    gst_object_unref(bus);
}

// Hands the sink the surface's window (made now if need be), with a black
// background for the parts no frame covers, and has it draw again at the
// new size.
void MediaPlayer::surfaceChanged()
{
    // The window is made when there is something to draw, not before: the
    // board's window is then already placed.
    if (!overlay_ || (url_.isEmpty() && !surface_->internalWinId()))
        return;
    const auto window = static_cast<unsigned long>(surface_->winId());
    if (window != window_.exchange(window)) {
        if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
            Display* display = x11->display();
            XSetWindowBackground(display, window, BlackPixel(display, DefaultScreen(display)));
        }
        clearWindow();
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(overlay_), window);
    }
    gst_video_overlay_expose(GST_VIDEO_OVERLAY(overlay_));
}

void MediaPlayer::clearWindow()
{
    const auto window = window_.load();
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!window || !x11)
        return;
    XClearWindow(x11->display(), window);
    XFlush(x11->display());
}

void MediaPlayer::setUrl(const QString& url)
{
    url_ = url;
    failure_.clear();
    duration_ = 0;
    atEnd_ = false;
    playsLeft_ = playCount_;
    rateSet_ = false;
    if (!pipeline_) {
        if (!url.isEmpty())
            failure_ = QStringLiteral("the player cannot be made");
        return;
    }
    // Down first, then a new generation: whatever the old media still
    // reports is then recognised as old and dropped.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    generation_.fetch_add(1);
    if (url.isEmpty()) {
        clearWindow(); // no picture stays behind
        return;
    }
    gchar* uri = url.contains("://") ? g_strdup(url.toUtf8().constData())
                                     : gst_filename_to_uri(url.toLocal8Bit().constData(), nullptr);
    if (!uri) {
        failure_ = QStringLiteral("not a file name the player can open");
        return;
    }
    g_object_set(pipeline_, "uri", uri, nullptr);
    g_free(uri);
    emit sourceChanged(url);
    if (overlay_)
        surfaceChanged();
    gst_element_set_state(pipeline_, autoStart_ ? GST_STATE_PLAYING : GST_STATE_PAUSED);
}

void MediaPlayer::play()
{
    if (!pipeline_ || url_.isEmpty() || !failure_.isEmpty())
        return;
    if (atEnd_) {
        atEnd_ = false;
        playsLeft_ = playCount_;
        gst_element_seek_simple(pipeline_, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                                0);
    }
    gst_element_set_state(pipeline_, GST_STATE_PLAYING);
}

void MediaPlayer::stop()
{
    if (!pipeline_)
        return;
    // Stopped media starts again from its beginning.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    generation_.fetch_add(1);
    atEnd_ = false;
    if (!url_.isEmpty() && failure_.isEmpty())
        gst_element_set_state(pipeline_, GST_STATE_READY);
}

void MediaPlayer::setVolume(int volume)
{
    volume_ = std::clamp(volume, 0, 100);
    if (pipeline_)
        g_object_set(pipeline_, "volume", static_cast<double>(volume_) / 100.0, nullptr);
}

void MediaPlayer::onReport(unsigned generation, Report what, const QString& message)
{
    if (generation != generation_.load())
        return; // from media given up since
    switch (what) {
    case Report::Error:
        if (failure_.isEmpty())
            failure_ = message.isEmpty() ? QStringLiteral("the player failed") : message;
        break;
    case Report::End:
        if (--playsLeft_ > 0) {
            gst_element_seek_simple(pipeline_, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 0);
        } else {
            atEnd_ = true;
        }
        break;
    case Report::Length:
        readLength();
        break;
    }
}

void MediaPlayer::readLength()
{
    gint64 length = 0;
    if (gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &length) && length > 0)
        duration_ = static_cast<double>(length) / GST_SECOND;
    // A rate other than 1 is set by a seek, once the media has prerolled.
    if (rate_ != 1.0 && rate_ > 0 && !rateSet_) {
        rateSet_ = true;
        gint64 position = 0;
        if (!gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position))
            position = 0;
        gst_element_seek(pipeline_, rate_, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET, position,
                         GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
    }
}

void MediaPlayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void MediaPlayer::placeChildren()
{
    const int strip = std::min(strip_, height());
    surface_->setGeometry(0, 0, width(), height() - strip);
    stripWidget_->setGeometry(0, height() - strip, width(), strip);
}

} // namespace platform::media
