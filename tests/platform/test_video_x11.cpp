// The video player on a real X server (a private Xvfb): the picture is drawn
// into the control's window by GStreamer, so it keeps moving while the
// board's thread is blocked, as an announcement blocks it; it keeps or
// fills the aspect ratio, is black where no frame is drawn and never spills
// over the board around its frame, whatever sink draws it: no sink opens a
// window of its own. The pixels and the windows are read back through X11;
// each look waits, with a bound, for what it expects to see.
#include "platform/media/mediaplayer.h"

#include "support/media.h"
#include "support/text.h"
#include "support/xserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QWidget>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using platform::media::MediaPlayer;

namespace {

// Lets the event loop run until `done` holds or ten seconds have passed;
// whether it holds. The sink draws on threads of its own, the X server
// shows it when it gets to it: a look at the screen waits for what it
// expects, never for a set time.
bool eventually(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 10000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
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
    // The windows shown on the screen's top level, as the X server has them.
    std::set<unsigned long> shownTopLevel() const
    {
        std::set<unsigned long> shown;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
            return shown;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable)
                shown.insert(children[i]);
        }
        if (children)
            XFree(children);
        return shown;
    }

private:
    Display* display_;
};

bool allOf(const Picture& p, unsigned long colour)
{
    return !p.pixels.empty() && std::all_of(p.pixels.begin(), p.pixels.end(), [&](unsigned long c) { return c == colour; });
}

// The screen as the tests read it, once the test's X server runs.
const ScreenReader& screen()
{
    static const ScreenReader reader;
    return reader;
}

// Whether `area` of the screen becomes all `colour` (or, with `all` false,
// shows something else than `colour` somewhere).
bool becomes(const QRect& area, unsigned long colour, bool all = true)
{
    return eventually([&] { return allOf(screen().read(area), colour) == all; });
}

// A board-like window: a grey form, a frame (the clipping Frame1) and the
// player inside it, taller than the frame by its control strip.
struct Board {
    // `more`: the player's other stored properties.
    explicit Board(bool stretch, QSize frameSize = {320, 240}, platform::com::PropertyBag more = {})
    {
        form.setWindowFlags(Qt::FramelessWindowHint);
        form.setAutoFillBackground(true);
        QPalette pal = form.palette();
        pal.setColor(QPalette::Window, kGrey);
        form.setPalette(pal);
        form.setGeometry(kAt.x(), kAt.y(), frameSize.width() + 80, frameSize.height() + 160);
        frame = new QWidget(&form);
        frame->setGeometry(40, 40, frameSize.width(), frameSize.height());
        more.insert({{"StretchToFit", stretch ? "True" : "False"}, {"StripHeight", "64"}});
        player = new MediaPlayer(more, frame);
        player->setGeometry(0, 0, frameSize.width(), frameSize.height() + 64);
        form.show();
        // Shown: the board's grey around the frame is on the screen.
        EXPECT_TRUE(becomes(QRect(form.geometry().topLeft(), QSize(frameSize.width() + 80, 40)), kGreyPixel));
    }
    // The frame's area on the screen.
    QRect frameOnScreen() const { return QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size()); }

    static inline const QColor kGrey{0x80, 0x80, 0x80};
    static inline const unsigned long kGreyPixel = 0x808080;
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
        // Under half a second.
        support::runPipeline("videotestsrc num-buffers=10 ! "
                             "video/x-raw,width=320,height=240,framerate=25/1 ! jpegenc ! avimux ! filesink location=\"" +
                             (folder / "short.avi").string() + "\"");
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
    // Plays `file` in the board until the player knows its length and its
    // picture shows in the frame.
    static void start(Board& b, const char* file)
    {
        MediaPlayer& p = *b.player;
        p.setUrl(QString::fromStdString((folder / file).string()));
        eventually([&] { return p.duration() > 0 || !p.failure().isEmpty(); });
        ASSERT_GT(p.duration(), 0) << p.failure().toStdString();
        ASSERT_TRUE(becomes(b.frameOnScreen(), 0, false)) << "nothing drawn in the frame";
    }

    static inline fs::path folder;
    static inline bool ready = false;
};

} // namespace

TEST_F(VideoOnX11, TheVideoMovesOnWhileTheBoardsThreadIsBlocked)
{
    Board b(false);
    EXPECT_NE(b.player->videoSinkName(), "fakesink");
    start(b, "ball.avi");

    // Pictures of the frame's area, every 200 ms, read on a thread of the
    // test's own while the board's thread is free, then blocked for three
    // seconds as an announcement blocks it, then free again.
    ScreenReader reader;
    ASSERT_TRUE(reader.ok());
    const QRect area = b.frameOnScreen();
    enum Phase { Before, Blocked, After };
    std::atomic<int> phase{Before};
    std::atomic<bool> done{false};
    std::atomic<int> taken[3] = {0, 0, 0};
    std::vector<std::pair<int, Picture>> pictures;
    std::thread sampler([&] {
        while (!done) {
            const int at = phase.load();
            Picture p = reader.read(area);
            // A picture counts for a phase only when it began and ended in it.
            if (phase.load() == at) {
                pictures.emplace_back(at, std::move(p));
                ++taken[at];
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    const auto takes = [&](Phase at) { return eventually([&] { return taken[at].load() >= 6; }); };
    EXPECT_TRUE(takes(Before));
    phase = Blocked;
    std::this_thread::sleep_for(std::chrono::seconds(3)); // the board's thread, blocked
    phase = After;
    EXPECT_TRUE(takes(After));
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
    const unsigned long grey = Board::kGreyPixel;
    for (const bool stretch : {false, true}) {
        SCOPED_TRACE(stretch ? "stretched" : "kept aspect");
        // A wide frame for a 4:3 picture.
        Board b(stretch, {400, 200});
        const QRect frame = b.frameOnScreen();
        // Nothing played yet: black.
        EXPECT_TRUE(becomes(frame, 0));

        start(b, "bars.avi");
        // Kept aspect: black bars left and right of a picture 267 wide;
        // stretched: the bars reach the frame's edges.
        const QRect leftEdge(frame.x(), frame.y(), 20, frame.height());
        const QRect middle(frame.center().x() - 10, frame.y(), 20, frame.height());
        EXPECT_TRUE(becomes(leftEdge, 0, !stretch));
        EXPECT_TRUE(becomes(middle, 0, false));

        // The control strip below the frame is cut off: the board around
        // the frame stays grey.
        const QRect below(frame.x(), frame.bottom() + 1, frame.width(), 64);
        EXPECT_TRUE(allOf(screen().read(below), grey));

        // Resized, the picture is drawn at its new size: the left half of
        // the old frame shows it, the board's grey comes back on the right.
        b.frame->resize(200, 200);
        b.player->resize(200, 264);
        const QRect smaller(frame.x(), frame.y(), 200, 200);
        EXPECT_TRUE(becomes(QRect(smaller.right() + 1, frame.y(), 200, 200), grey));
        EXPECT_TRUE(becomes(QRect(smaller.center().x() - 10, smaller.y(), 20, 200), 0, false));

        // Nothing to play again: black.
        b.player->setUrl(QString());
        EXPECT_TRUE(becomes(smaller, 0));
    }
}

TEST_F(VideoOnX11, TheSinkIsChosenByCostOrNamedByTheSettingAndDrawsOnlyInItsFrame)
{
    // Xvfb offers the XVideo extension without an adaptor: X images.
    EXPECT_EQ(platform::media::automaticVideoSink(), "ximagesink");
    const struct {
        const char* setting;
        const char* sink; // what draws, once it has started
        const char* line; // the one line on standard error, if any
    } cases[] = {
        {"", "videoconvertscale,ximagesink", nullptr},
        {"videoconvert ! videoscale ! ximagesink", "videoconvert,videoscale,ximagesink", nullptr},
        // Its drawing element is made only as it starts.
        {"autovideosink", "autovideosink", nullptr},
        {"nosuchsink", "videoconvertscale,ximagesink", "video.sink \"nosuchsink\": no element \"nosuchsink\""},
        // Built, but it cannot start on a server without an XVideo adaptor:
        // the automatic choice plays instead, named once for the run.
        {"xvimagesink", "videoconvertscale,ximagesink", "video.sink \"xvimagesink\" cannot start"},
        {"xvimagesink", "videoconvertscale,ximagesink", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        platform::media::setVideoOutputs({c.setting, "fakesink sync=true"});
        testing::internal::CaptureStderr();
        {
            Board b(false);
            start(b, "ball.avi");
            EXPECT_EQ(b.player->videoSinkName().toStdString(), c.sink);
            // The board's window is the only one on the screen: no sink has
            // opened one of its own.
            EXPECT_EQ(screen().shownTopLevel(), std::set<unsigned long>{b.form.winId()});
            EXPECT_TRUE(b.player->failure().isEmpty()) << b.player->failure().toStdString();
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(support::logLinesWith(err, {}), c.line ? 1 : 0) << err;
        if (c.line) {
            EXPECT_NE(err.find(c.line), std::string::npos) << err;
        }
    }
    platform::media::setVideoOutputs({"", "fakesink sync=true"});
}

TEST_F(VideoOnX11, AnEntryAskedToPlayPlaysOnWhenTheSettingsSinkCannotStart)
{
    // The board starts the entry itself: the player is not to start on its
    // own. The setting's sink fails only after the board has asked it to
    // play; the automatic choice takes its place and plays the entry, to
    // its end.
    platform::media::setVideoOutputs({"videoconvert ! xvimagesink", "fakesink sync=true"});
    testing::internal::CaptureStderr();
    {
        Board b(false, {320, 240}, {{"AutoStart", "False"}});
        MediaPlayer& p = *b.player;
        p.setUrl(QString::fromStdString((folder / "short.avi").string()));
        p.play();
        EXPECT_TRUE(eventually([&] { return p.atEnd() || !p.failure().isEmpty(); })) << "the entry stands still";
        EXPECT_TRUE(p.atEnd()) << p.failure().toStdString();
        EXPECT_EQ(p.videoSinkName().toStdString(), "videoconvertscale,ximagesink");
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(support::logLinesWith(err, {"video.sink \"videoconvert ! xvimagesink\" cannot start"}), 1) << err;
    platform::media::setVideoOutputs({"", "fakesink sync=true"});
}
