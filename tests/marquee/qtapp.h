// The one Qt application of a test program that shows widgets (offscreen).
#pragma once

#include <QApplication>

namespace marqueetest {

inline void ensureApp()
{
    static int argc = 1;
    static char name[] = "test_marquee";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

} // namespace marqueetest
