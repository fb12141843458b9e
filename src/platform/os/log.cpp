#include "platform/os/log.h"

#include <iostream>

namespace platform::os {

void logLine(const std::string& text) { std::cerr << "Display: " + text + '\n'; }

} // namespace platform::os
