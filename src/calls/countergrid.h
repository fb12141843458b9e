// The latest-call panels and the counter grid of the counter-grid boards
// (FDisplayAjaNew and its 1920x1080 twin), rebuilt from today's announced rows.
#pragma once

#include "calls/callboard.h"

#include <string>

namespace calls {

// MunculAntrianNya of the counter-grid boards: seventeen reads in a fixed
// order, each writing its targets from the row with the greatest lm, or
// nothing when it finds no row. The Teller and CS panels take any counter of
// their category; the grid takes Teller counters "1" to "5" (cells 0 to 4)
// and CS counters "A" to "E" (cells 5 to 9), whose cells the CS counters "1"
// to "5" take over, being read last. Failures go to the caller.
void MunculAntrianNya(CallBoard& board);
// The same for the rows of a given day ("YYYY/MM/DD"), as a tick that holds
// one day for all its statements reads them.
void MunculAntrianNya(CallBoard& board, const std::string& day);

} // namespace calls
