// Modal message boxes. The program shows Qt's; tests install a double that
// records what was shown and answers at once.
#pragma once

#include <memory>
#include <string>

namespace platform::ui {

// The icon values of the board's message boxes.
enum class Icon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows a modal box with an OK button and returns when it is closed.
    virtual void show(const std::string& text, const std::string& title, Icon icon) = 0;
    // True when show() writes the text to standard error instead (no screen,
    // or DISPLAY_MESSAGES=stderr), so that a caller does not log it twice.
    virtual bool writesToStandardError() const { return false; }
};

MessageBoxes& messageBoxes();
std::shared_ptr<MessageBoxes> setMessageBoxes(std::shared_ptr<MessageBoxes> boxes);

// The title of boxes that have none of their own.
inline constexpr const char* kApplicationTitle = "Display";

} // namespace platform::ui
