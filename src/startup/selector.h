#pragma once

namespace startup {

// Shows the board that t_display.bungax names.
void Pilih_Display();

} // namespace startup
