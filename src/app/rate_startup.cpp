/*
 * Runs the Form_Load of the boards with the rate panel as one fixed sequence, with the differences
 * between boards read from their rows. The call panels are filled according to the row's panel
 * kind, and the rotation limit and schedule labels come last. A failing step therefore costs the
 * board the steps behind it.
 */
#include "app/rate_startup.h"

#include "app/boxes_and_logo.h"
#include "app/startup_steps.h"
#include "boards/boardform.h"
#include "boards/forms.h"
#include "boards/variants.h"
#include "calls/engine.h"
#include "database/shared.h"
#include "panels/ratepanels.h"
#include "panels/video.h"
#include "platform/db/db.h"
#include "platform/val.h"
#include "services/identity.h"

namespace app {

using namespace boards;

namespace {

// Today's last served numbers in the call boxes the board's call poll writes.
void showCallPanels(BoardForm& form, calls::Panels panels)
{
    switch (panels) {
    case calls::Panels::QuickService:
        for (const calls::QuickCategory& q : calls::quickCategories())
            showLastServedBox(form, q.loket, q.counterLabel, q.prefix, q.numberLabel, q.panelLetter);
        return;
    case calls::Panels::ThreeCsBoxes: {
        const calls::CallBox teller = calls::callBox(calls::CounterType::Teller);
        showLastServedBox(form, "Teller", teller.counterLabel, "Teller - ", teller.numberLabel);
        // The extra condition narrows each box to its own counter: the second pass adds AND ke='2'
        // to the lookup.
        for (int counter = 1; counter <= 3; ++counter) {
            const calls::CallBox cs = calls::callBox(calls::CounterType::CS, counter);
            showLastServedBox(form, "CS", cs.counterLabel, "CS - ", cs.numberLabel, {},
                              " AND ke='" + std::to_string(counter) + "'");
        }
        return;
    }
    default:
        showLastServed(form);
        return;
    }
}

// The rotation limit of the rate panel, from t_display.kursx.
void readRotationLimit(BoardForm& form)
{
    database::Open_Rs5("Select * From t_display");
    const platform::db::Value kursx = database::Rs5.field("kursx");
    // A NULL kursx counts as 0 and gives the limit 30; only a value that reads as exactly 1 gives
    // 40.
    const double k = kursx ? platform::val(*kursx) : 0;
    form.vars()["BatasTab"] = k == 1 ? 40 : 30;
}

} // namespace

void rateBoardFormLoad(Forms& forms, BoardForm& form)
{
    const Variant* board = form.variant();
    // Checked outside runStartupSteps, so this error reaches the caller instead of being logged
    // there. The steps below rely on it when they dereference board->call.
    if (!board || board->startup() != StartupKind::Rate || !board->call)
        throw BoardError(form.formName() + " is not a rate board");

    endIfAnotherCopy(forms);
    runStartupSteps(form, [&] {
        // An unreadable picture is passed over unless the row makes it fatal to the start-up;
        // other exceptions from the logo step go on to runStartupSteps either way.
        try {
            loadLogo(form);
        } catch (const InvalidPicture&) {
            if (board->steps.unreadableLogoEnds)
                throw;
        }
        services::Cek_Text();
        placeOnHallMonitor(form);
        panels::Load_Bunga_Simpanan(form);
        showCallPanels(form, board->call->panels);
        panels::fillExchangeRates(form);
        panels::Load_Video(form);
        // Reached only when the video step has returned, so an earlier failure leaves these forms
        // open.
        if (const FormList* others = board->steps.unloadsAfterVideo)
            for (const std::string& other : *others)
                forms.unload(other);
        loadIdentity(form, true);
        readRotationLimit(form);
        // Follows the identity step, so a row in t_jingle replaces a jingle time that step may
        // have put in this board's LblJingle.
        readScheduleTimes(form, {.jingleRepeatsFromTable = false, .greetingsFromTable = false, .skipsMissingTimes = false});
    });
}

void attachRateStartups(Forms& forms)
{
    for (const Variant& v : variants())
        if (v.startup() == StartupKind::Rate)
            forms.attach(v.form, "Form_Load", [&forms](BoardForm& f) { rateBoardFormLoad(forms, f); });
}

} // namespace app
