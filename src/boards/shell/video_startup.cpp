/*
 * Starts the boards built around a video and a list of recent calls. attachVideoStartups hooks
 * videoBoardFormLoad to each form in kBoards, which finds its row again by form name. The order is
 * placement, call list, then video, with the identity step before the list or after the video as
 * the row says.
 */
#include "boards/shell/video_startup.h"

#include "boards/boardform.h"
#include "boards/forms.h"
#include "boards/shell/callengine.h"
#include "boards/shell/startup_steps.h"
#include "calls/engine.h"
#include "panels/video.h"
#include "platform/os/clock.h"
#include "services/identity.h"

namespace boards {

namespace {

struct VideoBoard {
    const char* form;
    bool identityLast; // the older board sets its identity after the video
};

const VideoBoard kBoards[] = {
    {"TestDesignNoKursNew_1920_1080", false},
    {"TestDesignNoKursNew", false},
    {"TestDesignNoKurs1024", false},
    {"TestDesignNoKurs", true},
};

const VideoBoard* videoBoard(const std::string& form)
{
    for (const VideoBoard& b : kBoards)
        if (form == b.form)
            return &b;
    return nullptr;
}

} // namespace

void videoBoardFormLoad(Forms& forms, BoardForm& form)
{
    const VideoBoard* board = videoBoard(form.formName());
    if (!board)
        throw BoardError(form.formName() + " is not a video board");

    // Ends a second copy before any step touches the board or the database.
    endIfAnotherCopy(forms);
    runStartupSteps(form, [&] {
        services::Cek_Text();
        placeOnHallMonitor(form);
        // The place matters when a step fails: on TestDesignNoKurs, an exception from the call
        // list or the video leaves the identity unset, while the other boards already have theirs.
        if (!board->identityLast)
            services::Load_Identitas(form, true);
        // The recent-calls list, built by the same step the call tick
        // rebuilds it with.
        FormCallBoard callBoard(form);
        // The descriptor is used without a null test, so each form added to kBoards needs one in
        // the call engine.
        calls::callDescriptorFor(form.formName())->rebuild(callBoard, platform::os::clock().now().date());
        panels::Load_Video(form);
        if (board->identityLast)
            services::Load_Identitas(form, true);
    });
}

void attachVideoStartups(Forms& forms)
{
    for (const VideoBoard& b : kBoards)
        forms.attach(b.form, "Form_Load", [&forms](BoardForm& f) { videoBoardFormLoad(forms, f); });
}

} // namespace boards
