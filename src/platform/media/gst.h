// What the GStreamer players of the board share: one initialisation, and
// pipelines that play into the audio sink the audio.sink setting describes
// and that stop and release themselves.
#pragma once

#include <gst/gst.h>

#include <memory>
#include <string>

namespace platform::media {

// Initialises GStreamer once for the process.
void ensureGst();

struct PipelineDeleter {
    void operator()(GstElement* e) const
    {
        gst_element_set_state(e, GST_STATE_NULL);
        gst_object_unref(e);
    }
};
using Pipeline = std::unique_ptr<GstElement, PipelineDeleter>;

// The sink bin of a GStreamer element description ("fakesink sync=true");
// nullptr for an empty description (the player's own default) or one that
// cannot be built, which is reported on standard error naming `setting`.
GstElement* makeSinkBin(const std::string& description, const char* setting);

// A playbin for one local file that plays audio only, into `sink`
// (an element description; empty: the system's output).
Pipeline makeAudioPlaybin(const std::string& path, const std::string& sink);

} // namespace platform::media
