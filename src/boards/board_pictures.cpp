// Renders each selectable board in its design state to a PNG file, off
// screen: board-pictures <folder> [form ...].
#include "boards/forms.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>

#include <iostream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: board-pictures <folder> [form ...]\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::cerr << "board-pictures: cannot make " << folder.toStdString() << '\n';
        return 1;
    }
    std::vector<std::string> wanted;
    for (int i = 2; i < argc; ++i)
        wanted.emplace_back(argv[i]);

    auto& forms = boards::forms();
    int written = 0;
    for (const auto& v : boards::variants()) {
        const bool asked = std::find(wanted.begin(), wanted.end(), v.form) != wanted.end();
        if (wanted.empty() ? v.code == 0 : !asked)
            continue;
        boards::BoardForm& f = forms.load(v.form);
        f.grab(); // the first paint of a never-shown window settles its children
        // Let the running text scroll into view.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 2500)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        const QString name = QStringLiteral("%1-%2.png").arg(v.code, 2, 10, QChar('0')).arg(QString::fromStdString(v.form));
        const QString path = folder + "/" + name;
        if (!f.grab().save(path)) {
            std::cerr << "board-pictures: cannot write " << path.toStdString() << '\n';
            return 1;
        }
        std::cout << path.toStdString() << '\n';
        forms.unload(v.form);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ++written;
    }
    return written > 0 ? 0 : 1;
}
