// The spoken announcement through GStreamer for real: generated WAV files
// played to a fake sink in real time.
#include "calls/engine.h"
#include "platform/media/soundplayer.h"
#include "settings/config.h"
#include "support/doubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A mono 16-bit PCM WAV file of a sine tone.
void writeWav(const fs::path& path, double seconds, double frequency)
{
    const std::uint32_t rate = 8000;
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    const std::uint32_t dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * frequency * i / rate))));
}

} // namespace

TEST(AnnouncementAudio, TheCallReturnsOnlyAfterEveryFileHasPlayed)
{
    const fs::path folder = fs::temp_directory_path() / ("display-audio-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "Sound");
    // Teller 5 at counter 2: seven files, 0.25 s each; "0.wav" is spoken twice.
    for (const char* name : {"lanjut.wav", "Nomor Antrian.wav", "0.wav", "5.wav", "Teller.wav", "2.wav"})
        writeWav(folder / "Sound" / name, 0.25, 440);
    settings::config().programFolder = folder.string();
    support::Installed<platform::media::SoundPlayer> player{platform::media::setSoundPlayer,
                                                            platform::media::makeGstSoundPlayer("fakesink sync=true")};

    const auto start = std::chrono::steady_clock::now();
    calls::Umumkan_Antrian("005", calls::CounterType::Teller, "2");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(7 * 250));

    // A missing file plays a short tone in its place and the call goes on.
    fs::remove(folder / "Sound" / "2.wav");
    const auto again = std::chrono::steady_clock::now();
    calls::Umumkan_Antrian("005", calls::CounterType::Teller, "2");
    EXPECT_GE(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(6 * 250 + 150));
    fs::remove_all(folder);
}

namespace {

struct Pcm {
    std::uint32_t rate = 0;
    std::vector<std::int16_t> samples;
};

// A mono 16-bit PCM WAV file; its chunks are walked, whatever a tool wrote.
Pcm readWav(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    Pcm pcm;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.data() + at, 4);
        const std::uint32_t size = u32(at + 4);
        if (id == "fmt ")
            pcm.rate = u32(at + 12);
        if (id == "data") {
            pcm.samples.resize(std::min<std::size_t>(size, bytes.size() - at - 8) / 2);
            std::memcpy(pcm.samples.data(), bytes.data() + at + 8, pcm.samples.size() * 2);
            break;
        }
        at += 8 + size + (size & 1);
    }
    return pcm;
}

} // namespace

// The set that a new installation gets: each file starts and ends with its
// speech (espeak-ng surrounds it with silence), and a call is spoken briskly.
TEST(AnnouncementAudio, TheGeneratedSoundSetIsCutToItsSpeech)
{
    if (std::system("command -v espeak-ng > /dev/null && command -v sox > /dev/null") != 0)
        GTEST_SKIP() << "espeak-ng or sox is not installed (scripts/setup.sh installs both)";
    const fs::path folder = fs::temp_directory_path() / ("display-sample-sounds-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const std::string command = std::string("bash '") + SAMPLE_SOUNDS_SCRIPT + "' '" + folder.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    double callSeconds = 0;
    for (const auto& name : calls::announcementFiles("007", calls::CounterType::Teller, "2", false, "")) {
        SCOPED_TRACE(name);
        const Pcm pcm = readWav(folder / "Sound" / name);
        ASSERT_GT(pcm.rate, 0u);
        ASSERT_GT(pcm.samples.size(), pcm.rate / 10);
        // Sound within the first and the last 10 ms: no silence left around it.
        const std::size_t edge = pcm.rate / 100;
        auto loudest = [&](std::size_t from, std::size_t to) {
            int m = 0;
            for (std::size_t i = from; i < to; ++i)
                m = std::max(m, std::abs(static_cast<int>(pcm.samples[i])));
            return m;
        };
        EXPECT_GT(loudest(0, edge), 32) << "silence before the speech";
        EXPECT_GT(loudest(pcm.samples.size() - edge, pcm.samples.size()), 32) << "silence after the speech";
        callSeconds += static_cast<double>(pcm.samples.size()) / pcm.rate;
    }
    // About 4 s (the slow, untrimmed set took 8 s).
    EXPECT_LT(callSeconds, 5.0);
    EXPECT_GT(callSeconds, 2.5) << "too fast to follow";
    fs::remove_all(folder);
}
