// Marquee benchmark, run by hand (never a test):
//   CMAKE_ARGS=-DDISPLAY_BENCH=ON bash scripts/setup.sh
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/marquee_bench
// 1. Microseconds per scroll tick on a 1920-px view, for a short and a
//    4,000-character message, right to left and left to right.
// 2. The widget's share of one core while it scrolls for 10 s at its design
//    period on the X server named by DISPLAY (xcb).
#include "marquee/axmarquee.h"
#include "marquee/marqueewidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

std::string longMessage(std::size_t n)
{
    const std::string words = "SELAMAT DATANG DI ORQ KCP SUKAMAJU, BANK ANDA! ";
    std::string s;
    while (s.size() < n)
        s += words;
    s.resize(n);
    return s;
}

void tickBench(const char* label, const std::string& text, std::int32_t mode)
{
    marquee::AXMarquee m;
    m.Resize(1920);
    m.setForeColor(marquee::Blue);
    m.setScrollMode(mode);
    m.setText(text);
    m.setScrolling(true);
    for (int i = 0; i < 1000; ++i) // warm-up
        m.tAni_Timer();
    constexpr int ticks = 200000;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < ticks; ++i)
        m.tAni_Timer();
    const auto t1 = std::chrono::steady_clock::now();
    const double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / ticks;
    std::printf("tick  %-26s %-6s MsgWidth %7d px  message %6zu B  %7.2f us/tick\n", label,
                mode == marquee::R_to_L ? "R_to_L" : "L_to_R", m.MsgWidth(),
                m.messageColumns().size() * sizeof(std::uint16_t), us);
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string shortText = "SELAMAT DATANG";
    const std::string longText = longMessage(4000);
    for (std::int32_t mode : {marquee::R_to_L, marquee::L_to_R}) {
        tickBench("short (14 characters)", shortText, mode);
        tickBench("long (4,000 characters)", longText, mode);
    }

    // Qt keeps its runtime files in a private folder of the session's own; a
    // root shell has none, and Qt would say so among the figures. A folder of
    // the run's own (mode 0700) serves then, and goes with it.
    std::filesystem::path runtimeDir;
    if (const char* given = std::getenv("XDG_RUNTIME_DIR"); given == nullptr || *given == '\0') {
        std::string pattern = (std::filesystem::temp_directory_path() / "marquee_bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            runtimeDir = pattern;
            ::setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
        }
    }
    struct RemoveAtEnd {
        const std::filesystem::path& dir;
        ~RemoveAtEnd()
        {
            std::error_code ignored;
            if (!dir.empty())
                std::filesystem::remove_all(dir, ignored);
        }
    } removeRuntimeDir{runtimeDir};

    QApplication app(argc, argv);
    std::printf("platform %s\n", qPrintable(QApplication::platformName()));
    for (const std::string* text : {&shortText, &longText}) {
        marquee::MarqueeWidget w;
        w.setGeometry(0, 0, 1920, 36);
        w.show();
        w.control().ReadProperties({{"Text", *text}, {"Scrolling", "True"}, {"ForeColor", "2"}});
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            app.processEvents(QEventLoop::AllEvents, 50);

        int ticks = 0;
        QObject::connect(&w.scrollTimer(), &QTimer::timeout, [&ticks] { ++ticks; });
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QTimer::singleShot(10000, Qt::PreciseTimer, &app, &QCoreApplication::quit);
        app.exec();
        const double cpu = cpuSeconds() - cpu0;
        const double secs = static_cast<double>(wall.elapsed()) / 1000.0;
        std::printf("cpu   %-26s 1920 px, %5.1f s, %4d ticks (%.1f/s): %.2f %% of one core\n",
                    text == &shortText ? "short (14 characters)" : "long (4,000 characters)", secs, ticks,
                    ticks / secs, 100.0 * cpu / secs);
    }
    return 0;
}
