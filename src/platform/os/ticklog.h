// The log line of a failed timer tick. What a tick swallows goes to standard
// error, but a failure that lasts (a database server that is down) would
// write its line at every tick, ten times a second for the keypad: a tick
// writes each distinct line once until it succeeds again.
#pragma once

#include <exception>
#include <set>
#include <string>

namespace platform::os {

class TickLog {
public:
    // True when `message` has not come since the tick last succeeded; from
    // then on it counts as seen.
    bool first(const std::string& message);
    // Writes "Display: <text>" to the log when it is the first of its kind.
    void failed(const std::string& text);
    // The same for a failure with its cause, unless the cause has been said
    // where it happened: a lost database connection and its return are said
    // once by the connection, not again by every tick that meets the outage.
    void failed(const std::string& text, const std::exception& cause);
    // The tick ran through: the next failure is written again.
    void succeeded() { seen_.clear(); full_ = false; }

private:
    std::set<std::string> seen_;
    bool full_ = false;
};

// The log of one tick of one owner (a board form, or a service such as
// "tickets"), for the run: tickLog(form.formName(), "Timer1_Timer").
TickLog& tickLog(const std::string& owner, const std::string& tick);
// Forgets what every tick has written (a new run; tests).
void resetTickLogs();

} // namespace platform::os
