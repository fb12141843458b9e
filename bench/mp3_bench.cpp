// How long one scheduled sound holds the board's thread: the schedule's
// start sequence (MP3Stop, MP3File, MP3Play, MP3DurationInSec twice) on a
// generated MP3 without a length header, of a jingle's and of a song's
// length, into a fake sink. Run by hand:
//   CMAKE_ARGS=-DDISPLAY_BENCH=ON bash scripts/setup.sh
//   build/bin/mp3_bench [--preload] [rounds]   (default 20)
// --preload loads the sound plugins first, as the board does at start-up;
// without it the first start of the run loads them.
#include "platform/media/mediacommands.h"
#include "platform/number.h"
#include "services/mp3.h"

#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool writeMp3(const fs::path& path, int seconds)
{
    const std::string desc = "audiotestsrc samplesperbuffer=4410 num-buffers=" + std::to_string(seconds * 10) +
                             " ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! lamemp3enc target=bitrate "
                             "bitrate=128 cbr=true ! filesink location=\"" +
                             path.string() + "\"";
    GError* err = nullptr;
    GstElement* pipe = gst_parse_launch(desc.c_str(), &err);
    if (!pipe)
        return false;
    gst_element_set_state(pipe, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipe);
    GstMessage* msg = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                                 static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
    if (msg)
        gst_message_unref(msg);
    gst_object_unref(bus);
    gst_element_set_state(pipe, GST_STATE_NULL);
    gst_object_unref(pipe);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    gst_init(nullptr, nullptr);
    bool preload = false;
    int rounds = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--preload")
            preload = true;
        else if (const auto n = platform::readNumber<int>(argv[i]); n && *n > 0)
            rounds = *n;
        else {
            std::fprintf(stderr, "mp3_bench: %s is no number of rounds (a whole number above 0)\n", argv[i]);
            return 2;
        }
    }
    const fs::path folder = fs::temp_directory_path() / ("mp3-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    platform::media::setMediaCommands(platform::media::makeGstMediaCommands("fakesink sync=true"));
    if (preload) {
        const auto start = std::chrono::steady_clock::now();
        platform::media::preloadMp3Plugins("fakesink sync=true");
        std::printf("preload at start-up: %.1f ms\n",
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    services::MP3Class& mp3 = services::MP3();
    for (int seconds : {5, 180}) {
        const fs::path file = folder / (std::to_string(seconds) + ".mp3");
        if (!writeMp3(file, seconds)) {
            std::fprintf(stderr, "cannot make %s\n", file.c_str());
            return 1;
        }
        std::vector<double> ms;
        double length = 0;
        for (int i = 0; i < rounds; ++i) {
            const auto start = std::chrono::steady_clock::now();
            mp3.MP3Stop();
            mp3.MP3File = file.string();
            mp3.MP3Play();
            length = mp3.MP3DurationInSec().value_or(-1);
            mp3.MP3DurationInSec();
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        const double first = ms.front();
        std::sort(ms.begin(), ms.end());
        std::printf("%3d s MP3 (reported %.0f s): first start %.1f ms, median %.1f ms, max %.1f ms of %d\n", seconds,
                    length, first, ms[ms.size() / 2], ms.back(), rounds);
    }
    mp3.MP3Stop();
    fs::remove_all(folder);
    return 0;
}
