// The keypad tick (numeric-keypad tickets and shutdown, then the remote
// power command) and the ticket-print tick of every board.
#pragma once

namespace boards {

class BoardForm;
class Forms;

// Timer4_Timer (Timer3_Timer on the name-line boards).
void keypadTick(BoardForm& form);
// TimerBatasan_Timer: prints the next queued ticket, with the running
// board's branch name and telephone on it.
void TimerBatasan_Timer(BoardForm& form);

// Attaches both ticks to every board form that has them.
void attachKeypad(Forms& forms);

} // namespace boards
