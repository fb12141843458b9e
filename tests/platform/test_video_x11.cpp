// The video player on a real X server (a private Xvfb): the picture is drawn
// into the control's window by GStreamer, so it keeps moving while the
// board's thread is blocked, as an announcement blocks it; it keeps or
// fills the aspect ratio, is black where no frame is drawn and never spills
// over the board around its frame. The pixels are read back through X11.
#include "platform/media/mediaplayer.h"

#include "support/media.h"
#include "support/xserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QWidget>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <iostream>
#include <iostream>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using platform::media::MediaPlayer;

namespace {

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A picture read from the X server: width x height pixels, 0xRRGGBB.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned long> pixels;
    unsigned long at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    bool operator==(const Picture&) const = default;
};

// Reads a rectangle of the screen (the root window, so it holds whatever
// windows show there) through a connection of its own, from any thread.
class ScreenReader {
public:
    ScreenReader() : display_(XOpenDisplay(nullptr)) {}
    ~ScreenReader()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }
    Picture read(const QRect& r) const
    {
        Picture p;
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), r.x(), r.y(), static_cast<unsigned>(r.width()),
                                  static_cast<unsigned>(r.height()), AllPlanes, ZPixmap);
        if (!image)
            return p;
        p.width = r.width();
        p.height = r.height();
        p.pixels.reserve(static_cast<size_t>(p.width * p.height));
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                p.pixels.push_back(XGetPixel(image, x, y) & 0xffffff);
        XDestroyImage(image);
        return p;
    }

private:
    Display* display_;
};

bool allOf(const Picture& p, unsigned long colour)
{
    return !p.pixels.empty() && std::all_of(p.pixels.begin(), p.pixels.end(), [&](unsigned long c) { return c == colour; });
}

// A board-like window: a grey form, a frame (the clipping Frame1) and the
// player inside it, taller than the frame by its control strip.
struct Board {
    explicit Board(bool stretch, QSize frameSize = {320, 240})
    {
        form.setWindowFlags(Qt::FramelessWindowHint);
        form.setAutoFillBackground(true);
        QPalette pal = form.palette();
        pal.setColor(QPalette::Window, kGrey);
        form.setPalette(pal);
        form.setGeometry(kAt.x(), kAt.y(), frameSize.width() + 80, frameSize.height() + 160);
        frame = new QWidget(&form);
        frame->setGeometry(40, 40, frameSize.width(), frameSize.height());
        player = new MediaPlayer({{"StretchToFit", stretch ? "True" : "False"}, {"StripHeight", "64"}}, frame);
        player->setGeometry(0, 0, frameSize.width(), frameSize.height() + 64);
        form.show();
        settle(500);
    }
    // The frame's area on the screen.
    QRect frameOnScreen() const { return QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size()); }

    static inline const QColor kGrey{0x80, 0x80, 0x80};
    static inline const QPoint kAt{100, 80};
    QWidget form;
    QWidget* frame = nullptr;
    MediaPlayer* player = nullptr;
};

class VideoOnX11 : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            return;
        // Static, so the server outlives every X connection of the program.
        static support::PrivateX x("1024x768x24");
        if (!x.server)
            return;
        setenv("DISPLAY", x.display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char name[] = "test-video-x11";
        static char* argv[] = {name, nullptr};
        static QApplication app(argc, argv);
        platform::media::setVideoOutputs({"", "fakesink sync=true"});
        folder = fs::temp_directory_path() / ("video-x11-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // Ten seconds of a ball moving over black, and a still 4:3 picture of
        // colour bars with no black in it.
        support::runPipeline("videotestsrc pattern=ball num-buffers=250 ! "
                             "video/x-raw,width=320,height=240,framerate=25/1 ! jpegenc ! avimux ! filesink location=\"" +
                             (folder / "ball.avi").string() + "\"");
        support::runPipeline("videotestsrc pattern=smpte100 num-buffers=100 ! "
                             "video/x-raw,width=320,height=240,framerate=25/1 ! jpegenc ! avimux ! filesink location=\"" +
                             (folder / "bars.avi").string() + "\"");
        ready = true;
    }
    static void TearDownTestSuite()
    {
        if (!folder.empty())
            fs::remove_all(folder);
    }
    void SetUp() override
    {
        if (!ready)
            GTEST_SKIP() << "needs Xvfb";
    }
    // Plays `file` until the player knows its length.
    static void start(MediaPlayer& p, const char* file)
    {
        p.setUrl(QString::fromStdString((folder / file).string()));
        QElapsedTimer t;
        t.start();
        while (p.duration() <= 0 && p.failure().isEmpty() && t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_GT(p.duration(), 0) << p.failure().toStdString();
        settle(500);
    }

    static inline fs::path folder;
    static inline bool ready = false;
};

} // namespace

TEST_F(VideoOnX11, TheVideoMovesOnWhileTheBoardsThreadIsBlocked)
{
    Board b(false);
    EXPECT_NE(b.player->videoSinkName(), "fakesink");
    start(*b.player, "ball.avi");

    // Pictures of the frame's area, every 200 ms, read on a thread of the
    // test's own while the board's thread is free, then blocked for three
    // seconds as an announcement blocks it, then free again.
    ScreenReader reader;
    ASSERT_TRUE(reader.ok());
    const QRect area = b.frameOnScreen();
    enum Phase { Before, Blocked, After };
    std::atomic<int> phase{Before};
    std::atomic<bool> done{false};
    std::vector<std::pair<int, Picture>> pictures;
    std::thread sampler([&] {
        while (!done) {
            const int at = phase.load();
            Picture p = reader.read(area);
            // A picture counts for a phase only when it began and ended in it.
            if (phase.load() == at)
                pictures.emplace_back(at, std::move(p));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    settle(1500);
    phase = Blocked;
    std::this_thread::sleep_for(std::chrono::seconds(3)); // the board's thread, blocked
    phase = After;
    settle(1500);
    done = true;
    sampler.join();

    // Each phase: how many pictures, how many differ from the one before.
    int count[3] = {0, 0, 0};
    int changed[3] = {0, 0, 0};
    bool sawBall = false;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const auto& [at, p] = pictures[i];
        ++count[at];
        sawBall = sawBall || !allOf(p, 0);
        if (i > 0 && pictures[i - 1].first == at && !(pictures[i - 1].second == p))
            ++changed[at];
    }
    std::cout << "pictures (changed from the one before): before " << count[Before] << " (" << changed[Before]
              << "), blocked " << count[Blocked] << " (" << changed[Blocked] << "), after " << count[After] << " ("
              << changed[After] << "); sink " << b.player->videoSinkName().toStdString() << '\n';
    EXPECT_TRUE(sawBall) << "the video was never drawn";
    ASSERT_GE(count[Blocked], 5);
    // Every picture taken while the thread was blocked differs from the one
    // before it, but for a frame that a busy machine may have left standing.
    EXPECT_GE(changed[Blocked], count[Blocked] - 2) << "of " << count[Blocked];
    EXPECT_GE(changed[Before], 1);
    EXPECT_GE(changed[After], 1);
    EXPECT_TRUE(b.player->failure().isEmpty());
}

TEST_F(VideoOnX11, ThePictureKeepsOrFillsItsShapeIsBlackWithoutFramesAndStaysInItsFrame)
{
    ScreenReader reader;
    ASSERT_TRUE(reader.ok());
    const unsigned long grey = Board::kGrey.rgb() & 0xffffff;
    for (const bool stretch : {false, true}) {
        // A wide frame for a 4:3 picture.
        Board b(stretch, {400, 200});
        const QRect frame = b.frameOnScreen();
        // Nothing played yet: black.
        EXPECT_TRUE(allOf(reader.read(frame), 0)) << "stretch " << stretch;

        start(*b.player, "bars.avi");
        const Picture shown = reader.read(frame);
        // Kept aspect: black bars left and right of a picture 267 wide;
        // stretched: the bars reach the frame's edges.
        const QRect leftEdge(frame.x(), frame.y(), 20, frame.height());
        const QRect middle(frame.center().x() - 10, frame.y(), 20, frame.height());
        EXPECT_EQ(allOf(reader.read(leftEdge), 0), !stretch) << "stretch " << stretch;
        EXPECT_FALSE(allOf(reader.read(middle), 0)) << "stretch " << stretch;
        EXPECT_FALSE(allOf(shown, 0));

        // The control strip below the frame is cut off: the board around
        // the frame stays grey.
        const QRect below(frame.x(), frame.bottom() + 1, frame.width(), 64);
        EXPECT_TRUE(allOf(reader.read(below), grey)) << "stretch " << stretch;

        // Resized, the picture is drawn at its new size.
        b.frame->resize(200, 200);
        b.player->resize(200, 264);
        settle(500);
        const QRect smaller(frame.x(), frame.y(), 200, 200);
        EXPECT_FALSE(allOf(reader.read(QRect(smaller.center().x() - 10, smaller.y(), 20, 200)), 0));
        EXPECT_TRUE(allOf(reader.read(QRect(smaller.right() + 1, frame.y(), 200, 200)), grey))
            << "stretch " << stretch;

        // Nothing to play again: black.
        b.player->setUrl(QString());
        settle(300);
        EXPECT_TRUE(allOf(reader.read(smaller), 0)) << "stretch " << stretch;
    }
}

TEST_F(VideoOnX11, TheSinkIsChosenByCostOrNamedByTheSetting)
{
    // Xvfb offers the XVideo extension without an adaptor: X images.
    EXPECT_EQ(platform::media::automaticVideoSink(), "ximagesink");
    ScreenReader reader;
    ASSERT_TRUE(reader.ok());
    const struct {
        const char* setting;
        const char* sink;
        int errorLines;
    } cases[] = {
        {"", "videoconvertscale,ximagesink", 0},
        {"videoconvert ! videoscale ! ximagesink", "videoconvert,videoscale,ximagesink", 0},
        {"nosuchsink", "videoconvertscale,ximagesink", 1}, // reported, then the automatic choice
    };
    for (const auto& c : cases) {
        platform::media::setVideoOutputs({c.setting, "fakesink sync=true"});
        testing::internal::CaptureStderr();
        {
            Board b(false);
            EXPECT_EQ(b.player->videoSinkName().toStdString(), c.sink) << c.setting;
            start(*b.player, "ball.avi");
            EXPECT_FALSE(allOf(reader.read(b.frameOnScreen()), 0)) << c.setting << ": nothing drawn";
        }
        const std::string err = testing::internal::GetCapturedStderr();
        int lines = 0;
        for (size_t at = err.find("Display: "); at != std::string::npos; at = err.find("Display: ", at + 1))
            ++lines;
        EXPECT_EQ(lines, c.errorLines) << c.setting << ": " << err;
        if (c.errorLines) {
            EXPECT_NE(err.find("video.sink \"nosuchsink\""), std::string::npos) << err;
        }
    }
    platform::media::setVideoOutputs({"", "fakesink sync=true"});
}
