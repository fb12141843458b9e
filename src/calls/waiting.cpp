#include "calls/waiting.h"

#include "calls/engine.h"
#include "startup/module1.h"

namespace calls {

namespace {

// The count of today's waiting tickets of one category, on Rs2.
long long waitingOf(const std::string& loket, const std::string& day)
{
    startup::Open_Rs2("Select count(no_antri) as WaitingNya From t_antri Where ket='0' AND tgl='" + day +
                      "' AND loket='" + loket + "'");
    return startup::Rs2.eof() ? 0 : leadingNumber(startup::Rs2.text("WaitingNya"));
}

} // namespace

std::string waitingLine(WaitingOrder order, long long cs, long long teller)
{
    const std::string c = std::to_string(cs);
    const std::string t = std::to_string(teller);
    if (order == WaitingOrder::TellerFirst)
        return "Antrian Menunggu (Teller : " + t + ", CS : " + c + ")";
    return "Antrian Menunggu (CS : " + c + ", Teller : " + t + ")";
}

void WaitingList(CallBoard& board, WaitingOrder order, const QDate& today)
{
    if (order == WaitingOrder::None)
        return;
    const std::string day = queueDay(today);
    const long long cs = waitingOf("CS", day);
    const long long teller = waitingOf("Teller", day);
    board.setText("LblWaiting", waitingLine(order, cs, teller));
}

} // namespace calls
