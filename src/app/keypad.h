// The keypad tick (numeric-keypad tickets and shutdown, then the remote
// power command) and the ticket-print tick of every board.
#pragma once

namespace boards {
class BoardForm;
class Forms;
} // namespace boards

namespace app {

// Timer4_Timer (Timer3_Timer on the name-line boards).
void keypadTick(boards::BoardForm& form);
// TimerBatasan_Timer: prints the next queued ticket, with the running
// board's branch name and telephone on it.
void TimerBatasan_Timer(boards::BoardForm& form);

// Attaches both ticks to every board form that has them.
void attachKeypad(boards::Forms& forms);

} // namespace app
