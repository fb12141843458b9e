// What start-up needs of the board screens: unloading a board form and
// showing one modally. The board registry provides it; until one is
// installed, showing a board only says that none is built in.
#pragma once

#include <memory>
#include <string>

class QWidget;

namespace startup {

class BoardScreens {
public:
    virtual ~BoardScreens() = default;
    // Runs the form's Form_Unload when it is open; a form that is not open is
    // left alone and is not opened.
    virtual void unload(const std::string& form) = 0;
    // Loads the form (its Form_Load runs), shows it and returns when it closes
    // without ending the program.
    virtual void showModal(const std::string& form) = 0;
    // The open instance of a form, or nullptr; never opens one.
    virtual QWidget* find(const std::string& form) = 0;
};

BoardScreens& boardScreens();
std::shared_ptr<BoardScreens> setBoardScreens(std::shared_ptr<BoardScreens> screens);

} // namespace startup
