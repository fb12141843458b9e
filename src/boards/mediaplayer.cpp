/*
 * Shows a video in a widget set up from a bag of text properties, by driving a Qt media player
 * with its own audio output and video surface. The constructor reads the settings, builds the
 * player and applies them before it sets the address, because setting an address may start
 * playback at once. The first failure after an address is set is kept as text until the next one
 * is set. The children are placed by hand on each resize.
 */
#include "boards/mediaplayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

#include <algorithm>
#include <cmath>

namespace boards {

namespace {

// Only "True", "-1" and "1" count as true; any other stored text, "true" included, is false. The
// fallback is for a missing key alone.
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

} // namespace

// Must run before the first multimedia object is made, as Qt chooses its backend then; the
// constructor calls it first for that reason. A value already in the environment is kept.
void pinMediaBackend()
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

MediaPlayer::MediaPlayer(const platform::com::PropertyBag& stored, QWidget* parent) : QWidget(parent)
{
    pinMediaBackend();
    autoStart_ = truth(stored, "AutoStart", true);
    stretchToFit_ = truth(stored, "StretchToFit", false);
    contextMenu_ = truth(stored, "EnableContextMenu", true);
    errorDialogs_ = truth(stored, "ShowErrorDialogs", false);
    uiMode_ = QString::fromStdString(text(stored, "UiMode", "full"));
    // At least 1: a stored -1 would otherwise reach setLoops, where it means endless repeating.
    playCount_ = std::max(1, std::stoi(text(stored, "PlayCount", "1")));
    // Only the "full" mode has a strip; in other modes its height is 0 and the video takes the
    // whole widget.
    strip_ = uiMode_ == "full" ? std::max(0, std::stoi(text(stored, "StripHeight", "64"))) : 0;

    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    player_ = new QMediaPlayer(this);
    audio_ = new QAudioOutput(this);
    player_->setAudioOutput(audio_);
    video_ = new QVideoWidget(this);
    video_->setAspectRatioMode(stretchToFit_ ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio);
    player_->setVideoOutput(video_);
    // Later errors often follow from the first, so only the first is kept. The status handler
    // below writes the same field under the same rule.
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString& text) {
        if (error != QMediaPlayer::NoError && failure_.isEmpty())
            failure_ = text.isEmpty() ? QStringLiteral("the player failed") : text;
    });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia && failure_.isEmpty())
            failure_ = QStringLiteral("not a media file the player can play");
    });
    // The video surface is a window of its own on X11, which only a window
    // clips. Making its container and so every widget up to the form native
    // lets the frame that holds the player clip it; otherwise the video
    // spills over the board around the frame.
    for (QWidget* inner : video_->findChildren<QWidget*>())
        inner->setAttribute(Qt::WA_NativeWindow);
    // Loops, rate and volume are set before the address, so that an automatic start already plays
    // with them.
    player_->setLoops(playCount_);
    player_->setPlaybackRate(std::stod(text(stored, "Rate", "1")));
    setVolume(std::stoi(text(stored, "Volume", "50")));
    setContextMenuPolicy(contextMenu_ ? Qt::DefaultContextMenu : Qt::NoContextMenu);

    // The player's own control strip: a dark bar that the board's frame hides.
    stripWidget_ = new QWidget(this);
    stripWidget_->setAutoFillBackground(true);
    QPalette sp = stripWidget_->palette();
    sp.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    stripWidget_->setPalette(sp);
    stripWidget_->setVisible(strip_ > 0);

    const QString url = QString::fromStdString(text(stored, "URL", ""));
    if (!url.isEmpty())
        setUrl(url);
    placeChildren();
}

MediaPlayer::~MediaPlayer()
{
    // Qt deletes the child objects only after this body, so playback ends while its outputs still
    // exist.
    if (player_)
        player_->stop();
}

void MediaPlayer::setUrl(const QString& url)
{
    url_ = url;
    failure_.clear();
    if (url.isEmpty()) {
        player_->stop();
        player_->setSource(QUrl());
        return;
    }
    // Without "://" the text is taken as a file path; read as a URL, the drive letter of
    // "C:/a.mp4" would become the scheme.
    const QUrl source = url.contains("://") ? QUrl(url) : QUrl::fromLocalFile(url);
    // The player keeps its old media when given the same address again.
    if (player_->source() == source)
        player_->setSource(QUrl());
    player_->setSource(source);
    if (autoStart_)
        player_->play();
}

void MediaPlayer::play()
{
    player_->play();
}

void MediaPlayer::stop()
{
    player_->stop();
}

int MediaPlayer::volume() const
{
    // Rounded because the volume is a float: 29 is held as about 0.28999999, and cutting off would
    // give 28.
    return static_cast<int>(std::lround(audio_->volume() * 100.0));
}

void MediaPlayer::setVolume(int volume)
{
    audio_->setVolume(static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f);
}

double MediaPlayer::duration() const
{
    // The player counts in milliseconds: 12500 becomes 12.5 seconds.
    return static_cast<double>(player_->duration()) / 1000.0;
}

double MediaPlayer::rate() const
{
    return player_->playbackRate();
}

void MediaPlayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void MediaPlayer::placeChildren()
{
    // Limits the strip to the widget's height, so the video's height cannot go negative. With a
    // strip of 64, a height of 300 leaves 236 for the video, and a height of 40 leaves 0.
    const int strip = std::min(strip_, height());
    video_->setGeometry(0, 0, width(), height() - strip);
    stripWidget_->setGeometry(0, height() - strip, width(), strip);
}

} // namespace boards
