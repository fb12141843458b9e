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

#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>
#include <string>

typedef struct _GstElement GstElement;

namespace platform::media {

// Where the players' picture and sound go: GStreamer element descriptions
// ("fakesink sync=true"), empty for the automatic choice. The video sink is
// used only where the control has an X11 window to draw into; without one
// (the offscreen platform) the picture goes to a sink that draws nowhere.
struct VideoOutputs {
    std::string video;
    std::string audio;
};
// Applies to players made from then on.
void setVideoOutputs(VideoOutputs outputs);

// The automatic video sink for the X server of DISPLAY: "xvimagesink" when
// the server offers XVideo, else "ximagesink" (shared-memory X images). A GL
// sink is never chosen here: on a PC without a GPU it draws in software at
// many times the cost; the setting can name one.
std::string automaticVideoSink();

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
    int stripHeight() const { return strip_; }

    // The native window the picture is drawn into.
    QWidget* surface() const { return surface_; }
    // The factory names of the sinks the pipeline plays into, or the
    // elements inside a sink described by a setting ("ximagesink",
    // "fakesink", ...).
    QString videoSinkName() const { return videoSinkName_; }
    QString audioSinkName() const { return audioSinkName_; }

signals:
    // Each time setUrl hands the player an address (also the same again).
    void sourceChanged(const QString& url);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Report { Error, End, Length };
    void build();
    void placeChildren();
    void surfaceChanged();
    void clearWindow();
    void onReport(unsigned generation, Report what, const QString& text);
    void readLength();
    friend struct BusRelay;

    GstElement* pipeline_ = nullptr;
    GstElement* overlay_ = nullptr; // the element that draws into the window, if any
    std::atomic<unsigned long> window_{0};
    std::atomic<unsigned> generation_{0};
    QWidget* surface_ = nullptr;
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
    int playCount_ = 1;
    int playsLeft_ = 1;
    int volume_ = 50;
    int strip_ = 64;
};

} // namespace platform::media
