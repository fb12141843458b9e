// The video playlist on real board forms: the filter and the order of the
// folder's files, the wait for the length, the countdown and the turn to the
// next entry (handlers called by hand), the empty folder, the volume; and one
// real video, generated here, played headless through the board's player.
#include "panels_test.h"

#include "boards/boardform.h"
#include "boards/mediaplayer.h"

#include "support/media.h"

#include <QListWidget>
#include <QMediaPlayer>
#include <QThread>

#include <chrono>
#include <fstream>
#include <functional>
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

std::string playing(boards::BoardForm& f)
{
    return fs::path(f.mediaPlayer()->url().toStdString()).filename().string();
}

int indexVideo(boards::BoardForm& f) { return f.vars().value("IndexVideo").toInt(); }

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

// A small MJPEG video in an AVI file: `frames` frames at 10 per second.
void makeVideo(const fs::path& path, int frames)
{
    support::runPipeline("videotestsrc num-buffers=" + std::to_string(frames) +
                         " ! video/x-raw,width=64,height=48,framerate=10/1 ! jpegenc ! avimux ! filesink location=\"" +
                         path.string() + "\"");
    ASSERT_GT(fs::file_size(path), 0u);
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
    f.setText("TxtDurasiVideo", "3");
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

    // A length with a decimal comma counts its whole seconds.
    f.setText("TxtDurasiVideo", "1,7");
    panels::TimerVideox_Timer(f);
    panels::TimerVideo_Timer(f);
    EXPECT_EQ(f.text("TxtDurasiVideo").toStdString(), "0");
    panels::TimerVideo_Timer(f);
    EXPECT_EQ(playing(f), "A.mp4");
    EXPECT_EQ(indexVideo(f), 0);

    // At the first entry the folder is listed again; a file added meanwhile
    // joins, and the countdown stays on.
    touch("z.avi");
    f.setText("TxtDurasiVideo", "0");
    panels::TimerVideox_Timer(f);
    f.setTimerEnabled("TimerVideox", false);
    f.setTimerEnabled("TimerVideo", true);
    panels::TimerVideo_Timer(f);
    EXPECT_EQ(playing(f), "z.avi");
    EXPECT_EQ(indexVideo(f), 3);
    EXPECT_TRUE(f.timerEnabled("TimerVideo"));
    EXPECT_TRUE(f.timerEnabled("TimerVideox"));
    // A player that has not told the new length within a second: that
    // entry is passed over.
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

TEST_F(VideoTest, AFailingStartOnTestDesignShowsTheNoticeAndStopsThePlaylist)
{
    touch("a.mp4");
    support::adminExec("DROP TABLE antrian_orq.setvol");
    auto& f = board("TestDesign_1920_1080");
    EXPECT_TRUE(f.isControlVisible("PictError"));
    EXPECT_FALSE(f.timerEnabled("TimerVideox"));
    EXPECT_FALSE(f.timerEnabled("TimerVideo"));
    // The start-up went on after the video step.
    EXPECT_EQ(f.vars().value("BatasTab").toInt(), 40);
}

TEST_F(VideoTest, ARealVideoPlaysHeadlessItsLengthIsKnownAndTheCountdownTurns)
{
    makeVideo(video("a.avi"), 20); // 2 seconds
    makeVideo(video("b.avi"), 10); // 1 second
    support::adminExec("UPDATE antrian_orq.setvol SET volx=42");
    auto& f = board("TestDesignNoKursNew");
    panels::Load_Video(f);
    ASSERT_EQ(playing(f), "b.avi");
    boards::MediaPlayer& p = *f.mediaPlayer();
    EXPECT_EQ(p.volume(), 42);

    // The wait for the length, looking as the 100 ms timer would.
    ASSERT_TRUE(waitFor([&] {
        panels::TimerVideox_Timer(f);
        return f.timerEnabled("TimerVideo");
    })) << "the player never told the length";
    EXPECT_FALSE(f.timerEnabled("TimerVideox"));
    EXPECT_NEAR(boards::leadingNumber(f.text("TxtDurasiVideo")), 1.0, 0.2);
    EXPECT_NEAR(p.duration(), 1.0, 0.1);

    ASSERT_TRUE(waitFor([&] { return p.player()->mediaStatus() == QMediaPlayer::EndOfMedia; }))
        << "status " << static_cast<int>(p.player()->mediaStatus()) << ": " << p.player()->errorString().toStdString();

    // The countdown: whole seconds down to 0, then the next entry.
    const int seconds = static_cast<int>(boards::leadingNumber(f.text("TxtDurasiVideo")));
    int ticks = 0;
    while (playing(f) == "b.avi" && ticks < 5) {
        panels::TimerVideo_Timer(f);
        ++ticks;
    }
    EXPECT_EQ(playing(f), "a.avi");
    EXPECT_EQ(ticks, seconds + 1);
    EXPECT_EQ(p.volume(), 42);
    ASSERT_TRUE(waitFor([&] {
        panels::TimerVideox_Timer(f);
        return f.timerEnabled("TimerVideo");
    }));
    EXPECT_NEAR(p.duration(), 2.0, 0.1);
}
