// The recent-calls list of the video boards: four rows (CS and CS1, elements
// 0 to 3), the counters that announced a call most recently today, newest
// first, each with the last number it announced.
#pragma once

#include "calls/callboard.h"

#include <QDate>

#include <string>

namespace calls {

// MunculAntrianNya of the video boards: the counters (grouped by nama) with
// today's announced rows, by their newest lm; the latest call of each of the
// first four goes into its row ("CS - " + ke for a name starting with "C",
// else "Teller - " + ke, and the number), the rows below the last one shown
// read "-". With no announced row today nothing changes. Reopens Rs3 and
// Rs2; failures go to the caller.
void MunculAntrianNya(CallBoard& board, const QDate& today);

// The older one-query list of the video board that no code selects: per counter the largest
// number announced today with its category and counter ("<loket> - <ke>"),
// newest first, at most four rows; LblAntri ends with the last row's
// number. Rows the result does not reach keep their texts. Reopens Rs2.
void MunculAntrianNyaOlder(CallBoard& board, const QDate& today);

// Writes one row of the list: its counter text and its number.
void writeRecentCallsRow(CallBoard& board, int row, const std::string& counter, const std::string& number);

// What each of them writes: the four rows of CS and CS1 (the older one also
// LblAntri).
ControlRefs recentCallsControls();
ControlRefs olderRecentCallsControls();

inline constexpr BoardStep kRecentCalls{MunculAntrianNya, recentCallsControls};
inline constexpr BoardStep kOlderRecentCalls{MunculAntrianNyaOlder, olderRecentCallsControls};

} // namespace calls
