/*
 * Interprets text commands that open, play, move and query sound files, each open file being one
 * GStreamer playbin kept in a map under its path. A command is split into words, its device is
 * looked up, and the device carries it out; a file enters the map only after it has prerolled.
 * GStreamer's threads merely leave an end flag, an error flag and an error text, which later
 * commands pick up. Devices count in milliseconds, and frames are converted where a command is
 * read or answered. At the end, a silent file takes the same path to load plugins early.
 */
#include "platform/media/mediacommands.h"

#include "platform/ascii.h"
#include "platform/media/gst.h"
#include "platform/number.h"
#include "platform/os/log.h"
#include "platform/service.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace platform::media {
namespace {

// The longest wait for a file to preroll when it opens.
constexpr GstClockTime kPrerollLimit = 5 * GST_SECOND;
constexpr gint64 kFramesPerSecond = 30;

// One command split into its verb, its device name (without the quotes)
// and its lower-cased further words.
struct Parsed {
    std::string verb;
    std::string device;
    bool quoted = false;
    std::vector<std::string> words;
};

// Splits `Play "/a b.mp3" From 5000` into the verb `play`, the device `/a b.mp3` and the words
// `from` and `5000`. The device keeps its case, since it is a file path. False for a blank command
// or a quote that is never closed; a verb alone is accepted here and leaves the device empty.
bool parse(const std::string& command, Parsed& out)
{
    std::size_t i = command.find_first_not_of(' ');
    if (i == std::string::npos)
        return false;
    std::size_t end = command.find(' ', i);
    // Without a further space `end` is npos, and substr cuts the huge count down to the rest of
    // the text.
    out.verb = asciiLowered(command.substr(i, end - i));
    if (end == std::string::npos)
        return true;
    i = command.find_first_not_of(' ', end);
    if (i == std::string::npos)
        return true;
    if (command[i] == '"') {
        const std::size_t close = command.find('"', i + 1);
        if (close == std::string::npos)
            return false;
        out.device = command.substr(i + 1, close - i - 1);
        out.quoted = true;
        end = close + 1;
    } else {
        end = command.find(' ', i);
        out.device = command.substr(i, end - i);
    }
    // Between the further words tabs and line breaks separate as well as spaces; before the device
    // only spaces do.
    const auto space = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
    for (i = end; i < command.size();) {
        while (i < command.size() && space(command[i]))
            ++i;
        std::size_t wordEnd = i;
        while (wordEnd < command.size() && !space(command[wordEnd]))
            ++wordEnd;
        if (wordEnd > i)
            out.words.push_back(asciiLowered(command.substr(i, wordEnd - i)));
        i = wordEnd;
    }
    return true;
}

// A time or frame of a command: a whole number, not negative.
bool readCount(const std::string& text, gint64& value)
{
    const auto n = platform::readNumber<gint64>(text);
    if (!n || *n < 0)
        return false;
    value = *n;
    return true;
}

// The length of a sound file found by parsing it to its end without
// decoding (a few milliseconds for minutes of MP3): a stream without a
// length header reports no length while it only prerolls. -1 when unknown.
gint64 scanLengthMs(const std::string& path)
{
    GError* err = nullptr;
    // With sync=false the sink does not wait for the clock, so the file runs through as fast as it
    // can be read and parsed.
    Pipeline scan = parsePipeline("filesrc name=file ! parsebin ! fakesink sync=false", &err);
    const bool built = scan && !err;
    if (err)
        g_error_free(err);
    if (!built)
        return -1;
    // The lookup returns a new reference, which the owning pointer gives back.
    const ElementRef file(gst_bin_get_by_name(GST_BIN(scan.get()), "file"));
    if (!file)
        return -1;
    g_object_set(file.get(), "location", path.c_str(), nullptr);
    gint64 ns = -1;
    if (gst_element_set_state(scan.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
        const Ref<GstBus> bus(gst_element_get_bus(scan.get()));
        // Waits for the end or an error, five seconds at most. On a timeout `msg` is null and `ns`
        // stays -1, so the length counts as unknown.
        GstMessage* msg = gst_bus_timed_pop_filtered(bus.get(), kPrerollLimit,
                                                     static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS &&
            !gst_element_query_duration(scan.get(), GST_FORMAT_TIME, &ns))
            ns = -1;
        if (msg)
            gst_message_unref(msg);
    }
    return ns < 0 ? -1 : ns / GST_MSECOND;
}

// One open file: its playbin, prerolled, its length, and what its bus has
// said. While it does not play, its position is the one it stopped or was
// moved to.
class Device {
public:
    // The bus keeps `this` as the handler's argument, so a device must stay at one address for its
    // whole life; the map therefore holds it by pointer.
    Device(Pipeline pipe, std::string path) : pipe_(std::move(pipe)), path_(std::move(path))
    {
        // Runs on the streaming threads; nothing else reads the bus, so the
        // messages are dropped once noted and never pile up.
        gst_bus_set_sync_handler(Ref<GstBus>(gst_element_get_bus(pipe_.get())).get(), &Device::onMessage, this,
                                 nullptr);
    }
    ~Device()
    {
        // Stops the streaming threads before the handler's object goes.
        gst_element_set_state(pipe_.get(), GST_STATE_NULL);
        gst_bus_set_sync_handler(Ref<GstBus>(gst_element_get_bus(pipe_.get())).get(), nullptr, nullptr, nullptr);
    }

    // Prerolls the file and learns its length; false when it cannot play.
    bool open()
    {
        // Going to PAUSED usually completes on other threads, so the second call waits for the
        // result. A timeout is not SUCCESS and counts as a failure too, and `failed_` catches an
        // error posted meanwhile.
        if (gst_element_set_state(pipe_.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
            gst_element_get_state(pipe_.get(), nullptr, nullptr, kPrerollLimit) != GST_STATE_CHANGE_SUCCESS ||
            failed_) {
            // Set here also for a timeout, where no error message arrived: reportFailure() stays
            // silent without it.
            failed_ = true;
            reportFailure();
            return false;
        }
        gint64 ns = 0;
        length_ = gst_element_query_duration(pipe_.get(), GST_FORMAT_TIME, &ns) && ns >= 0 ? ns / GST_MSECOND
                                                                                           : scanLengthMs(path_);
        return true;
    }

    // Brings `playing_` up to date with what the bus has noted. An end or a failure during
    // playback takes effect, and a failure is logged, only when a command comes through here, so
    // the log line is written on the caller's thread.
    bool playing()
    {
        if (playing_ && (ended_ || failed_)) {
            playing_ = false;
            reportFailure();
        }
        return playing_;
    }

    // Null plays on from where the device stands, or from the beginning if it had reached its end.
    // A given position seeks first, and nothing starts if the seek fails.
    bool play(const gint64* fromMs)
    {
        if (fromMs) {
            if (!seek(*fromMs))
                return false;
        } else if (ended_ && !seek(0)) {
            // Played to its end: a new play starts it from the beginning.
            return false;
        }
        if (gst_element_set_state(pipe_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            return false;
        playing_ = true;
        return true;
    }

    bool stop()
    {
        // Read before `playing_` is cleared: positionMs() asks the pipeline only while playing,
        // and would otherwise return the older held value.
        held_ = positionMs();
        playing_ = false;
        return gst_element_set_state(pipe_.get(), GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
    }

    // Moves without changing whether the device plays. A target past a known length is cut to it:
    // with a length of 3000, 5000 becomes 3000.
    bool seek(gint64 ms)
    {
        if (length_ >= 0)
            ms = std::min(ms, length_);
        // Cleared before the seek, so that an end reached after it, perhaps at once near the end
        // of the file, is not wiped out.
        ended_ = false;
        held_ = ms;
        return gst_element_seek_simple(pipe_.get(), GST_FORMAT_TIME,
                                       static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                       ms * GST_MSECOND);
    }

    // An unknown length, -1 inside, is given out as 0.
    gint64 lengthMs() const { return std::max<gint64>(length_, 0); }

    // At the end it is the length; while playing, the pipeline's answer, which is also remembered;
    // otherwise the remembered one. A failed query falls back to the last value that was read or
    // set.
    gint64 positionMs()
    {
        if (ended_)
            return lengthMs();
        gint64 ns = 0;
        if (playing() && gst_element_query_position(pipe_.get(), GST_FORMAT_TIME, &ns) && ns >= 0)
            held_ = ns / GST_MSECOND;
        return held_;
    }

    bool frames = false; // the time format: frames, else milliseconds

private:
    static GstBusSyncReply onMessage(GstBus*, GstMessage* msg, gpointer self)
    {
        auto* d = static_cast<Device*>(self);
        if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS) {
            d->ended_ = true;
        } else if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR) {
            GError* err = nullptr;
            gst_message_parse_error(msg, &err, nullptr);
            {
                // Only the first error is kept, as later ones often just follow from it.
                std::lock_guard lock(d->errorLock_);
                if (d->error_.empty())
                    d->error_ = err ? err->message : "playback failed";
            }
            if (err)
                g_error_free(err);
            // Set after the text is stored, so that whoever sees the flag also finds the text.
            d->failed_ = true;
        }
        // A handler that answers DROP has to release the message itself.
        gst_message_unref(msg);
        return GST_BUS_DROP;
    }

    // One line on standard error, on the board's thread, for a failure.
    void reportFailure()
    {
        if (!failed_ || reported_)
            return;
        reported_ = true;
        std::lock_guard lock(errorLock_);
        platform::os::logLine("cannot play " + path_ + ": " +
                              (error_.empty() ? std::string("it does not start") : error_));
    }

    Pipeline pipe_;
    std::string path_;
    // Written by GStreamer's threads in onMessage() and read by the commands, hence atomic; the
    // text, which is not, has its own lock.
    std::atomic<bool> ended_{false};
    std::atomic<bool> failed_{false};
    std::mutex errorLock_;
    std::string error_;
    // From here on the fields belong to the commands alone and have no lock: onMessage() must not
    // touch them.
    bool reported_ = false;
    bool playing_ = false;
    gint64 length_ = -1;
    gint64 held_ = 0;
};

class GstMediaCommands final : public MediaCommands {
public:
    explicit GstMediaCommands(std::string sink) : sink_(std::move(sink)) { ensureGst(); }

    int send(const std::string& command, std::string* reply, std::size_t capacity) override
    {
        std::string answer;
        const int result = carryOut(command, answer);
        if (reply) {
            if (result != kMediaOk)
                answer.clear();
            // `capacity` counts the closing zero of a C string: with 5, `playing` becomes `play`.
            // With 0, the default, the reply comes out empty.
            if (answer.size() + 1 > capacity)
                answer.resize(capacity > 0 ? capacity - 1 : 0);
            *reply = answer;
        }
        return result;
    }

private:
    // The device is checked before the verb, so an unknown verb gives kMediaUnknownCommand only
    // for an open device and kMediaBadDevice for any other. `open` goes ahead of the lookup
    // because its device cannot be in the map yet.
    int carryOut(const std::string& command, std::string& answer)
    {
        Parsed c;
        if (!parse(command, c))
            return kMediaBadArgument;
        if (c.device.empty())
            return c.verb.empty() ? kMediaUnknownCommand : kMediaBadDevice;
        if (c.verb == "open")
            return open(c);
        auto it = devices_.find(c.device);
        if (it == devices_.end())
            return kMediaBadDevice;
        Device& d = *it->second;
        const auto& w = c.words;
        if (c.verb == "close") {
            // Destroys the device, which stops its sound; `d` and `it` are dead after this.
            devices_.erase(it);
            return kMediaOk;
        }
        if (c.verb == "play") {
            if (w.empty())
                return d.play(nullptr) ? kMediaOk : kMediaCannotPlay;
            gint64 from = 0;
            if (w.size() != 2 || w[0] != "from" || !readCount(w[1], from))
                return kMediaBadArgument;
            // Read as the device's own format, which an earlier `set` may have changed to frames.
            from = toMs(d, from);
            return d.play(&from) ? kMediaOk : kMediaCannotPlay;
        }
        if (c.verb == "stop")
            return w.empty() && d.stop() ? kMediaOk : kMediaBadArgument;
        if (c.verb == "seek") {
            gint64 to = 0;
            if (w.size() != 2 || w[0] != "to" || !readCount(w[1], to))
                return kMediaBadArgument;
            // Stops first: that clears `playing_` and holds the old position, which the seek then
            // replaces with the target. In the other order the held target would be overwritten.
            d.stop();
            return d.seek(toMs(d, to)) ? kMediaOk : kMediaCannotPlay;
        }
        if (c.verb == "set") {
            if (w.size() != 3 || w[0] != "time" || w[1] != "format")
                return kMediaBadArgument;
            if (w[2] == "milliseconds" || w[2] == "ms")
                d.frames = false;
            else if (w[2] == "frames")
                d.frames = true;
            else
                return kMediaBadArgument;
            return kMediaOk;
        }
        if (c.verb == "status") {
            if (w.size() != 1)
                return kMediaBadArgument;
            if (w[0] == "mode")
                answer = d.playing() ? "playing" : "stopped";
            else if (w[0] == "position")
                answer = std::to_string(fromMs(d, d.positionMs()));
            else if (w[0] == "length")
                answer = std::to_string(fromMs(d, d.lengthMs()));
            else
                return kMediaBadArgument;
            return kMediaOk;
        }
        return kMediaUnknownCommand;
    }

    int open(const Parsed& c)
    {
        if (!c.words.empty())
            return kMediaBadArgument;
        if (devices_.contains(c.device))
            return kMediaAlreadyOpen;
        std::error_code ec;
        // The error code keeps this from throwing. A directory or an unreadable path ends up here
        // just like a missing file.
        if (!std::filesystem::is_regular_file(c.device, ec)) {
            platform::os::logLine(std::string("sound file ") + c.device + " is missing; nothing plays");
            return kMediaFileNotFound;
        }
        Pipeline pipe = makeAudioPlaybin(c.device, sink_);
        if (!pipe)
            return kMediaCannotPlay;
        auto d = std::make_unique<Device>(std::move(pipe), c.device);
        // On failure the device goes out of scope and takes its pipeline down, so the same path
        // can be opened again later.
        if (!d->open())
            return kMediaCannotPlay;
        devices_.emplace(c.device, std::move(d));
        return kMediaOk;
    }

    // Multiplies before dividing, so the fraction is lost only once: 45 frames are 45000 / 30 =
    // 1500 ms, where 45 * (1000 / 30) would give 1485. The way back rounds down too: 1999 ms are
    // frame 59.
    static gint64 toMs(const Device& d, gint64 value) { return d.frames ? value * 1000 / kFramesPerSecond : value; }
    static gint64 fromMs(const Device& d, gint64 ms) { return d.frames ? ms * kFramesPerSecond / 1000 : ms; }

    std::string sink_;
    std::map<std::string, std::unique_ptr<Device>> devices_;
};

// A few frames of silence, as an MP3 file of a branch would be: an ID3v2.3
// tag with a title, then MPEG-1 Layer III frames of 32 kbit/s, 32 kHz, mono,
// each a header and 140 bytes of zeros (side information and main data of
// nothing: silence to any decoder).
std::string silentMp3()
{
    // The lengths are spelled out because the literals contain zero bytes, at which a string built
    // without one would end.
    const std::string title = std::string("TIT2") + std::string("\0\0\0\2", 4) + std::string("\0\0", 2) +
                              std::string("\0x", 2);
    std::string data = std::string("ID3\3\0\0", 6) + std::string("\0\0\0", 3) +
                       static_cast<char>(title.size()) + title;
    const std::string frame = std::string("\xFF\xFB\x18\xC0", 4) + std::string(140, '\0');
    for (int i = 0; i < 20; ++i)
        data += frame;
    return data;
}

// Gives the service slot a type that needs no constructor argument; the empty description leads to
// the system's output.
class DefaultCommands final : public MediaCommands {
public:
    int send(const std::string& command, std::string* reply, std::size_t capacity) override
    {
        return commands_->send(command, reply, capacity);
    }

private:
    std::shared_ptr<MediaCommands> commands_ = makeGstMediaCommands("");
};

} // namespace

MediaCommands& mediaCommands() { return *serviceSlot<MediaCommands, DefaultCommands>(); }
std::shared_ptr<MediaCommands> setMediaCommands(std::shared_ptr<MediaCommands> commands)
{
    return replaceService<MediaCommands, DefaultCommands>(std::move(commands));
}

std::shared_ptr<MediaCommands> makeGstMediaCommands(const std::string& sink)
{
    return std::make_shared<GstMediaCommands>(sink);
}

bool preloadMp3Plugins(const std::string& sink)
{
    gchar* name = nullptr;
    GError* err = nullptr;
    const gint fd = g_file_open_tmp("display-silence-XXXXXX.mp3", &name, &err);
    if (fd < 0) {
        platform::os::logLine(std::string("no file for loading the sound plugins: ") + (err ? err->message : ""));
        if (err)
            g_error_free(err);
        return false;
    }
    const std::string path = name;
    g_free(name);
    const std::string silence = silentMp3();
    // A short write counts as a failure, so a truncated file is never opened.
    const bool written = write(fd, silence.data(), silence.size()) == static_cast<ssize_t>(silence.size());
    close(fd);
    bool opened = false;
    if (written) {
        // An interpreter of its own, gone at the end of the block, so the board's open devices are
        // not touched.
        GstMediaCommands gst(sink);
        // The default arguments of send() are declared in the base class only, so the short calls
        // below need this reference.
        MediaCommands& commands = gst;
        const std::string device = "\"" + path + "\"";
        opened = commands.send("open " + device) == kMediaOk;
        // Harmless after a failed open, which leaves no device behind: it just returns
        // kMediaBadDevice.
        commands.send("close " + device);
    }
    // Runs whether or not the silence was written or opened, so no temporary file stays behind.
    std::remove(path.c_str());
    if (!opened)
        platform::os::logLine("the sound plugins could not be loaded at start; the first sound loads them");
    return opened;
}

} // namespace platform::media
