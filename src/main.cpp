#include "startup/config.h"
#include "startup/module1.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Display");
    startup::loadConfig();
    return startup::Main();
}
