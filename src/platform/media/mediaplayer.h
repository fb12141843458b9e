// The video player of the video-playing boards (MediaPlayer1): a GStreamer
// playbin of its own that draws into a native X11 window of the control
// through the video-overlay interface. The frames are drawn on GStreamer's
// streaming thread, so the picture goes on moving while the board's thread is
// blocked by an announcement. The player's own control strip runs along the
// control's bottom edge, where the board's clipping frame cuts it off.
//
// What GStreamer reports (an error, the end, the length) reaches the board's
// thread as queued calls; nothing here touches a widget from another thread.
#pragma once

#include "platform/com/control.h" // PropertyBag
#include "platform/media/outputs.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace platform::media {

class VideoSurface;
struct VideoSink;

class MediaPlayer : public QWidget {
    Q_OBJECT
public:
    // Stored settings; keys as the layout stores them: "URL", "AutoStart",
    // "PlayCount", "Rate", "Volume", "UiMode", "StretchToFit",
    // "EnableContextMenu", "ShowErrorDialogs", "StripHeight".
    explicit MediaPlayer(const platform::com::PropertyBag& stored, QWidget* parent = nullptr);
    ~MediaPlayer() override;

    // The media address. With AutoStart on, setting it starts playing. The
    // file is opened afresh every time, even when the address is the same as
    // before: it may have been replaced or completed since.
    QString url() const { return url_; }
    void setUrl(const QString& url);
    // Why the current media cannot be played (an error, or media the player
    // does not understand); empty while nothing has gone wrong since the last
    // setUrl.
    QString failure() const { return failure_; }
    // Plays the current media; media that has played to its end starts again
    // from its beginning.
    void play();
    void stop();
    // 0 to 100; values outside are clamped.
    int volume() const { return volume_; }
    void setVolume(int volume);
    // Length of the current media in seconds; 0 while not yet known.
    double duration() const { return duration_; }
    // The current media has played to its end (every one of PlayCount).
    bool atEnd() const { return atEnd_; }

    bool autoStart() const { return autoStart_; }
    bool stretchToFit() const { return stretchToFit_; }
    bool contextMenu() const { return contextMenu_; }
    bool errorDialogs() const { return errorDialogs_; }
    int playCount() const { return playCount_; }
    double rate() const { return rate_; }
    QString uiMode() const { return uiMode_; }

    // The native window the picture is drawn into.
    QWidget* surface() const;
    // The factory names of the sinks the pipeline plays into, or the
    // elements inside a sink described by a setting ("ximagesink",
    // "fakesink", ...). The video sink's changes when the setting's fails
    // to start and the automatic choice takes its place.
    QString videoSinkName() const { return videoSinkName_; }
    QString audioSinkName() const { return audioSinkName_; }

signals:
    // Each time setUrl hands the player an address (also the same again).
    void sourceChanged(const QString& url);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Gst; // the pipeline and what serves it
    void build();
    void useVideoSink(VideoSink sink);
    bool load();
    void bringDown();
    void freshPlayback();
    void placeChildren();
    void surfaceChanged();
    void onError(const QString& text, bool byVideoSink);
    void onEnd();
    void readLength();

    std::unique_ptr<Gst> gst_;
    VideoSurface* surface_ = nullptr;
    QWidget* stripWidget_ = nullptr;
    QString videoSinkName_;
    QString audioSinkName_;
    QString url_;
    QString failure_;
    QString uiMode_ = "full";
    double duration_ = 0;
    double rate_ = 1;
    bool atEnd_ = false;
    bool rateSet_ = false;
    bool autoStart_ = true;
    bool stretchToFit_ = false;
    bool contextMenu_ = true;
    bool errorDialogs_ = false;
    // The picture is drawn into the surface's X11 window.
    bool drawsOnX11_ = false;
    // The sink is the setting's and has not yet shown that it starts.
    bool sinkOnTrial_ = false;
    int playCount_ = 1;
    int playsLeft_ = 1;
    int volume_ = 50;
    int strip_ = 64;
};

} // namespace platform::media
