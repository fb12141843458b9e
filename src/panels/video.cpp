#include "panels/video.h"

#include "boards/boardform.h"
#include "boards/forms.h"
#include "boards/mediaplayer.h"
#include "boards/variants.h"
#include "database/shared.h"
#include "platform/db/db.h"
#include "platform/os/ticklog.h"
#include "platform/ui/controls.h"
#include "services/regional.h"
#include "startup/config.h"
#include "startup/videoupdate.h"

#include <QListWidget>

#include <cmath>
#include <exception>

namespace panels {

namespace {

// The two boards that carry the notice "File Video Tidak Ditemukan ".
bool hasVideoNotice(const boards::BoardForm& form)
{
    return form.formName() == "TestDesign" || form.formName() == "TestDesign_1920_1080";
}

QListWidget& list(boards::BoardForm& form, const char* name)
{
    auto* l = form.controlAs<QListWidget>(name);
    if (!l)
        throw boards::BoardError(form.formName() + " has no list " + name);
    return *l;
}

boards::MediaPlayer& player(boards::BoardForm& form)
{
    boards::MediaPlayer* p = form.mediaPlayer();
    if (!p)
        throw boards::BoardError(form.formName() + " has no MediaPlayer1");
    return *p;
}

int indexVideo(const boards::BoardForm& form) { return form.vars().value("IndexVideo", 0).toInt(); }

platform::os::TickLog& tickLogOf(const boards::BoardForm& form, const char* handler)
{
    return platform::os::tickLog(form.formName() + ' ' + handler);
}

void logTick(const boards::BoardForm& form, const char* handler, const std::exception& e)
{
    tickLogOf(form, handler).failed("Display: " + form.formName() + ' ' + handler + ": " + e.what());
}

// The volume of setvol, when it has a row.
void applyVolume(boards::BoardForm& form)
{
    database::Open_Rs5("Select volx From setvol");
    if (database::Rs5.eof())
        return;
    const double v = boards::leadingNumber(QString::fromStdString(database::Rs5.text("volx")));
    player(form).setVolume(static_cast<int>(std::nearbyint(v)));
}

void writeDuration(boards::BoardForm& form)
{
    form.setText("TxtDurasiVideo", services::regional::formatDouble(player(form).duration()));
}

void startEntry(boards::BoardForm& form)
{
    const int index = indexVideo(form);
    QListWidget& paths = list(form, "List2");
    if (index < 0 || index >= paths.count())
        throw platform::db::AppError(9, "Invalid property array index");
    boards::MediaPlayer& p = player(form);
    p.setUrl(paths.item(index)->text());
    p.play();
    applyVolume(form);
    form.setTimerEnabled("TimerVideox", true);
    writeDuration(form);
    // Videos have come into a folder that was empty: the notice of the empty
    // playlist has done its work.
    if (form.vars().value("VideoNoticeEmpty").toBool()) {
        form.setControlVisible("PictError", false);
        form.vars().remove("VideoNoticeEmpty");
    }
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
    const QString pathVideo = QString::fromStdString(startup::programFolder()) + "/Video";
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
        form.setTimerEnabled("TimerVideox", false);
        form.setTimerEnabled("TimerVideo", true);
        if (hasVideoNotice(form)) {
            form.setControlVisible("PictError", true);
            form.vars()["VideoNoticeEmpty"] = true;
        }
        return;
    }
    Mainkan_Video(form);
}

void Mainkan_Video(boards::BoardForm& form)
{
    if (!hasVideoNotice(form)) {
        startEntry(form);
        return;
    }
    try {
        startEntry(form);
        tickLogOf(form, "Mainkan_Video").succeeded();
    } catch (const std::exception& e) {
        form.setControlVisible("PictError", true);
        form.vars().remove("VideoNoticeEmpty");
        logTick(form, "Mainkan_Video", e);
    }
}

void TimerVideox_Timer(boards::BoardForm& form)
{
    try {
        if (boards::leadingNumber(form.text("TxtDurasiVideo")) != 0) {
            form.setTimerEnabled("TimerVideox", false);
            form.setTimerEnabled("TimerVideo", true);
        } else {
            writeDuration(form);
        }
        tickLogOf(form, "TimerVideox_Timer").succeeded();
    } catch (const std::exception& e) {
        logTick(form, "TimerVideox_Timer", e);
    }
}

void TimerVideo_Timer(boards::BoardForm& form)
{
    try {
        const double left = boards::leadingNumber(form.text("TxtDurasiVideo"));
        if (left > 0) {
            form.setText("TxtDurasiVideo", services::regional::formatDouble(left - 1));
        } else if (const int index = indexVideo(form); index > 0) {
            form.vars()["IndexVideo"] = index - 1;
            form.setTimerEnabled("TimerVideo", false);
            Mainkan_Video(form);
        } else {
            Load_Video(form);
        }
        tickLogOf(form, "TimerVideo_Timer").succeeded();
    } catch (const std::exception& e) {
        logTick(form, "TimerVideo_Timer", e);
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
    try {
        startup::videoUpdateTick();
    } catch (const std::exception& e) {
        logTick(form, "TimerUpdateVideo_Timer", e);
    }
}

void attachVideo(boards::Forms& forms)
{
    for (const char* name : {"TestDesign", "TestDesign_1920_1080"})
        forms.attach(name, "TimerUpdateVideo_Timer", [](boards::BoardForm& f) { TimerUpdateVideo_Timer(f); });
    for (const std::string& name : forms.formNames()) {
        const boards::Variant* v = boards::variantByForm(name);
        if (!v || !v->playsVideo())
            continue;
        forms.attach(name, "TimerVideox_Timer", [](boards::BoardForm& f) { TimerVideox_Timer(f); });
        forms.attach(name, "TimerVideo_Timer", [](boards::BoardForm& f) { TimerVideo_Timer(f); });
        forms.attach(name, "TimeVolume_Timer", [](boards::BoardForm& f) { TimeVolume_Timer(f); });
    }
}

} // namespace panels
