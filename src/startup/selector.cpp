#include "startup/selector.h"

#include <iostream>

namespace startup {

void Pilih_Display()
{
    // The boards are not part of this build yet: start-up ends after the schema.
    std::cerr << "Display: database ready; no board is built into this program yet, so start-up ends here\n";
}

} // namespace startup
