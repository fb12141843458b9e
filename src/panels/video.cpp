#include "panels/video.h"

#include "boards/boardform.h"
#include "boards/forms.h"
#include "boards/variants.h"
#include "database/shared.h"
#include "platform/db/db.h"
#include "platform/media/mediaplayer.h"
#include "platform/os/os.h"
#include "platform/os/ticklog.h"
#include "platform/ui/controls.h"
#include "platform/val.h"
#include "services/regional.h"
#include "settings/config.h"
#include "startup/videoupdate.h"

#include <QListWidget>

#include <cmath>
#include <exception>

namespace panels {

namespace {

// Looks at the length (one each 100 ms) before an entry that never tells
// its length is given up: five seconds.
constexpr int kLengthLooks = 50;

// The boards that carry the notice "File Video Tidak Ditemukan ".
bool hasVideoNotice(const boards::BoardForm& form)
{
    return form.variant() && form.variant()->videoNotice;
}

QListWidget& list(boards::BoardForm& form, const char* name)
{
    auto* l = form.controlAs<QListWidget>(name);
    if (!l)
        throw boards::BoardError(form.formName() + " has no list " + name);
    return *l;
}

platform::media::MediaPlayer& player(boards::BoardForm& form)
{
    platform::media::MediaPlayer* p = form.mediaPlayer();
    if (!p)
        throw boards::BoardError(form.formName() + " has no MediaPlayer1");
    return *p;
}

int indexVideo(const boards::BoardForm& form) { return form.vars().value("IndexVideo", 0).toInt(); }

platform::os::TickLog& tickLogOf(const boards::BoardForm& form, const char* handler)
{
    return platform::os::tickLog(form.formName(), handler);
}

// What the playlist swallows: one line on standard error, each distinct line
// once until an entry plays again (a folder of files that never play would
// otherwise write a line a second).
void report(const boards::BoardForm& form, const std::string& what)
{
    tickLogOf(form, "video").failed(form.formName() + " video: " + what);
}

void reportFailure(const boards::BoardForm& form, const char* handler, const std::exception& e)
{
    tickLogOf(form, "video").failed(form.formName() + " video: " + handler + ": " + e.what(), e);
}

// The seconds left of the current entry are kept as a number; the text box
// shows them as the board writes numbers ("0,5"), and is never read back, so
// a length under a second is not lost to the decimal comma.
double secondsLeft(const boards::BoardForm& form) { return form.vars().value("DurasiVideo", 0.0).toDouble(); }

void setSecondsLeft(boards::BoardForm& form, double seconds)
{
    form.vars()["DurasiVideo"] = seconds;
    form.setText("TxtDurasiVideo", services::regional::formatDouble(seconds));
}

// The notice shows while the folder has nothing to play: no entry at all, or
// every entry given up one after the other since the last one that played.
void updateNotice(boards::BoardForm& form)
{
    if (!hasVideoNotice(form))
        return;
    const int entries = list(form, "List2").count();
    form.setControlVisible("PictError", entries == 0 || form.vars().value("VideoSkips", 0).toInt() >= entries);
}

// The volume of setvol, when it has a row with a value. Its failures have a
// log of their own, cleared only by a read that succeeds: while the server is
// away every entry still plays, and each start would otherwise write the
// same line again.
void applyVolume(boards::BoardForm& form)
{
    database::Open_Rs5("Select volx From setvol");
    tickLogOf(form, "volume").succeeded();
    if (database::Rs5.eof())
        return;
    const platform::db::Value& volx = database::Rs5.field("volx");
    if (!volx)
        return;
    const double v = platform::val(*volx);
    player(form).setVolume(static_cast<int>(std::nearbyint(v)));
}

// Leaves the current entry to the countdown, whose next tick starts the
// next one: at most one entry a second, even when no file of the folder
// plays.
void armCountdown(boards::BoardForm& form)
{
    setSecondsLeft(form, 0);
    form.setTimerEnabled("TimerVideox", false);
    form.setTimerEnabled("TimerVideo", true);
}

// Counts the entries given up in a row; an entry that plays sets it to 0.
void countSkip(boards::BoardForm& form)
{
    form.vars()["VideoSkips"] = form.vars().value("VideoSkips", 0).toInt() + 1;
}

// Gives up the current entry, with one line on standard error saying why;
// the countdown's next tick goes on.
void giveUp(boards::BoardForm& form, const std::string& line)
{
    report(form, line);
    countSkip(form);
    armCountdown(form);
    updateNotice(form);
}

// The entry below the current one, or at the first entry a new pass.
void nextEntry(boards::BoardForm& form)
{
    const int index = indexVideo(form);
    if (index > 0) {
        form.vars()["IndexVideo"] = index - 1;
        Mainkan_Video(form);
    } else {
        Load_Video(form);
    }
}

// Skips an entry the player cannot play and starts the next one at once;
// when no entry of the list has played since the last one that did, the
// countdown goes on instead, one entry a second.
void skipEntry(boards::BoardForm& form, const std::string& why)
{
    const std::string line = "skipped " + player(form).url().toStdString() + ": " + why;
    if (form.vars().value("VideoSkips", 0).toInt() + 1 >= list(form, "List2").count()) {
        giveUp(form, line);
        return;
    }
    report(form, line);
    countSkip(form);
    form.setTimerEnabled("TimerVideox", false);
    form.setTimerEnabled("TimerVideo", false);
    nextEntry(form);
}

void startEntry(boards::BoardForm& form)
{
    const int index = indexVideo(form);
    QListWidget& paths = list(form, "List2");
    if (index < 0 || index >= paths.count())
        throw platform::db::AppError(platform::db::kErrSubscript, "Invalid property array index");
    platform::media::MediaPlayer& p = player(form);
    p.setUrl(paths.item(index)->text());
    p.play();
    form.vars()["VideoLooks"] = 0;
    // A database that fails for a moment costs the volume of this start, not
    // the entry: the volume refresh applies it within five seconds.
    try {
        applyVolume(form);
    } catch (const std::exception& e) {
        tickLogOf(form, "volume").failed(form.formName() + " video: reading the volume: " + e.what(), e);
    }
    // Every start waits for its length before the countdown runs again, also
    // the first entry of a new pass: a player that takes longer than the
    // countdown's next tick to tell the length (a sink that probes the
    // hardware as it starts) would otherwise have the entry passed over, and
    // a folder of one video would restart it every second, never drawn.
    form.setTimerEnabled("TimerVideo", false);
    form.setTimerEnabled("TimerVideox", true);
    setSecondsLeft(form, p.duration());
    updateNotice(form);
}

} // namespace

bool isVideoName(const QString& name)
{
    const QString last = name.right(4);
    return last == QLatin1String(".dat") || last == QLatin1String(".mov") || last == QLatin1String(".mp4") ||
           last == QLatin1String("mpeg") || last == QLatin1String(".avi");
}

void Load_Video(boards::BoardForm& form)
{
    const QString pathVideo = QString::fromStdString(
        platform::os::pathIgnoringCase(settings::programFolder(), "Video", platform::os::Kind::Folder));
    form.vars()["PathVideo"] = pathVideo;
    QListWidget& names = list(form, "List1");
    QListWidget& paths = list(form, "List2");
    names.clear();
    paths.clear();

    auto* files = form.controlAs<platform::ui::FileListBox>("File1");
    if (!files)
        throw boards::BoardError(form.formName() + " has no file list File1");
    files->setPath(pathVideo);
    for (int i = 0; i < files->count(); ++i) {
        const QString name = files->item(i)->text();
        if (!isVideoName(name))
            continue;
        names.addItem(name.left(name.size() - 4));
        paths.addItem(files->path() + "/" + name);
    }
    form.vars()["IndexVideo"] = names.count() - 1;

    if (paths.count() == 0) {
        // Nothing to play: the player is left empty and the countdown stays
        // on, so that the next tick lists the folder again.
        player(form).setUrl(QString());
        armCountdown(form);
        updateNotice(form);
        return;
    }
    Mainkan_Video(form);
}

void Mainkan_Video(boards::BoardForm& form)
{
    try {
        startEntry(form);
    } catch (const std::exception& e) {
        // Whatever failed, the countdown goes on to the next entry.
        giveUp(form, std::string("Mainkan_Video: ") + e.what());
    }
}

void TimerVideox_Timer(boards::BoardForm& form)
{
    try {
        platform::media::MediaPlayer& p = player(form);
        if (!p.failure().isEmpty()) {
            skipEntry(form, p.failure().toStdString());
        } else if (secondsLeft(form) != 0) {
            form.setTimerEnabled("TimerVideox", false);
            form.setTimerEnabled("TimerVideo", true);
            form.vars()["VideoSkips"] = 0;
            updateNotice(form);
            tickLogOf(form, "video").succeeded();
        } else {
            const int looks = form.vars().value("VideoLooks", 0).toInt() + 1;
            form.vars()["VideoLooks"] = looks;
            if (looks > kLengthLooks)
                skipEntry(form, "no length after " + std::to_string(kLengthLooks / 10) + " seconds");
            else
                setSecondsLeft(form, p.duration());
        }
    } catch (const std::exception& e) {
        reportFailure(form, "TimerVideox_Timer", e);
    }
}

void TimerVideo_Timer(boards::BoardForm& form)
{
    try {
        const double left = secondsLeft(form);
        if (left > 0) {
            setSecondsLeft(form, left - 1);
            return;
        }
        nextEntry(form);
    } catch (const std::exception& e) {
        reportFailure(form, "TimerVideo_Timer", e);
    }
}

void TimeVolume_Timer(boards::BoardForm& form)
{
    // Both steps run whatever the other did: a failed read still lets a
    // paused or ended video play on.
    try {
        applyVolume(form);
    } catch (const std::exception&) {
    }
    try {
        player(form).play();
    } catch (const std::exception&) {
    }
}

void TimerUpdateVideo_Timer(boards::BoardForm& form)
{
    // A tick that runs through lets the next outage be written again.
    auto& log = tickLogOf(form, "TimerUpdateVideo_Timer");
    try {
        // A missing settings row lasts until someone writes it: like a
        // failure, its line is written once until the tick runs through.
        if (startup::videoUpdateTick())
            log.succeeded();
        else
            log.failed(startup::kNoSettingsRowLine);
    } catch (const std::exception& e) {
        log.failed(form.formName() + " TimerUpdateVideo_Timer: " + e.what(), e);
    }
}

void attachVideo(boards::Forms& forms)
{
    for (const std::string& name : forms.formNames()) {
        const boards::Variant* v = boards::variantByForm(name);
        if (!v || !v->playsVideo())
            continue;
        forms.attach(name, "TimerVideox_Timer", [](boards::BoardForm& f) { TimerVideox_Timer(f); });
        forms.attach(name, "TimerVideo_Timer", [](boards::BoardForm& f) { TimerVideo_Timer(f); });
        forms.attach(name, "TimeVolume_Timer", [](boards::BoardForm& f) { TimeVolume_Timer(f); });
    }
    for (const boards::Variant& v : boards::variants())
        if (v.monthlyVideoUpdate)
            forms.attach(v.form, "TimerUpdateVideo_Timer", [](boards::BoardForm& f) { TimerUpdateVideo_Timer(f); });
}

} // namespace panels
