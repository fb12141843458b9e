#include "panels/schedule.h"

#include "boards/boardform.h"
#include "boards/forms.h"
#include "boards/variants.h"
#include "calls/engine.h"
#include "platform/os/clock.h"
#include "services/mp3.h"
#include "services/regional.h"
#include "settings/config.h"

#include <QScrollBar>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace panels {
namespace {

// The row of a board form that carries the schedule; nullptr for the others.
const boards::Variant* scheduleOf(const std::string& form)
{
    const boards::Variant* v = boards::variantByForm(form);
    return v && v->hasSchedule() ? v : nullptr;
}

constexpr const char* kJingleFile = "song.mp3";
constexpr const char* kAnthemFile = "MarsORQ.mp3";

// A counter held as text in a Tag: a text that is no number counts as 0.
long long counter(const QString& text) { return calls::leadingNumber(text.toStdString()); }

// Starts one sound; `label` is the schedule label that matched.
void startSound(boards::BoardForm& form, const std::string& label, const char* file)
{
    services::MP3Class& mp3 = services::MP3();
    mp3.MP3Stop();
    // A missing file keeps its own name, so that the player reports it.
    mp3.MP3File = settings::soundFile(file, settings::IfMissing::AsWritten);
    mp3.MP3Play();
    const std::optional<double> length = mp3.MP3DurationInSec();
    form.setTag(label, length ? services::regional::formatDouble(*length) : QString());
    if (label == "LblJingle")
        form.setTimerEnabled("TimeJingle", true);
    // Nothing reads this copy of the length; it is kept within the scroll
    // bar's 16-bit range.
    const double again = mp3.MP3DurationInSec().value_or(0);
    if (auto* bar = form.controlAs<QScrollBar>("HScroll1"))
        bar->setMaximum(static_cast<int>(std::clamp(again, 0.0, double(std::numeric_limits<std::int16_t>::max()))));
}

// One play of the jingle when a repeat is left; false when none is.
bool playJingleRepeat(boards::BoardForm& form)
{
    const long long left = counter(form.tag("TimeJingle"));
    if (left <= 0)
        return false;
    form.setTag("TimeJingle", QString::number(left - 1));
    startSound(form, "LblJingle", kJingleFile);
    return true;
}

} // namespace

QString weekdayKey(const QDate& date) { return services::regional::weekdayName(date).left(3).toUpper(); }

Greetings greetingsFor(const QString& key)
{
    const bool friday = key == "FRI" || key == "JUM";
    const bool yDay = friday || key == "MON" || key == "SEN" || key == "WED" || key == "RAB";
    if (!yDay)
        return {"Siangx1.mp3", "Siangx2.mp3", "Sorex.mp3"};
    return {"Siangy1.mp3", "Siangy2.mp3", friday ? "Sore-Jumat.mp3" : "Sorey.mp3"};
}

void LblJam2_Change(boards::BoardForm& form)
{
    const boards::Variant* board = scheduleOf(form.formName());
    if (!board)
        return;
    const QString now = form.text("LblJam2");
    if (now == form.text("LblJingle") && !playJingleRepeat(form))
        form.setTimerEnabled("TimeJingle", false);
    // Each entry is tested on its own: entries of one minute all start, and
    // as each start stops the one before, the last one is heard.
    const Greetings greetings = greetingsFor(weekdayKey(platform::os::clock().now().date()));
    if (now == form.text("LblMars"))
        startSound(form, "LblMars", kAnthemFile);
    if (board->scheduleSkipsGreetings)
        return;
    if (now == form.text("LblSiang"))
        startSound(form, "LblSiang", greetings.siang);
    if (now == form.text("LblSiang2"))
        startSound(form, "LblSiang2", greetings.siang2);
    if (now == form.text("LblSore"))
        startSound(form, "LblSore", greetings.sore);
}

void TimeJingle_Timer(boards::BoardForm& form)
{
    const long long secondsLeft = counter(form.tag("LblJingle"));
    if (secondsLeft > 0) {
        form.setTag("LblJingle", QString::number(secondsLeft - 1));
        return;
    }
    if (!playJingleRepeat(form))
        form.setTimerEnabled("TimeJingle", false);
}

void attachSchedule(boards::Forms& forms)
{
    for (const boards::Variant& v : boards::variants()) {
        if (!v.hasSchedule())
            continue;
        forms.attach(v.form, "LblJam2_Change", [](boards::BoardForm& f) { LblJam2_Change(f); });
        forms.attach(v.form, "TimeJingle_Timer", [](boards::BoardForm& f) { TimeJingle_Timer(f); });
    }
}

} // namespace panels
