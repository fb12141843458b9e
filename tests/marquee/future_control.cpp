// A control library built for a later control interface than the board's:
// its factory refuses every version this board can ask for.
#include "platform/com/control.h"

extern "C" __attribute__((visibility("default"))) platform::com::Control* future_create_control(int interfaceVersion,
                                                                                                QWidget*)
{
    if (interfaceVersion <= platform::com::kControlInterfaceVersion)
        return nullptr;
    throw platform::com::ControlError("no board speaks this interface version yet");
}
