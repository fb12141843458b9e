#include "platform/ui/messagebox.h"

#include "platform/os/log.h"
#include "platform/service.h"
#include "platform/words.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <iostream>

namespace platform::ui {
namespace {

class QtMessageBoxes final : public MessageBoxes {
public:
    void show(const std::string& text, const std::string& title, Icon icon) override
    {
        if (writesToStandardError()) {
            // Each line of the box's text a line of its own, ended as a
            // terminal and the journal expect: no CR, no other control
            // character (the texts carry settings and rows as written).
            std::string out = platform::os::withUnprintablesEscaped(title) + ":";
            const auto lines = platform::splitLines(text);
            for (std::size_t i = 0; i < lines.size(); ++i)
                out += (i ? "" : " ") + platform::os::withUnprintablesEscaped(lines[i]) + '\n';
            std::cerr << (lines.empty() ? out + '\n' : out);
            return;
        }
        QMessageBox box;
        box.setWindowTitle(QString::fromStdString(title));
        box.setText(QString::fromStdString(text).replace("\r\n", "\n"));
        switch (icon) {
        case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::None: break;
        }
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
    }

    // Without a screen nobody could ever close the box: the text goes to
    // standard error and the board goes on. DISPLAY_MESSAGES=stderr does the
    // same for a board on a screen that nobody watches (a virtual X server).
    bool writesToStandardError() const override
    {
        const auto platform = QGuiApplication::platformName();
        return !qApp || platform == "offscreen" || platform == "minimal" || qgetenv("DISPLAY_MESSAGES") == "stderr";
    }
};

} // namespace

MessageBoxes& messageBoxes() { return *serviceSlot<MessageBoxes, QtMessageBoxes>(); }
std::shared_ptr<MessageBoxes> setMessageBoxes(std::shared_ptr<MessageBoxes> boxes)
{
    return replaceService<MessageBoxes, QtMessageBoxes>(std::move(boxes));
}

} // namespace platform::ui
