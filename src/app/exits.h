// The ways out of a board: the operator's password exit, the plain click
// exits, and each board's Form_Unload, all ending in the unload of a fixed
// list of board forms and the end of the program. Which board has which exit
// is its row of the board table.
#pragma once

#include "boards/variants.h"

namespace boards {
class BoardForm;
class Forms;
} // namespace boards

namespace app {

// The password exit: asks with the masked box; the exact exit password
// releases the pointer, unloads `list` and ends the program. An empty or
// other answer does nothing.
void passwordExit(boards::Forms& forms, boards::BoardForm& form, const boards::FormList& list);
// Unloads the forms of `list` in order (forms that are not open are left
// alone), then ends the program.
[[noreturn]] void unloadListAndEnd(boards::Forms& forms, const boards::FormList& list);

void attachExits(boards::Forms& forms);

} // namespace app
