// The video player of the video-playing boards (MediaPlayer1): a Qt media
// player showing into a video widget, with an audio output always attached,
// and the player's own control strip along its bottom edge, which the board's
// clipping frame cuts off.
#pragma once

#include "platform/com/control.h" // PropertyBag

#include <QString>
#include <QWidget>

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;

namespace boards {

class MediaPlayer : public QWidget {
    Q_OBJECT
public:
    // Stored settings; keys as the layout stores them: "URL", "AutoStart",
    // "PlayCount", "Rate", "Volume", "UiMode", "StretchToFit",
    // "EnableContextMenu", "ShowErrorDialogs", "StripHeight".
    explicit MediaPlayer(const platform::com::PropertyBag& stored, QWidget* parent = nullptr);
    ~MediaPlayer() override;

    QMediaPlayer* player() const { return player_; }
    QAudioOutput* audioOutput() const { return audio_; }
    QVideoWidget* videoWidget() const { return video_; }

    // The media address. With AutoStart on, setting it starts playing. The
    // file is opened afresh every time, even when the address is the same as
    // before: it may have been replaced or completed since.
    QString url() const { return url_; }
    void setUrl(const QString& url);
    // Why the current media cannot be played (an error, or media the player
    // does not understand); empty while nothing has gone wrong since the last
    // setUrl.
    QString failure() const { return failure_; }
    void play();
    void stop();
    // 0 to 100; values outside are clamped.
    int volume() const;
    void setVolume(int volume);
    // Length of the current media in seconds; 0 while not yet known.
    double duration() const;

    bool autoStart() const { return autoStart_; }
    bool stretchToFit() const { return stretchToFit_; }
    bool contextMenu() const { return contextMenu_; }
    bool errorDialogs() const { return errorDialogs_; }
    int playCount() const { return playCount_; }
    double rate() const;
    QString uiMode() const { return uiMode_; }
    int stripHeight() const { return strip_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChildren();

    QMediaPlayer* player_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    QVideoWidget* video_ = nullptr;
    QWidget* stripWidget_ = nullptr;
    QString url_;
    QString failure_;
    QString uiMode_ = "full";
    bool autoStart_ = true;
    bool stretchToFit_ = false;
    bool contextMenu_ = true;
    bool errorDialogs_ = false;
    int playCount_ = 1;
    int strip_ = 64;
};

// Sets QT_MEDIA_BACKEND to gstreamer unless the environment names a backend;
// the ffmpeg backend crashes with an audio output and no sound device. Runs
// before the first media player is made.
void pinMediaBackend();

} // namespace boards
