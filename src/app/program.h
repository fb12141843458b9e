// The whole board program put together: every behaviour attached to the
// forms, and the forms made start-up's board screens.
#pragma once

#include <memory>

namespace startup {
class BoardScreens;
}

namespace boards {
class Forms;
} // namespace boards

namespace app {

// Attaches every board's start-up, ticks, exits and change handlers.
void attachAll(boards::Forms& forms);

// The forms as start-up's board screens, with the board table's codes.
std::shared_ptr<startup::BoardScreens> makeBoardScreens(boards::Forms& forms);

// Lets start-up's selector and power commands show and unload the forms.
void installBoardScreens(boards::Forms& forms);

} // namespace app
