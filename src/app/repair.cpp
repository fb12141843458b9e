#include "app/repair.h"

#include "boards/forms.h"
#include "database/shared.h"
#include "platform/db/db.h"
#include "platform/os/log.h"
#include "platform/os/os.h"

#include <QProgressBar>

#include <atomic>
#include <map>
#include <memory>
#include <thread>

namespace app {

using namespace boards;
namespace {

// Set while a repair cycle runs, so that each entry into repair mode starts
// its bar from 0 and a second damaged table in one run is repaired too.
constexpr const char* kCycle = "RepairCycle";

// The repair step of one board's cycle, running beside the board's thread.
// That thread only reads `ended`; the rest is written before it is set.
struct RepairStep {
    std::atomic<bool> ended{false};
    std::string failure;
    bool failureSaid = false; // the connection has said it (a lost or silent server)
};

// The step under way or ended but not yet taken up, by the board's form name.
std::map<std::string, std::shared_ptr<RepairStep>> steps;

// Repairs the queue and print tables and sets the repair flag, on a thread
// beside the board's, each statement on a connection of its own: a repair of
// years of rows takes seconds, and a server that stops answering meanwhile
// may hold it for minutes, while the clock, the running text, the video and
// the keypad go on. The keypad and print ticks meet the tables' lock meanwhile
// as any lock, waiting at most the session's lock wait. The thread touches no
// control of the board and takes all it uses when it starts, on the board's
// thread: the settings (read into the upkeep), the sleeper installed then and
// its step. It is detached, so that nothing on the board's thread ever waits
// for it; it ends on its own once its statements have, also when its step was
// dropped meanwhile. Throws when the thread cannot start (no threads or
// memory left).
std::shared_ptr<RepairStep> startRepairStep()
{
    auto step = std::make_shared<RepairStep>();
    std::thread([step, upkeep = database::Upkeep(), sleeper = platform::os::heldSleeper()] {
        try {
            upkeep.repairTable("t_antri");
            sleeper->sleep(2000);
            upkeep.repairTable("tprint");
            upkeep.execute("Update cek_error Set jmlh_error='1'");
        } catch (const std::exception& e) {
            step->failure = e.what();
            step->failureSaid = platform::db::alreadySaid(e);
        } catch (...) {
            step->failure = "an unknown failure";
        }
        step->ended.store(true, std::memory_order_release);
    }).detach();
    return step;
}

void sayFailure(const std::string& failure)
{
    platform::os::logLine("the repair of the queue tables failed: " + failure);
}

// Whether the repair step of the board's cycle has ended: it starts at the
// first call, and every later call asks whether it is over. A step that
// cannot start has failed, and so has ended. Either way a failed step is said
// once, and the cycle still runs to its end and lets the poll try again.
bool repairStepEnded(const BoardForm& form)
{
    const auto found = steps.find(form.formName());
    if (found == steps.end()) {
        try {
            auto& place = steps[form.formName()]; // made before the thread starts
            place = startRepairStep();
            return false;
        } catch (const std::exception& e) {
            steps.erase(form.formName()); // the empty place of a step that never started
            sayFailure(std::string("its thread could not start (") + e.what() + ")");
            return true;
        }
    }
    const RepairStep& step = *found->second;
    if (!step.ended.load(std::memory_order_acquire))
        return false;
    if (!step.failure.empty() && !step.failureSaid)
        sayFailure(step.failure);
    steps.erase(found);
    return true;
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
        // A step left by an earlier load of the form, unloaded during its
        // repair, is not this cycle's: its result is not taken for this
        // cycle's repair. Its thread runs on to its end unheard.
        steps.erase(form.formName());
    }
    // Half-way the bar holds until the repair step beside the board's thread
    // has ended; the timer's ticks meanwhile only ask.
    if (bar->value() == 50 && !repairStepEnded(form))
        return;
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
