// The one QApplication of a test program that builds widgets (headless:
// QT_QPA_PLATFORM=offscreen is set for every test program).
#pragma once

#include "platform/media/mediaplayer.h"

#include <QApplication>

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

} // namespace support
