// The video player's sinks: where its picture goes (nowhere without X11,
// else the video.sink setting's sink, else the automatic choice) and its
// sound (through the player's own volume into the audio.sink setting's sink).
#pragma once

#include "platform/media/gst.h"
#include "platform/media/outputs.h"

#include <QString>

namespace platform::media {

struct VideoSink {
    ElementRef element;
    // It converts and scales the picture itself: playbin adds no conversion.
    bool convertsItself = false;
    // The setting's: it may yet fail to start.
    bool configured = false;
    // The factory names of it, or of the elements inside it, joined by ",".
    QString names;
};

// The picture's sink. Without X11 it draws nowhere; else it is the setting's
// unless that cannot be built or has failed to start in this run, else the
// automatic choice. `stretch`: the picture fills the window, else it keeps
// its shape.
VideoSink makeVideoSink(bool x11, bool stretch);
VideoSink makeAutomaticVideoSink(bool stretch);

// The setting's sink failed to start, for the reason `why`: says so once,
// and players made from then on take the automatic choice.
void configuredVideoSinkFailed(const std::string& why);

struct AudioOutput {
    ElementRef bin;    // what the player plays its sound into
    ElementRef volume; // the player's volume, in front of the sink
    QString names;     // the sink's factory names
};
// The sound's way out; empty when GStreamer lacks its elements.
AudioOutput makeAudioOutput();

} // namespace platform::media
