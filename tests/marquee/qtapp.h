// The one Qt application of a test program that shows widgets (offscreen).
#pragma once

#include "support/app.h"

namespace marqueetest {

inline void ensureApp() { support::application(); }

} // namespace marqueetest
