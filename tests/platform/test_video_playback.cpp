// The video player's playback, headless through fake sinks: a rate other
// than 1 holds for every play of the media, the loops of PlayCount and a
// play started again after the end as well as the first. What the sinks
// receive is read through probes on their pads: each segment that reaches
// a sink carries the rate it plays at.
#include "platform/media/mediaplayer.h"

#include "support/app.h"
#include "support/media.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using platform::media::MediaPlayer;

namespace {

// The rates of the segments each fake sink of the process has received, in
// their order.
struct Segments {
    std::mutex lock;
    std::map<GstElement*, std::vector<double>> rates;

    static Segments& get()
    {
        static Segments s;
        return s;
    }
    std::map<GstElement*, std::vector<double>> taken()
    {
        std::lock_guard guard(lock);
        return std::exchange(rates, {});
    }
};

GstPadProbeReturn onEvent(GstPad*, GstPadProbeInfo* info, gpointer sink)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
        const GstSegment* segment = nullptr;
        gst_event_parse_segment(event, &segment);
        std::lock_guard guard(Segments::get().lock);
        Segments::get().rates[static_cast<GstElement*>(sink)].push_back(segment->rate);
    }
    return GST_PAD_PROBE_OK;
}

// Each fake sink added to a bin, wherever, has its pad watched from then on.
gboolean onElementAdded(GSignalInvocationHint*, guint, const GValue* params, gpointer)
{
    auto* element = GST_ELEMENT(g_value_get_object(&params[1]));
    if (g_str_equal(G_OBJECT_TYPE_NAME(element), "GstFakeSink")) {
        if (GstPad* pad = gst_element_get_static_pad(element, "sink")) {
            gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &onEvent, element, nullptr);
            gst_object_unref(pad);
        }
    }
    return TRUE;
}

class VideoPlayback : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        support::application();
        dir_ = fs::temp_directory_path() / ("display-video-playback-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        // Half a second of picture and sound.
        support::runPipeline("videotestsrc num-buffers=5 ! video/x-raw,width=64,height=48,framerate=10/1 ! "
                             "jpegenc ! avimux name=mux ! filesink location=" +
                             (dir_ / "clip.avi").string() +
                             " audiotestsrc num-buffers=5 samplesperbuffer=1600 ! "
                             "audio/x-raw,format=S16LE,rate=16000,channels=1 ! mux.");
        g_type_class_ref(GST_TYPE_BIN);
        g_signal_add_emission_hook(g_signal_lookup("element-added", GST_TYPE_BIN), 0, &onElementAdded, nullptr,
                                   nullptr);
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }
    static inline fs::path dir_;
};

} // namespace

TEST_F(VideoPlayback, EveryPlayOfTheMediaRunsAtItsRate)
{
    for (const char* rate : {"2", "0.5"}) {
        SCOPED_TRACE(std::string("Rate=") + rate);
        MediaPlayer player({{"Rate", rate}, {"PlayCount", "2"}, {"UiMode", "none"}});
        const double expected = player.rate();
        ASSERT_NE(expected, 1.0);
        Segments::get().taken();
        player.setUrl(QString::fromStdString((dir_ / "clip.avi").string()));
        ASSERT_TRUE(support::finishes(player) && player.atEnd()) << player.failure().toStdString();
        // Played to its end once more.
        player.play();
        ASSERT_TRUE(support::finishes(player) && player.atEnd()) << player.failure().toStdString();
        player.setUrl(QString());

        // Each sink, picture and sound: the first segment at the normal
        // rate, as the media starts, then one at the player's rate once it
        // has prerolled, then one for each play from the beginning (the
        // second of PlayCount, the play after the end and its second): all
        // at the player's rate.
        const auto segments = Segments::get().taken();
        ASSERT_EQ(segments.size(), 2u);
        for (const auto& [sink, rates] : segments) {
            SCOPED_TRACE(GST_ELEMENT_NAME(sink));
            ASSERT_GE(rates.size(), 5u);
            EXPECT_DOUBLE_EQ(rates.front(), 1.0);
            EXPECT_EQ(std::vector<double>(rates.begin() + 1, rates.end()),
                      std::vector<double>(rates.size() - 1, expected));
        }
    }
}
