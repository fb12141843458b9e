// Length of one spoken call, run by hand (never a test):
//   CMAKE_ARGS=-DDISPLAY_BENCH=ON bash scripts/setup.sh
//   build/bin/announce_bench build/bin [number] [counter]
// Plays the files of one Teller call (default: number 007 to counter 2) from
// <program folder>/Sound through GStreamer into a real-time fake sink, as the
// board speaks it, and prints the wall time of each file and of the call.
// The board does nothing else meanwhile, so this is what a busy hall waits
// per call.
#include "calls/engine.h"
#include "platform/media/soundplayer.h"
#include "settings/config.h"

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: announce_bench <program folder> [number] [counter]\n");
        return 2;
    }
    // The board's own lookup: Sound/ and its files in any letter case.
    settings::config().programFolder = argv[1];
    const std::string number = argc > 2 ? argv[2] : "007";
    const std::string counter = argc > 3 ? argv[3] : "2";
    auto player = platform::media::makeGstSoundPlayer("fakesink sync=true");
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };

    const auto start = Clock::now();
    for (const auto& name : calls::announcementFiles(number, calls::CounterType::Teller, counter, false, "")) {
        const std::string path = settings::soundFile(name, settings::IfMissing::Empty);
        if (path.empty()) {
            std::fprintf(stderr, "missing: %s/Sound/%s\n", argv[1], name.c_str());
            return 1;
        }
        const auto t = Clock::now();
        player->playSync(path);
        std::printf("%-22s %7.0f ms\n", name.c_str(), ms(Clock::now() - t));
    }
    std::printf("%-22s %7.0f ms\n", "whole call", ms(Clock::now() - start));
    return 0;
}
