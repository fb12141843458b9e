#include "panels/clock.h"

#include "boards/boardform.h"
#include "boards/forms.h"
#include "boards/variants.h"
#include "panels/ratepanels.h"
#include "platform/os/clock.h"
#include "platform/os/ticklog.h"
#include "platform/val.h"
#include "services/regional.h"

#include <array>
#include <exception>

namespace panels {

namespace {

struct DayRow {
    const char* two;
    const char* three;
    const char* shown;
};

const std::array<DayRow, 7> kDayRows = {{
    {"SU", "MIN", "Minggu"},
    {"MO", "SEN", "Senin"},
    {"TU", "SEL", "Selasa"},
    {"WE", "RAB", "Rabu"},
    {"TH", "KAM", "Kamis"},
    {"FR", "JUM", "Jum'at"},
    {"SA", "SAB", "Sabtu"},
}};

} // namespace

QString dayName(const QString& weekdayName)
{
    const QString upper = weekdayName.toUpper();
    for (const DayRow& row : kDayRows)
        if (upper.left(2) == QLatin1String(row.two) || upper.left(3) == QLatin1String(row.three))
            return QString::fromUtf8(row.shown);
    return {};
}

QString dateText(const std::string& form, const QDateTime& now)
{
    const QDate today = now.date();
    const boards::Variant* v = boards::variantByForm(form);
    switch (v ? v->date : boards::DateKind::DayLongDate) {
    case boards::DateKind::DayLineShortDate:
        return dayName(services::regional::weekdayName(today)) + "\r\n" + services::regional::formatDate(today, "DD MMM YYYY");
    case boards::DateKind::DayNumericDate:
        return dayName(services::regional::weekdayName(today)) + services::regional::formatDate(today, ", DD/MM/YYYY");
    case boards::DateKind::NumericDate:
        return services::regional::formatDate(today, "DD/MM/YYYY");
    case boards::DateKind::FixedSample:
        return QStringLiteral("Selasa\r\n29 September 2020");
    case boards::DateKind::DayLongDate:
        break;
    }
    return dayName(services::regional::weekdayName(today)) + services::regional::formatDate(today, ", DD MMMM YYYY");
}

bool stepRotation(boards::BoardForm& form)
{
    const double read = platform::val(form.tag("InformasiBunga").toStdString());
    const long counter = static_cast<long>(read);
    const long limit = form.vars().value("BatasTab", 0).toLongLong();
    const long next = limit > counter ? counter + 1 : 0;
    form.setTag("InformasiBunga", QString::number(next));
    return Load_Bunga_Simpanan(form);
}

void Timer2_Timer(boards::BoardForm& form)
{
    // A failed tick (a database hiccup in the rate panel) is logged and
    // left: the hall display must stay up; the next tick tries again.
    auto& log = platform::os::tickLog(form.formName(), "Timer2_Timer");
    try {
        const QDateTime now = platform::os::clock().now();
        form.setText("LblJam", dateText(form.formName(), now));
        form.setText("LblJam2", services::regional::formatTimeHM(now.time()));
        // Only a tick that read the rate table tells that its failure is
        // over: the ticks between two reads would otherwise let a server that
        // is away write the same line at every read.
        bool readTable = true;
        if (const boards::Variant* v = form.variant(); v && v->hasRatePanel())
            readTable = stepRotation(form);
        if (readTable)
            log.succeeded();
    } catch (const std::exception& e) {
        log.failed(form.formName() + " Timer2_Timer: " + e.what(), e);
    }
}

void attachClock(boards::Forms& forms)
{
    for (const std::string& name : forms.formNames()) {
        const boards::Variant* v = boards::variantByForm(name);
        if (!v || v->family == boards::Family::Bare)
            continue;
        forms.attach(name, "Timer2_Timer", [](boards::BoardForm& f) { Timer2_Timer(f); });
        // The clock label's change event belongs to the minute schedule;
        // until it attaches its work the change does nothing more.
        if (!forms.handlers(name).contains("LblJam2_Change"))
            forms.attach(name, "LblJam2_Change", [](boards::BoardForm&) {});
    }
}

} // namespace panels
