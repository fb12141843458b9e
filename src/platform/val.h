// Reading a number the way the board's original runtime did.
#pragma once

#include <string_view>

namespace platform {

// The number a text starts with: blanks skipped, an optional sign, digits
// with at most one decimal point (blanks inside the number skipped as well);
// 0 when the text starts with no number. "12abc" is 12, "abc" is 0.
double val(std::string_view text);

} // namespace platform
