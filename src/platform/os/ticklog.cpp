#include "platform/os/ticklog.h"

#include "platform/db/errors.h"
#include "platform/os/log.h"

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
        logLine("more failures of this tick are not written until it succeeds again");
        return false;
    }
    seen_.insert(message);
    return true;
}

void TickLog::failed(const std::string& text)
{
    if (first(text))
        logLine(text);
}

void TickLog::failed(const std::string& text, const std::exception& cause)
{
    if (!platform::db::alreadySaid(cause))
        failed(text);
}

TickLog& tickLog(const std::string& owner, const std::string& tick) { return logs()[owner + ' ' + tick]; }

void resetTickLogs() { logs().clear(); }

} // namespace platform::os
