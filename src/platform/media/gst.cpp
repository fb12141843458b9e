/*
 * Builds the GStreamer elements and pipelines the sound players use and hands each back in an
 * owning pointer. Every maker initialises GStreamer first, itself or through another, so callers
 * need no set-up. A playbin for sound asks for its sink, which comes from the configured
 * description or, when that yields nothing, from the automatic sink.
 */
#include "platform/media/gst.h"

#include "platform/os/log.h"

#include <mutex>
#include <set>
#include <utility>

namespace platform::media {

void ensureGst()
{
    static const bool ready = [] {
        gst_init(nullptr, nullptr);
        return true;
    }();
    (void)ready;
}

ElementRef makeElement(const char* factory)
{
    ensureGst();
    return sunk(gst_element_factory_make(factory, nullptr));
}

Pipeline parsePipeline(const char* description, GError** error)
{
    ensureGst();
    // The reference moves to a pointer whose deleter sets the state to NULL first: GStreamer
    // objects to an element released while still running.
    return Pipeline(sunk(gst_parse_launch(description, error)).release());
}

namespace {

// Whether this is the first time `description` of `setting` is reported.
bool firstReport(const char* setting, const std::string& description)
{
    static std::mutex lock;
    static std::set<std::pair<std::string, std::string>> reported;
    std::lock_guard guard(lock);
    return reported.emplace(setting, description).second;
}

} // namespace

ElementRef makeSinkBin(const std::string& description, const char* setting, const char* instead)
{
    if (description.empty())
        return nullptr;
    ensureGst();
    GError* err = nullptr;
    // A failed parse can still return a partial bin, so the error decides, not the pointer; `sink`
    // releases whatever was built.
    ElementRef sink = sunk(gst_parse_bin_from_description(description.c_str(), TRUE, &err));
    if (!err)
        return sink;
    if (firstReport(setting, description))
        platform::os::logLine(std::string(setting) + " \"" + description + "\": " + err->message + "; " + instead +
                              " plays instead");
    g_error_free(err);
    return nullptr;
}

ElementRef makeAudioSink(const std::string& description)
{
    if (ElementRef configured = makeSinkBin(description, "audio.sink", "the system's output"))
        return configured;
    return makeElement("autoaudiosink");
}

Pipeline makeAudioPlaybin(const std::string& path, const std::string& sink)
{
    Pipeline pipe(makeElement("playbin").release());
    if (!pipe)
        return pipe;
    gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
    g_object_set(pipe.get(), "uri", uri, nullptr);
    g_free(uri);
    // Only audio: no video sink, no text.
    g_object_set(pipe.get(), "flags", 0x2 /* audio */, nullptr);
    // The playbin takes its own reference, so `s` can let go of its one right after.
    if (ElementRef s = makeAudioSink(sink))
        g_object_set(pipe.get(), "audio-sink", s.get(), nullptr);
    return pipe;
}

} // namespace platform::media
