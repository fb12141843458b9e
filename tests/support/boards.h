// Board forms in tests: loaded with their timers held (ticks are driven by
// hand), and all unloaded again after each test.
#pragma once

#include "boards/forms.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QString>

namespace support {

inline boards::BoardForm& loadHeld(const std::string& name)
{
    auto& f = boards::forms().load(name);
    f.holdTimers();
    return f;
}

inline void unloadAllForms()
{
    for (const auto& name : boards::forms().formNames())
        if (boards::forms().find(name))
            boards::forms().unload(name);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Writes into the folder `dir` the layout of `form` as `edit` makes it of the
// one in use; the layouts' pictures are those in use. False when `edit` gives
// no text or the file cannot be written. Point the forms' layout folder at
// `dir` for the next load.
template <class Edit> bool writeLayout(const QString& dir, const QString& form, Edit edit)
{
    const QString original = boards::forms().layoutFolder();
    QDir().mkpath(dir);
    QFile in(original + "/" + form + ".layout");
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QString text = edit(QString::fromUtf8(in.readAll()));
    if (text.isNull())
        return false;
    QFile out(dir + "/" + form + ".layout");
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0)
        return false;
    out.close();
    QFile::link(original + "/pictures", dir + "/pictures");
    return true;
}

// The layout of `form` as if edited by hand: `from` replaced by `to`. False
// when the layout does not hold `from`.
inline bool writeEditedLayout(const QString& dir, const QString& form, const QString& from, const QString& to)
{
    return writeLayout(dir, form, [&](QString text) {
        if (!text.contains(from))
            return QString();
        return text.replace(from, to);
    });
}

} // namespace support
