/*
 * Joins the feature modules to the forms and adapts the forms to the interface that start-up works
 * with. attachAll registers the modules' handlers, while installBoardScreens wraps the same Forms
 * object in an adapter through which start-up finds, shows and unloads boards by form name.
 */
#include "app/program.h"

#include "app/callengine.h"
#include "app/exits.h"
#include "app/keypad.h"
#include "app/queue_startup.h"
#include "app/rate_startup.h"
#include "app/repair.h"
#include "app/unshown_forms.h"
#include "app/video_startup.h"
#include "boards/forms.h"
#include "boards/variants.h"
#include "panels/clock.h"
#include "panels/schedule.h"
#include "panels/video.h"
#include "startup/boardscreens.h"

namespace app {

using namespace boards;
namespace {

// Holds the forms by reference, so the Forms object has to outlive this adapter, which start-up
// may share. The code list is built once, at construction.
class FormScreens final : public startup::BoardScreens {
public:
    explicit FormScreens(Forms& forms) : forms_(forms)
    {
        // A row whose code is 0 or less gets no entry, so codes() does not offer that form to
        // start-up.
        for (const Variant& v : variants())
            if (v.code > 0)
                codes_.push_back({v.code, v.form, v.layout.width(), v.layout.height()});
    }
    const std::vector<startup::BoardCode>& codes() const override { return codes_; }
    const std::vector<std::string>& pointerClipForms() const override { return boards::pointerClipForms(); }
    void unload(const std::string& form) override { forms_.unload(form); }
    void showModal(const std::string& form) override { forms_.showModal(form); }
    QWidget* find(const std::string& form) override { return forms_.find(form); }

private:
    Forms& forms_;
    std::vector<startup::BoardCode> codes_;
};

} // namespace

void attachAll(Forms& forms)
{
    attachRateStartups(forms);
    attachQueueStartups(forms);
    attachVideoStartups(forms);
    attachCallEngine(forms);
    attachKeypad(forms);
    attachRepairScreen(forms);
    attachExits(forms);
    attachUnshownForms(forms);
    panels::attachClock(forms);
    panels::attachSchedule(forms);
    panels::attachVideo(forms);
}

std::shared_ptr<startup::BoardScreens> makeBoardScreens(Forms& forms) { return std::make_shared<FormScreens>(forms); }

void installBoardScreens(Forms& forms) { startup::setBoardScreens(makeBoardScreens(forms)); }

} // namespace app
