#include "boards/shell/video_startup.h"

#include "boards/boardform.h"
#include "boards/forms.h"
#include "boards/shell/callengine.h"
#include "boards/shell/startup_steps.h"
#include "calls/recentcalls.h"
#include "panels/video.h"
#include "platform/os/clock.h"
#include "services/identitas.h"

namespace boards {

namespace {

struct VideoBoard {
    const char* form;
    calls::BoardStep list; // the board's MunculAntrianNya
    bool identityLast;     // the older board sets its identity after the video
};

const VideoBoard kBoards[] = {
    {"TestDesignNoKursNew_1920_1080", calls::MunculAntrianNya, false},
    {"TestDesignNoKursNew", calls::MunculAntrianNya, false},
    {"TestDesignNoKurs1024", calls::MunculAntrianNya, false},
    {"TestDesignNoKurs", calls::MunculAntrianNyaOlder, true},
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

    endIfAnotherCopy(forms);
    runStartupSteps(form, [&] {
        services::Cek_Text();
        const Variant* v = form.variant();
        form.placeTwips(v ? v->leftTwips : 0, 0);
        if (!board->identityLast)
            services::Load_Identitas(form, true);
        FormCallBoard calls(form);
        board->list(calls, platform::os::clock().now().date());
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
