// Dates, times, rates and day names under the board's regional settings,
// and the video file filter: pure functions, checked by tables.
#include "panels/clock.h"
#include "panels/video.h"
#include "services/regional.h"

#include <gtest/gtest.h>

namespace reg = services::regional;

// Two letters tell the English names apart, but "Senin" and "Selasa" share "Se", so the Indonesian
// ones need a third. Case is ignored, "Jumat" comes out as "Jum'at", and a name that matches
// nothing, or an empty one, gives an empty text.
TEST(DayName, EnglishByTwoLettersIndonesianByThree)
{
    const struct {
        const char* weekday;
        const char* shown;
    } cases[] = {
        {"Sunday", "Minggu"},   {"Monday", "Senin"},    {"Tuesday", "Selasa"}, {"Wednesday", "Rabu"},
        {"Thursday", "Kamis"},  {"Friday", "Jum'at"},   {"Saturday", "Sabtu"}, {"Minggu", "Minggu"},
        {"Senin", "Senin"},     {"Selasa", "Selasa"},   {"Rabu", "Rabu"},      {"Kamis", "Kamis"},
        {"Jumat", "Jum'at"},    {"Sabtu", "Sabtu"},     {"wednesday", "Rabu"}, {"Dienstag", ""},
        {"", ""},               {"Sabado", "Sabtu"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(panels::dayName(QString::fromUtf8(c.weekday)).toStdString(), c.shown) << c.weekday;
}

TEST(DateText, EachBoardKindOnFixedDates)
{
    // The form's name picks the layout: long, two lines split by CR LF with a short month, or
    // figures with or without the day name. The time of day, 09:05 in the loop below, appears in
    // none of the texts.
    const struct {
        const char* form;
        QDate date;
        const char* text;
    } cases[] = {
        {"TestDesign", {2026, 3, 2}, "Senin, 02 Maret 2026"},
        {"TestDesign_1920_1080", {2026, 8, 19}, "Rabu, 19 Agustus 2026"},
        {"FResolusi1024", {2026, 12, 25}, "Jum'at, 25 Desember 2026"},
        {"TestDesignCS", {2027, 1, 3}, "Minggu, 03 Januari 2027"},
        {"FQuickService", {2026, 8, 21}, "Jum'at\r\n21 Agu 2026"},
        {"FQuickService_1920_1080", {2026, 5, 9}, "Sabtu\r\n09 Mei 2026"},
        {"TestDesignNoKursNew", {2026, 2, 10}, "Selasa, 10 Februari 2026"},
        {"TestDesignNoKursNew_1920_1080", {2026, 10, 1}, "Kamis, 01 Oktober 2026"},
        {"FDisplayAjaNew", {2026, 6, 30}, "Selasa, 30 Juni 2026"},
        {"FDisplayAjaNew_1920_1080", {2026, 11, 11}, "Rabu, 11 November 2026"},
        {"TestDesignNoKurs1024", {2026, 7, 4}, "Sabtu, 04/07/2026"},
        {"FAntrianRes1024_768", {2026, 9, 7}, "07/09/2026"},
        {"FDisplay2", {2026, 4, 12}, "12/04/2026"},
        {"TestDesignNoKurs", {2026, 3, 2}, "Selasa\r\n29 September 2020"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(panels::dateText(c.form, QDateTime(c.date, QTime(9, 5))).toStdString(), c.text) << c.form;
}

TEST(Regional, TimesAreWrittenWithColonsWhateverTheMachineLocale)
{
    // Qt's Indonesian locale separates hours and minutes with a dot, so a formatter that leaned on
    // the default locale would fail here.
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    // Seconds are cut, not rounded: 09:59:59 stays 09:59.
    EXPECT_EQ(reg::formatTimeHM(QTime(9, 59, 59)).toStdString(), "09:59");
    EXPECT_EQ(reg::formatTimeHM(QTime(23, 0)).toStdString(), "23:00");
    EXPECT_EQ(reg::formatTimeHMS(QTime(7, 3, 9)).toStdString(), "07:03:09");
    EXPECT_EQ(reg::formatDate(QDate(2026, 1, 5), "DD/MM/YYYY").toStdString(), "05/01/2026");
    // The default locale belongs to the whole process, so later tests would inherit the Indonesian
    // one. A failed EXPECT does not leave the test, so this line is still reached.
    QLocale::setDefault(QLocale::c());
}

TEST(Regional, ServerTimes)
{
    EXPECT_EQ(reg::parseServerTime("07:00:00"), QTime(7, 0));
    EXPECT_EQ(reg::parseServerTime("23:30:15"), QTime(23, 30, 15));
    EXPECT_EQ(reg::parseServerTime("7:05"), QTime(7, 5));
    // Text that is no time gives an invalid QTime, not midnight, so callers can tell it from
    // "00:00:00".
    EXPECT_FALSE(reg::parseServerTime("").isValid());
    EXPECT_FALSE(reg::parseServerTime("noon").isValid());
}

TEST(Regional, RatesAreGroupedWithTwoDecimalsRoundedHalfToEven)
{
    // Ties go to the even digit: 2.675 rises to 2,68, 2.665 stays at 2,66, and 2.6651 is past the
    // half and rises to 2,67. As a binary double 2.675 lies just below the tie and would round
    // down. The carry in 999.995 opens a new group, and text that is no number comes back
    // unchanged.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"2.25", "2,25"},        {"1234.5", "1.234,50"},  {"15120.00", "15.120,00"}, {"115.64", "115,64"},
        {"0.5", "0,50"},         {"0", "0,00"},           {"7", "7,00"},             {"1234567.891", "1.234.567,89"},
        {"2.675", "2,68"},       {"2.665", "2,66"},       {"2.6651", "2,67"},        {"999.995", "1.000,00"},
        {"-1234.5", "-1.234,50"}, {".5", "0,50"},          {"abc", "abc"},            {"100000", "100.000,00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reg::formatRate(c.in).toStdString(), c.out) << c.in;
}

TEST(Regional, DurationsCarryTheDecimalComma)
{
    EXPECT_EQ(reg::formatDouble(125.3).toStdString(), "125,3");
    // A whole number gets no decimals, unlike a rate.
    EXPECT_EQ(reg::formatDouble(10).toStdString(), "10");
    EXPECT_EQ(reg::formatDouble(0).toStdString(), "0");
    EXPECT_EQ(reg::formatDouble(-1).toStdString(), "-1");
}

TEST(VideoNames, TheLastFourCharactersDecideCaseIncluded)
{
    // The match is on the last four characters, and "mpeg" is accepted without a dot:
    // "trailermpeg" passes, while "mp4" is one character short of ".mp4".
    const struct {
        const char* name;
        bool taken;
    } cases[] = {
        {"A.mp4", true},      {"b.avi", true},   {"c.MP4", false},     {"d.mpeg", true}, {"e.wmv", false},
        {"trailermpeg", true}, {"x.dat", true},   {"y.mov", true},      {"z.AVI", false}, {"clip.mp4.txt", false},
        {"mp4", false},        {".mp4", true},    {"clip.mkv", false},  {"mpeg", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(panels::isVideoName(c.name), c.taken) << c.name;
}
