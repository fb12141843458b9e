/*
 * Attaches one Form_Load handler to the video variants; when it runs, it places the window inside
 * the shared start-up steps, then rebuilds the call list and loads the video, with the identity
 * loaded before both or after both, as the variant's steps say.
 */
#include "app/video_startup.h"

#include "app/callengine.h"
#include "app/startup_steps.h"
#include "boards/boardform.h"
#include "boards/forms.h"
#include "boards/variants.h"
#include "calls/engine.h"
#include "panels/video.h"
#include "platform/os/clock.h"
#include "services/identity.h"

namespace app {

using namespace boards;

void videoBoardFormLoad(Forms& forms, BoardForm& form)
{
    // Checked before anything runs, because the body below dereferences board->call without a
    // further test.
    const Variant* board = form.variant();
    if (!board || board->startup() != StartupKind::Video || !board->call)
        throw BoardError(form.formName() + " is not a video board");

    endIfAnotherCopy(forms);
    runStartupSteps(form, [&] {
        services::Cek_Text();
        placeOnHallMonitor(form);
        if (!board->steps.identityAfterVideo)
            loadIdentity(form, true);
        // The recent-calls list, built by the same step the call tick
        // rebuilds it with.
        FormCallBoard callBoard(form);
        board->call->rebuild(callBoard, platform::os::clock().now().date());
        panels::Load_Video(form);
        if (board->steps.identityAfterVideo)
            loadIdentity(form, true);
    });
}

void attachVideoStartups(Forms& forms)
{
    // The handler keeps a reference to `forms`, so the registry must outlive it.
    for (const Variant& v : variants())
        if (v.startup() == StartupKind::Video)
            forms.attach(v.form, "Form_Load", [&forms](BoardForm& f) { videoBoardFormLoad(forms, f); });
}

} // namespace app
