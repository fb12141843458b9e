#include "services/pointerclip.h"

#include "platform/os/display.h"

#include <QWidget>

namespace services {

void Batasi_Mouse(std::int32_t mode, QWidget* form)
{
    try {
        if (mode == 1) {
            if (form && form->isVisible())
                platform::os::pointer().confine(static_cast<unsigned long>(form->winId()));
        } else if (mode == 2) {
            platform::os::pointer().release();
        }
    } catch (...) {
        // A pointer that cannot be confined or released changes nothing else.
    }
}

} // namespace services
