#include "boards/shell/queue_startup.h"

#include "boards/boardform.h"
#include "boards/forms.h"
#include "boards/shell/boxes_and_logo.h"
#include "boards/shell/callengine.h"
#include "boards/shell/startup_steps.h"
#include "boards/variants.h"
#include "calls/countergrid.h"
#include "database/shared.h"
#include "platform/os/clock.h"
#include "services/identity.h"
#include "services/regional.h"

namespace boards {

namespace {

// A time column of the first row of Rs4 as "HH:MM" into a label. A NULL (or
// a value that is no time of day) has no text to show: the label keeps its
// design text and the start-up goes on.
void showTime(BoardForm& form, const char* label, const char* column)
{
    const platform::db::Value& v = database::Rs4.field(column);
    if (!v)
        return;
    const QTime t = services::regional::parseServerTime(*v);
    if (t.isValid())
        form.setText(label, services::regional::formatTimeHM(t));
}

// The hidden schedule labels of the 1024x768 boards, and the jingle's repeat
// count in TimeJingle's Tag, from the first rows of the settings tables.
void readScheduleTimes(BoardForm& form)
{
    auto& rs = database::Rs4;
    database::Open_Rs4("Select * From t_jingle");
    if (!rs.eof()) {
        showTime(form, "LblJingle", "jinglex");
        if (const platform::db::Value& count = rs.field("jmlh"))
            form.setTag("TimeJingle", QString::fromStdString(*count));
    }
    database::Open_Rs4("Select * From t_mars");
    if (!rs.eof())
        showTime(form, "LblMars", "marsx");
    database::Open_Rs4("Select * From t_greeting");
    if (!rs.eof()) {
        showTime(form, "LblSiang", "siang");
        showTime(form, "LblSiang2", "siang2");
        showTime(form, "LblSore", "sore");
    }
}

} // namespace

void counterGridFormLoad(Forms& forms, BoardForm& form)
{
    endIfAnotherCopy(forms);
    runStartupSteps(form, [&] {
        services::Cek_Text();
        placeOnHallMonitor(form);
        services::Load_Identitas(form, false);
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
        // FDisplay2 has no identity step: its hidden branch boxes and its
        // running text keep their design contents.
        if (form.formName() != "FDisplay2")
            services::Load_Identitas(form, true);
        readScheduleTimes(form);
    });
}

void attachQueueStartups(Forms& forms)
{
    for (const Variant& v : variants()) {
        if (v.family == Family::CounterGrid)
            forms.attach(v.form, "Form_Load", [&forms](BoardForm& f) { counterGridFormLoad(forms, f); });
        else if (v.family == Family::NameLine)
            forms.attach(v.form, "Form_Load", [&forms](BoardForm& f) { nameLineFormLoad(forms, f); });
    }
}

} // namespace boards
