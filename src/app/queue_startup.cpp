/*
 * Runs the Form_Load of two kinds of queue board, chosen by the start-up kind in the board's row.
 * Their loading work goes through runStartupSteps, so a step that throws skips those after it but
 * does not stop the form from loading.
 */
#include "app/queue_startup.h"

#include "app/boxes_and_logo.h"
#include "app/callengine.h"
#include "app/startup_steps.h"
#include "boards/boardform.h"
#include "boards/forms.h"
#include "boards/variants.h"
#include "calls/countergrid.h"
#include "platform/os/clock.h"
#include "services/identity.h"

namespace app {

using namespace boards;

void counterGridFormLoad(Forms& forms, BoardForm& form)
{
    endIfAnotherCopy(forms);
    runStartupSteps(form, [&] {
        services::Cek_Text();
        placeOnHallMonitor(form);
        loadIdentity(form, false);
        FormCallBoard board(form);
        calls::MunculAntrianNyaGrid(board, platform::os::clock().now().date());
    });
}

void nameLineFormLoad(Forms& forms, BoardForm& form)
{
    placeOnHallMonitor(form);
    endIfAnotherCopy(forms);
    runStartupSteps(form, [&] {
        loadLogo(form);
        services::Cek_Text();
        showLastServed(form);
        // A form without a row still gets its identity; the step is skipped only when a row exists
        // and switches it off.
        if (const Variant* v = form.variant(); !v || v->steps.identity)
            loadIdentity(form, true);
        readScheduleTimes(form, {.jingleRepeatsFromTable = true, .greetingsFromTable = true, .skipsMissingTimes = true});
    });
}

void attachQueueStartups(Forms& forms)
{
    // The handlers capture forms by reference, so it must live as long as they can be called.
    for (const Variant& v : variants()) {
        if (v.startup() == StartupKind::CounterGrid)
            forms.attach(v.form, "Form_Load", [&forms](BoardForm& f) { counterGridFormLoad(forms, f); });
        else if (v.startup() == StartupKind::NameLine)
            forms.attach(v.form, "Form_Load", [&forms](BoardForm& f) { nameLineFormLoad(forms, f); });
    }
}

} // namespace app
