#include "platform/media/sinks.h"

#include "platform/os/log.h"

#include <QStringList>

#include <mutex>
#include <set>

namespace platform::media {

namespace {

struct Outputs {
    std::mutex lock;
    VideoOutputs outputs;
    // Descriptions of the setting's sink that failed to start in this run.
    std::set<std::string> failed;
};

Outputs& state()
{
    static Outputs o;
    return o;
}

// The factory name of an element; for a plain bin (one made from a
// description) the names of the elements inside it, upstream
// first, joined by ",".
QString factoryNames(GstElement* e)
{
    if (G_OBJECT_TYPE(e) != GST_TYPE_BIN) {
        GstElementFactory* f = gst_element_get_factory(e);
        return f ? QString::fromUtf8(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(f))) : QString();
    }
    QStringList names;
    GstIterator* it = gst_bin_iterate_sorted(GST_BIN(e));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        names.prepend(factoryNames(GST_ELEMENT(g_value_get_object(&item))));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return names.join(',');
}

VideoSink finish(ElementRef element, bool convertsItself, bool configured)
{
    VideoSink sink;
    if (!element)
        return sink;
    sink.names = factoryNames(element.get());
    sink.element = std::move(element);
    sink.convertsItself = convertsItself;
    sink.configured = configured;
    return sink;
}

} // namespace

void setVideoOutputs(VideoOutputs o)
{
    std::lock_guard guard(state().lock);
    state().outputs = std::move(o);
}

std::string automaticVideoSink()
{
    // Asked once: XVideo either is in the server or is not, and the question
    // opens a connection to it.
    static const std::string choice = [] {
        ElementRef xv = makeElement("xvimagesink");
        if (!xv)
            return std::string("ximagesink");
        // Without XVideo adaptors the sink cannot reach READY.
        const bool usable = gst_element_set_state(xv.get(), GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
        gst_element_set_state(xv.get(), GST_STATE_NULL);
        return std::string(usable ? "xvimagesink" : "ximagesink");
    }();
    return choice;
}

VideoSink makeVideoSink(bool x11, bool stretch)
{
    if (!x11) {
        ElementRef sink = makeElement("fakesink");
        if (sink)
            g_object_set(sink.get(), "sync", TRUE, nullptr);
        return finish(std::move(sink), false, false);
    }
    std::string configured;
    {
        std::lock_guard guard(state().lock);
        if (!state().failed.contains(state().outputs.video))
            configured = state().outputs.video;
    }
    if (ElementRef sink = makeSinkBin(configured, "video.sink", "the automatic choice"))
        return finish(std::move(sink), false, true);
    return makeAutomaticVideoSink(stretch);
}

VideoSink makeAutomaticVideoSink(bool stretch)
{
    const std::string automatic = automaticVideoSink();
    if (automatic != "ximagesink")
        return finish(makeElement(automatic.c_str()), false, false);
    // X images are not scaled by the server: the picture is scaled to the
    // window in one pass with its conversion to the server's pixels, with
    // black borders (black in the server's RGB, as the window around it)
    // where the aspect ratio is kept.
    const std::string description =
        std::string("videoconvertscale add-borders=") + (stretch ? "false" : "true") + " ! ximagesink";
    if (ElementRef bin = makeSinkBin(description, "the automatic video sink", "ximagesink alone"))
        return finish(std::move(bin), true, false);
    return finish(makeElement("ximagesink"), false, false);
}

void configuredVideoSinkFailed(const std::string& why)
{
    std::string description;
    {
        std::lock_guard guard(state().lock);
        description = state().outputs.video;
        if (!state().failed.insert(description).second)
            return;
    }
    platform::os::logLine("video.sink \"" + description + "\" cannot start: " + why + "; the automatic choice (" +
                          automaticVideoSink() + ") plays instead");
}

AudioOutput makeAudioOutput()
{
    AudioOutput out;
    ElementRef bin = sunk(gst_bin_new("sound"));
    ElementRef volume = makeElement("volume");
    std::string description;
    {
        std::lock_guard guard(state().lock);
        description = state().outputs.audio;
    }
    ElementRef sink = makeAudioSink(description);
    if (!bin || !volume || !sink)
        return out;
    gst_bin_add_many(GST_BIN(bin.get()), volume.get(), sink.get(), nullptr);
    if (!gst_element_link(volume.get(), sink.get()))
        return out;
    Ref<GstPad> pad(gst_element_get_static_pad(volume.get(), "sink"));
    gst_element_add_pad(bin.get(), gst_ghost_pad_new("sink", pad.get()));
    out.names = factoryNames(sink.get());
    out.bin = std::move(bin);
    out.volume = std::move(volume);
    return out;
}

} // namespace platform::media
