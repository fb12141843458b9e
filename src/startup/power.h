// Remote power commands written into t_shutdown by any program of the queue
// system: quit the board, shut the PC down, restart it.
#pragma once

namespace startup {

// Polled by the keypad tick of the running board.
void Cek_Shutdown();

} // namespace startup
