// The one QApplication of a test program that builds widgets (headless:
// QT_QPA_PLATFORM=offscreen is set for every test program).
#pragma once

#include "platform/media/mediaplayer.h"

#include <QApplication>
#include <QElapsedTimer>

namespace support {

inline QApplication& application()
{
    static int argc = 1;
    static char name[] = "display-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qApp ? nullptr : new QApplication(argc, argv);
    // The videos' sound plays in real time into nothing: no sound card here.
    static const bool quiet = [] {
        platform::media::setVideoOutputs({"", "fakesink sync=true"});
        return true;
    }();
    (void)quiet;
    return app ? *app : *static_cast<QApplication*>(QCoreApplication::instance());
}

// Lets the event loop run until `player` has played its media to the end
// or given it up (thirty seconds at most); whether it has.
inline bool finishes(platform::media::MediaPlayer& player)
{
    QElapsedTimer t;
    t.start();
    while (!player.atEnd() && player.failure().isEmpty() && t.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return player.atEnd() || !player.failure().isEmpty();
}

} // namespace support
