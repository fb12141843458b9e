// The log line of a failed timer tick. What a tick swallows goes to standard
// error, but a failure that lasts (a database server that is down) would
// write its line at every tick, ten times a second for the keypad: a tick
// writes each distinct line once until it succeeds again.
#pragma once

#include <chrono>
#include <set>
#include <string>

namespace platform::os {

class TickLog {
public:
    // True when `message` has not come since the tick last succeeded; from
    // then on it counts as seen.
    bool first(const std::string& message);
    // Writes the line to standard error when it is the first of its kind.
    void failed(const std::string& line);
    // The tick ran through: the next failure is written again.
    void succeeded() { seen_.clear(); full_ = false; }

    // A tick that waited out another program's lock rests for a while, so
    // that the one thread also serves the screen while the lock lasts.
    void restFor(std::chrono::steady_clock::duration d) { restUntil_ = std::chrono::steady_clock::now() + d; }
    bool resting() const { return std::chrono::steady_clock::now() < restUntil_; }

private:
    std::set<std::string> seen_;
    bool full_ = false;
    std::chrono::steady_clock::time_point restUntil_{};
};

// The log of one tick by its name ("Timer1_Timer of TestDesign"), for the run.
TickLog& tickLog(const std::string& tick);
// Forgets what every tick has written, and every rest (a new run; tests).
void resetTickLogs();

} // namespace platform::os
