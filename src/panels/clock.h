// The board's clock: once a second the day and date label and the clock
// label; on the rate boards the same tick steps the rate-panel rotation.
#pragma once

#include <QDateTime>
#include <QString>

#include <string>

namespace boards {
class BoardForm;
class Forms;
} // namespace boards

namespace panels {

// The Indonesian day name for a weekday name: English names are known by
// their first two letters, Indonesian ones by their first three; "" when
// neither matches.
QString dayName(const QString& weekdayName);

// The text of the date label of a board form at a moment.
QString dateText(const std::string& form, const QDateTime& now);

// One tick of Timer2: date, clock and, on the rate boards, the rotation.
void Timer2_Timer(boards::BoardForm& form);

// The rotation step alone: advances InformasiBunga.Tag against BatasTab
// and shows the panel of the new value. True when it read the rate table.
bool stepRotation(boards::BoardForm& form);

// Timer2_Timer on every board form that has Timer2, and the clock label's
// change event (the minute schedule attaches its own work there).
void attachClock(boards::Forms& forms);

} // namespace panels
