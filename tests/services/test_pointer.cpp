// Confining the pointer on a real X server (a private Xvfb) with real input
// (xdotool): the pointer stays inside the board, and the board still gets
// its clicks.
#include "services/pointerclip.h"

#include "support/xserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class ClickCounter final : public QWidget {
public:
    int clicks = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

std::string xdotool(const QStringList& args)
{
    QProcess p;
    p.start("xdotool", args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toStdString();
}

// "x y" of the pointer.
std::pair<int, int> pointerAt()
{
    const auto text = QString::fromStdString(xdotool({"getmouselocation"}));
    int x = -1, y = -1;
    for (const auto& part : text.split(' ')) {
        if (part.startsWith("x:"))
            x = part.mid(2).toInt();
        if (part.startsWith("y:"))
            y = part.mid(2).toInt();
    }
    return {x, y};
}

void settle(int ms = 300)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(PointerConfinement, KeepsThePointerInsideAndTheClicksComing)
{
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    // Static, and made before the pointer service: the service's own X
    // connection closes at the program's end before the server goes.
    static support::PrivateX x;
    ASSERT_TRUE(x.server) << "no private X server";
    setenv("DISPLAY", x.display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int argc = 1;
    char name[] = "test-pointer";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    ClickCounter board;
    board.setWindowFlags(Qt::FramelessWindowHint);
    board.setGeometry(200, 150, 400, 300);
    board.show();
    settle(500);
    xdotool({"mousemove", "10", "10"});

    services::Batasi_Mouse(1, &board);
    const QRect area(200, 150, 400, 300);
    EXPECT_TRUE(area.contains(QPoint(pointerAt().first, pointerAt().second)))
        << pointerAt().first << "," << pointerAt().second;
    // The mouse pushed hard towards every side and corner stops at the
    // board's edge: relative motion in steps, as a real mouse reports it.
    for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{
             {-80, 0}, {80, 0}, {0, -80}, {0, 80}, {-80, -80}, {80, 80}, {80, -80}, {-80, 80}, {-80, -30}, {30, 80}}) {
        for (int step = 0; step < 15; ++step)
            xdotool({"mousemove_relative", "--", QString::number(dx), QString::number(dy)});
        const auto [px, py] = pointerAt();
        EXPECT_TRUE(area.contains(QPoint(px, py))) << "towards " << dx << "," << dy << " at " << px << "," << py;
    }

    xdotool({"mousemove", "400", "300"});
    xdotool({"click", "1"});
    settle();
    EXPECT_EQ(board.clicks, 1);

    // Released: the pointer goes anywhere again.
    services::Batasi_Mouse(2, nullptr);
    xdotool({"mousemove_relative", "--", "-900", "-900"});
    EXPECT_EQ(pointerAt(), std::make_pair(0, 0));
}
