// The waiting counts: one line with today's waiting CS and Teller tickets.
#pragma once

#include "calls/callboard.h"

#include <QDate>

namespace calls {

enum class WaitingOrder {
    None,        // the board's tick writes no waiting counts
    CsFirst,     // "Antrian Menunggu (CS : 3, Teller : 12)" (video boards)
    TellerFirst, // "Antrian Menunggu (Teller : 12, CS : 3)" (counter-grid boards)
};

// The label of the waiting counts.
inline constexpr const char* kWaitingLabel = "LblWaiting";

// WaitingList: counts today's waiting ('0') tickets of 'CS' and of 'Teller'
// (both counts in one statement, on Rs2) and writes LblWaiting in the
// board's order. A failing count ends it before the label is written and
// goes to the caller; None counts nothing.
void WaitingList(CallBoard& board, WaitingOrder order, const QDate& today);

} // namespace calls
