// Remote power commands written into t_shutdown by any program of the queue
// system: quit the board, shut the PC down, restart it.
#pragma once

#include <functional>

class QWidget;

namespace startup {

// Polled by the keypad tick of the running board. Before a quit, shutdown or
// restart, `releasePointer` frees the pointer from each board that may clip
// it (the caller knows how: the board services do it).
//
// A clear of the command that meets a lost connection or a silent server may
// still be carried out by the server once it runs again: the command is kept
// aside and the row read again at a later tick decides, so that a command is
// neither lost nor run twice.
void Cek_Shutdown(const std::function<void(QWidget* form)>& releasePointer);

// Forgets a command kept aside (a new run; tests).
void resetPowerState();

} // namespace startup
