/*
 * Gives the boards' Form_Load handlers their common steps and catches what those steps throw, so
 * that a failed start-up still leaves a board on screen or hands it to repair.
 */
#include "boards/shell/startup_steps.h"

#include "boards/boardform.h"
#include "boards/forms.h"
#include "boards/shell/callengine.h"
#include "boards/variants.h"
#include "platform/db/db.h"
#include "platform/os/instance.h"
#include "platform/os/log.h"

#include <exception>

namespace boards {

void endIfAnotherCopy(Forms& forms)
{
    if (platform::os::instanceLock().anotherCopyRunning())
        forms.endProgram(0);
}

void placeOnHallMonitor(BoardForm& form)
{
    // A form without a variant goes to the left edge, at 0.
    const Variant* v = form.variant();
    form.placeTwips(v ? v->leftTwips : 0, 0);
}

void runStartupSteps(BoardForm& form, const std::function<void()>& steps)
{
    try {
        steps();
    } catch (const platform::db::AppError& e) {
        // Caught apart from other exceptions because its number decides between repair and a log
        // line.
        if (e.number() == platform::db::kErrDamagedTable) {
            enterRepairMode(form);
            return;
        }
        platform::os::logLine(form.formName() + " Form_Load: " + e.what());
    } catch (const std::exception& e) {
        // Something thrown that does not derive from std::exception is not caught and reaches the
        // caller.
        platform::os::logLine(form.formName() + " Form_Load: " + e.what());
    }
}

} // namespace boards
