// The start-up (Form_Load) of the queue-only boards: the counter-grid boards,
// and the name-line boards.
#pragma once

namespace boards {
class BoardForm;
class Forms;
} // namespace boards

namespace app {

// Form_Load of the counter-grid boards: single copy,
// running-text slots, placement, identity (without the jingle time), then
// the latest-call panels and the counter grid.
void counterGridFormLoad(boards::Forms& forms, boards::BoardForm& form);

// Form_Load of the name-line boards: placement, single copy,
// logo, running-text slots, today's last served Teller and CS numbers, the
// identity (when the board's row has that step), and the times of the jingle (with its repeat
// count), the anthem and the greetings in the labels the schedule reads.
void nameLineFormLoad(boards::Forms& forms, boards::BoardForm& form);

void attachQueueStartups(boards::Forms& forms);

} // namespace app
