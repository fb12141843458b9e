/*
 * Turns dates, times and numbers into display text, and reads the server's time text, with fixed
 * name tables and the header's separators. The four name lookups share one bounds-checked helper,
 * formatDate calls two of them while it walks its pattern, and formatTimeHMS extends formatTimeHM.
 * formatRate works on decimal digits as text, formatDouble on a binary double. No call leaves
 * state behind for the next.
 */
#include "services/regional.h"

#include <QStringList>

#include <array>
#include <cctype>

namespace services::regional {

namespace {

// Monday comes first, as in QDate's numbering. Nama_Hari matches the first three letters of these
// names, so a changed spelling must keep them.
const std::array<const char*, 7> kDays = {"Senin", "Selasa", "Rabu", "Kamis", "Jumat", "Sabtu", "Minggu"};
const std::array<const char*, 7> kDaysShort = {"Sen", "Sel", "Rab", "Kam", "Jum", "Sab", "Min"};
const std::array<const char*, 12> kMonths = {"Januari", "Februari", "Maret",     "April",   "Mei",      "Juni",
                                             "Juli",    "Agustus",  "September", "Oktober", "November", "Desember"};
const std::array<const char*, 12> kMonthsShort = {"Jan", "Feb", "Mar", "Apr", "Mei", "Jun",
                                                  "Jul", "Agu", "Sep", "Okt", "Nov", "Des"};

QString pick(const auto& table, int oneBased)
{
    // An invalid QDate reports day and month 0, so it ends here with an empty name.
    if (oneBased < 1 || oneBased > static_cast<int>(table.size()))
        return {};
    return QString::fromLatin1(table[static_cast<std::size_t>(oneBased - 1)]);
}

QString two(int n) { return QString::number(n).rightJustified(2, u'0'); }

} // namespace

QString weekdayName(int dayOfWeek) { return pick(kDays, dayOfWeek); }
QString weekdayShortName(int dayOfWeek) { return pick(kDaysShort, dayOfWeek); }
QString monthName(int month) { return pick(kMonths, month); }
QString monthShortName(int month) { return pick(kMonthsShort, month); }

QString formatDate(const QDate& d, const QString& pattern)
{
    QString out;
    qsizetype i = 0;
    auto startsHere = [&](const char* token) { return pattern.mid(i).startsWith(QLatin1String(token)); };
    // Longer runs of M are tested first, or "MMMM" would be read as "MM" twice. ", DD-MMM-YYYY" on
    // 5 March 2024 gives ", 05-Mar-2024".
    while (i < pattern.size()) {
        if (startsHere("YYYY")) {
            out += QString::number(d.year()).rightJustified(4, u'0');
            i += 4;
        } else if (startsHere("MMMM")) {
            out += monthName(d.month());
            i += 4;
        } else if (startsHere("MMM")) {
            out += monthShortName(d.month());
            i += 3;
        } else if (startsHere("MM")) {
            out += two(d.month());
            i += 2;
        } else if (startsHere("DD")) {
            out += two(d.day());
            i += 2;
        } else if (pattern[i] == u'/') {
            out += kDateSep;
            ++i;
        } else {
            // An incomplete token, such as a single D or "YY", also lands here.
            out += pattern[i];
            ++i;
        }
    }
    return out;
}

QString formatTimeHM(const QTime& t) { return two(t.hour()) + kTimeSep + two(t.minute()); }

QString formatTimeHMS(const QTime& t) { return formatTimeHM(t) + kTimeSep + two(t.second()); }

QTime parseServerTime(const std::string& text)
{
    const QStringList parts = QString::fromStdString(text).trimmed().split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return {};
    // okS starts true because a text without seconds never converts any.
    bool okH = false, okM = false, okS = true;
    const int h = parts[0].toInt(&okH);
    const int m = parts[1].toInt(&okM);
    // Seconds may carry a fraction ("07:00:00.000000").
    const int s = parts.size() == 3 ? static_cast<int>(parts[2].toDouble(&okS)) : 0;
    if (!okH || !okM || !okS)
        return {};
    // QTime itself turns values out of range, such as hour 25, into an invalid time.
    return QTime(h, m, s);
}

QString formatRate(const std::string& serverNumber)
{
    // Digits are rounded as text, so that 2.675 is not 2.67499999... first.
    std::string s = serverNumber;
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.erase(s.begin());
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.pop_back();
    bool negative = false;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    std::string whole, frac;
    bool point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (std::isdigit(static_cast<unsigned char>(c)))
            (point ? frac : whole) += c;
        else if (c == '.' && !point)
            point = true;
        else
            return QString::fromStdString(serverNumber);
    }
    // A lone sign or point has no digits and goes back as it came, while ".5" passes and gets its
    // zero below.
    if (whole.empty() && frac.empty())
        return QString::fromStdString(serverNumber);
    if (whole.empty())
        whole = "0";

    // Round to two decimals, an exact half going to the even neighbour.
    std::string digits = whole + (frac + "00").substr(0, 2);
    // digits now counts hundredths and rest is what was cut off. 2.675 gives "267" and "5", an
    // exact half after an odd 7, so it becomes 2,68; 2.665 stays 2,66.
    const std::string rest = frac.size() > 2 ? frac.substr(2) : std::string();
    bool up = false;
    if (!rest.empty()) {
        const bool overHalf = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
        const bool exactHalf = rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
        up = overHalf || (exactHalf && ((digits.back() - '0') % 2 == 1));
    }
    if (up) {
        std::size_t k = digits.size();
        // Carries through trailing nines: 9.995 has the digits "999", which become "000" and then
        // "1000", shown as 10,00.
        while (k > 0) {
            --k;
            if (digits[k] == '9') {
                digits[k] = '0';
            } else {
                ++digits[k];
                break;
            }
            if (k == 0)
                digits.insert(digits.begin(), '1');
        }
    }
    std::string intPart = digits.substr(0, digits.size() - 2);
    const std::string decPart = digits.substr(digits.size() - 2);
    const std::size_t nz = intPart.find_first_not_of('0');
    // Server zeros in front are dropped, which keeps them out of the grouping: "007.50" gives
    // 7,50.
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);

    QString grouped;
    const int n = static_cast<int>(intPart.size());
    for (int k = 0; k < n; ++k) {
        // A separator goes in where the digits left are a multiple of three: 15120 gets it before
        // the third digit, as 15.120.
        if (k > 0 && (n - k) % 3 == 0)
            grouped += kGroup;
        grouped += QChar::fromLatin1(intPart[static_cast<std::size_t>(k)]);
    }
    // A negative amount that rounds to nothing loses its sign: -0.001 gives 0,00.
    const bool zero = intPart == "0" && decPart == "00";
    return (negative && !zero ? QStringLiteral("-") : QString()) + grouped + kDecimal + QString::fromStdString(decPart);
}

QString formatDouble(double value)
{
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 shows as 0,3. From 1e15 up the
    // text has an exponent.
    QString t = QString::number(value, 'g', 15);
    t.replace(u'.', kDecimal);
    return t;
}

} // namespace services::regional
