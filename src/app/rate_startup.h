// The start-up (Form_Load) of the six boards with the rate panel: the two
// rate boards and their twins, the 1024 board, the two quick-service boards
// and the three-CS board.
#pragma once

namespace boards {
class BoardForm;
class Forms;
} // namespace boards

namespace app {

// Form_Load of one of the six boards, run on a loaded form.
void rateBoardFormLoad(boards::Forms& forms, boards::BoardForm& form);

// Form_Load on every board whose row names the rate start-up.
void attachRateStartups(boards::Forms& forms);

} // namespace app
