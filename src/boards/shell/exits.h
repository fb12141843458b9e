// The ways out of a board: the operator's password exit, the plain click
// exits, and each board's Form_Unload, all ending in the unload of a fixed
// list of board forms and the end of the program.
#pragma once

#include <string>
#include <vector>

namespace boards {

class BoardForm;
class Forms;

using FormList = std::vector<std::string>;

// The fixed unload lists, in unload order.
const FormList& exitListA();
const FormList& exitListB();
const FormList& exitListC();
const FormList& exitListD();
const FormList& exitListE();

// What one click or unload does.
struct ExitAction {
    enum Kind {
        None,          // the board has no such handler
        Nothing,       // a handler without effect
        ListThenEnd,   // unload `list` in order, end the program
        ThisBoard,     // unload this board (its Form_Unload ends the program)
        End,           // end the program at once
    } kind = None;
    const FormList* list = nullptr;
};

struct BoardExits {
    std::string form;
    const FormList* passwordList = nullptr; // LblBatasan_Click; nullptr: none
    ExitAction image3;                      // Image3_Click
    ExitAction lblJam;                      // LblJam_Click
    std::vector<std::string> endClicks;     // other controls whose click ends at once
    const FormList* closingList = nullptr;  // Form_Unload: this list, then end
};

// The exits of the fourteen board forms.
const std::vector<BoardExits>& boardExits();
const BoardExits* exitsOf(const std::string& form);

// The password exit: asks with the masked box; the exact exit password
// releases the pointer, unloads `list` and ends the program. An empty or
// other answer does nothing.
void passwordExit(Forms& forms, BoardForm& form, const FormList& list);
// Unloads the forms of `list` in order (forms that are not open are left
// alone), then ends the program.
[[noreturn]] void unloadListAndEnd(Forms& forms, const FormList& list);

void attachExits(Forms& forms);

} // namespace boards
