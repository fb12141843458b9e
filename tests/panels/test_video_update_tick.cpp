// The video-update trigger of the two rate boards, its ticks raised by hand
// under a clock that stands still: the four reset windows and their edges,
// the operating-system setting, the stored flag, two ticks in one window, a
// request served at any hour, a failing tick; and the method nothing calls.
#include "panels_test.h"

#include "startup/selector.h"
#include "startup/videoupdate.h"

#include <fstream>
#include <vector>

using namespace panelstest;

namespace {

struct VideoUpdateTriggerTest : BoardTest {
    void SetUp() override
    {
        BoardTest::SetUp();
        fs::create_directories(folder / "Video");
        setSwitch(1);
        setStats(0);
        startup::Stats_Awal = 0;
    }
    static std::string one(const std::string& sql) { return support::adminQuery(sql).text(std::size_t{0}); }
    static int stats() { return std::stoi(one("SELECT stats FROM antrian_orq.t_awalx")); }
    static int requested() { return std::stoi(one("SELECT update_orqvision FROM antrian_orq.t_data")); }
    static void setStats(int v) { support::adminExec("UPDATE antrian_orq.t_awalx SET stats=" + std::to_string(v)); }
    static void setSwitch(int v)
    {
        support::adminExec("UPDATE antrian_orq.t_autoupdate SET u_orqvision=" + std::to_string(v));
    }
    static void request() { support::adminExec("UPDATE antrian_orq.t_data SET update_orqvision=1"); }
    static long updatesSoFar()
    {
        return std::stol(support::adminQuery("SHOW GLOBAL STATUS LIKE 'Com_update'").text(std::size_t{1}));
    }
    void at(int h, int m, int s) { clock->set(QDateTime(kToday, QTime(h, m, s))); }
    void monthsFilePresent() { std::ofstream(folder / "Video" / "122026.mp4") << "video"; }
    std::size_t downloads() const { return doubles.launcher->started.size(); }
    // One tick of the board's timer, as its event.
    static void tick(boards::BoardForm& f) { ASSERT_TRUE(f.raise("TimerUpdateVideo_Timer")); }
};

} // namespace

TEST_F(VideoUpdateTriggerTest, OnlyTheTwoRateBoardsHaveTheTrigger)
{
    for (const auto& name : boards::forms().formNames()) {
        const bool has = name == "TestDesign" || name == "TestDesign_1920_1080";
        EXPECT_EQ(boards::forms().handlers(name).count("TimerUpdateVideo_Timer") == 1, has) << name;
    }
    auto& f = board("TestDesign_1920_1080");
    EXPECT_EQ(f.timerInterval("TimerUpdateVideo"), 5000);
    EXPECT_TRUE(f.timerEnabled("TimerUpdateVideo"));
}

TEST_F(VideoUpdateTriggerTest, TheFlagGoesBackToZeroOnlyInsideTheFourWindows)
{
    // The switch is off, so only the windows act on the flag.
    setSwitch(0);
    struct Case {
        int h, m, s;
        bool inside;
    } cases[] = {
        {13, 0, 1, false}, {13, 0, 2, true}, {13, 0, 9, true}, {13, 0, 10, false},
        {14, 0, 1, false}, {14, 0, 2, true}, {14, 0, 9, true}, {14, 0, 10, false},
        {15, 0, 1, false}, {15, 0, 2, true}, {15, 0, 9, true}, {15, 0, 10, false},
        {3, 0, 1, false},  {3, 0, 2, true},  {3, 0, 9, true},  {3, 0, 10, false},
        {12, 59, 59, false}, {13, 1, 5, false}, {16, 0, 5, false}, {23, 0, 5, false}, {0, 0, 5, false},
        {13, 0, 0, false},
    };
    for (const char* form : {"TestDesign", "TestDesign_1920_1080"}) {
        auto& f = board(form);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(form) + " " + QTime(c.h, c.m, c.s).toString("HH:mm:ss").toStdString());
            setStats(1);
            at(c.h, c.m, c.s);
            tick(f);
            EXPECT_EQ(stats(), c.inside ? 0 : 1);
        }
        EXPECT_EQ(downloads(), 0u);
    }
}

TEST_F(VideoUpdateTriggerTest, OnlyAFlagOfOneIsWrittenInAWindow)
{
    setSwitch(0);
    auto& f = board("TestDesign");
    at(14, 0, 5);
    for (const int before : {0, 1, 2}) {
        SCOPED_TRACE(before);
        setStats(before);
        const long updates = updatesSoFar();
        tick(f);
        EXPECT_EQ(stats(), before == 1 ? 0 : before);
        EXPECT_EQ(updatesSoFar() - updates, before == 1 ? 1 : 0) << "statements run";
    }
}

TEST_F(VideoUpdateTriggerTest, NothingHappensUnlessTheOperatingSystemSettingIs64)
{
    request();
    setStats(1);
    at(13, 0, 5); // inside a window, before 15:00, the month's file missing
    auto& f = board("TestDesign");
    for (const char* setting : {"DELETE FROM antrian_orq.t_os", "INSERT INTO antrian_orq.t_os VALUES (32)"}) {
        SCOPED_TRACE(setting);
        support::adminExec(setting);
        const long updates = updatesSoFar();
        tick(f);
        EXPECT_EQ(updatesSoFar() - updates, 0);
        EXPECT_EQ(stats(), 1);
        EXPECT_EQ(requested(), 1);
        EXPECT_EQ(downloads(), 0u);
    }
    // Set back to 64, the next tick does its work.
    support::adminExec("UPDATE antrian_orq.t_os SET os=64");
    tick(f);
    EXPECT_EQ(downloads(), 1u);
    EXPECT_EQ(requested(), 0);
}

TEST_F(VideoUpdateTriggerTest, TwoTicksInOneWindowStartTheDownloadAgainTwice)
{
    // The month's download was started earlier today: both flags are 1.
    setStats(1);
    startup::Stats_Awal = 1;
    auto& f = board("TestDesign");
    struct Step {
        int s;
        std::size_t downloadsAfter;
        int statsAfter;
    } steps[] = {
        {3, 0, 0},  // the window's reset
        {8, 1, 0},  // the download starts (flag 1) and the same tick resets it
        {13, 2, 1}, // past the window: it starts once more, and the flag stays
        {18, 2, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.s);
        at(13, 0, step.s);
        tick(f);
        EXPECT_EQ(downloads(), step.downloadsAfter);
        EXPECT_EQ(stats(), step.statsAfter);
    }
}

TEST_F(VideoUpdateTriggerTest, WithTheMonthsFilePresentTheFlagIsOneOutsideTheWindowsAndNothingStarts)
{
    monthsFilePresent();
    auto& f = board("TestDesign");
    at(10, 0, 0);
    tick(f);
    EXPECT_EQ(stats(), 1);
    at(14, 0, 4);
    tick(f);
    EXPECT_EQ(stats(), 0);
    at(14, 0, 9);
    tick(f);
    EXPECT_EQ(stats(), 0);
    at(14, 0, 14);
    tick(f);
    EXPECT_EQ(stats(), 1);
    EXPECT_EQ(downloads(), 0u);
}

TEST_F(VideoUpdateTriggerTest, ARequestWrittenWhileTheBoardRunsIsServedAtAnyHour)
{
    auto& f = board("TestDesign");
    startup::Stats_Awal = 1;
    std::size_t expected = 0;
    // Outside the reset windows, which would let the month's download start
    // on the tick after.
    for (const QTime t : {QTime(0, 0, 0), QTime(3, 0, 30), QTime(9, 0, 0), QTime(15, 0, 30), QTime(18, 30, 0),
                          QTime(23, 59, 59)}) {
        SCOPED_TRACE(t.toString("HH:mm:ss").toStdString());
        setStats(1); // the month's download is not due: only the request starts one
        clock->set(QDateTime(kToday, t));
        tick(f);
        EXPECT_EQ(downloads(), expected);
        request();
        tick(f);
        EXPECT_EQ(downloads(), ++expected);
        EXPECT_EQ(requested(), 0);
        tick(f);
        EXPECT_EQ(downloads(), expected) << "one request, one download";
    }
}

TEST_F(VideoUpdateTriggerTest, AFailingTickIsLoggedOnceAndTheNextTickTriesAgain)
{
    auto& f = board("TestDesign");
    setSwitch(1);
    setStats(1);
    at(13, 0, 4);
    support::adminExec("RENAME TABLE antrian_orq.t_autoupdate TO antrian_orq.t_autoupdate_away");
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(tick(f)); // the program goes on (ending it would throw here)
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("TestDesign TimerUpdateVideo_Timer"), std::string::npos) << log;
    EXPECT_EQ(stats(), 1) << "the tick ended at the failure";

    support::adminExec("RENAME TABLE antrian_orq.t_autoupdate_away TO antrian_orq.t_autoupdate");
    at(13, 0, 9);
    tick(f);
    EXPECT_EQ(stats(), 0);

    // After a tick that ran through, the same failure later in the run is
    // written again, once.
    support::adminExec("RENAME TABLE antrian_orq.t_autoupdate TO antrian_orq.t_autoupdate_away");
    testing::internal::CaptureStderr();
    tick(f);
    tick(f);
    const std::string again = testing::internal::GetCapturedStderr();
    support::adminExec("RENAME TABLE antrian_orq.t_autoupdate_away TO antrian_orq.t_autoupdate");
    EXPECT_EQ(again, log);
}

// A settings row that is missing stays missing until someone writes it: the
// tick says so once, not every 5 seconds, and again only after a tick that
// found every row. (Without t_autoupdate's row the check itself does not
// run, so there is nothing to say.)
TEST_F(VideoUpdateTriggerTest, AMissingSettingsRowIsWrittenOnceUntilTheRowIsBack)
{
    auto& f = board("TestDesign_1920_1080");
    const std::string line = "Display: video update: t_autoupdate, t_data or t_awalx has no row; no download\n";
    for (const std::string table : {"t_data", "t_awalx"}) {
        SCOPED_TRACE(table);
        const std::string settings = "antrian_orq." + table;
        support::adminExec("DROP TABLE IF EXISTS antrian_orq.kept");
        support::adminExec("CREATE TABLE antrian_orq.kept AS SELECT * FROM " + settings);
        support::adminExec("DELETE FROM " + settings);
        testing::internal::CaptureStderr();
        at(10, 0, 0);
        for (int i = 0; i < 5; ++i)
            tick(f);
        const std::string missing = testing::internal::GetCapturedStderr();
        EXPECT_EQ(missing, line);

        support::adminExec("INSERT INTO " + settings + " SELECT * FROM antrian_orq.kept");
        setStats(1);
        at(16, 0, 0); // after 15:00 the month's download is not started
        testing::internal::CaptureStderr();
        tick(f);
        support::adminExec("DELETE FROM " + settings);
        tick(f);
        tick(f);
        const std::string again = testing::internal::GetCapturedStderr();
        EXPECT_EQ(again, line) << "written again after a tick that found every row";
        support::adminExec("INSERT INTO " + settings + " SELECT * FROM antrian_orq.kept");
        tick(f);
        EXPECT_EQ(downloads(), 0u);
    }
    // The window's reset still runs while a row is missing.
    support::adminExec("DELETE FROM antrian_orq.t_data");
    setStats(1);
    at(14, 0, 4);
    testing::internal::CaptureStderr();
    tick(f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
    EXPECT_EQ(stats(), 0);
}

TEST_F(VideoUpdateTriggerTest, TheMethodNothingCallsServesARequestWhereTheSettingIs64)
{
    board("TestDesign");
    at(18, 0, 0);
    setSwitch(0); // not asked: the request alone starts the download

    startup::Proses_Download2();
    EXPECT_EQ(downloads(), 0u) << "no request";
    support::adminExec("UPDATE antrian_orq.t_data SET update_simpanan=1");
    startup::Proses_Download2();
    EXPECT_EQ(downloads(), 0u) << "a request for the rates only";

    request();
    support::adminExec("UPDATE antrian_orq.t_os SET os=32");
    startup::Proses_Download2();
    EXPECT_EQ(downloads(), 0u);
    support::adminExec("UPDATE antrian_orq.t_os SET os=64");
    startup::Proses_Download2();
    EXPECT_EQ(downloads(), 1u);
    EXPECT_EQ(requested(), 0);
}
