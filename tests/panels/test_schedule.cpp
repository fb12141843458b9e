// The sound schedule on real board forms: the start-up fills the schedule
// labels from the private server, the clock is virtual and set by hand,
// ticks are driven by hand, and a recording double stands in for the media
// command interface, answering the length of each sound.
#include "panels_test.h"

#include "boards/boardform.h"
#include "boards/variants.h"
#include "panels/schedule.h"
#include "services/mp3.h"

#include <QScrollBar>

#include <fstream>

using namespace panelstest;
using Files = std::vector<std::string>;

namespace {

// The greetings depend on the weekday, so the dates are fixed within one week: 14 December 2026 is
// a Monday.
const QDate kMonday(2026, 12, 14);
const QDate kTuesday(2026, 12, 15);
const QDate kWednesday(2026, 12, 16);
const QDate kFriday(2026, 12, 18);

struct ScheduleTest : BoardTest {
    // This hides the base's static function of the same name, so the base must be called by hand.
    // It runs once for the suite, before a test loads a board.
    static void SetUpTestSuite()
    {
        BoardTest::SetUpTestSuite();
        panels::attachSchedule(boards::forms());
    }
    void SetUp() override
    {
        BoardTest::SetUp();
        // The player's memory of the last sound outlives a test. Without the reset, the first
        // close command would name a file from an earlier test instead of "".
        services::resetMP3();
    }

    // The quotes are part of the command text. A reply is looked up by the whole command, so this
    // must match what the player sends to the letter.
    std::string device(const std::string& file) const { return "\"" + (folder / "Sound" / file).string() + "\""; }
    // The sound's length as the device answers it.
    void length(const std::string& file, const char* ms) { mci->replies["status " + device(file) + " length"] = ms; }

    // The files opened since the last call, by name.
    Files opened()
    {
        // In a command such as open "a/s.mp3" the path starts at character 6, and 7 characters are
        // not path: "open ", and the two quotes.
        Files out;
        for (const std::string& c : mci->sent)
            if (c.rfind("open ", 0) == 0)
                out.push_back(fs::path(c.substr(6, c.size() - 7)).filename().string());
        // Close and status commands are dropped as well, so a test that checks those must read
        // mci->sent before it calls opened().
        mci->sent.clear();
        return out;
    }

    // One clock tick at a time of day of `date`.
    void tick(boards::BoardForm& f, QTime at, QDate date = kToday)
    {
        // The clock is set first because the handler takes its date and time from it.
        clock->set(QDateTime(date, at));
        panels::Timer2_Timer(f);
    }
    // `n` ticks of TimeJingle; the files opened during them, each with the
    // tick (1-based) at which it opened.
    std::vector<std::pair<int, std::string>> jingleTicks(boards::BoardForm& f, int n)
    {
        // The list of commands is drained after each tick, which ties a file to its tick. Opens
        // left over from before the call would be counted under tick 1, so callers empty the list
        // first.
        std::vector<std::pair<int, std::string>> out;
        for (int i = 1; i <= n; ++i) {
            f.raise("TimeJingle_Timer");
            for (const std::string& file : opened())
                out.emplace_back(i, file);
        }
        return out;
    }
    static int scrollMax(const boards::BoardForm& f) { return f.controlAs<QScrollBar>("HScroll1")->maximum(); }

    // The order of these two members matters: the guard is built from mci, and members are built
    // in order of declaration and destroyed in reverse, so the double outlives its installation.
    std::shared_ptr<support::RecordingMediaCommands> mci = std::make_shared<support::RecordingMediaCommands>();
    support::Installed<platform::media::MediaCommands> mciGuard{platform::media::setMediaCommands, mci};
};

} // namespace

TEST(ScheduleKeys, WeekdayKeysChooseTheGreetings)
{
    EXPECT_EQ(panels::weekdayKey(kMonday), "SEN");
    EXPECT_EQ(panels::weekdayKey(kFriday), "JUM");
    EXPECT_EQ(panels::weekdayKey(kTuesday), "SEL");
    struct Case {
        const char* key;
        const char* siang;
        const char* siang2;
        const char* sore;
    };
    // English and Indonesian keys lead to the same files. Monday and Wednesday take the y set,
    // Friday differs from it in the evening file alone, and other keys fall to the x set. Case
    // counts: "Mon" is not "MON".
    for (const Case& c : {Case{"MON", "Siangy1.mp3", "Siangy2.mp3", "Sorey.mp3"},
                          Case{"SEN", "Siangy1.mp3", "Siangy2.mp3", "Sorey.mp3"},
                          Case{"WED", "Siangy1.mp3", "Siangy2.mp3", "Sorey.mp3"},
                          Case{"RAB", "Siangy1.mp3", "Siangy2.mp3", "Sorey.mp3"},
                          Case{"FRI", "Siangy1.mp3", "Siangy2.mp3", "Sore-Jumat.mp3"},
                          Case{"JUM", "Siangy1.mp3", "Siangy2.mp3", "Sore-Jumat.mp3"},
                          Case{"TUE", "Siangx1.mp3", "Siangx2.mp3", "Sorex.mp3"},
                          Case{"SEL", "Siangx1.mp3", "Siangx2.mp3", "Sorex.mp3"},
                          Case{"SAB", "Siangx1.mp3", "Siangx2.mp3", "Sorex.mp3"},
                          Case{"Mon", "Siangx1.mp3", "Siangx2.mp3", "Sorex.mp3"}}) {
        const panels::Greetings g = panels::greetingsFor(c.key);
        // The fields are C strings, so their text is compared, not their addresses.
        EXPECT_STREQ(g.siang, c.siang) << c.key;
        EXPECT_STREQ(g.siang2, c.siang2) << c.key;
        EXPECT_STREQ(g.sore, c.sore) << c.key;
    }
}

TEST_F(ScheduleTest, WithTheSeedRowsTheAfternoonGreetingPlaysAndTheJingleOnlyStopsItsTimer)
{
    auto& f = board("TestDesign");
    EXPECT_EQ(label(f, "LblJingle"), "23:00");
    EXPECT_EQ(label(f, "LblMars"), "23:20");
    EXPECT_EQ(label(f, "LblSore"), "23:00");
    // The tag of TimeJingle holds the number of plays still to come.
    EXPECT_EQ(f.tag("TimeJingle"), "0");
    length("Sorex.mp3", "41200");
    length("MarsORQ.mp3", "95000");
    // Switched on by hand, so that the check after 23:00 can show the jingle's minute switching it
    // off.
    f.setTimerEnabled("TimeJingle", true);

    tick(f, QTime(22, 59, 59));
    EXPECT_EQ(opened(), Files{});
    tick(f, QTime(23, 0, 0));
    // The jingle is due at 23:00 too, but with no play left it opens nothing.
    EXPECT_EQ(opened(), Files{"Sorex.mp3"}); // a Thursday
    EXPECT_FALSE(f.timerEnabled("TimeJingle"));
    // The device answers in milliseconds and the tag keeps whole seconds: 41200 becomes 41, which
    // is also the scroll bar's maximum.
    EXPECT_EQ(f.tag("LblSore"), "41");
    EXPECT_EQ(scrollMax(f), 41);
    // The same minute again: no change of the clock, nothing new.
    tick(f, QTime(23, 0, 30));
    EXPECT_EQ(opened(), Files{});
    tick(f, QTime(23, 20, 0));
    EXPECT_EQ(opened(), Files{"MarsORQ.mp3"});
    EXPECT_TRUE(doubles.boxes->shown.empty());
}

TEST_F(ScheduleTest, TheGreetingsFollowTheWeekday)
{
    struct Case {
        QDate date;
        Files files;
    };
    for (const Case& c : {Case{kMonday, {"Siangy1.mp3", "Siangy2.mp3", "Sorey.mp3"}},
                          Case{kWednesday, {"Siangy1.mp3", "Siangy2.mp3", "Sorey.mp3"}},
                          Case{kFriday, {"Siangy1.mp3", "Siangy2.mp3", "Sore-Jumat.mp3"}},
                          Case{kTuesday, {"Siangx1.mp3", "Siangx2.mp3", "Sorex.mp3"}}}) {
        auto& f = board("FQuickService_1920_1080");
        Files heard;
        // The ticks jump from one due minute to the next: the schedule compares the minute shown,
        // not the time passed.
        for (QTime at : {QTime(22, 0), QTime(22, 30), QTime(23, 0)}) {
            tick(f, at, c.date);
            for (const std::string& file : opened())
                heard.push_back(file);
        }
        EXPECT_EQ(heard, c.files) << c.date.toString().toStdString();
        // The next date then starts on a freshly loaded form, with nothing carried over in its
        // labels and tags.
        support::unloadAllForms();
    }
}

TEST_F(ScheduleTest, AnEntrySharingTheJinglesMinuteIsHeardAndTheJingleRepeatsAfterItsLength)
{
    auto& f = board("TestDesign");
    // As the 1024x768 boards' start-up leaves it: two plays to come.
    f.setText("LblJingle", "10:15");
    f.setText("LblMars", "10:15");
    f.setTag("TimeJingle", "2");
    length("song.mp3", "20000");
    length("MarsORQ.mp3", "30000");

    tick(f, QTime(10, 15, 0));
    // Read before opened(), which empties the list.
    EXPECT_EQ(mci->sent.front(), "close \"\""); // nothing played before
    EXPECT_EQ(opened(), (Files{"song.mp3", "MarsORQ.mp3"}));
    // The play at the due minute uses up one of the two.
    EXPECT_EQ(f.tag("TimeJingle"), "1");
    EXPECT_EQ(f.tag("LblJingle"), "20");
    EXPECT_EQ(f.tag("LblMars"), "30");
    EXPECT_TRUE(f.timerEnabled("TimeJingle"));

    // The countdown runs from the jingle's length; the next repeat stops the
    // anthem and plays the jingle.
    mci->sent.clear();
    // A jingle of 20 seconds takes 20 ticks to count down to 0, and the 21st plays it again.
    const auto first = jingleTicks(f, 21);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], std::make_pair(21, std::string("song.mp3")));
    EXPECT_EQ(f.tag("TimeJingle"), "0");
    EXPECT_EQ(jingleTicks(f, 20).size(), 0u);
    EXPECT_TRUE(f.timerEnabled("TimeJingle"));
    // After the last play the timer still runs through the countdown. The 21st tick finds no play
    // left and switches it off.
    EXPECT_EQ(jingleTicks(f, 1).size(), 0u);
    EXPECT_FALSE(f.timerEnabled("TimeJingle"));
}

TEST_F(ScheduleTest, TheNextRepeatClosesTheSoundHeardBeforeIt)
{
    auto& f = board("TestDesign");
    f.setText("LblJingle", "10:15");
    f.setText("LblMars", "10:15");
    f.setTag("TimeJingle", "2");
    // One second of length brings the repeat on the second timer tick.
    length("song.mp3", "1000");
    tick(f, QTime(10, 15, 0));
    mci->sent.clear();
    f.raise("TimeJingle_Timer");
    f.raise("TimeJingle_Timer");
    ASSERT_GE(mci->sent.size(), 3u);
    // The anthem was opened after the jingle, so it is the sound to close, and it must be closed
    // before the jingle is opened again.
    EXPECT_EQ(mci->sent[0], "close " + device("MarsORQ.mp3"));
    EXPECT_EQ(mci->sent[1], "close " + device("MarsORQ.mp3"));
    EXPECT_EQ(mci->sent[2], "open " + device("song.mp3"));
}

TEST_F(ScheduleTest, ThreeRepeatsOfATwentySecondJinglePlayTwentyOneTicksApart)
{
    auto& f = board("FQuickService");
    f.setTag("TimeJingle", "3");
    length("song.mp3", "20000");
    tick(f, QTime(23, 0, 5), kTuesday);
    EXPECT_EQ(opened(), (Files{"song.mp3", "Sorex.mp3"})); // the seed rows share 23:00
    // Three plays are the one at 23:00 and two repeats, at ticks 21 and 42. Tick 62 is still
    // counting, and the 63rd stops the timer.
    const auto plays = jingleTicks(f, 62);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].first, 21);
    EXPECT_EQ(plays[1].first, 42);
    EXPECT_TRUE(f.timerEnabled("TimeJingle"));
    EXPECT_EQ(jingleTicks(f, 1).size(), 0u);
    EXPECT_FALSE(f.timerEnabled("TimeJingle"));
    EXPECT_EQ(f.tag("TimeJingle"), "0");

    // The count is not restored: the next day's minute only stops the timer.
    tick(f, QTime(12, 0), kWednesday);
    // The noon tick before this one is needed: the clock label still showed 23:00 from the day
    // before, and an unchanged label plays nothing.
    tick(f, QTime(23, 0), kWednesday);
    EXPECT_EQ(opened(), Files{"Sorey.mp3"});
}

TEST_F(ScheduleTest, NoRepeatLeftPlaysNothingAndLeavesAPlayingSoundAlone)
{
    auto& f = board("TestDesign_1920_1080");
    f.setText("LblJingle", "09:45");
    f.setTag("TimeJingle", "0");
    f.setTimerEnabled("TimeJingle", true);
    mci->sent.clear();
    tick(f, QTime(9, 45));
    // Not even a close may be sent, as it would cut off a sound that is still playing.
    EXPECT_TRUE(mci->sent.empty());
    EXPECT_FALSE(f.timerEnabled("TimeJingle"));

    // A count that is no number counts as 0 too.
    f.setTag("TimeJingle", "lots");
    f.setTimerEnabled("TimeJingle", true);
    tick(f, QTime(9, 46));
    f.setText("LblJingle", "09:47");
    tick(f, QTime(9, 47));
    EXPECT_TRUE(mci->sent.empty());
    EXPECT_FALSE(f.timerEnabled("TimeJingle"));
}

TEST_F(ScheduleTest, AStoredTimeWithSecondsPlaysInItsMinute)
{
    // The row is changed before the board is loaded, because the start-up copies it into the
    // label.
    support::adminExec("UPDATE antrian_orq.t_mars SET marsx='07:30:45'");
    auto& f = board("TestDesign");
    // The seconds must go, since the clock is compared as hours and minutes: "07:30:45" would
    // never equal "07:30".
    EXPECT_EQ(label(f, "LblMars"), "07:30");
    tick(f, QTime(7, 29, 59));
    EXPECT_EQ(opened(), Files{});
    tick(f, QTime(7, 30, 0));
    EXPECT_EQ(opened(), Files{"MarsORQ.mp3"});
}

TEST_F(ScheduleTest, TheFirstClockTickPlaysItsMinuteUnlessTheClockAlreadyShowsIt)
{
    support::adminExec("UPDATE antrian_orq.t_mars SET marsx='12:00:00'");
    clock->set(QDateTime(kToday, QTime(12, 0, 40)));
    auto& noon = board("TestDesign");
    tick(noon, QTime(12, 0, 40));
    EXPECT_EQ(opened(), Files{"MarsORQ.mp3"});
    // The board has to be loaded anew for its start-up to read the changed time and for the clock
    // label to return to its design text.
    support::unloadAllForms();

    // The clock label's design text is "07:00": no change, no play that day.
    support::adminExec("UPDATE antrian_orq.t_mars SET marsx='07:00:00'");
    clock->set(QDateTime(kToday, QTime(7, 0, 40)));
    auto& seven = board("TestDesign");
    tick(seven, QTime(7, 0, 40));
    tick(seven, QTime(7, 0, 59));
    tick(seven, QTime(7, 1, 0));
    EXPECT_EQ(opened(), Files{});
}

TEST_F(ScheduleTest, FResolusi1024ComparesOnlyTheJingleAndTheAnthem)
{
    auto& f = board("FResolusi1024");
    EXPECT_EQ(label(f, "LblSore"), "23:00");
    // These are the three greeting minutes. The labels are filled on this board too, yet nothing
    // is opened.
    for (QTime at : {QTime(22, 0), QTime(22, 30), QTime(23, 0)})
        tick(f, at);
    EXPECT_EQ(opened(), Files{});
    // One play is granted here, so that the jingle's own comparison is seen to work beside the
    // anthem's.
    f.setTag("TimeJingle", "1");
    f.setText("LblJingle", "23:10");
    tick(f, QTime(23, 10));
    tick(f, QTime(23, 20));
    EXPECT_EQ(opened(), (Files{"song.mp3", "MarsORQ.mp3"}));
}

// A program folder copied from a Windows PC: SOUND/MARSORQ.MP3 is the anthem.
TEST_F(ScheduleTest, TheAnthemIsFoundWhateverTheCaseOfItsFolderAndName)
{
    fs::create_directories(folder / "SOUND");
    std::ofstream(folder / "SOUND" / "MARSORQ.MP3") << "x";
    // Written out by hand, because device() spells the folder "Sound".
    const std::string anthem = "\"" + (folder / "SOUND" / "MARSORQ.MP3").string() + "\"";
    mci->replies["status " + anthem + " length"] = "95000";
    auto& f = board("TestDesign");
    tick(f, QTime(23, 20));
    EXPECT_EQ(opened(), Files{"MARSORQ.MP3"});
    // Its length was asked of the file found, in its folder.
    EXPECT_EQ(f.tag("LblMars"), "95");
    EXPECT_TRUE(doubles.boxes->shown.empty());
}

TEST_F(ScheduleTest, AMissingSoundShowsTwoBoxesAndTheNextMinuteWorks)
{
    auto& f = board("TestDesign");
    // A value other than 0, so that the 0 expected below proves the bar was written.
    f.controlAs<QScrollBar>("HScroll1")->setMaximum(99);
    tick(f, QTime(22, 0), kMonday); // Siangy1.mp3: no length, as a file that did not open
    EXPECT_EQ(opened(), Files{"Siangy1.mp3"});
    // ASSERT, because the next lines index into the list.
    ASSERT_EQ(doubles.boxes->shown.size(), 2u);
    EXPECT_EQ(doubles.boxes->shown[0].title, " Error");
    EXPECT_EQ(doubles.boxes->shown[1].title, " Error");
    EXPECT_EQ(f.tag("LblSiang"), "");
    EXPECT_EQ(scrollMax(f), 0);

    length("Siangy2.mp3", "12000");
    tick(f, QTime(22, 30), kMonday);
    EXPECT_EQ(opened(), Files{"Siangy2.mp3"});
    EXPECT_EQ(f.tag("LblSiang2"), "12");
    EXPECT_EQ(scrollMax(f), 12);
    // Still the two boxes of the first sound: a sound whose length is known adds none.
    EXPECT_EQ(doubles.boxes->shown.size(), 2u);
}

TEST_F(ScheduleTest, AMissingJingleUsesUpItsRepeatsOneTickApart)
{
    auto& f = board("TestDesign");
    f.setText("LblJingle", "08:00");
    f.setTag("TimeJingle", "2");
    tick(f, QTime(8, 0));
    EXPECT_EQ(opened(), Files{"song.mp3"});
    // An empty tag counts as no seconds, so the next timer tick already plays the repeat, and the
    // one after it stops the timer.
    EXPECT_EQ(f.tag("LblJingle"), "");
    const auto plays = jingleTicks(f, 2);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].first, 1);
    EXPECT_FALSE(f.timerEnabled("TimeJingle"));
    // Two boxes for each of the two plays.
    EXPECT_EQ(doubles.boxes->shown.size(), 4u);
}

TEST_F(ScheduleTest, AnyBoardWhoseLabelsCarryTheTimesPlaysThem)
{
    // FAntrianRes1024_768 as its start-up leaves it: the greeting times of
    // t_greeting and the repeat count of t_jingle.
    auto& f = board("FAntrianRes1024_768");
    f.setText("LblJingle", "07:45");
    f.setText("LblSiang", "12:00");
    f.setText("LblSore", "16:30");
    f.setTag("TimeJingle", "1");
    length("song.mp3", "3000");
    // The clock label is written directly, without Timer2_Timer: the change of its text is what
    // sets off the comparison. The weekday still comes from the clock, hence the x greetings.
    for (const char* at : {"07:45", "12:00", "16:30"})
        f.setText("LblJam2", at);
    EXPECT_EQ(opened(), (Files{"song.mp3", "Siangx1.mp3", "Sorex.mp3"}));
    EXPECT_TRUE(f.timerEnabled("TimeJingle"));
    EXPECT_EQ(f.tag("LblJingle"), "3");

    EXPECT_TRUE(boards::variantByForm("FDisplay2")->hasSchedule());
    EXPECT_FALSE(boards::variantByForm("TestDesignNoKursNew")->hasSchedule());
    // A board without a schedule must not get the jingle's handler either.
    EXPECT_FALSE(boards::forms().handlers("FDisplayAjaNew").contains("TimeJingle_Timer"));
}
