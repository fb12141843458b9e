// The MP3 player as a client of the media command strings (recorded and
// answered by a double), and once for real: generated MP3 files played by
// the GStreamer interpreter into a fake sink in real time.
#include "platform/media/mediacommands.h"
#include "services/mp3.h"
#include "support/app.h"
#include "support/doubles.h"
#include "support/media.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QThread>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using Sent = std::vector<std::string>;

namespace {

// gtest builds a new fixture for each test, so the recorded commands, replies and boxes start
// empty. The members depend on their order: mci must exist before mciGuard installs it, and mp3,
// declared last, is destroyed first.
struct Mp3Test : ::testing::Test {
    void SetUp() override { support::application(); }

    // Shared with the installed service, so a test can script replies and read sent while the
    // player talks to the same object.
    std::shared_ptr<support::RecordingMediaCommands> mci = std::make_shared<support::RecordingMediaCommands>();
    support::Installed<platform::media::MediaCommands> mciGuard{platform::media::setMediaCommands, mci};
    support::Doubles doubles;
    services::MP3Class mp3;

    // A reference to the live list: counts add up over a whole test, so later checks include the
    // boxes of earlier steps.
    const std::vector<support::ShownMessage>& boxes() const { return doubles.boxes->shown; }
};

// The quotes belong to the name. Replies are looked up by the full command text, so a key built
// without them would not match.
const std::string kDev = "\"/opt/board/Sound/song.mp3\"";

} // namespace

TEST_F(Mp3Test, TheDeviceIsTheQuotedPathWithoutTheBlanksAroundIt)
{
    mp3.MP3File = "   /opt/board/Sound/song.mp3  ";
    // The blanks are cut from the name that goes into the command, while MP3File itself keeps
    // them, as the last check shows.
    mp3.MP3Stop();
    EXPECT_EQ(mci->sent, Sent{"close " + kDev});
    EXPECT_EQ(mp3.MP3File, "   /opt/board/Sound/song.mp3  ");
}

TEST_F(Mp3Test, StopBeforeAnyPathClosesAnEmptyNameAndNothingElse)
{
    mp3.MP3Stop();
    // An empty path is still quoted. The first MP3Play differs: it closes the stored name before
    // computing one, and sends no quotes at all.
    EXPECT_EQ(mci->sent, Sent{"close \"\""});
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Mp3Test, OneScheduledSoundClosesThePreviousDeviceTwiceThenOpensAndPlays)
{
    mp3.MP3File = "/a/old.mp3";
    mp3.MP3Play(); // the first play closes the name never computed
    mci->replies["status \"/a/new.mp3\" length"] = "20400";
    mci->sent.clear();

    // MP3Stop computes the name from MP3File and closes old.mp3. MP3Play then closes the name it
    // still holds, old.mp3 again, before it takes up new.mp3; hence two closes.
    mp3.MP3Stop();
    mp3.MP3File = "/a/new.mp3";
    mp3.MP3Play();
    EXPECT_EQ(mp3.MP3DurationInSec(), 20);
    // The length query brackets the status command: it switches to milliseconds to read 20400,
    // which is 20.4 s and rounds to 20, then puts the time format back to frames.
    EXPECT_EQ(mci->sent, (Sent{"close \"/a/old.mp3\"", "close \"/a/old.mp3\"", "open \"/a/new.mp3\"",
                               "play \"/a/new.mp3\"", "set \"/a/new.mp3\" time format ms",
                               "status \"/a/new.mp3\" length", "set \"/a/new.mp3\" time format frames"}));
}

TEST_F(Mp3Test, TheFirstPlaySendsItsCloseWithAnEmptyName)
{
    mp3.MP3File = "/a/x.mp3";
    mp3.MP3Play();
    EXPECT_EQ(mci->sent, (Sent{"close ", "open \"/a/x.mp3\"", "play \"/a/x.mp3\""}));
}

TEST_F(Mp3Test, LengthsRoundHalfToEvenAndAFailedQueryReportsItself)
{
    mp3.MP3File = "/opt/board/Sound/song.mp3";
    const std::string length = "status " + kDev + " length";
    struct Case {
        const char* reply;
        double seconds;
        const char* text;
    };
    // 2500 ms is 2.5 s and goes to the even 2, while 3.5 s goes to 4. 3725400 ms rounds to 3725 s,
    // that is 1 h, 2 min and 5 s: the hours appear once needed and are not padded.
    for (const Case& c : {Case{"2500", 2, "00:02"}, Case{"3500", 4, "00:04"}, Case{"59400", 59, "00:59"},
                          Case{"61000", 61, "01:01"}, Case{"3725400", 3725, "1:02:05"}, Case{"0", 0, "00:00"}}) {
        mci->replies[length] = c.reply;
        EXPECT_EQ(mp3.MP3DurationInSec(), c.seconds) << c.reply;
        EXPECT_EQ(mp3.MP3Duration(), c.text) << c.reply;
    }
    // A reply of 0 is a valid length, not a failure, so none of the cases has raised a box.
    EXPECT_TRUE(boxes().empty());

    // The device did not open: no number in the reply.
    mci->replies.erase(length);
    EXPECT_EQ(mp3.MP3DurationInSec(), std::nullopt);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, " Error");
    EXPECT_EQ(boxes()[0].text, "Type mismatch");
    // The text form reads only the leading digits: 00:00 and no box.
    EXPECT_EQ(mp3.MP3Duration(), "00:00");
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(Mp3Test, PositionsInSecondsAndAsText)
{
    mp3.MP3File = "/opt/board/Sound/song.mp3";
    const std::string position = "status " + kDev + " position";
    struct Case {
        const char* reply;
        // The type changes with the value: below ten seconds the result is a two-digit string,
        // from ten on it is a number.
        QVariant inSec;
        const char* text;
    };
    // The rounded second picks the form: 59400 ms gives 59 and 0:59, 59600 ms gives 60 and 01:00.
    // Minutes are padded from one minute on, and there is no hour part: 6001 s is 100 min 1 s,
    // shown as 100:01.
    for (const Case& c : {Case{"0", QString("00"), "0:00"}, Case{"8700", QString("09"), "0:09"},
                          Case{"9500", 10.0, "0:10"}, Case{"59400", 59.0, "0:59"}, Case{"59600", 60.0, "01:00"},
                          Case{"65000", 65.0, "01:05"}, Case{"6001000", 6001.0, "100:01"}}) {
        mci->replies[position] = c.reply;
        EXPECT_EQ(mp3.MP3PositionInSec(), c.inSec) << c.reply;
        EXPECT_EQ(mp3.MP3Position(), c.text) << c.reply;
        EXPECT_EQ(mp3.MP3PositionInMS(), std::stod(c.reply));
    }
    mci->sent.clear();
    mp3.MP3Position();
    // Unlike the length query, a position query leaves the device in milliseconds; no command sets
    // it back to frames.
    EXPECT_EQ(mci->sent, (Sent{"set " + kDev + " time format milliseconds", position}));

    mci->replies.erase(position);
    EXPECT_FALSE(mp3.MP3PositionInSec().isValid());
    EXPECT_EQ(mp3.MP3Position(), "");
    EXPECT_EQ(mp3.MP3PositionInMS(), 0);
    // Three calls got no number but raised two boxes between them. The count is taken after all
    // three, so it does not tell which calls raised them.
    EXPECT_EQ(boxes().size(), 2u);
}

TEST_F(Mp3Test, ChangePositionPlaysFromThereWhenPlayingAndSeeksWhenStopped)
{
    mp3.MP3File = "/opt/board/Sound/song.mp3";
    mp3.MP3Stop(); // computes the device name
    const std::string mode = "status " + kDev + " mode";

    mci->replies[mode] = "playing";
    mci->sent.clear();
    // A variable is needed because the call takes it by reference and leaves the position in
    // milliseconds in it: 5 becomes 5000.
    double second = 5;
    mp3.MP3ChangePositionTo(second);
    EXPECT_EQ(second, 5000);
    // The mode is asked twice, once before each of the two choices. While playing, the first
    // answer leads to play and the second keeps the seek from following.
    EXPECT_EQ(mci->sent, (Sent{"set " + kDev + " time format milliseconds", mode, "play " + kDev + " from 5000", mode}));

    mci->replies[mode] = "stopped";
    mci->sent.clear();
    second = 2.5;
    mp3.MP3ChangePositionTo(second);
    EXPECT_EQ(second, 2500);
    // When stopped, both questions come before the seek, since the first answer skips the play.
    // 2.5 s becomes 2500, so fractions of a second are kept.
    EXPECT_EQ(mci->sent, (Sent{"set " + kDev + " time format milliseconds", mode, mode, "seek " + kDev + " to 2500"}));
}

TEST_F(Mp3Test, PlayingAsksTheDeviceLastComputedAndReadsSevenLetters)
{
    mp3.MP3File = "/a/one.mp3";
    mp3.MP3Stop();
    mp3.MP3File = "/a/two.mp3"; // not recomputed by MP3Playing
    mci->replies["status \"/a/one.mp3\" mode"] = "playing";
    // Drops the close that MP3Stop sent, so that the next check sees the status command alone.
    mci->sent.clear();
    EXPECT_TRUE(mp3.MP3Playing());
    EXPECT_EQ(mci->sent, Sent{"status \"/a/one.mp3\" mode"});
    // The reply is compared with its case: a capital P does not count as playing.
    mci->replies["status \"/a/one.mp3\" mode"] = "Playing";
    EXPECT_FALSE(mp3.MP3Playing());
    mci->replies["status \"/a/one.mp3\" mode"] = "stopped";
    EXPECT_FALSE(mp3.MP3Playing());
}

TEST_F(Mp3Test, PauseSendsStopAndResumeSendsPlay)
{
    mp3.MP3File = "/opt/board/Sound/song.mp3";
    mp3.MP3Pause();
    mp3.MP3Resume();
    // Nothing computed the name beforehand, so MP3Pause has to build it from MP3File. The double
    // records the text as sent, so the capital S is part of the expectation.
    EXPECT_EQ(mci->sent, (Sent{"Stop " + kDev, "play " + kDev}));
}

TEST_F(Mp3Test, LastBackSlash)
{
    // The result is what follows the last backslash: the whole text when there is none, and
    // nothing when the backslash ends it.
    EXPECT_EQ(mp3.GetLastBackSlash("C:\\Program Files\\Display\\Sound\\song.mp3"), "song.mp3");
    EXPECT_EQ(mp3.GetLastBackSlash("song.mp3"), "song.mp3");
    EXPECT_EQ(mp3.GetLastBackSlash("C:\\Display\\Sound\\"), "");
    EXPECT_EQ(mp3.GetLastBackSlash(""), "");
}

TEST_F(Mp3Test, PlayListsAreReadAndWrittenALineAnEntry)
{
    const fs::path file = fs::temp_directory_path() / ("playlist-" + std::to_string(getpid()) + ".txt");
    {
        std::ofstream out(file, std::ios::binary);
        // The input mixes both line ends, trailing and leading blanks, an empty line and a last
        // line without an end.
        out << "/m/one.mp3   \r\n/m/two three.mp3\n\n  /m/four.mp3";
    }
    QListWidget list;
    list.addItem("already there");
    mp3.MP3OpenPlayList(file.string(), list);
    // One old entry plus four lines: opening appends to the list and does not clear it. Trailing
    // blanks and the carriage return go, leading blanks stay, and an empty line becomes an empty
    // entry.
    ASSERT_EQ(list.count(), 5);
    EXPECT_EQ(list.item(1)->text(), "/m/one.mp3");
    EXPECT_EQ(list.item(2)->text(), "/m/two three.mp3");
    EXPECT_EQ(list.item(3)->text(), "");
    EXPECT_EQ(list.item(4)->text(), "  /m/four.mp3");

    mp3.MP3SavePlayList(file.string(), list);
    std::ifstream in(file, std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    // Each entry, the last and the empty one included, ends in CR LF, whatever line ends the file
    // had when it was read.
    EXPECT_EQ(written.str(), "already there\r\n/m/one.mp3\r\n/m/two three.mp3\r\n\r\n  /m/four.mp3\r\n");
    EXPECT_TRUE(boxes().empty());

    // An empty name does nothing; a missing file or folder shows the box.
    mp3.MP3OpenPlayList("", list);
    EXPECT_EQ(list.count(), 5);
    EXPECT_TRUE(boxes().empty());
    mp3.MP3OpenPlayList((file.string() + ".missing"), list);
    mp3.MP3SavePlayList("/nonexistent-folder/list.txt", list);
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0].title, " Error");
    EXPECT_EQ(boxes()[0].text, "File not found");
    EXPECT_EQ(boxes()[1].title, " Error");
    EXPECT_EQ(list.count(), 5);
    EXPECT_TRUE(mci->sent.empty());
    fs::remove(file);
}

TEST_F(Mp3Test, TheProgramHasOnePlayerThatMakesItselfOnFirstUse)
{
    // Drops a player that an earlier test may have left, so its path cannot show up here.
    services::resetMP3();
    services::MP3Class& first = services::MP3();
    first.MP3File = "/a/b.mp3";
    // Compares addresses: a second call must hand out the same object, or a path set by one caller
    // would be lost to the next.
    EXPECT_EQ(&services::MP3(), &first);
    EXPECT_EQ(services::MP3().MP3File, "/a/b.mp3");
    EXPECT_TRUE(mci->sent.empty()); // creating it sends nothing
}

// ---- for real, over GStreamer --------------------------------------------

namespace {

// An MP3 file of a sine tone of `seconds`, made by GStreamer's LAME encoder.
void writeMp3(const fs::path& path, double seconds)
{
    // A buffer of 4410 samples at 44100 a second lasts 0.1 s, so 3 s need 30 buffers. The cast
    // drops any part of a buffer.
    const int buffers = static_cast<int>(seconds * 10);
    support::runPipeline("audiotestsrc wave=sine freq=440 samplesperbuffer=4410 num-buffers=" +
                         std::to_string(buffers) +
                         " ! audio/x-raw,rate=44100,channels=1 ! audioconvert ! lamemp3enc target=bitrate bitrate=64 "
                         "cbr=true ! filesink location=\"" +
                         path.string() + "\"");
}

// Waits (bounded) until the player has stopped; true when it did.
bool stopsWithin(services::MP3Class& mp3, std::chrono::seconds limit)
{
    // The steady clock keeps the limit right even when the system time is changed during the wait.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (!mp3.MP3Playing())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The sounds are encoded once for the whole suite, while each test gets its own interpreter and
// player and so starts with no device open.
struct RealMp3Test : ::testing::Test {
    static void SetUpTestSuite()
    {
        support::application();
        fs::remove_all(folder());
        // The blank in the folder name makes these tests depend on the quoting of device names.
        fs::create_directories(folder() / "Sound dir");
        writeMp3(folder() / "Sound dir" / "three.mp3", 3);
        writeMp3(folder() / "Sound dir" / "two.mp3", 2);
    }
    static void TearDownTestSuite() { fs::remove_all(folder()); }
    static fs::path folder() { return fs::temp_directory_path() / ("display-mp3-" + std::to_string(getpid())); }

    // With sync=true the fake sink consumes sound at clock speed and needs no audio hardware.
    // Without it a file would be over almost at once and the checks for playing would fail.
    support::Installed<platform::media::MediaCommands> mciGuard{
        platform::media::setMediaCommands, platform::media::makeGstMediaCommands("fakesink sync=true")};
    support::Doubles doubles;
    services::MP3Class mp3;
};

} // namespace

TEST_F(RealMp3Test, PlayReturnsWhileTheSoundPlaysOnAndItsLengthIsKnown)
{
    mp3.MP3Stop();
    mp3.MP3File = " " + (folder() / "Sound dir" / "three.mp3").string() + " ";
    mp3.MP3Play();
    // Still playing, near its start, once the call has returned.
    EXPECT_TRUE(mp3.MP3Playing());
    // The bound is wide for slow machines yet still lies before the end of the 3 s sound.
    EXPECT_LT(mp3.MP3PositionInMS(), 2500);
    EXPECT_EQ(mp3.MP3DurationInSec(), 3);
    EXPECT_EQ(mp3.MP3Duration(), "00:03");
    // Asking for the length switches the time format twice; this shows that doing so does not
    // interrupt the sound.
    EXPECT_TRUE(mp3.MP3Playing());

    ASSERT_TRUE(stopsWithin(mp3, std::chrono::seconds(10)));
    // Ended, still open, at its end.
    EXPECT_EQ(mp3.MP3DurationInSec(), 3);
    EXPECT_EQ(mp3.MP3Position(), "0:03");
    EXPECT_TRUE(doubles.boxes->shown.empty());
}

TEST_F(RealMp3Test, PauseSeekResumeAndTheNextFileClosesThePrevious)
{
    mp3.MP3File = (folder() / "Sound dir" / "three.mp3").string();
    mp3.MP3Play();
    mp3.MP3Pause();
    EXPECT_FALSE(mp3.MP3Playing());
    double second = 2;
    mp3.MP3ChangePositionTo(second); // stopped: a seek
    EXPECT_EQ(second, 2000);
    EXPECT_FALSE(mp3.MP3Playing());
    // The tolerance leaves room for a seek that does not land exactly on the millisecond.
    EXPECT_NEAR(mp3.MP3PositionInMS(), 2000, 100);
    mp3.MP3Resume();
    EXPECT_TRUE(mp3.MP3Playing());
    ASSERT_TRUE(stopsWithin(mp3, std::chrono::seconds(5)));

    // The schedule's sequence: the old device closes, the new one plays.
    mp3.MP3Stop();
    mp3.MP3File = (folder() / "Sound dir" / "two.mp3").string();
    mp3.MP3Play();
    EXPECT_TRUE(mp3.MP3Playing());
    EXPECT_EQ(mp3.MP3DurationInSec(), 2);
    auto& mci = platform::media::mediaCommands();
    const std::string old = "\"" + (folder() / "Sound dir" / "three.mp3").string() + "\"";
    // Filled beforehand so that the empty reply below proves that a refused command clears it.
    std::string reply = "untouched";
    EXPECT_EQ(mci.send("status " + old + " mode", &reply, 30), platform::media::kMediaBadDevice);
    EXPECT_EQ(reply, "");
    mp3.MP3Stop();
    // The device is closed by now; a status query that is refused reads as not playing.
    EXPECT_FALSE(mp3.MP3Playing());
    EXPECT_TRUE(doubles.boxes->shown.empty());
}

TEST_F(RealMp3Test, AMissingFileOpensNothingAndItsLengthReportsTheFailure)
{
    mp3.MP3File = (folder() / "Sound dir" / "missing.mp3").string();
    mp3.MP3Play();
    EXPECT_FALSE(mp3.MP3Playing());
    EXPECT_EQ(mp3.MP3DurationInSec(), std::nullopt);
    EXPECT_EQ(mp3.MP3DurationInSec(), std::nullopt);
    EXPECT_EQ(mp3.MP3Duration(), "00:00");
    // Each numeric query raised its own box, and the text form raised none.
    ASSERT_EQ(doubles.boxes->shown.size(), 2u);
    EXPECT_EQ(doubles.boxes->shown[1].title, " Error");

    // A file that is no sound fails the same way.
    const fs::path bogus = folder() / "Sound dir" / "bogus.mp3";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the player opens the file.
    std::ofstream(bogus) << "not a sound";
    mp3.MP3File = bogus.string();
    mp3.MP3Play();
    EXPECT_FALSE(mp3.MP3Playing());
    EXPECT_EQ(mp3.MP3DurationInSec(), std::nullopt);
}

TEST_F(RealMp3Test, TheInterpreterRefusesWhatItCannotDo)
{
    using namespace platform::media;
    auto& mci = mediaCommands();
    const std::string dev = "\"" + (folder() / "Sound dir" / "two.mp3").string() + "\"";
    // These commands bypass the player. Their order matters: closing is refused until the device
    // is open, and a second open is refused while it is.
    EXPECT_EQ(mci.send("close \"\""), kMediaBadDevice);
    EXPECT_EQ(mci.send("close " + dev), kMediaBadDevice);
    EXPECT_EQ(mci.send("open " + dev), kMediaOk);
    EXPECT_EQ(mci.send("open " + dev), kMediaAlreadyOpen);
    EXPECT_EQ(mci.send("set " + dev + " time format bytes"), kMediaBadArgument);
    EXPECT_EQ(mci.send("status " + dev + " volume"), kMediaBadArgument);
    EXPECT_EQ(mci.send("play " + dev + " from x"), kMediaBadArgument);
    EXPECT_EQ(mci.send("rewind " + dev), kMediaUnknownCommand);
    std::string reply;
    // Command words are matched without regard to case, unlike the mode text that the player
    // compares.
    EXPECT_EQ(mci.send("STATUS " + dev + " Mode", &reply, 30), kMediaOk);
    EXPECT_EQ(reply, "stopped");
    // The size counts a terminator, as in a C buffer: 3 leaves room for two characters. Cutting
    // the reply is not an error.
    EXPECT_EQ(mci.send("status " + dev + " length", &reply, 3), kMediaOk);
    EXPECT_EQ(reply.size(), 2u); // cut to the buffer
    EXPECT_EQ(mci.send("set " + dev + " time format frames"), kMediaOk);
    EXPECT_EQ(mci.send("status " + dev + " length", &reply, 30), kMediaOk);
    EXPECT_NEAR(std::stod(reply), 60, 2); // 2 s at 30 frames a second
    EXPECT_EQ(mci.send("close " + dev), kMediaOk);
}
