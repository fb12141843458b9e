// The start-up's loading of the sound plugins, in a program of its own so
// that nothing else has loaded a plugin before it: after the preload, the
// first scheduled sound of the run (a real MP3 opened and played to its end
// into a fake sink) loads no plugin on the board's thread.
#include "platform/media/gst.h"
#include "platform/media/mediacommands.h"
#include "support/media.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using namespace platform::media;

namespace {

std::set<std::string> loadedPlugins()
{
    std::set<std::string> loaded;
    GList* plugins = gst_registry_get_plugin_list(gst_registry_get());
    for (GList* p = plugins; p; p = p->next)
        if (gst_plugin_is_loaded(GST_PLUGIN(p->data)))
            loaded.insert(gst_plugin_get_name(GST_PLUGIN(p->data)));
    gst_plugin_list_free(plugins);
    return loaded;
}

bool loaded(const char* plugin)
{
    GstPlugin* p = gst_registry_find_plugin(gst_registry_get(), plugin);
    if (!p)
        return false;
    const bool is = gst_plugin_is_loaded(p);
    gst_object_unref(p);
    return is;
}

} // namespace

TEST(Mp3PluginPreload, TheFirstScheduledSoundLoadsNoPluginAfterThePreload)
{
    ensureGst();
    // The player, the tag reader, the file type finders and the MP3 parser:
    // nothing of the process has used them yet.
    const char* const needed[] = {"playback", "id3demux", "typefindfunctions", "audioparsers", "audioconvert",
                                  "audioresample", "volume"};
    for (const char* plugin : needed)
        ASSERT_FALSE(loaded(plugin)) << plugin << " loaded before the preload";

    EXPECT_TRUE(preloadMp3Plugins("fakesink sync=true"));
    for (const char* plugin : needed)
        EXPECT_TRUE(loaded(plugin)) << plugin;

    // A scheduled MP3 as a branch has it (its encoder's plugins load here).
    const fs::path file = fs::temp_directory_path() / ("display-preload-" + std::to_string(getpid()) + ".mp3");
    support::runPipeline("audiotestsrc wave=sine freq=440 samplesperbuffer=4410 num-buffers=10 ! "
                         "audio/x-raw,rate=44100,channels=2 ! audioconvert ! lamemp3enc target=bitrate bitrate=128 "
                         "cbr=true ! filesink location=\"" +
                         file.string() + "\"");
    const std::set<std::string> before = loadedPlugins();

    auto commands = makeGstMediaCommands("fakesink sync=true");
    const std::string device = "\"" + file.string() + "\"";
    ASSERT_EQ(commands->send("open " + device), kMediaOk);
    ASSERT_EQ(commands->send("play " + device), kMediaOk);
    std::string mode = "playing";
    for (int i = 0; i < 100 && mode == "playing"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        commands->send("status " + device + " mode", &mode, 32);
    }
    EXPECT_EQ(mode, "stopped") << "played to its end";
    commands->send("close " + device);
    fs::remove(file);

    std::set<std::string> loadedByTheSound;
    for (const auto& plugin : loadedPlugins())
        if (!before.count(plugin))
            loadedByTheSound.insert(plugin);
    EXPECT_EQ(loadedByTheSound, std::set<std::string>{});
}

// The silence is no sound file of the installation: nothing is left behind.
TEST(Mp3PluginPreload, ThePreloadLeavesNoFileBehind)
{
    auto silences = [] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(g_get_tmp_dir()))
            n += e.path().filename().string().rfind("display-silence-", 0) == 0;
        return n;
    };
    const int before = silences();
    EXPECT_TRUE(preloadMp3Plugins("fakesink sync=true"));
    EXPECT_EQ(silences(), before);
}
