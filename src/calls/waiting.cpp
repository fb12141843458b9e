/*
 * Turns one count query over today's queue rows into the waiting label's text, replacing whatever
 * the shared Rs2 held, so it must not run while a caller still reads Rs2.
 */
#include "calls/waiting.h"

#include "calls/engine.h"
#include "database/shared.h"

namespace calls {

namespace {

std::string waitingLine(WaitingOrder order, long long cs, long long teller)
{
    const std::string c = std::to_string(cs);
    const std::string t = std::to_string(teller);
    if (order == WaitingOrder::TellerFirst)
        return "Antrian Menunggu (Teller : " + t + ", CS : " + c + ")";
    // Only CsFirst gets here, since WaitingList returns on None before building the line.
    return "Antrian Menunggu (CS : " + c + ", Teller : " + t + ")";
}

} // namespace

void WaitingList(CallBoard& board, WaitingOrder order, const QDate& today)
{
    if (order == WaitingOrder::None)
        return;
    // Both counts in one statement, each as its own count would give it.
    database::Open_Rs2("Select count(if(loket='CS', no_antri, NULL)) as CsNya, "
                       "count(if(loket='Teller', no_antri, NULL)) as TellerNya From t_antri Where ket='0' AND tgl='" +
                       queueDay(today) + "' AND loket IN ('CS', 'Teller')");
    const auto& rs = database::Rs2;
    // Without GROUP BY the counts come back as one row even when no ticket matches, so an empty
    // queue reads "0"; tickets whose no_antri is NULL are not counted.
    const long long cs = rs.eof() ? 0 : leadingNumber(rs.text("CsNya"));
    const long long teller = rs.eof() ? 0 : leadingNumber(rs.text("TellerNya"));
    board.setText(kWaitingLabel, waitingLine(order, cs, teller));
}

} // namespace calls
