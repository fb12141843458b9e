// Synchronous WAV playback: each call returns when the sound has ended. The
// board's spoken announcements block its one thread by design.
#pragma once

#include <memory>
#include <string>

namespace platform::media {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Plays the file to its end. An empty path, or a file that does not exist
    // or cannot be played, plays a short built-in tone instead. The wait is
    // bounded by the sound's length plus a margin.
    virtual void playSync(const std::string& path) = 0;
};

SoundPlayer& soundPlayer();
std::shared_ptr<SoundPlayer> setSoundPlayer(std::shared_ptr<SoundPlayer> player);

// A player over GStreamer. `sink` is a GStreamer element description for the
// audio output ("fakesink sync=true" plays in real time without a sound
// card); empty chooses the system's default output.
std::shared_ptr<SoundPlayer> makeGstSoundPlayer(const std::string& sink);

} // namespace platform::media
