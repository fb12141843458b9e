// Confining the mouse pointer to a board and releasing it.
#pragma once

#include <cstdint>

class QWidget;

namespace services {

// Mode 1 confines the pointer to the form's client area; mode 2 releases any
// confinement (the form is not used and need not exist); other modes do
// nothing. Failures are swallowed.
void Batasi_Mouse(std::int32_t mode, QWidget* form);

} // namespace services
