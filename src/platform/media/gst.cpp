#include "platform/media/gst.h"

#include "platform/os/log.h"

namespace platform::media {

void ensureGst()
{
    static const bool ready = [] {
        gst_init(nullptr, nullptr);
        return true;
    }();
    (void)ready;
}

GstElement* makeSinkBin(const std::string& description, const char* setting)
{
    if (description.empty())
        return nullptr;
    GError* err = nullptr;
    GstElement* sink = gst_parse_bin_from_description(description.c_str(), TRUE, &err);
    if (err) {
        platform::os::logLine(std::string(setting) + " \"" + description + "\": " + err->message);
        g_error_free(err);
        if (sink)
            gst_object_unref(sink);
        return nullptr;
    }
    return sink;
}

Pipeline makeAudioPlaybin(const std::string& path, const std::string& sink)
{
    ensureGst();
    Pipeline pipe(gst_element_factory_make("playbin", nullptr));
    if (!pipe)
        return pipe;
    gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
    g_object_set(pipe.get(), "uri", uri, nullptr);
    g_free(uri);
    // Only audio: no video sink, no text.
    g_object_set(pipe.get(), "flags", 0x2 /* audio */, nullptr);
    if (GstElement* s = makeSinkBin(sink, "audio.sink"))
        g_object_set(pipe.get(), "audio-sink", s, nullptr);
    return pipe;
}

} // namespace platform::media
