// A private X server (Xvfb) for a test program that needs a real X window.
#pragma once

#include <QProcess>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace support {

// The first free display number from :150; `server` is empty when Xvfb
// cannot be started.
struct PrivateX {
    explicit PrivateX(const std::string& screen = "1280x1024x24")
    {
        namespace fs = std::filesystem;
        for (int n = 150; n < 250 && !server; ++n) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            display = ":" + std::to_string(n);
            server = std::make_unique<QProcess>();
            server->start("Xvfb", {QString::fromStdString(display), "-screen", "0", QString::fromStdString(screen),
                                   "-nolisten", "tcp"});
            if (!server->waitForStarted(5000)) {
                server.reset();
                return;
            }
            for (int i = 0; i < 100 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(n)); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (server->state() != QProcess::Running)
                server.reset();
        }
    }
    ~PrivateX()
    {
        if (server) {
            server->terminate();
            server->waitForFinished(5000);
        }
    }
    std::string display;
    std::unique_ptr<QProcess> server;
};

} // namespace support
