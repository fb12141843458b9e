// The spoken announcement through GStreamer for real: generated WAV files
// played to a fake sink in real time.
#include "calls/engine.h"
#include "platform/media/soundplayer.h"
#include "startup/config.h"
#include "support/doubles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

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
    startup::config().programFolder = folder.string();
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
