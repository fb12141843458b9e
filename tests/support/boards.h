// Board forms in tests: loaded with their timers held (ticks are driven by
// hand), and all unloaded again after each test.
#pragma once

#include "boards/forms.h"

#include <QCoreApplication>
#include <QEvent>

namespace support {

inline boards::BoardForm& loadHeld(const std::string& name)
{
    auto& f = boards::forms().load(name);
    f.holdTimers();
    return f;
}

inline void unloadAllForms()
{
    for (const auto& name : boards::forms().formNames())
        if (boards::forms().find(name))
            boards::forms().unload(name);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace support
