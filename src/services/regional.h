// The regional settings the board writes dates, times and numbers under: the
// Indonesian names of days and months, "," as the decimal and "." as the
// grouping separator, ":" and "/" as the time and date separators. Every date
// and time is built from an explicit pattern here, never from the machine's
// locale (Qt's Indonesian locale, for one, writes times as "HH.mm").
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <string>

namespace services::regional {

inline constexpr QChar kDecimal = u',';
inline constexpr QChar kGroup = u'.';
inline constexpr QChar kTimeSep = u':';
inline constexpr QChar kDateSep = u'/';

// Full and short names; dayOfWeek as QDate gives it (1 Monday .. 7 Sunday),
// month 1 to 12.
QString weekdayName(int dayOfWeek);
QString weekdayShortName(int dayOfWeek);
QString monthName(int month);
QString monthShortName(int month);

// "dddd" of a date under these settings.
inline QString weekdayName(const QDate& d) { return weekdayName(d.dayOfWeek()); }

// A date written by a pattern of the original runtime: "DD" two-digit day,
// "MMMM" full month name, "MMM" short month name, "MM" two-digit month,
// "YYYY" four-digit year, "/" the date separator; other characters copied.
QString formatDate(const QDate& d, const QString& pattern);

// "HH:MM" and "HH:MM:SS" (24-hour, two digits each).
QString formatTimeHM(const QTime& t);
QString formatTimeHMS(const QTime& t);

// A time of day as the server writes it ("07:00:00", also "7:00:00" or
// "07:00"); an invalid QTime when the text is none.
QTime parseServerTime(const std::string& text);

// A number of the server's text form ("15120.00", "-2.5") under the patterns
// "#,##0.#0" and "#,#0.#0": grouped by thousands, at least one digit before
// the decimal separator, two decimals, rounded half to even. A text that is
// no number is returned unchanged.
QString formatRate(const std::string& serverNumber);

// A floating-point number as the runtime writes it for a text box: the
// shortest form, with the decimal separator ("125,3", "10").
QString formatDouble(double value);

} // namespace services::regional
