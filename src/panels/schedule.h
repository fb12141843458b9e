// The sound schedule of a board: at the first clock tick of a minute the
// jingle, the anthem and the three greetings whose times (hidden labels
// LblJingle, LblMars, LblSiang, LblSiang2, LblSore) equal the clock start
// through the one MP3 player, in the background. The jingle repeats as
// often as the Tag of TimeJingle says, driven by that timer's ticks; the
// Tag of LblJingle counts down the seconds of the play in progress.
#pragma once

#include <QDate>
#include <QString>

namespace boards {
class BoardForm;
class Forms;
} // namespace boards

namespace panels {

// The weekday key of a date: the first three letters of its day name under
// the board's regional settings, in capitals ("SEN" on a Monday).
QString weekdayKey(const QDate& date);

// The greeting files (below the program folder) of a weekday key:
// first midday, second midday, afternoon.
struct Greetings {
    const char* siang;
    const char* siang2;
    const char* sore;
};
Greetings greetingsFor(const QString& key);

// The change event of the clock label LblJam2: the minute schedule.
void LblJam2_Change(boards::BoardForm& form);
// The tick of TimeJingle: the jingle's countdown and repeats.
void TimeJingle_Timer(boards::BoardForm& form);

// Attaches both handlers to every board that carries the schedule.
void attachSchedule(boards::Forms& forms);

} // namespace panels
