// The video player releases every message its pipeline posts. A message
// holds the element that posted it: one left alive keeps the demuxer, the
// decoders and the buffers of a file long after the player has moved on, so
// a board playing its list round the clock would grow by a file's worth of
// them with every entry. GStreamer's own leak tracer counts the messages
// still alive once the player has let each file go.
//
// A program of its own: the tracer is chosen when GStreamer starts, before
// anything else of the process may start it.
#include "platform/media/gst.h"
#include "platform/media/mediaplayer.h"

#include "support/app.h"
#include "support/media.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;
using platform::media::MediaPlayer;

namespace {

// The leak tracer, watching messages only.
GstTracer* messageTracer()
{
    static GstTracer* tracer = [] {
        setenv("GST_TRACERS", "leaks(filters=GstMessage)", 1);
        platform::media::ensureGst();
        GstTracer* found = nullptr;
        GList* tracers = gst_tracing_get_active_tracers();
        for (GList* t = tracers; t; t = t->next)
            if (!found && g_str_equal(G_OBJECT_TYPE_NAME(t->data), "GstLeaksTracer"))
                found = GST_TRACER(gst_object_ref(t->data));
        g_list_free_full(tracers, gst_object_unref);
        return found;
    }();
    return tracer;
}

// How many messages are alive now.
guint liveMessages(GstTracer* tracer)
{
    GstStructure* live = nullptr;
    g_signal_emit_by_name(tracer, "get-live-objects", &live);
    if (!live)
        return 0;
    const GValue* list = gst_structure_get_value(live, "live-objects-list");
    const guint count = list ? gst_value_list_get_size(list) : 0;
    gst_structure_free(live);
    return count;
}

// Waits until the player has played its media to the end or given it up.
bool finishes(MediaPlayer& player)
{
    QElapsedTimer t;
    t.start();
    while (!player.atEnd() && player.failure().isEmpty() && t.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return player.atEnd() || !player.failure().isEmpty();
}

class VideoMessages : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NE(messageTracer(), nullptr) << "GStreamer's leak tracer is missing";
        support::application();
        dir_ = fs::temp_directory_path() / ("display-video-messages-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        support::runPipeline("videotestsrc num-buffers=10 ! video/x-raw,width=160,height=120,framerate=25/1 ! "
                             "avenc_mpeg4 ! avimux ! filesink location=" +
                             (dir_ / "clip.avi").string());
        // Not media at all: the player opens it and gives it up.
        std::ofstream(dir_ / "broken.avi") << std::string(4096, 'x');
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }
    static inline fs::path dir_;
};

} // namespace

TEST_F(VideoMessages, NoMessageOutlivesTheFileThePlayerMovedOnFrom)
{
    GstTracer* tracer = messageTracer();
    MediaPlayer player({{"AutoStart", "True"}, {"UiMode", "none"}});
    player.resize(160, 120);
    const struct {
        const char* file;
        bool plays;
    } cases[] = {{"clip.avi", true}, {"broken.avi", false}, {"clip.avi", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        player.setUrl(QString::fromStdString((dir_ / c.file).string()));
        ASSERT_TRUE(finishes(player));
        ASSERT_EQ(player.atEnd(), c.plays) << player.failure().toStdString();
        // The player lets the file go: its pipeline is down.
        player.setUrl(QString());
        EXPECT_EQ(liveMessages(tracer), 0u);
    }
}
