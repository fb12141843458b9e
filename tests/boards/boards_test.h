// Shared by the board tests: a Qt application and a clean set of forms.
#pragma once

#include "boards/forms.h"
#include "support/app.h"

#include <QApplication>
#include <QCoreApplication>

namespace boardstest {

inline void ensureApp() { support::application(); }

// Deletes what unload() left for the event loop.
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Unloads every form and gives every form back its own handlers only.
inline void resetForms()
{
    auto& f = boards::forms();
    for (const auto& name : f.formNames()) {
        f.resetHandlers(name);
        f.unload(name);
    }
    flushDeletes();
}

} // namespace boardstest
