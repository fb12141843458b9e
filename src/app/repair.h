// The repair screen: after a damaged-table failure the board shows a notice
// with a progress bar, repairs the queue and print tables half-way (on a
// thread beside the board's, while the bar holds at 50) and resumes the call
// poll when the bar is full.
#pragma once

namespace boards {
class BoardForm;
class Forms;
} // namespace boards

namespace app {

// The repair timer's tick (Timer5_Timer; Timer4_Timer on the name-line boards).
void repairTick(boards::BoardForm& form);

void attachRepairScreen(boards::Forms& forms);

} // namespace app
