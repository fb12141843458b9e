// What the GStreamer players of the board share: one initialisation, owning
// types for GStreamer's objects, and pipelines that play into the audio sink
// the audio.sink setting describes and that stop and release themselves.
#pragma once

#include <gst/gst.h>

#include <memory>
#include <string>

namespace platform::media {

// Initialises GStreamer once for the process.
void ensureGst();

// One reference to a GStreamer object (an element, a bus, a pad ...),
// released with it.
struct ObjectUnref {
    void operator()(gpointer object) const { gst_object_unref(object); }
};
template <class T>
using Ref = std::unique_ptr<T, ObjectUnref>;
using ElementRef = Ref<GstElement>;

// Takes a newly made object, whose reference is still floating, as one's own.
template <class T>
Ref<T> sunk(T* object)
{
    if (object)
        gst_object_ref_sink(object);
    return Ref<T>(object);
}

// A further reference to an object someone else holds.
template <class T>
Ref<T> shared(T* object)
{
    if (object)
        gst_object_ref(object);
    return Ref<T>(object);
}

// A pipeline, brought down before it is released.
struct PipelineDeleter {
    void operator()(GstElement* e) const
    {
        gst_element_set_state(e, GST_STATE_NULL);
        gst_object_unref(e);
    }
};
using Pipeline = std::unique_ptr<GstElement, PipelineDeleter>;

// The pipeline of a gst-launch description, its floating reference sunk into
// the owning one. `error` is set when the description cannot be built (then
// the pipeline may be empty, or hold what could be built).
Pipeline parsePipeline(const char* description, GError** error);

// A new element of `factory`; empty when GStreamer has no such element.
ElementRef makeElement(const char* factory);

// The sink bin of a GStreamer element description ("fakesink sync=true");
// empty for an empty description, and for one that cannot be built. A
// description that cannot be built is reported on standard error once per
// run, naming `setting`, what is wrong and `instead`, what plays in its
// place: every player of the setting asks again for every sound.
ElementRef makeSinkBin(const std::string& description, const char* setting, const char* instead);

// The sound's sink for the audio.sink setting `description`: its sink bin,
// or the system's output when it is empty or cannot be built.
ElementRef makeAudioSink(const std::string& description);

// A playbin for one local file that plays audio only, into `sink`
// (an element description; empty: the system's output).
Pipeline makeAudioPlaybin(const std::string& path, const std::string& sink);

} // namespace platform::media
