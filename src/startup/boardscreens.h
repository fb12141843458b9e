// What start-up needs of the board screens: the code table of the boards,
// unloading a board form and showing one modally. The board registry
// provides it from its board table; until one is installed there is no board
// and showing one only says that none is built in.
#pragma once

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace startup {

// A board that t_display.bungax can name: its code, its form and the screen
// mode the selector switches to for it.
struct BoardCode {
    int code;
    std::string form;
    int width;
    int height;
};

// The board shown when t_display has no row.
inline constexpr int kDefaultBoardCode = 2;

class BoardScreens {
public:
    virtual ~BoardScreens() = default;
    // The code table of t_display.bungax, in code order.
    virtual const std::vector<BoardCode>& codes() const = 0;
    // The boards whose pointer clip the power commands release.
    virtual const std::vector<std::string>& pointerClipForms() const = 0;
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
