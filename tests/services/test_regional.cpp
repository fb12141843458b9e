// Times, dates, rates and durations under the board's regional settings:
// pure functions, checked by tables.
#include "services/regional.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace reg = services::regional;

// The Indonesian locale separates hours and minutes with a dot, so a formatter that leaned on the
// default locale would give 09.59 here. The first case also shows that seconds are cut, not
// rounded: 9:59:59 stays 09:59.
TEST(Regional, TimesAreWrittenWithColonsWhateverTheMachineLocale)
{
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    EXPECT_EQ(reg::formatTimeHM(QTime(9, 59, 59)).toStdString(), "09:59");
    EXPECT_EQ(reg::formatTimeHM(QTime(23, 0)).toStdString(), "23:00");
    EXPECT_EQ(reg::formatTimeHMS(QTime(7, 3, 9)).toStdString(), "07:03:09");
    EXPECT_EQ(reg::formatDate(QDate(2026, 1, 5), "DD/MM/YYYY").toStdString(), "05/01/2026");
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // after this one.
    QLocale::setDefault(QLocale::c());
}

TEST(Regional, ServerTimes)
{
    EXPECT_EQ(reg::parseServerTime("07:00:00"), QTime(7, 0));
    EXPECT_EQ(reg::parseServerTime("23:30:15"), QTime(23, 30, 15));
    EXPECT_EQ(reg::parseServerTime("7:05"), QTime(7, 5));
    // Unreadable text must give an invalid time, not midnight, which is a valid QTime.
    EXPECT_FALSE(reg::parseServerTime("").isValid());
    EXPECT_FALSE(reg::parseServerTime("noon").isValid());
}

TEST(Regional, RatesAreGroupedWithTwoDecimalsRoundedHalfToEven)
{
    // Ties go by the decimal digits: 2.675 becomes 2,68 and 2.665 becomes 2,66, though as binary
    // doubles they lie just below and just above the tie. Text that is no number comes back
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
    EXPECT_EQ(reg::formatDouble(10).toStdString(), "10");
    EXPECT_EQ(reg::formatDouble(0).toStdString(), "0");
    EXPECT_EQ(reg::formatDouble(-1).toStdString(), "-1");
}
