// The once-a-second call poll: show a called ticket, speak it, mark it
// announced and store the day's count. One engine for every board, driven by
// a per-board descriptor: what differs between the boards is data in it.
#pragma once

#include "calls/callboard.h"
#include "calls/waiting.h"
#include "database/shared.h"

#include <QDate>

#include <string>
#include <vector>

namespace calls {

enum class CounterType { Teller, CS };

// A call box: the label of its counter text and the label of its number.
struct CallBox {
    std::string counterLabel;
    std::string numberLabel;
};
// The Teller box, or CS box `n` (1; the three-CS board has boxes 1 to 3).
CallBox callBox(CounterType type, int n = 1);

// How a board shows the call it handles (LblAntri is always written); the
// start-up of the rate boards fills the same boxes from the last served rows.
enum class Panels {
    Rate,         // 'CS' to the CS box, everything else to the Teller box
    ThreeCsBoxes, // as Rate, but a CS call goes to CS box 1, 2 or 3 by its counter
    QuickService, // a box per category, with category letters spoken and shown
    RecentList,   // element 0 of the recent-calls list CS/CS1: "<loket> - <ke>" and the number
    CalledOnly,   // nothing besides LblAntri: the panels follow the announced rows
    NameLine,     // as Rate, with the box's name line (nama) and its picture shown over the other's
};

// The call poll of one board; the board table holds one per board form.
struct CallDescriptor {
    Panels panels = Panels::Rate;
    // Step 0, before anything else: the waiting counts and their text order.
    WaitingOrder waiting = WaitingOrder::None;
    // Step 1: rows without a counter go back to waiting.
    bool reset = true;
    // The ordinary poll takes only rows whose counter is at or above '0' (as
    // text): a called row without a counter is never taken.
    bool ordinaryNeedsCounter = false;
    // A call is spoken when the pacing counter, raised at the start of the
    // tick, is at least this: 1 speaks on the tick that finds the call, 2 on
    // the next one.
    int forwardedSpeaksAt = 2;
    int ordinarySpeaksAt = 2;
    // Run after every close of an ordinary call (before its count), after the
    // close of a forwarded call when rebuildAfterForwarded, and at the end of
    // every tick that did not fail.
    BoardStep rebuild{};
    bool rebuildAfterForwarded = true;
};

// The four categories of the quick-service boards: the queue's loket, the
// box that shows it, its letter on the board and its spoken letter.
struct QuickCategory {
    const char* loket;
    const char* counterLabel;
    const char* numberLabel;
    const char* prefix;
    const char* panelLetter;
    const char* soundLetter;
};
const std::vector<QuickCategory>& quickCategories();

// Every control the call poll of a board reads or writes by name, with those
// of its rebuild step.
ControlRefs controlsUsed(const CallDescriptor& descriptor);

void Timer1_Timer(CallBoard& board, const CallDescriptor& descriptor);
void LblAntri_Change(CallBoard& board);

// Formats a text with "000" when it reads as a whole number; else unchanged.
std::string format000(const std::string& text);
// The leading number of a text, as the board reads counters (0 when none).
long long leadingNumber(const std::string& text);

// The file names (in Sound/) of one announcement, in playing order. `letter`
// is spoken after the queue-number words when `withLetter` is set.
std::vector<std::string> announcementFiles(const std::string& number, CounterType type, const std::string& counter,
                                           bool withLetter, const std::string& letter);

// Speaks one call and returns when the last sound has ended.
void Umumkan_Antrian(const std::string& number, CounterType type, const std::string& counter, bool withLetter = false,
                     const std::string& letter = "");

using database::queueDay;

} // namespace calls
