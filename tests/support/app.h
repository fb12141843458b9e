// The one QApplication of a test program that builds widgets (headless:
// QT_QPA_PLATFORM=offscreen is set for every test program).
#pragma once

#include <QApplication>

namespace support {

inline QApplication& application()
{
    static int argc = 1;
    static char name[] = "display-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qApp ? nullptr : new QApplication(argc, argv);
    return app ? *app : *static_cast<QApplication*>(QCoreApplication::instance());
}

} // namespace support
