// The latest-call panels and the counter grid of the counter-grid boards,
// rebuilt from today's announced rows.
#pragma once

#include "calls/callboard.h"

#include <QDate>

namespace calls {

// MunculAntrianNya of the counter-grid boards: seventeen reads of the day's
// announced rows in a fixed order, each writing its targets from the row with
// the greatest lm, or nothing when it finds no row. The Teller and CS panels
// take any counter of their category; the grid takes Teller counters "1" to
// "5" (cells 0 to 4) and CS counters "A" to "E" (cells 5 to 9), whose cells
// the CS counters "1" to "5" take over, being read last. Reopens Rs3;
// failures go to the caller.
void MunculAntrianNyaGrid(CallBoard& board, const QDate& today);

// The panels and the cells it writes.
ControlRefs counterGridControls();

inline constexpr BoardStep kCounterGrid{MunculAntrianNyaGrid, counterGridControls};

} // namespace calls
