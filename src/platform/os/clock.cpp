/*
 * Reads the time of day as Qt's current local date and time and hands it out through a replaceable
 * Clock service.
 */
#include "platform/os/clock.h"

#include "platform/service.h"

namespace platform::os {
namespace {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace

const Clock& clock() { return *serviceSlot<Clock, SystemClock>(); }
std::shared_ptr<Clock> setClock(std::shared_ptr<Clock> c) { return replaceService<Clock, SystemClock>(std::move(c)); }

} // namespace platform::os
