// Where the video players' picture and sound go, as the settings name them.
#pragma once

#include <string>

namespace platform::media {

// GStreamer element descriptions ("fakesink sync=true"), empty for the
// automatic choice. The video sink is used only where the control has an
// X11 window to draw into; without one (the offscreen platform) the picture
// goes to a sink that draws nowhere.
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

} // namespace platform::media
