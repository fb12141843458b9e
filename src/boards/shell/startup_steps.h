// What every board's start-up (Form_Load) shares: the single-copy step, the
// placement on the hall monitor and the one failure rule for all its steps.
#pragma once

#include <functional>

namespace boards {

class BoardForm;
class Forms;

// Another running copy of the program ends this one at once.
void endIfAnotherCopy(Forms& forms);

// Moves the board to the left edge its variant names (in twips), at the top.
void placeOnHallMonitor(BoardForm& form);

// Runs the steps of a start-up under its failure rule: the damaged-table
// error hands the board to the repair screen; any other failure ends the
// start-up at the failing step, without a message (one line goes to
// standard error), and the board runs with what the earlier steps did.
void runStartupSteps(BoardForm& form, const std::function<void()>& steps);

} // namespace boards
