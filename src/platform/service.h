// The board reaches the platform's services (sleeps, message boxes, process
// starts, the clock, the display) through replaceable instances, so that a
// test installs a recording double where real hardware cannot exist.
#pragma once

#include <memory>

namespace platform {

// The installed instance of Interface; Default serves until replaced.
template <class Interface, class Default> std::shared_ptr<Interface>& serviceSlot()
{
    static std::shared_ptr<Interface> instance = std::make_shared<Default>();
    return instance;
}

// The installed instance, shared: a thread beside the board's takes it when it
// starts, so that an instance installed in its place meanwhile (a test's
// double put back) neither races with the thread nor ends the one it uses.
template <class Interface, class Default> std::shared_ptr<Interface> heldService()
{
    return serviceSlot<Interface, Default>();
}

// Installs another instance and returns the one it replaces.
template <class Interface, class Default> std::shared_ptr<Interface> replaceService(std::shared_ptr<Interface> next)
{
    auto& slot = serviceSlot<Interface, Default>();
    auto old = slot;
    slot = std::move(next);
    return old;
}

} // namespace platform
