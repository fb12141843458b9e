// The video playlist on real board forms: the filter and the order of the
// folder's files, the wait for the length, the countdown and the turn to the
// next entry (handlers called by hand), the empty folder, the volume; and
// real videos, generated here, played headless through the board's player:
// good ones, and the files and failures the playlist must pass by (a corrupt,
// half-written, deleted or endless file, a half-second clip, a volume table
// that cannot be read, a NULL volume).
#include "panels_test.h"

#include "boards/boardform.h"
#include "platform/media/mediaplayer.h"
#include "services/regional.h"

#include "support/media.h"
#include "support/text.h"

#include <QListWidget>
#include <QThread>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <random>
#include <tuple>
#include <vector>

using namespace panelstest;

namespace {

std::vector<std::string> entries(boards::BoardForm& f, const char* list)
{
    std::vector<std::string> out;
    auto* l = f.controlAs<QListWidget>(list);
    for (int i = 0; l && i < l->count(); ++i)
        out.push_back(l->item(i)->text().toStdString());
    return out;
}

int indexVideo(boards::BoardForm& f) { return f.vars().value("IndexVideo").toInt(); }

// The seconds left as the playlist keeps them.
double secondsLeft(boards::BoardForm& f) { return f.vars().value("DurasiVideo").toDouble(); }

// A player that has told the length of its media, as the start or a look
// writes it.
void tellLength(boards::BoardForm& f, double seconds)
{
    f.vars()["DurasiVideo"] = seconds;
    f.setText("TxtDurasiVideo", services::regional::formatDouble(seconds));
}

// Lets the event loop run until `done` or the limit; the player works on
// its own threads and reports through the loop.
bool waitFor(const std::function<bool()>& done, int limitMs = 15000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done())
            return true;
        QThread::msleep(10);
    }
    return done();
}

// A small MJPEG video in an AVI file (or with `mux` another container):
// `frames` frames at 10 per second.
void makeVideo(const fs::path& path, int frames, const std::string& mux = "avimux")
{
    support::runPipeline("videotestsrc num-buffers=" + std::to_string(frames) +
                         " ! video/x-raw,width=64,height=48,framerate=10/1 ! jpegenc ! " + mux + " ! filesink location=\"" +
                         path.string() + "\"");
    ASSERT_GT(fs::file_size(path), 0u);
}

// A file of random bytes that only looks like a video by its name.
void makeCorrupt(const fs::path& path)
{
    std::mt19937 random(12);
    std::string bytes(50000, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xff);
    std::ofstream(path, std::ios::binary) << bytes;
}

// Looks at the length as TimerVideox does every 100 ms, letting the player
// work between the looks, until the looks stop or `stop` holds. Returns the
// number of looks made after the player had told the length or its failure.
int lookUntilDecided(boards::BoardForm& f, const std::function<bool()>& stop = [] { return false; })
{
    platform::media::MediaPlayer& p = *f.mediaPlayer();
    const auto told = [&] { return p.duration() > 0 || !p.failure().isEmpty(); };
    int looks = 0;
    int looksAfterTold = 0;
    while (f.timerEnabled("TimerVideox") && !stop() && looks < 100) {
        waitFor(told, 100);
        looksAfterTold += told() ? 1 : 0;
        panels::TimerVideox_Timer(f);
        ++looks;
    }
    return looksAfterTold;
}

// Runs `count` entries of the playlist as its timers would, in virtual time:
// the looks at the length, then the countdown's ticks (one call a second)
// until the next entry starts. Each entry reads "<file> <seconds counted>
// <ticks>", with " notice" while "File Video Tidak Ditemukan " shows; an
// entry passed at once reads "<file> 0.0 0".
std::vector<std::string> runPlaylist(boards::BoardForm& f, int count)
{
    int starts = 0;
    const QMetaObject::Connection counting = QObject::connect(
        f.mediaPlayer(), &platform::media::MediaPlayer::sourceChanged, [&](const QString& url) { starts += url.isEmpty() ? 0 : 1; });
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        std::string entry = BoardTest::playing(f);
        const int at = starts;
        const auto started = [&] { return starts != at; };
        const int looks = lookUntilDecided(f, started);
        // The countdown begins within two looks of the player telling.
        EXPECT_LE(looks, 2) << entry;
        entry += " " + (started() ? std::string("0.0") : QString::number(secondsLeft(f), 'f', 1).toStdString());
        const bool notice = f.hasControl("PictError") && f.isControlVisible("PictError");
        int ticks = 0;
        while (!started() && ticks < 100) {
            panels::TimerVideo_Timer(f);
            ++ticks;
        }
        entry += " " + std::to_string(ticks) + (notice ? " notice" : "");
        out.push_back(entry);
    }
    QObject::disconnect(counting);
    return out;
}

} // namespace

struct VideoTest : BoardTest {
    void SetUp() override
    {
        BoardTest::SetUp();
        fs::create_directories(folder / "Video");
    }
    void touch(const std::string& name) { std::ofstream(folder / "Video" / name) << "x"; }
    fs::path video(const std::string& name) const { return folder / "Video" / name; }
};

TEST_F(VideoTest, ThePlaylistKeepsTheAcceptedNamesInOrderAndStartsTheLast)
{
    for (const char* n : {"e.wmv", "c.MP4", "A.mp4", "d.mpeg", "b.avi", "trailermpeg", "notes.txt"})
        touch(n);
    fs::create_directories(folder / "Video" / "sub.mp4");
    auto& f = board("TestDesignNoKursNew");
    panels::Load_Video(f);
    EXPECT_EQ(entries(f, "List1"), (std::vector<std::string>{"A", "b", "d.", "trailer"}));
    EXPECT_EQ(entries(f, "List2"),
              (std::vector<std::string>{video("A.mp4").string(), video("b.avi").string(), video("d.mpeg").string(),
                                        video("trailermpeg").string()}));
    EXPECT_EQ(f.vars().value("PathVideo").toString().toStdString(), (folder / "Video").string());
    EXPECT_EQ(indexVideo(f), 3);
    EXPECT_EQ(playing(f), "trailermpeg");
    EXPECT_TRUE(f.timerEnabled("TimerVideox"));
    EXPECT_FALSE(f.timerEnabled("TimerVideo"));
    EXPECT_EQ(f.mediaPlayer()->volume(), 10); // setvol's seed row
}

// A program folder copied from a Windows PC holds VIDEO/; one that gets it
// while the board runs finds it at the next listing.
TEST_F(VideoTest, ThePlaylistListsTheVideoFolderWhateverTheCaseOfItsName)
{
    fs::remove_all(folder / "Video");
    fs::create_directories(folder / "VIDEO");
    std::ofstream(folder / "VIDEO" / "a.mp4") << "x";
    std::ofstream(folder / "VIDEO" / "b.avi") << "x";
    auto& f = board("TestDesignNoKursNew");
    panels::Load_Video(f);
    EXPECT_EQ(f.vars().value("PathVideo").toString().toStdString(), (folder / "VIDEO").string());
    EXPECT_EQ(entries(f, "List2"),
              (std::vector<std::string>{(folder / "VIDEO" / "a.mp4").string(), (folder / "VIDEO" / "b.avi").string()}));
    EXPECT_EQ(playing(f), "b.avi");

    fs::remove_all(folder / "VIDEO");
    panels::Load_Video(f);
    EXPECT_EQ(indexVideo(f), -1);
    fs::create_directories(folder / "video");
    std::ofstream(folder / "video" / "late.mp4") << "x";
    panels::TimerVideo_Timer(f);
    EXPECT_EQ(playing(f), "late.mp4");
}

TEST_F(VideoTest, TheCountdownTurnsToTheNextEntryAndAPassStartsAgainFromTheLast)
{
    for (const char* n : {"A.mp4", "b.avi", "d.mpeg"})
        touch(n);
    auto& f = board("TestDesignNoKurs1024");
    panels::Load_Video(f);
    ASSERT_EQ(playing(f), "d.mpeg");

    // The length becomes known: 3 seconds.
    panels::TimerVideox_Timer(f);
    EXPECT_TRUE(f.timerEnabled("TimerVideox")); // still 0: looks again
    tellLength(f, 3);
    panels::TimerVideox_Timer(f);
    EXPECT_FALSE(f.timerEnabled("TimerVideox"));
    EXPECT_TRUE(f.timerEnabled("TimerVideo"));

    const struct {
        const char* left;
        const char* file;
        int index;
    } ticks[] = {{"2", "d.mpeg", 2}, {"1", "d.mpeg", 2}, {"0", "d.mpeg", 2}};
    for (const auto& t : ticks) {
        panels::TimerVideo_Timer(f);
        EXPECT_EQ(f.text("TxtDurasiVideo").toStdString(), t.left);
        EXPECT_EQ(playing(f), t.file);
        EXPECT_EQ(indexVideo(f), t.index);
    }
    // The fourth tick of a 3-second video starts the entry below.
    panels::TimerVideo_Timer(f);
    EXPECT_EQ(playing(f), "b.avi");
    EXPECT_EQ(indexVideo(f), 1);
    EXPECT_FALSE(f.timerEnabled("TimerVideo"));
    EXPECT_TRUE(f.timerEnabled("TimerVideox"));

    // A length with a fraction is shown with the decimal comma and counted
    // as the number it is: one tick more than its whole seconds.
    tellLength(f, 1.7);
    EXPECT_EQ(f.text("TxtDurasiVideo").toStdString(), "1,7");
    panels::TimerVideox_Timer(f);
    panels::TimerVideo_Timer(f);
    EXPECT_EQ(f.text("TxtDurasiVideo").toStdString(), "0,7");
    panels::TimerVideo_Timer(f);
    EXPECT_EQ(playing(f), "b.avi");
    EXPECT_LT(secondsLeft(f), 0);
    panels::TimerVideo_Timer(f);
    EXPECT_EQ(playing(f), "A.mp4");
    EXPECT_EQ(indexVideo(f), 0);

    // At the first entry the folder is listed again; a file added meanwhile
    // joins, and the new pass waits for its length like every start.
    touch("z.avi");
    tellLength(f, 0);
    panels::TimerVideox_Timer(f);
    f.setTimerEnabled("TimerVideox", false);
    f.setTimerEnabled("TimerVideo", true);
    panels::TimerVideo_Timer(f);
    EXPECT_EQ(playing(f), "z.avi");
    EXPECT_EQ(indexVideo(f), 3);
    EXPECT_FALSE(f.timerEnabled("TimerVideo"));
    EXPECT_TRUE(f.timerEnabled("TimerVideox"));
    // A player slow to tell the new length (a second and more) keeps its
    // entry, which is counted down once the length comes.
    for (int look = 0; look < 15; ++look)
        panels::TimerVideox_Timer(f);
    EXPECT_EQ(playing(f), "z.avi");
    tellLength(f, 2);
    panels::TimerVideox_Timer(f);
    EXPECT_TRUE(f.timerEnabled("TimerVideo"));
    EXPECT_FALSE(f.timerEnabled("TimerVideox"));
    for (int tick = 0; tick < 2; ++tick)
        panels::TimerVideo_Timer(f);
    EXPECT_EQ(playing(f), "z.avi");
    panels::TimerVideo_Timer(f);
    EXPECT_EQ(playing(f), "d.mpeg");
    EXPECT_EQ(indexVideo(f), 2);
}

TEST_F(VideoTest, TheVolumeIsAppliedEveryFiveSecondsAndPlayIsAlwaysCalled)
{
    touch("a.mp4");
    support::adminExec("UPDATE antrian_orq.setvol SET volx=35");
    auto& f = board("TestDesignNoKursNew_1920_1080");
    panels::Load_Video(f);
    EXPECT_EQ(f.mediaPlayer()->volume(), 35);
    support::adminExec("UPDATE antrian_orq.setvol SET volx=70");
    panels::TimeVolume_Timer(f);
    EXPECT_EQ(f.mediaPlayer()->volume(), 70);
    support::adminExec("DELETE FROM antrian_orq.setvol");
    panels::TimeVolume_Timer(f);
    EXPECT_EQ(f.mediaPlayer()->volume(), 70);
    support::adminExec("DROP TABLE antrian_orq.setvol");
    EXPECT_NO_THROW(panels::TimeVolume_Timer(f));
}

TEST_F(VideoTest, AnEmptyFolderPlaysNothingShowsTheNoticeAndListsAgainEachTick)
{
    fs::remove_all(folder / "Video");
    auto& f = board("TestDesign"); // its start-up builds the playlist
    EXPECT_TRUE(f.isControlVisible("PictError"));
    EXPECT_EQ(indexVideo(f), -1);
    EXPECT_TRUE(f.mediaPlayer()->url().isEmpty());
    EXPECT_FALSE(f.timerEnabled("TimerVideox"));
    EXPECT_TRUE(f.timerEnabled("TimerVideo"));
    // The rest of the start-up went on.
    EXPECT_EQ(f.vars().value("BatasTab").toInt(), 40);

    panels::TimerVideo_Timer(f);
    EXPECT_TRUE(f.mediaPlayer()->url().isEmpty());
    EXPECT_TRUE(f.timerEnabled("TimerVideo"));

    fs::create_directories(folder / "Video");
    touch("late.mp4");
    panels::TimerVideo_Timer(f);
    EXPECT_EQ(playing(f), "late.mp4");
    EXPECT_FALSE(f.isControlVisible("PictError"));
    EXPECT_TRUE(f.timerEnabled("TimerVideox"));
}

TEST_F(VideoTest, BoardsWithoutTheNoticeStartWithAnEmptyFolderToo)
{
    for (const char* name : {"FQuickService", "TestDesignCS", "FResolusi1024"}) {
        auto& f = board(name);
        EXPECT_EQ(indexVideo(f), -1) << name;
        EXPECT_TRUE(f.timerEnabled("TimerVideo")) << name;
        EXPECT_EQ(f.vars().value("BatasTab").toInt(), 40) << name;
        boards::forms().unload(name);
    }
}

TEST_F(VideoTest, AFailingVolumeReadAtAStartCostsTheVolumeNotTheEntryOnEachKindOfBoard)
{
    makeVideo(video("a.avi"), 10);
    makeVideo(video("b.avi"), 20);
    for (const char* name : {"TestDesign", "FQuickService"}) {
        support::adminExec("RENAME TABLE antrian_orq.setvol TO antrian_orq.setvol_away");
        testing::internal::CaptureStderr();
        auto& f = board(name); // its start-up starts b.avi
        // The start-up went on after the video step.
        EXPECT_EQ(f.vars().value("BatasTab").toInt(), 40) << name;
        EXPECT_EQ(runPlaylist(f, 1), (std::vector<std::string>{"b.avi 2.0 3"})) << name;
        EXPECT_EQ(f.mediaPlayer()->volume(), 50) << name; // as the player was made
        support::adminExec("RENAME TABLE antrian_orq.setvol_away TO antrian_orq.setvol");
        // a.avi was started by the last tick of b.avi, the table still away;
        // the start after the table is back applies its volume.
        EXPECT_EQ(runPlaylist(f, 2), (std::vector<std::string>{"a.avi 1.0 2", "b.avi 2.0 3"})) << name;
        EXPECT_EQ(f.mediaPlayer()->volume(), 10) << name;
        // Both starts without the table wrote one line between them: the
        // entry that played in between is no read that succeeded.
        EXPECT_EQ(
            support::logLinesWith(testing::internal::GetCapturedStderr(), {name, "reading the volume", "setvol"}), 1)
            << name;
        // After a read that succeeded, the next failure is written again.
        testing::internal::CaptureStderr();
        support::adminExec("RENAME TABLE antrian_orq.setvol TO antrian_orq.setvol_away");
        EXPECT_EQ(runPlaylist(f, 1), (std::vector<std::string>{"a.avi 1.0 2"})) << name;
        support::adminExec("RENAME TABLE antrian_orq.setvol_away TO antrian_orq.setvol");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(support::logLinesWith(err, {name, "reading the volume", "setvol"}), 1) << name << err;
        boards::forms().unload(name);
    }
}

TEST_F(VideoTest, ACorruptFileInTheMiddleIsSkippedWithOneLineAndThePlaylistGoesOn)
{
    makeVideo(video("a.avi"), 10);
    makeCorrupt(video("b.avi"));
    makeVideo(video("c.avi"), 20);
    testing::internal::CaptureStderr();
    auto& f = board("TestDesignNoKursNew");
    panels::Load_Video(f);
    EXPECT_EQ(runPlaylist(f, 4), (std::vector<std::string>{"c.avi 2.0 3", "b.avi 0.0 0", "a.avi 1.0 2", "c.avi 2.0 3"}));
    EXPECT_EQ(support::logLinesWith(testing::internal::GetCapturedStderr(), {"skipped", video("b.avi").string()}),
              1);
}

TEST_F(VideoTest, ACorruptFileAtTheHeadIsSkippedAndTheNoticeShowsOnlyWhenNothingPlays)
{
    makeVideo(video("a.avi"), 10);
    makeCorrupt(video("z.avi"));
    auto& f = board("TestDesign"); // its start-up starts z.avi
    // A file that fails is passed at once.
    EXPECT_EQ(runPlaylist(f, 2), (std::vector<std::string>{"z.avi 0.0 0", "a.avi 1.0 2"}));

    // With no file that plays, the notice shows, and the folder is listed
    // and tried again each second.
    fs::remove(video("a.avi"));
    EXPECT_EQ(runPlaylist(f, 3), (std::vector<std::string>{"z.avi 0.0 0", "a.avi 0.0 1 notice", "z.avi 0.0 1 notice"}));
    EXPECT_TRUE(f.isControlVisible("PictError"));

    // The file mended under the same name plays at its next turn.
    lookUntilDecided(f);
    makeVideo(video("z.avi"), 10);
    EXPECT_EQ(runPlaylist(f, 2), (std::vector<std::string>{"z.avi 0.0 1 notice", "z.avi 1.0 2"}));
    EXPECT_FALSE(f.isControlVisible("PictError"));
}

TEST_F(VideoTest, AHalfWrittenFilePlaysAtItsNextTurnOnceComplete)
{
    makeVideo(video("a.avi"), 10);
    // The download writes an MP4 from its start: half of it has no index.
    const fs::path whole = folder / "whole.mp4";
    makeVideo(whole, 20, "qtmux");
    const std::string bytes = support::readFile(whole);
    std::ofstream(video("m.mp4"), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
    auto& f = board("TestDesignNoKurs");
    panels::Load_Video(f);
    EXPECT_EQ(runPlaylist(f, 1), (std::vector<std::string>{"m.mp4 0.0 0"}));
    fs::copy_file(whole, video("m.mp4"), fs::copy_options::overwrite_existing);
    EXPECT_EQ(runPlaylist(f, 2), (std::vector<std::string>{"a.avi 1.0 2", "m.mp4 2.0 3"}));
}

TEST_F(VideoTest, AFileDeletedDuringAPassIsSkippedAtItsTurn)
{
    for (const char* n : {"a.avi", "b.avi", "c.avi"})
        makeVideo(video(n), 10);
    testing::internal::CaptureStderr();
    auto& f = board("TestDesignNoKursNew_1920_1080");
    panels::Load_Video(f);
    ASSERT_EQ(playing(f), "c.avi");
    fs::remove(video("b.avi"));
    EXPECT_EQ(runPlaylist(f, 4), (std::vector<std::string>{"c.avi 1.0 2", "b.avi 0.0 0", "a.avi 1.0 2", "c.avi 1.0 2"}));
    EXPECT_EQ(support::logLinesWith(testing::internal::GetCapturedStderr(), {"skipped", video("b.avi").string()}),
              1);
}

TEST_F(VideoTest, AClipOfHalfASecondPlaysAndMovesOn)
{
    makeVideo(video("a.avi"), 10);
    makeVideo(video("h.avi"), 5);
    auto& f = board("FQuickService_1920_1080");
    EXPECT_EQ(playing(f), "h.avi");
    lookUntilDecided(f);
    EXPECT_EQ(f.text("TxtDurasiVideo").toStdString(), "0,5");
    panels::TimerVideo_Timer(f);
    EXPECT_EQ(playing(f), "h.avi");
    panels::TimerVideo_Timer(f);
    EXPECT_EQ(playing(f), "a.avi");
    EXPECT_EQ(runPlaylist(f, 3), (std::vector<std::string>{"a.avi 1.0 2", "h.avi 0.5 2", "a.avi 1.0 2"}));
}

TEST_F(VideoTest, AFileWhoseLengthNeverComesIsSkippedAfterFiveSeconds)
{
    makeVideo(video("a.avi"), 10);
    // A stream of JPEG pictures: it plays, but has no length.
    makeVideo(video("s.avi"), 10, "multipartmux");
    testing::internal::CaptureStderr();
    auto& f = board("TestDesignNoKurs1024");
    panels::Load_Video(f);
    ASSERT_EQ(playing(f), "s.avi");
    platform::media::MediaPlayer& p = *f.mediaPlayer();
    ASSERT_TRUE(waitFor([&] { return p.atEnd(); }));
    EXPECT_TRUE(p.failure().isEmpty());
    for (int look = 1; look <= 50; ++look)
        panels::TimerVideox_Timer(f);
    EXPECT_TRUE(f.timerEnabled("TimerVideox")); // five seconds of looks
    panels::TimerVideox_Timer(f);
    EXPECT_EQ(playing(f), "a.avi");
    EXPECT_EQ(support::logLinesWith(testing::internal::GetCapturedStderr(),
                                    {"skipped", video("s.avi").string(), "no length"}),
              1);
    EXPECT_EQ(runPlaylist(f, 2), (std::vector<std::string>{"a.avi 1.0 2", "s.avi 0.0 0"}));
}

TEST_F(VideoTest, ANullVolumeKeepsTheVolume)
{
    makeVideo(video("a.avi"), 10);
    makeVideo(video("b.avi"), 10);
    support::adminExec("UPDATE antrian_orq.setvol SET volx=35");
    auto& f = board("TestDesignCS");
    EXPECT_EQ(f.mediaPlayer()->volume(), 35);
    support::adminExec("UPDATE antrian_orq.setvol SET volx=NULL");
    panels::TimeVolume_Timer(f);
    EXPECT_EQ(f.mediaPlayer()->volume(), 35);
    EXPECT_EQ(runPlaylist(f, 3), (std::vector<std::string>{"b.avi 1.0 2", "a.avi 1.0 2", "b.avi 1.0 2"}));
    EXPECT_EQ(f.mediaPlayer()->volume(), 35);
}

TEST_F(VideoTest, ARealVideoPlaysHeadlessItsLengthIsKnownAndTheCountdownTurns)
{
    makeVideo(video("a.avi"), 20); // 2 seconds
    makeVideo(video("b.avi"), 10); // 1 second
    support::adminExec("UPDATE antrian_orq.setvol SET volx=42");
    auto& f = board("TestDesignNoKursNew");
    panels::Load_Video(f);
    ASSERT_EQ(playing(f), "b.avi");
    platform::media::MediaPlayer& p = *f.mediaPlayer();
    EXPECT_EQ(p.volume(), 42);

    // The wait for the length, looking as the 100 ms timer would.
    lookUntilDecided(f);
    ASSERT_TRUE(f.timerEnabled("TimerVideo")) << "the player never told the length";
    EXPECT_FALSE(f.timerEnabled("TimerVideox"));
    EXPECT_NEAR(secondsLeft(f), 1.0, 0.2);
    EXPECT_NEAR(p.duration(), 1.0, 0.1);

    ASSERT_TRUE(waitFor([&] { return p.atEnd(); })) << p.failure().toStdString();

    // The countdown: whole seconds down to 0, then the next entry.
    const int seconds = static_cast<int>(std::ceil(secondsLeft(f)));
    int ticks = 0;
    while (playing(f) == "b.avi" && ticks < 5) {
        panels::TimerVideo_Timer(f);
        ++ticks;
    }
    EXPECT_EQ(playing(f), "a.avi");
    EXPECT_EQ(ticks, seconds + 1);
    EXPECT_EQ(p.volume(), 42);
    lookUntilDecided(f);
    EXPECT_TRUE(f.timerEnabled("TimerVideo"));
    EXPECT_NEAR(p.duration(), 2.0, 0.1);
}


TEST_F(VideoTest, PlayerValuesOfAnEditedLayoutThatCannotBeUsedCostThemselvesOnlyAndTheVideosPlay)
{
    makeVideo(video("a.avi"), 10);
    makeVideo(video("b.avi"), 20);
    // The board's layout edited by hand: three of its player's values are a
    // word, a count too large for the player and a speed in words.
    const QString original = boards::forms().layoutFolder();
    const QString edited = QString::fromStdString((folder / "layouts").string());
    ASSERT_TRUE(support::writeEditedLayout(edited, "TestDesignNoKursNew", "PlayCount=1 Rate=1 Volume=50",
                                           "PlayCount=99999999999 Rate=fast Volume=loud"));

    testing::internal::CaptureStderr();
    boards::forms().setLayoutFolder(edited);
    auto& f = board("TestDesignNoKursNew");
    boards::forms().setLayoutFolder(original);
    panels::Load_Video(f);
    const std::vector<std::string> played = runPlaylist(f, 3);
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(played, (std::vector<std::string>{"b.avi 2.0 3", "a.avi 1.0 2", "b.avi 2.0 3"}));
    const platform::media::MediaPlayer& p = *f.mediaPlayer();
    EXPECT_EQ(p.playCount(), 1);
    EXPECT_DOUBLE_EQ(p.rate(), 1.0);
    EXPECT_EQ(p.volume(), 10); // setvol's, applied by the playlist
    EXPECT_TRUE(p.autoStart()) << "the values beside them are read as stored";
    EXPECT_EQ(support::logLinesWith(err, {"video player property"}), 3) << err;
    for (const auto& [key, value, used] : {std::tuple{"PlayCount", "99999999999", "1 is used"},
                                           std::tuple{"Rate", "fast", "1 is used"},
                                           std::tuple{"Volume", "loud", "50 is used"}})
        EXPECT_EQ(support::logLinesWith(err, {std::string("video player property ") + key, value, used}), 1)
            << key << ": " << err;
}
