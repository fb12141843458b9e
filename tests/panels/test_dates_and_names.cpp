// Day names and each board's date text, and the video file filter: pure
// functions, checked by tables.
#include "panels/clock.h"
#include "panels/video.h"

#include <gtest/gtest.h>

#include <QDateTime>

// Checks three text rules that need neither a board nor a database, each with a table of inputs
// and expected results. A weekday is recognised by its first letters, a board's form name selects
// the layout of its date, and a file counts as a video by its ending. The loops use EXPECT with
// the input as message, so one wrong row is named and the rest still run. Two letters are enough
// to part Tuesday from Thursday, but Senin and Selasa need the third.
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
    // The form name alone picks the layout: full month name, short month on a second line, or
    // figures with slashes, with or without the day. TestDesignNoKurs ignores the date it is
    // given, so 2 March 2026 still yields its fixed text.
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

TEST(VideoNames, TheLastFourCharactersDecideCaseIncluded)
{
    // The comparison takes exactly four characters, so "mpeg" passes without a dot, even inside
    // "trailermpeg", while "mp4" is too short. "clip.mp4.txt" is judged by ".txt", and "c.MP4"
    // fails on its capitals.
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
