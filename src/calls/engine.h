// The once-a-second call poll: show a called ticket, speak it on the next
// tick, mark it announced and store the day's count. One engine for every
// board, driven by a per-board descriptor.
#pragma once

#include "calls/callboard.h"

#include <string>
#include <vector>

namespace calls {

// How a board shows a call.
enum class Panels {
    Rate,         // 'CS' to the CS box, everything else to the Teller box
    ThreeCsBoxes, // as Rate, but a CS call goes to CS box 1, 2 or 3 by its counter
    QuickService, // a box per category, with category letters spoken and shown
};

struct CallDescriptor {
    const char* form;
    Panels panels;
};

// The descriptor of a board form, or nullptr when the form has no such engine.
const CallDescriptor* callDescriptorFor(const std::string& form);

enum class CounterType { Teller, CS };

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

// The full path of a sound file in the program folder's Sound/, found
// ignoring letter case; "" when missing or when the name would leave Sound/.
std::string soundPath(const std::string& name);

} // namespace calls
