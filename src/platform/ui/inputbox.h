// Modal input boxes, plain or masked. The program shows Qt's input dialog;
// tests install a double that answers at once.
#pragma once

#include <QPoint>

#include <memory>
#include <optional>
#include <string>

class QInputDialog;

namespace platform::ui {

struct InputBoxRequest {
    std::string prompt;
    std::string title;
    std::string defaultText;
    // Every typed character shows as "*".
    bool masked = false;
    // Top-left corner on the screen, in pixels; none: the toolkit's place.
    std::optional<QPoint> position;
};

class InputBoxes {
public:
    virtual ~InputBoxes() = default;
    // Shows the box and returns the text on OK, nothing on Cancel.
    virtual std::optional<std::string> ask(const InputBoxRequest& request) = 0;
};

InputBoxes& inputBoxes();
std::shared_ptr<InputBoxes> setInputBoxes(std::shared_ptr<InputBoxes> boxes);

// The dialog the program shows for a request, not yet shown.
std::unique_ptr<QInputDialog> makeInputDialog(const InputBoxRequest& request);

} // namespace platform::ui
