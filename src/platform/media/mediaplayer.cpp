#include "platform/media/mediaplayer.h"

#include "platform/ascii.h"
#include "platform/media/busrelay.h"
#include "platform/media/gst.h"
#include "platform/media/sinks.h"
#include "platform/media/videosurface.h"
#include "platform/number.h"
#include "platform/os/log.h"

#include <QGuiApplication>
#include <QResizeEvent>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string_view>

namespace platform::media {

namespace {

// Whether the control has an X11 window to draw into.
bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// playbin's flags: video, audio, deinterlacing of interlaced media, and
// "native video": the sink's own converter is the only one (no second
// conversion or scaling before it). The volume is the player's own element
// in front of the audio sink: playbin's soft volume leaves one volume
// element behind for every file played.
constexpr guint kPlayVideo = 0x1, kPlayAudio = 0x2, kNativeVideo = 0x40, kDeinterlace = 0x200;

// Plays on from `position` at `rate`: a seek sets the rate anew, so every
// seek carries the player's, or the media would play on at normal speed.
void seek(GstElement* pipeline, double rate, GstSeekFlags flags, gint64 position)
{
    gst_element_seek(pipeline, rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, position, GST_SEEK_TYPE_NONE,
                     GST_CLOCK_TIME_NONE);
}

// The stored properties, read as the control reads them: a value it cannot
// use costs that property only, which keeps its default, and is named on
// standard error once, with the value used in its place.
class Stored {
public:
    explicit Stored(const platform::com::PropertyBag& bag) : bag_(bag) {}

    std::string text(const char* key, const std::string& fallback) const
    {
        const std::string* v = find(key);
        return v ? *v : fallback;
    }

    bool truth(const char* key, bool fallback) const
    {
        const std::string* v = find(key);
        if (!v)
            return fallback;
        if (platform::equalIgnoringCase(*v, "True") || *v == "-1" || *v == "1")
            return true;
        if (platform::equalIgnoringCase(*v, "False") || *v == "0")
            return false;
        return unusable(key, *v, "True or False", fallback ? "True" : "False", fallback);
    }

    // A number of type T for which `fits` holds, `what` in words.
    template <class T>
    T number(const char* key, T fallback, const std::function<bool(T)>& fits, const char* what) const
    {
        const std::string* v = find(key);
        if (!v)
            return fallback;
        if (const std::optional<T> n = platform::readNumber<T>(*v); n && fits(*n))
            return *n;
        return unusable(key, *v, what, QString::number(fallback).toStdString(), fallback);
    }

    // One of `allowed`, whatever its case.
    std::string oneOf(const char* key, const std::string& fallback, std::initializer_list<const char*> allowed) const
    {
        const std::string* v = find(key);
        if (!v)
            return fallback;
        std::string what = "one of";
        for (const char* a : allowed) {
            if (platform::equalIgnoringCase(*v, a))
                return *v;
            what += std::string(" ") + a;
        }
        return unusable(key, *v, what.c_str(), fallback, fallback);
    }

private:
    const std::string* find(const char* key) const
    {
        const auto it = bag_.find(key);
        return it == bag_.end() ? nullptr : &it->second;
    }

    template <class T>
    static T unusable(const char* key, const std::string& value, const char* what, const std::string& used, T fallback)
    {
        platform::os::logLine(std::string("video player property ") + key + ": \"" + value + "\" is not " + what +
                              "; " + used + " is used");
        return fallback;
    }

    const platform::com::PropertyBag& bag_;
};

} // namespace

// GStreamer's side of the player. The relay goes first, once the pipeline
// is down, and the pipeline before the window's hand-over.
struct MediaPlayer::Gst {
    explicit Gst(bool keepAspect) : handover(keepAspect) {}
    WindowHandover handover;
    Pipeline pipeline;
    ElementRef videoSink;
    ElementRef volume;
    std::unique_ptr<BusRelay> relay;
};

MediaPlayer::MediaPlayer(const platform::com::PropertyBag& bag, QWidget* parent) : QWidget(parent)
{
    const Stored stored(bag);
    autoStart_ = stored.truth("AutoStart", true);
    stretchToFit_ = stored.truth("StretchToFit", false);
    contextMenu_ = stored.truth("EnableContextMenu", true);
    errorDialogs_ = stored.truth("ShowErrorDialogs", false);
    uiMode_ = QString::fromStdString(stored.oneOf("UiMode", "full", {"full", "mini", "none", "invisible", "custom"}));
    playCount_ = stored.number<int>(
        "PlayCount", 1, [](int n) { return n >= 1; }, "a whole number from 1 to 2147483647");
    // Beyond ten times its speed a video is a slide show at best.
    rate_ = stored.number<double>(
        "Rate", 1.0, [](double r) { return r > 0 && r <= 10; }, "a number above 0 and up to 10");
    const int volume = stored.number<int>(
        "Volume", 50, [](int v) { return v >= 0 && v <= 100; }, "a whole number from 0 to 100");
    const int strip = stored.number<int>(
        "StripHeight", 64, [](int h) { return h >= 0; }, "a whole number of pixels from 0 up");
    strip_ = platform::equalIgnoringCase(uiMode_.toStdString(), "full") ? strip : 0;

    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setContextMenuPolicy(contextMenu_ ? Qt::DefaultContextMenu : Qt::NoContextMenu);

    drawsOnX11_ = onX11();
    surface_ = new VideoSurface(this, drawsOnX11_);
    surface_->changed = [this] { surfaceChanged(); };

    // The player's own control strip: a dark bar that the board's frame hides.
    stripWidget_ = new QWidget(this);
    stripWidget_->setAutoFillBackground(true);
    QPalette sp = stripWidget_->palette();
    sp.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    stripWidget_->setPalette(sp);
    stripWidget_->setVisible(strip_ > 0);

    gst_ = std::make_unique<Gst>(!stretchToFit_);
    build();
    setVolume(volume);

    const QString url = QString::fromStdString(stored.text("URL", ""));
    if (!url.isEmpty())
        setUrl(url);
    placeChildren();
}

MediaPlayer::~MediaPlayer()
{
    // The surface outlives this body (children go last): it must not call
    // back into a player half gone.
    surface_->changed = nullptr;
    // Once the pipeline is down no GStreamer thread posts any more.
    if (gst_->pipeline)
        gst_element_set_state(gst_->pipeline.get(), GST_STATE_NULL);
    gst_.reset();
}

QWidget* MediaPlayer::surface() const { return surface_; }

void MediaPlayer::build()
{
    gst_->pipeline = Pipeline(makeElement("playbin").release());
    GstElement* pipeline = gst_->pipeline.get();
    if (!pipeline) {
        platform::os::logLine("the video player cannot be made: GStreamer's playbin is missing");
        return;
    }
    gst_->relay = std::make_unique<BusRelay>(pipeline, this, gst_->handover,
                                             [this](BusRelay::Report what, const QString& text) {
                                                 switch (what) {
                                                 case BusRelay::Report::Error:
                                                 case BusRelay::Report::VideoSinkError:
                                                     onError(text, what == BusRelay::Report::VideoSinkError);
                                                     break;
                                                 case BusRelay::Report::End:
                                                     onEnd();
                                                     break;
                                                 case BusRelay::Report::Length:
                                                     readLength();
                                                     break;
                                                 }
                                             });
    AudioOutput audio = makeAudioOutput();
    if (audio.bin) {
        audioSinkName_ = audio.names;
        g_object_set(pipeline, "audio-sink", audio.bin.get(), nullptr);
        gst_->volume = std::move(audio.volume);
    } else {
        platform::os::logLine("the videos' sound cannot be led through the player's volume (GStreamer's volume "
                              "element is missing or does not fit the audio sink); it plays at full volume");
    }
    useVideoSink(makeVideoSink(drawsOnX11_, stretchToFit_));
}

// Takes `sink` for the picture; the pipeline is down.
void MediaPlayer::useVideoSink(VideoSink sink)
{
    GstElement* pipeline = gst_->pipeline.get();
    videoSinkName_ = sink.names;
    sinkOnTrial_ = sink.configured;
    const guint flags = kPlayVideo | kPlayAudio | kDeinterlace | (sink.convertsItself ? kNativeVideo : 0);
    g_object_set(pipeline, "flags", flags, nullptr);
    gst_->handover.forgetDrawer();
    gst_->relay->watchVideoSink(sink.element.get());
    g_object_set(pipeline, "video-sink", sink.element.get(), nullptr);
    gst_->videoSink = std::move(sink.element);
}

// Hands the sink the surface's window (made now if need be), with a black
// background for the parts no frame covers, and has it draw again at the
// new size.
void MediaPlayer::surfaceChanged()
{
    // The window is made when there is something to draw, not before: the
    // board's window is then already placed.
    if (!drawsOnX11_ || !gst_ || !gst_->pipeline || (url_.isEmpty() && !surface_->internalWinId()))
        return;
    const auto window = static_cast<guintptr>(surface_->winId());
    if (window != gst_->handover.window()) {
        surface_->clear();
        gst_->handover.setWindow(window);
    }
    gst_->handover.expose();
}

void MediaPlayer::setUrl(const QString& url)
{
    url_ = url;
    failure_.clear();
    freshPlayback();
    if (!gst_->pipeline) {
        if (!url.isEmpty())
            failure_ = QStringLiteral("the player cannot be made");
        return;
    }
    bringDown();
    if (url.isEmpty()) {
        surface_->clear(); // no picture stays behind
        return;
    }
    if (!load()) {
        failure_ = QStringLiteral("not a file name the player can open");
        return;
    }
    gst_element_set_state(gst_->pipeline.get(), autoStart_ ? GST_STATE_PLAYING : GST_STATE_PAUSED);
    emit sourceChanged(url);
}

// Down first, then a new generation: whatever the media played until now
// still reports is then recognised as old and dropped.
void MediaPlayer::bringDown()
{
    gst_element_set_state(gst_->pipeline.get(), GST_STATE_NULL);
    gst_->relay->forgetEarlier();
}

// What is known of the media played, and how it plays, as before it starts.
void MediaPlayer::freshPlayback()
{
    duration_ = 0;
    atEnd_ = false;
    playsLeft_ = playCount_;
    rateSet_ = false;
}

// Hands the pipeline, down, the current media afresh (a pipeline that failed
// to start has let it go), to start from its beginning; false when its
// address is none the player can open.
bool MediaPlayer::load()
{
    gchar* uri = url_.contains("://") ? g_strdup(url_.toUtf8().constData())
                                      : gst_filename_to_uri(url_.toLocal8Bit().constData(), nullptr);
    if (!uri)
        return false;
    g_object_set(gst_->pipeline.get(), "uri", uri, nullptr);
    g_free(uri);
    surfaceChanged();
    return true;
}

void MediaPlayer::play()
{
    GstElement* pipeline = gst_->pipeline.get();
    if (!pipeline || url_.isEmpty() || !failure_.isEmpty())
        return;
    if (atEnd_) {
        atEnd_ = false;
        playsLeft_ = playCount_;
        seek(pipeline, rate_, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0);
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
}

void MediaPlayer::stop()
{
    GstElement* pipeline = gst_->pipeline.get();
    if (!pipeline)
        return;
    // Stopped media starts again from its beginning.
    bringDown();
    atEnd_ = false;
    if (!url_.isEmpty() && failure_.isEmpty())
        gst_element_set_state(pipeline, GST_STATE_READY);
}

void MediaPlayer::setVolume(int volume)
{
    volume_ = std::clamp(volume, 0, 100);
    if (gst_->volume)
        g_object_set(gst_->volume.get(), "volume", static_cast<double>(volume_) / 100.0, nullptr);
}

void MediaPlayer::onError(const QString& text, bool byVideoSink)
{
    if (byVideoSink && sinkOnTrial_) {
        // The setting's sink cannot start here (an XVideo sink on a server
        // without an adaptor, a GL sink without a context): the automatic
        // choice plays the same media from its beginning, playing or
        // paused or stopped as the board last asked (it may have asked
        // after the failed start, before this news of it).
        configuredVideoSinkFailed(text.toStdString());
        GstElement* pipeline = gst_->pipeline.get();
        // What the board asked last, whether the pipeline got there or not.
        GST_OBJECT_LOCK(pipeline);
        const GstState asked = GST_STATE_TARGET(pipeline);
        GST_OBJECT_UNLOCK(pipeline);
        bringDown();
        useVideoSink(makeAutomaticVideoSink(stretchToFit_));
        freshPlayback();
        if (!url_.isEmpty() && failure_.isEmpty() && load())
            gst_element_set_state(pipeline, asked);
        return;
    }
    if (failure_.isEmpty())
        failure_ = text.isEmpty() ? QStringLiteral("the player failed") : text;
}

void MediaPlayer::onEnd()
{
    if (--playsLeft_ > 0)
        seek(gst_->pipeline.get(), rate_, GST_SEEK_FLAG_FLUSH, 0);
    else
        atEnd_ = true;
}

void MediaPlayer::readLength()
{
    GstElement* pipeline = gst_->pipeline.get();
    // A sink that has prerolled has started: from now on its errors are the
    // media's.
    GstState sinkState = GST_STATE_NULL;
    if (sinkOnTrial_ && gst_->videoSink &&
        gst_element_get_state(gst_->videoSink.get(), &sinkState, nullptr, 0) != GST_STATE_CHANGE_FAILURE &&
        sinkState >= GST_STATE_PAUSED)
        sinkOnTrial_ = false;
    gint64 length = 0;
    if (gst_element_query_duration(pipeline, GST_FORMAT_TIME, &length) && length > 0)
        duration_ = static_cast<double>(length) / GST_SECOND;
    // A rate other than 1 is set by a seek, once the media has prerolled.
    if (rate_ != 1.0 && !rateSet_) {
        rateSet_ = true;
        gint64 position = 0;
        if (!gst_element_query_position(pipeline, GST_FORMAT_TIME, &position))
            position = 0;
        seek(pipeline, rate_, GST_SEEK_FLAG_FLUSH, position);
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
