// What the video player leaves behind and what the players say.
//
// The video player releases every message its pipeline posts: a message
// holds the element that posted it, so one left alive keeps the demuxer, the
// decoders and the buffers of a file long after the player has moved on. It
// keeps one volume element of its own for its life, never one per file. A
// board plays its list round the clock: anything left per entry grows
// without end. GStreamer's own leak tracer counts what is still alive.
//
// A stored property the player cannot use costs that property only, named
// once; an audio sink that cannot be built is named once for the run, not
// once per sound.
//
// A program of its own: the tracer is chosen when GStreamer starts, before
// anything else of the process may start it.
#include "platform/media/gst.h"
#include "platform/media/mediacommands.h"
#include "platform/media/mediaplayer.h"
#include "platform/media/soundplayer.h"

#include "support/app.h"
#include "support/media.h"
#include "support/text.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;
using platform::media::MediaPlayer;
using support::finishes;

namespace {

// The leak tracer, watching messages and volume elements only.
GstTracer* leakTracer()
{
    static GstTracer* tracer = [] {
        setenv("GST_TRACERS", "leaks(filters=\"GstMessage,GstVolume\")", 1);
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

// The tracer's list of what is alive now. GStreamer 1.22's tracer puts each
// live object and message in it without a reference of its own, yet
// releases one with the list; so each listed one is given a reference back
// before the list goes, where a probe shows the tracer needs it.
class LiveObjects {
public:
    LiveObjects() { g_signal_emit_by_name(leakTracer(), "get-live-objects", &live_); }
    ~LiveObjects()
    {
        if (live_)
            release(live_, unreferenced());
    }
    LiveObjects(const LiveObjects&) = delete;
    LiveObjects& operator=(const LiveObjects&) = delete;
    guint size() const { return size(live_); }
    const GValue* object(guint i) const { return object(live_, i); }

private:
    // Which kinds the list holds without a reference of its own.
    struct Kinds {
        bool objects = false;
        bool messages = false;
    };

    static guint size(const GstStructure* live)
    {
        const GValue* list = gst_structure_get_value(live, "live-objects-list");
        return list ? gst_value_list_get_size(list) : 0;
    }
    static const GValue* object(const GstStructure* live, guint i)
    {
        const GValue* list = gst_structure_get_value(live, "live-objects-list");
        return gst_structure_get_value(gst_value_get_structure(gst_value_list_get_value(list, i)), "object");
    }
    static void release(GstStructure* live, Kinds giveBack)
    {
        for (guint i = 0; i < size(live); ++i) {
            const GValue* v = object(live, i);
            if (giveBack.objects && G_VALUE_HOLDS_OBJECT(v))
                g_object_ref(g_value_get_object(v));
            else if (giveBack.messages && G_VALUE_HOLDS(v, GST_TYPE_MESSAGE))
                gst_message_ref(GST_MESSAGE(g_value_get_boxed(v)));
        }
        gst_structure_free(live);
    }
    static Kinds unreferenced()
    {
        static const Kinds kinds = [] {
            GstElement* element = GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("volume", nullptr)));
            GstMessage* message = gst_message_new_eos(nullptr);
            GstStructure* live = nullptr;
            g_signal_emit_by_name(leakTracer(), "get-live-objects", &live);
            Kinds found;
            for (guint i = 0; i < size(live); ++i) {
                const GValue* v = object(live, i);
                if (G_VALUE_HOLDS_OBJECT(v) && g_value_get_object(v) == element)
                    found.objects = G_OBJECT(element)->ref_count == 1;
                if (G_VALUE_HOLDS(v, GST_TYPE_MESSAGE) && g_value_get_boxed(v) == message)
                    found.messages = GST_MINI_OBJECT_REFCOUNT_VALUE(message) == 1;
            }
            release(live, found);
            gst_message_unref(message);
            gst_object_unref(element);
            return found;
        }();
        return kinds;
    }

    GstStructure* live_ = nullptr;
};

// The objects of `type` ("GstMessage", "GstVolume") alive now; `each` sees
// every one of them.
guint alive(const char* type, const std::function<void(const GValue&)>& each = {})
{
    const LiveObjects live;
    guint count = 0;
    for (guint i = 0; i < live.size(); ++i) {
        const GValue* object = live.object(i);
        if (object && g_type_is_a(G_VALUE_TYPE(object), g_type_from_name(type))) {
            ++count;
            if (each)
                each(*object);
        }
    }
    return count;
}

class VideoMessages : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NE(leakTracer(), nullptr) << "GStreamer's leak tracer is missing";
        support::application();
        dir_ = fs::temp_directory_path() / ("display-video-messages-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        support::runPipeline("videotestsrc num-buffers=10 ! video/x-raw,width=160,height=120,framerate=25/1 ! "
                             "avenc_mpeg4 ! avimux ! filesink location=" +
                             (dir_ / "clip.avi").string());
        // A fifth of a second of picture and sound, as a branch's videos have
        // both.
        support::runPipeline("videotestsrc num-buffers=5 ! video/x-raw,width=160,height=120,framerate=25/1 ! "
                             "avenc_mpeg4 ! avimux name=mux ! filesink location=" +
                             (dir_ / "sound.avi").string() +
                             " audiotestsrc num-buffers=5 samplesperbuffer=1600 ! "
                             "audio/x-raw,format=S16LE,rate=40000,channels=1 ! mux.");
        support::runPipeline("audiotestsrc num-buffers=2 samplesperbuffer=1600 ! audio/x-raw,rate=16000,channels=1 ! "
                             "wavenc ! filesink location=" +
                             (dir_ / "tone.wav").string());
        support::runPipeline("audiotestsrc num-buffers=4 samplesperbuffer=4410 ! audio/x-raw,rate=44100,channels=2 ! "
                             "lamemp3enc ! filesink location=" +
                             (dir_ / "jingle.mp3").string());
        // Not media at all: the player opens it and gives it up.
        std::ofstream(dir_ / "broken.avi") << std::string(4096, 'x');
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }
    static QString file(const char* name) { return QString::fromStdString((dir_ / name).string()); }
    static inline fs::path dir_;
};

} // namespace

TEST_F(VideoMessages, NoMessageOutlivesTheFileThePlayerMovedOnFrom)
{
    MediaPlayer player({{"AutoStart", "True"}, {"UiMode", "none"}});
    player.resize(160, 120);
    const struct {
        const char* file;
        bool plays;
    } cases[] = {{"clip.avi", true}, {"broken.avi", false}, {"clip.avi", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        player.setUrl(file(c.file));
        ASSERT_TRUE(finishes(player));
        ASSERT_EQ(player.atEnd(), c.plays) << player.failure().toStdString();
        // The player lets the file go: its pipeline is down.
        player.setUrl(QString());
        EXPECT_EQ(alive("GstMessage"), 0u);
    }
}

TEST_F(VideoMessages, ThePlayersOneVolumeElementServesEveryFileAndGoesWithIt)
{
    {
        MediaPlayer player(platform::com::PropertyBag{{"UiMode", "none"}});
        player.resize(160, 120);
        player.setVolume(30);
        guint first = 0;
        for (int entry = 1; entry <= 20; ++entry) {
            SCOPED_TRACE(entry);
            player.setUrl(file("sound.avi"));
            ASSERT_TRUE(finishes(player));
            ASSERT_TRUE(player.atEnd()) << player.failure().toStdString();
            // Counted with the pipeline down: no streaming thread then holds
            // anything the tracer lists.
            player.setUrl(QString());
            if (entry == 1)
                first = alive("GstVolume");
        }
        // The player's own, and one that playbin keeps unused beside its
        // audio conversion.
        EXPECT_LE(first, 2u);
        EXPECT_EQ(alive("GstVolume"), first) << "volume elements left behind by the files played";
        // One of them is in the player's pipeline: the one the sound went
        // through, at the player's volume.
        int inPipeline = 0;
        alive("GstVolume", [&](const GValue& v) {
            if (!GST_OBJECT_PARENT(g_value_get_object(&v)))
                return;
            ++inPipeline;
            double volume = 0;
            g_object_get(g_value_get_object(&v), "volume", &volume, nullptr);
            EXPECT_NEAR(volume, 0.3, 1e-6);
        });
        EXPECT_EQ(inPipeline, 1);
    }
    EXPECT_EQ(alive("GstVolume"), 0u) << "volume elements left behind by the player";
}

TEST_F(VideoMessages, AStoredPropertyThePlayerCannotUseCostsThatPropertyOnlyNamedOnce)
{
    // Numbers are read alike under every locale: the branch PCs write a
    // decimal comma.
    ASSERT_NE(std::setlocale(LC_ALL, "id_ID.UTF-8"), nullptr) << "the locale id_ID.UTF-8 is missing";
    const struct {
        const char* key;
        const char* value;
        std::function<double(const MediaPlayer&)> read;
        double kept; // the default, read through the player
        const char* used;
    } cases[] = {
        {"Volume", "loud", [](const MediaPlayer& p) { return p.volume(); }, 50, "50 is used"},
        {"Volume", "101", [](const MediaPlayer& p) { return p.volume(); }, 50, "50 is used"},
        {"PlayCount", "99999999999", [](const MediaPlayer& p) { return p.playCount(); }, 1, "1 is used"},
        {"PlayCount", "0", [](const MediaPlayer& p) { return p.playCount(); }, 1, "1 is used"},
        {"Rate", "fast", [](const MediaPlayer& p) { return p.rate(); }, 1, "1 is used"},
        {"Rate", "-2", [](const MediaPlayer& p) { return p.rate(); }, 1, "1 is used"},
        {"Rate", "1,5", [](const MediaPlayer& p) { return p.rate(); }, 1, "1 is used"},
        // The control strip keeps its 64 pixels below the picture.
        {"StripHeight", "tall", [](const MediaPlayer& p) { return p.height() - p.surface()->height(); }, 64,
         "64 is used"},
        {"AutoStart", "maybe", [](const MediaPlayer& p) { return p.autoStart(); }, 1, "True is used"},
        {"StretchToFit", "2", [](const MediaPlayer& p) { return p.stretchToFit(); }, 0, "False is used"},
        {"UiMode", "huge", [](const MediaPlayer& p) { return p.uiMode() == "full"; }, 1, "full is used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        testing::internal::CaptureStderr();
        MediaPlayer player(platform::com::PropertyBag{{c.key, c.value}});
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_DOUBLE_EQ(c.read(player), c.kept);
        EXPECT_EQ(support::logLinesWith(err, {}), 1) << err;
        EXPECT_EQ(support::logLinesWith(err, {c.key, std::string("\"") + c.value + "\"", c.used}), 1) << err;
    }

    // All at once, beside values it can use: each unusable one named once,
    // the others read as stored, and the video plays.
    testing::internal::CaptureStderr();
    MediaPlayer player({{"Volume", "loud"},
                        {"PlayCount", "99999999999"},
                        {"Rate", "1.5"},
                        {"StripHeight", "-1"},
                        {"UiMode", "none"},
                        {"URL", file("clip.avi").toStdString()}});
    EXPECT_DOUBLE_EQ(player.rate(), 1.5);
    ASSERT_TRUE(finishes(player));
    EXPECT_TRUE(player.atEnd()) << player.failure().toStdString();
    EXPECT_GT(player.duration(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(support::logLinesWith(err, {}), 3) << err;
    for (const char* key : {"Volume", "PlayCount", "StripHeight"})
        EXPECT_EQ(support::logLinesWith(err, {key}), 1) << key << ": " << err;
    std::setlocale(LC_ALL, "C");
}

TEST_F(VideoMessages, AnAudioSinkThatCannotBeBuiltIsNamedOnceForEverySound)
{
    // What the calls, the scheduled sounds and the videos play through.
    const std::string bad = "nosuchaudiosink sync=true";
    testing::internal::CaptureStderr();
    auto sounds = platform::media::makeGstSoundPlayer(bad);
    for (int call = 0; call < 3; ++call) {
        sounds->playSync((dir_ / "tone.wav").string());
        sounds->playSync(""); // a sound that is missing: a tone
    }
    auto commands = platform::media::makeGstMediaCommands(bad);
    const std::string jingle = "\"" + (dir_ / "jingle.mp3").string() + "\"";
    for (int repeat = 0; repeat < 2; ++repeat) {
        EXPECT_EQ(commands->send("open " + jingle), platform::media::kMediaOk);
        EXPECT_EQ(commands->send("close " + jingle), platform::media::kMediaOk);
    }
    platform::media::setVideoOutputs({"", bad});
    for (int board = 0; board < 2; ++board) {
        MediaPlayer player(platform::com::PropertyBag{{"UiMode", "none"}});
        player.setUrl(file("sound.avi"));
        EXPECT_TRUE(finishes(player));
        EXPECT_TRUE(player.atEnd()) << player.failure().toStdString();
    }
    platform::media::setVideoOutputs({"", "fakesink sync=true"});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(support::logLinesWith(err, {}), 1) << err;
    EXPECT_EQ(support::logLinesWith(err, {"audio.sink \"" + bad + "\"", "no element \"nosuchaudiosink\"",
                              "the system's output plays instead"}),
              1)
        << err;
}
