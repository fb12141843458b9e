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

// Writes into the folder `dir` the layout of `form` as if edited by hand:
// `from` replaced by `to`; the layouts' pictures are those in use. False
// when the layout does not hold `from`. Point the forms' layout folder at
// `dir` for the next load.
inline bool writeEditedLayout(const QString& dir, const QString& form, const QString& from, const QString& to)
{
    const QString original = boards::forms().layoutFolder();
    QDir().mkpath(dir);
    QFile in(original + "/" + form + ".layout");
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(in.readAll());
    if (!text.contains(from))
        return false;
    text.replace(from, to);
    QFile out(dir + "/" + form + ".layout");
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0)
        return false;
    out.close();
    QFile::link(original + "/pictures", dir + "/pictures");
    return true;
}

} // namespace support
