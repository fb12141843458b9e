#include "app/repair.h"

#include "boards/forms.h"
#include "database/shared.h"
#include "platform/os/log.h"
#include "platform/os/os.h"

#include <QProgressBar>

namespace app {

using namespace boards;
namespace {

// Set while a repair cycle runs, so that each entry into repair mode starts
// its bar from 0 and a second damaged table in one run is repaired too.
constexpr const char* kCycle = "RepairCycle";

void repairTables()
{
    try {
        database::Repair_Table("t_antri");
        platform::os::sleeper().sleep(2000);
        database::Repair_Table("tprint");
        database::Exec_SQL("Update cek_error Set jmlh_error='1'");
    } catch (const std::exception& e) {
        // The cycle still runs to its end and lets the poll try again.
        platform::os::logLine(std::string("the repair of the queue tables failed: ") + e.what());
    }
}

void finish(BoardForm& form, const std::string& timer)
{
    form.setTimerEnabled(timer, false);
    form.setTimerEnabled("Timer1", true);
    form.setControlVisible("PicError", false);
    form.vars().remove(kCycle);
}

} // namespace

void repairTick(BoardForm& form)
{
    const Variant* v = form.variant();
    if (!v || v->repairTimer().empty())
        return;
    const std::string timer = v->repairTimer();
    QProgressBar* bar = form.progressBar();
    if (!bar) {
        platform::os::logLine(form.formName() + " has no repair progress bar");
        finish(form, timer);
        return;
    }
    if (!form.vars().value(kCycle).toBool()) {
        form.vars().insert(kCycle, true);
        bar->setValue(0);
    }
    if (bar->value() == 50) {
        form.setTimerEnabled(timer, false);
        repairTables();
        form.setTimerEnabled(timer, true);
    }
    if (bar->value() < 100)
        bar->setValue(bar->value() + 1);
    if (bar->value() == 100)
        finish(form, timer);
}

void attachRepairScreen(Forms& forms)
{
    for (const auto& v : variants())
        if (!v.repairTimer().empty())
            forms.attach(v.form, v.repairTimer() + "_Timer", repairTick);
}

} // namespace app
