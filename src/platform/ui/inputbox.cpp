/*
 * Asks the user for a line of text in a modal Qt dialog and hands back the answer. The dialog is
 * built apart from being run, so it can be examined without blocking. Callers reach the asking
 * object through a replaceable slot.
 */
#include "platform/ui/inputbox.h"

#include "platform/service.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>

#include <iostream>

namespace platform::ui {
namespace {

class QtInputBoxes final : public InputBoxes {
public:
    std::optional<std::string> ask(const InputBoxRequest& request) override
    {
        // Without a screen nobody could answer: the box counts as cancelled.
        const auto platform = QGuiApplication::platformName();
        if (platform == "offscreen" || platform == "minimal") {
            std::cerr << request.title << ": no screen to ask on; taken as cancelled\n";
            return std::nullopt;
        }
        auto dialog = makeInputDialog(request);
        // exec() blocks until the dialog closes. OK on an empty field returns an empty string,
        // which differs from the nullopt of a cancelled box.
        if (dialog->exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog->textValue().toStdString();
    }
};

} // namespace

InputBoxes& inputBoxes() { return *serviceSlot<InputBoxes, QtInputBoxes>(); }
// Returns the instance that was installed before, so that the caller can put it back.
std::shared_ptr<InputBoxes> setInputBoxes(std::shared_ptr<InputBoxes> boxes)
{
    return replaceService<InputBoxes, QtInputBoxes>(std::move(boxes));
}

std::unique_ptr<QInputDialog> makeInputDialog(const InputBoxRequest& request)
{
    auto dialog = std::make_unique<QInputDialog>();
    dialog->setWindowTitle(QString::fromStdString(request.title));
    dialog->setLabelText(QString::fromStdString(request.prompt));
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setTextValue(QString::fromStdString(request.defaultText));
    dialog->setWindowModality(Qt::ApplicationModal);
    if (request.masked) {
        // Masking changes only what is displayed; textValue() still returns the characters typed.
        dialog->setTextEchoMode(QLineEdit::Password);
        // The style's own mask may be a dot; the board's box shows "*".
        if (auto* edit = dialog->findChild<QLineEdit*>())
            edit->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");
    }
    if (request.position)
        dialog->move(*request.position);
    return dialog;
}

} // namespace platform::ui
