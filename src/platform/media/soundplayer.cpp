#include "platform/media/soundplayer.h"

#include "platform/media/gst.h"
#include "platform/os/log.h"
#include "platform/service.h"

#include <filesystem>

namespace platform::media {
namespace {

constexpr GstClockTime kMargin = 2 * GST_SECOND;
constexpr GstClockTime kPrerollLimit = 5 * GST_SECOND;

class GstSoundPlayer final : public SoundPlayer {
public:
    explicit GstSoundPlayer(std::string sink) : sink_(std::move(sink)) { ensureGst(); }

    void playSync(const std::string& path) override
    {
        std::error_code ec;
        if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
            playTone();
            return;
        }
        if (!playFile(path)) {
            platform::os::logLine(std::string("cannot play ") + path + "; a tone plays in its place");
            playTone();
        }
    }

private:
    bool playFile(const std::string& path)
    {
        Pipeline pipe = makeAudioPlaybin(path, sink_);
        return pipe && run(pipe.get());
    }

    // A short tone in place of a sound that cannot be found, so the hall
    // still hears that a part of the announcement is missing.
    void playTone()
    {
        GError* err = nullptr;
        Pipeline pipe = parsePipeline("audiotestsrc wave=sine freq=880 volume=0.4 samplesperbuffer=441 "
                                      "num-buffers=20 ! audioconvert ! audioresample name=last",
                                      &err);
        if (err) {
            platform::os::logLine(std::string("cannot play the tone: ") + err->message);
            g_error_free(err);
            return;
        }
        if (!pipe)
            return;
        // The same sink as the sounds: one that cannot be made was named
        // once, and the system's output stands in for it here too.
        ElementRef sink = makeAudioSink(sink_);
        ElementRef last(gst_bin_get_by_name(GST_BIN(pipe.get()), "last"));
        if (sink && last && gst_bin_add(GST_BIN(pipe.get()), sink.get()) && gst_element_link(last.get(), sink.get()))
            run(pipe.get());
    }

    // Plays to end-of-stream on the calling thread; no event loop runs.
    static bool run(GstElement* pipe)
    {
        const Ref<GstBus> bus(gst_element_get_bus(pipe));
        bool ok = false;
        if (gst_element_set_state(pipe, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE &&
            gst_element_get_state(pipe, nullptr, nullptr, kPrerollLimit) != GST_STATE_CHANGE_FAILURE) {
            gint64 duration = 0;
            GstClockTime limit = 60 * GST_SECOND;
            if (gst_element_query_duration(pipe, GST_FORMAT_TIME, &duration) && duration > 0)
                limit = static_cast<GstClockTime>(duration) + kMargin;
            if (gst_element_set_state(pipe, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
                GstMessage* msg = gst_bus_timed_pop_filtered(
                    bus.get(), limit, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
                if (msg) {
                    ok = GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
                    gst_message_unref(msg);
                } else {
                    platform::os::logLine("a sound did not end in time; going on");
                    ok = true; // it played for as long as it could; do not add a tone
                }
            }
        }
        return ok;
    }

    std::string sink_;
};

class DefaultPlayer final : public SoundPlayer {
public:
    void playSync(const std::string& path) override { player_->playSync(path); }

private:
    std::shared_ptr<SoundPlayer> player_ = makeGstSoundPlayer("");
};

} // namespace

SoundPlayer& soundPlayer() { return *serviceSlot<SoundPlayer, DefaultPlayer>(); }
std::shared_ptr<SoundPlayer> setSoundPlayer(std::shared_ptr<SoundPlayer> player)
{
    return replaceService<SoundPlayer, DefaultPlayer>(std::move(player));
}

std::shared_ptr<SoundPlayer> makeGstSoundPlayer(const std::string& sink)
{
    return std::make_shared<GstSoundPlayer>(sink);
}

} // namespace platform::media
