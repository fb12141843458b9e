/*
 * Plays one sound file by sending text commands to the media interface and reading its text
 * replies. recompute() turns MP3File into the quoted MP3Alias that addresses the device, and most
 * members call it before their first command. Position and length queries set the device's time
 * format before they ask, then convert the reply to seconds or a clock text. Command results are
 * ignored; a Failure thrown on an unusable reply or file is caught in the public member, which
 * shows it and returns its default.
 */
#include "services/mp3.h"

#include "platform/media/mediacommands.h"
#include "platform/number.h"
#include "platform/ui/messagebox.h"
#include "platform/val.h"

#include <QListWidget>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <stdexcept>

namespace services {
namespace {

// Reply capacities in characters: the short one for mode and position, the long one for the length
// query.
constexpr std::size_t kShortReply = 30;
constexpr std::size_t kLongReply = 128;

// A failure of a member's own step; its text is what the box shows.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int send(const std::string& command, std::string* reply = nullptr, std::size_t capacity = 0)
{
    return platform::media::mediaCommands().send(command, reply, capacity);
}

void report(const Failure& f) { platform::ui::messageBoxes().show(f.what(), " Error", platform::ui::Icon::None); }

// The whole reply as a number, as the runtime converts a text; a text that
// is none (an empty reply of a failed query) is a type mismatch.
double replyNumber(const std::string& reply)
{
    const auto value = platform::readNumber<double>(reply);
    if (!value)
        throw Failure("Type mismatch");
    return *value;
}

// Rounds as the runtime does: to the nearest whole number, halves to even.
double whole(double value) { return std::nearbyint(value); }

std::string decimal(double value)
{
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, ec == std::errc() ? p : buf);
}

// Whole numbers as two digits ("00", "07", "42"; 100 and up as they are).
std::string twoDigits(long long n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

} // namespace

void MP3Class::recompute()
{
    // Only spaces are trimmed. The quotes keep a path with blanks inside as one word of the
    // command; an empty or all-blank MP3File gives just the two quotes.
    const std::size_t from = MP3File.find_first_not_of(' ');
    const std::size_t to = MP3File.find_last_not_of(' ');
    MP3Alias = "\"" + (from == std::string::npos ? std::string() : MP3File.substr(from, to - from + 1)) + "\"";
}

std::string MP3Class::GetLastBackSlash(const std::string& text)
{
    const std::size_t at = text.rfind('\\');
    return at == std::string::npos ? text : text.substr(at + 1);
}

bool MP3Class::MP3Playing()
{
    // Does not recompute, so it asks the device of the last alias even if MP3File has changed
    // since. Comparing the first 7 characters accepts anything after "playing", and a shorter
    // reply counts as not playing.
    send("status " + MP3Alias + " mode", &mode_, kShortReply);
    return mode_.compare(0, 7, "playing") == 0;
}

void MP3Class::MP3ChangePositionTo(double& Second)
{
    recompute();
    Second = Second * 1000;
    // The position sent below is read in the device's current time format, so this comes first:
    // 2.5 seconds goes out as 2500.
    send("set " + MP3Alias + " time format milliseconds");
    if (MP3Playing())
        send("play " + MP3Alias + " from " + decimal(Second));
    // Asked again rather than using else: the seek is also sent when the play above did not get
    // the device playing.
    if (!MP3Playing())
        send("seek " + MP3Alias + " to " + decimal(Second));
}

void MP3Class::positionReply(std::string& buffer)
{
    recompute();
    // Needed on every query, because lengthReply leaves the device counting in frames.
    send("set " + MP3Alias + " time format milliseconds");
    send("status " + MP3Alias + " position", &buffer, kShortReply);
}

QVariant MP3Class::MP3PositionInSec()
{
    try {
        positionReply(positionInSec_);
        // Halves go to the even second: 8500 ms gives the text "08", 9500 ms the number 10.
        // Callers must expect a string up to 9 and a double above.
        const double n = whole(replyNumber(positionInSec_) / 1000);
        if (n <= 9)
            return QString("0" + QString::number(n));
        return n;
    } catch (const Failure& f) {
        report(f);
        return {};
    }
}

double MP3Class::MP3PositionInMS()
{
    positionReply(positionInMS_);
    // Unlike replyNumber, val turns an unreadable reply into 0, so no box appears.
    return platform::val(positionInMS_);
}

std::string MP3Class::lengthReply()
{
    recompute();
    std::string reply;
    send("set " + MP3Alias + " time format ms", &reply, kLongReply);
    // Overwrites the reply of the set command; the length is in milliseconds only because that
    // command came first.
    send("status " + MP3Alias + " length", &reply, kLongReply);
    send("set " + MP3Alias + " time format frames");
    return reply;
}

std::string MP3Class::MP3Duration()
{
    try {
        const double ms = whole(platform::val(lengthReply()));
        // Checked before the cast, which is undefined for a value outside the range. The infinity
        // val gives for an oversized number is caught here as well.
        if (ms > std::numeric_limits<std::int32_t>::max() || ms < std::numeric_limits<std::int32_t>::min())
            throw Failure("Overflow");
        return MP3TimeString(static_cast<std::int32_t>(ms));
    } catch (const Failure& f) {
        report(f);
        return {};
    }
}

std::optional<double> MP3Class::MP3DurationInSec()
{
    try {
        return whole(replyNumber(lengthReply()) / 1000);
    } catch (const Failure& f) {
        report(f);
        return std::nullopt;
    }
}

std::string MP3Class::MP3Position()
{
    try {
        positionReply(position_);
        const auto s = static_cast<long long>(whole(replyNumber(position_) / 1000));
        if (s < 60)
            return "0:" + twoDigits(s);
        // Minutes are not split into hours: 3725 seconds gives "62:05", and 75 gives "01:15".
        return twoDigits(s / 60) + ":" + twoDigits(s % 60);
    } catch (const Failure& f) {
        report(f);
        return {};
    }
}

void MP3Class::MP3OpenPlayList(const std::string& TheFile, QListWidget& TheListBox)
{
    if (TheFile.empty())
        return;
    try {
        std::ifstream in(TheFile, std::ios::binary);
        if (!in)
            throw Failure("File not found");
        for (std::string line; std::getline(in, line);) {
            // Binary mode leaves the CR of a CR LF file on the line. It goes first, so that blanks
            // before it are at the end for the trim.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // On a blank line the search gives npos, and npos + 1 wraps to 0, so the line is
            // emptied; it is still added as an entry.
            line.erase(line.find_last_not_of(' ') + 1);
            TheListBox.addItem(QString::fromStdString(line));
        }
    } catch (const Failure& f) {
        report(f);
    }
}

void MP3Class::MP3SavePlayList(const std::string& TheFile, QListWidget& TheListBox)
{
    try {
        std::ofstream out(TheFile, std::ios::binary | std::ios::trunc);
        if (!out)
            throw Failure("Path/File access error");
        for (int i = 0; i < TheListBox.count(); ++i)
            out << TheListBox.item(i)->text().toStdString() << "\r\n";
        // Writes are buffered, so a full disk may show only here; left to the destructor, the
        // error would be lost.
        if (!out.flush())
            throw Failure("Device I/O error");
    } catch (const Failure& f) {
        report(f);
    }
}

void MP3Class::MP3Play()
{
    // Must come before recompute(): the alias still names the previous file, which would otherwise
    // play on. For the same reason no member that recomputes may run between a change of MP3File
    // and this call.
    send("close " + MP3Alias);
    recompute();
    send("open " + MP3Alias);
    send("play " + MP3Alias);
}

void MP3Class::MP3Stop()
{
    recompute();
    send("close " + MP3Alias);
}

void MP3Class::MP3Resume()
{
    recompute();
    // Without a "from", play goes on at the current position, where MP3Pause left it.
    send("play " + MP3Alias);
}

void MP3Class::MP3Pause()
{
    recompute();
    send("Stop " + MP3Alias);
}

std::string MP3Class::MP3TimeString(std::int32_t milliseconds)
{
    recompute();
    // Rounded before it is split, so a carry reaches the hours: 3,599,600 ms is 3600 seconds and
    // gives "1:00:00".
    const auto t = static_cast<long long>(whole(milliseconds / 1000.0));
    const long long h = t / 3600;
    const long long m = (t % 3600) / 60;
    const long long s = (t % 3600) % 60;
    std::string out = h < 1 ? std::string() : std::to_string(h) + ":";
    return out + twoDigits(m) + ":" + twoDigits(s);
}

namespace {
// Returns the owning pointer itself, so that MP3() can fill it and resetMP3() can empty it.
std::unique_ptr<MP3Class>& instance()
{
    static std::unique_ptr<MP3Class> mp3;
    return mp3;
}
} // namespace

MP3Class& MP3()
{
    auto& mp3 = instance();
    if (!mp3)
        mp3 = std::make_unique<MP3Class>();
    return *mp3;
}

// Destroys the player, so references taken from MP3() before are invalid; the next MP3() creates
// the new one.
void resetMP3() { instance().reset(); }

} // namespace services
