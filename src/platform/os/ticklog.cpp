#include "platform/os/ticklog.h"

#include <iostream>
#include <map>

namespace platform::os {
namespace {

// Failures whose text changes every time (a number in it) must not pile up
// for months: past this many, a tick writes nothing new until it succeeds.
constexpr std::size_t kMostRemembered = 32;

std::map<std::string, TickLog>& logs()
{
    static std::map<std::string, TickLog> all;
    return all;
}

} // namespace

bool TickLog::first(const std::string& message)
{
    if (seen_.count(message) || full_)
        return false;
    if (seen_.size() == kMostRemembered) {
        full_ = true;
        std::cerr << "Display: more failures of this tick are not written until it succeeds again\n";
        return false;
    }
    seen_.insert(message);
    return true;
}

void TickLog::failed(const std::string& line)
{
    if (first(line))
        std::cerr << line << '\n';
}

TickLog& tickLog(const std::string& tick) { return logs()[tick]; }

void resetTickLogs() { logs().clear(); }

} // namespace platform::os
