/*
 * Joins the separate parts of the board program on one Forms object: attachAll passes it to each
 * part's attach function, and installBoardScreens wraps it in an adapter so that start-up code can
 * drive the forms through its own interface.
 */
#include "boards/shell/program.h"

#include "boards/forms.h"
#include "boards/shell/callengine.h"
#include "boards/shell/exits.h"
#include "boards/shell/keypad.h"
#include "boards/shell/queue_startup.h"
#include "boards/shell/rate_startup.h"
#include "boards/shell/repair.h"
#include "boards/shell/unshown_forms.h"
#include "boards/shell/video_startup.h"
#include "panels/clock.h"
#include "panels/schedule.h"
#include "panels/video.h"
#include "startup/boardscreens.h"

namespace boards {
namespace {

// Forwards each request to Forms and owns nothing: start-up shares ownership of this adapter, but
// the Forms behind the reference must outlive it.
class FormScreens final : public startup::BoardScreens {
public:
    explicit FormScreens(Forms& forms) : forms_(forms) {}
    void unload(const std::string& form) override { forms_.unload(form); }
    void showModal(const std::string& form) override { forms_.showModal(form); }
    QWidget* find(const std::string& form) override { return forms_.find(form); }

private:
    Forms& forms_;
};

} // namespace

void attachAll(Forms& forms)
{
    attachRateStartups(forms);
    attachQueueStartups(forms);
    attachVideoStartups(forms);
    // The function itself is passed, not one reading of it, so the engine can ask for the time
    // whenever it needs it. A steady clock does not jump when the system time is changed.
    attachCallEngine(forms, std::chrono::steady_clock::now);
    attachKeypad(forms);
    attachRepairScreen(forms);
    attachExits(forms);
    attachUnshownForms(forms);
    panels::attachClock(forms);
    panels::attachSchedule(forms);
    panels::attachVideo(forms);
}

void installBoardScreens(Forms& forms) { startup::setBoardScreens(std::make_shared<FormScreens>(forms)); }

} // namespace boards
