#include "boards/shell/startup_steps.h"

#include "boards/boardform.h"
#include "boards/forms.h"
#include "boards/shell/callengine.h"
#include "boards/variants.h"
#include "platform/db/db.h"
#include "platform/os/instance.h"

#include <exception>
#include <iostream>

namespace boards {

void endIfAnotherCopy(Forms& forms)
{
    if (platform::os::instanceLock().anotherCopyRunning())
        forms.endProgram(0);
}

void placeOnHallMonitor(BoardForm& form)
{
    const Variant* v = form.variant();
    form.placeTwips(v ? v->leftTwips : 0, 0);
}

void runStartupSteps(BoardForm& form, const std::function<void()>& steps)
{
    try {
        steps();
    } catch (const platform::db::AppError& e) {
        if (e.number() == platform::db::kErrDamagedTable) {
            enterRepairMode(form);
            return;
        }
        std::cerr << "Display: " << form.formName() << " Form_Load: " << e.what() << '\n';
    } catch (const std::exception& e) {
        std::cerr << "Display: " << form.formName() << " Form_Load: " << e.what() << '\n';
    }
}

} // namespace boards
