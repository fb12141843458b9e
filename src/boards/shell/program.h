// The whole board program put together: every behaviour attached to the
// forms, and the forms made start-up's board screens.
#pragma once

namespace boards {

class Forms;

// Attaches every board's start-up, ticks, exits and change handlers.
void attachAll(Forms& forms);

// Lets start-up's selector and power commands show and unload the forms.
void installBoardScreens(Forms& forms);

} // namespace boards
