// Remote power commands written into t_shutdown by any program of the queue
// system: quit the board, shut the PC down, restart it.
#pragma once

#include <functional>

class QWidget;

namespace startup {

// Polled by the keypad tick of the running board. Before a quit, shutdown or
// restart, `releasePointer` frees the pointer from each board that may clip
// it (the caller knows how: the board services do it).
void Cek_Shutdown(const std::function<void(QWidget* form)>& releasePointer);

} // namespace startup
