#include "app_test.h"

#include "app/callengine.h"
#include "app/keypad.h"
#include "app/program.h"
#include "app/repair.h"
#include "database/shared.h"
#include "platform/media/soundplayer.h"
#include "platform/os/clock.h"
#include "services/printing.h"
#include "settings/config.h"
#include "startup/boardscreens.h"
#include "startup/entry.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"
#include "support/platform_doubles.h"
#include "support/text.h"
#include "support/threads_refused.h"

#include <QDir>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

namespace {

using Argv = std::vector<std::string>;
using platform::os::KeypadKey;

std::string rows(const std::string& sql) { return support::rows(sql); }

struct AppTest : ::testing::Test {
    void SetUp() override
    {
        support::application();
        support::freshDatabase();
        services::resetPrintingState();
        apptest::resetForms();
        app::attachKeypad(boards::forms());
        app::attachRepairScreen(boards::forms());
    }
    void TearDown() override
    {
        apptest::resetForms();
        startup::resetRunState();
    }

    support::Doubles doubles;
    std::shared_ptr<apptest::HeldKeys> keys = std::make_shared<apptest::HeldKeys>();
    support::Installed<platform::os::Keypad> installedKeys{platform::os::setKeypad, keys};
    std::shared_ptr<support::RecordingPointer> pointer = std::make_shared<support::RecordingPointer>();
    support::Installed<platform::os::Pointer> installedPointer{platform::os::setPointer, pointer};
    std::shared_ptr<platform::os::FixedClock> clock =
        std::make_shared<platform::os::FixedClock>(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
    support::Installed<platform::os::Clock> installedClock{platform::os::setClock, clock};
    support::Installed<startup::BoardScreens> installedScreens{startup::setBoardScreens,
                                                               app::makeBoardScreens(boards::forms())};
};

// ----------------------------------------------------------------- keypad

TEST_F(AppTest, EveryBoardHasItsKeypadAndPrintTicks)
{
    const std::pair<const char*, const char*> boards[] = {
        {"TestDesign_1920_1080", "Timer4_Timer"}, {"TestDesign", "Timer4_Timer"},
        {"FResolusi1024", "Timer4_Timer"},        {"FDisplayAjaNew_1920_1080", "Timer4_Timer"},
        {"FDisplayAjaNew", "Timer4_Timer"},       {"FAntrianRes1024_768", "Timer3_Timer"},
        {"TestDesignNoKursNew_1920_1080", "Timer4_Timer"}, {"TestDesignNoKursNew", "Timer4_Timer"},
        {"TestDesignNoKurs1024", "Timer4_Timer"}, {"FQuickService_1920_1080", "Timer4_Timer"},
        {"FQuickService", "Timer4_Timer"},        {"TestDesignCS", "Timer4_Timer"},
        {"FDisplay2", "Timer3_Timer"},            {"TestDesignNoKurs", "Timer4_Timer"},
    };
    for (const auto& [form, keypad] : boards) {
        SCOPED_TRACE(form);
        const auto& h = boards::forms().handlers(form);
        EXPECT_TRUE(h.count(keypad));
        EXPECT_TRUE(h.count("TimerBatasan_Timer"));
    }
    // The timer of FResolusi1024's own count-down stays its own.
    EXPECT_TRUE(boards::forms().handlers("FResolusi1024").count("Timer3_Timer"));
    EXPECT_FALSE(boards::forms().handlers("FAntrianCS").count("TimerBatasan_Timer"));
}

TEST_F(AppTest, KeypadKeysOfOneTick)
{
    const Argv poweroff = {"systemctl", "poweroff"};
    const Argv reboot = {"systemctl", "reboot"};
    struct Case {
        std::set<KeypadKey> down;
        const char* tnt; // t_tnt rows; "" none
        std::vector<Argv> started;
        const char* tickets;
        std::vector<int> sleeps;
        bool powerCheckRan;
    } cases[] = {
        {{}, "(0,0,0,0,0)", {reboot}, "", {}, true},
        {{KeypadKey::Divide}, "(0,0,0,0,0)", {reboot}, "", {}, true},
        {{KeypadKey::Multiply}, "(0,0,0,0,0)", {reboot}, "", {}, true},
        {{KeypadKey::Divide, KeypadKey::Multiply}, "(0,0,0,0,0)", {poweroff, reboot}, "", {}, true},
        {{KeypadKey::Divide, KeypadKey::Multiply}, "(1,0,0,0,0)", {poweroff, reboot}, "", {}, true},
        {{KeypadKey::Divide, KeypadKey::Multiply}, "(7,0,0,0,0)", {poweroff, reboot}, "", {}, true},
        {{KeypadKey::Add}, "(0,0,0,0,0)", {reboot}, "1,Teller", {1000}, true},
        {{KeypadKey::Subtract}, "(0,0,0,0,0)", {reboot}, "800,CS", {1000}, true},
        {{KeypadKey::Add, KeypadKey::Subtract}, "(0,0,0,0,0)", {reboot}, "800,CS;1,Teller", {1000, 1000}, true},
        {{KeypadKey::Divide, KeypadKey::Multiply, KeypadKey::Add}, "(0,0,0,0,0)", {poweroff, reboot}, "1,Teller",
         {1000}, true},
        // An empty t_tnt costs the whole tick, and gets its row back.
        {{KeypadKey::Divide, KeypadKey::Multiply, KeypadKey::Add}, "", {}, "", {}, false},
    };
    auto& board = apptest::load("TestDesign");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("tnt ") + c.tnt + ", keys down " + std::to_string(c.down.size()));
        support::adminExec("DELETE FROM antrian_orq.t_antri");
        support::adminExec("DELETE FROM antrian_orq.tprint");
        support::adminExec("DELETE FROM antrian_orq.t_tnt");
        if (*c.tnt)
            support::adminExec(std::string("INSERT INTO antrian_orq.t_tnt VALUES ") + c.tnt);
        // A remote restart shows whether the tick reached its power-command check.
        support::adminExec("UPDATE antrian_orq.t_shutdown SET matikan='3', ket='1'");
        doubles.launcher->started.clear();
        doubles.sleeper->waits.clear();
        keys->down = c.down;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(board.raise("Timer4_Timer"));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(doubles.launcher->started, c.started);
        EXPECT_EQ(rows("SELECT no_antri, loket FROM antrian_orq.t_antri ORDER BY loket, no_antri"), c.tickets);
        EXPECT_EQ(rows("SELECT no, loket FROM antrian_orq.tprint ORDER BY loket, no"), c.tickets);
        EXPECT_EQ(doubles.sleeper->waits, c.sleeps);
        EXPECT_EQ(rows("SELECT matikan FROM antrian_orq.t_shutdown"), c.powerCheckRan ? "0" : "3");
        if (!*c.tnt) {
            EXPECT_EQ(rows("SELECT * FROM antrian_orq.t_tnt"), "0,0,0,0,0");
            // The next tick with the keys still down shuts down.
            doubles.launcher->started.clear();
            board.raise("Timer4_Timer");
            EXPECT_EQ(doubles.launcher->started, (std::vector<Argv>{poweroff, reboot}));
        }
        EXPECT_TRUE(doubles.boxes->shown.empty());
    }
}

TEST_F(AppTest, ShutdownCommandsComeFromTheSettings)
{
    struct Case {
        const char* form;
        const char* tnt;
        const char* shutdownSetting; // "" default
        const char* tntSetting;
        Argv started;
    } cases[] = {
        {"TestDesignCS", "1", "", "", {settings::programFolder() + "/matikan.sh"}},
        {"TestDesignCS", "1", "", "/opt/branch/matikan.sh --now", {"/opt/branch/matikan.sh", "--now"}},
        {"TestDesignCS", "0", "", "/opt/branch/matikan.sh", {"systemctl", "poweroff"}},
        {"TestDesignCS", "2", "shutdown -h now", "", {"shutdown", "-h", "now"}},
        {"TestDesign", "1", "", "/opt/branch/matikan.sh", {"systemctl", "poweroff"}},
        {"FDisplay2", "0", "shutdown -h now", "", {"shutdown", "-h", "now"}},
    };
    keys->down = {KeypadKey::Divide, KeypadKey::Multiply};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " tnt " + c.tnt);
        support::adminExec(std::string("UPDATE antrian_orq.t_tnt SET tnt=") + c.tnt);
        support::useServerSettings();
        if (*c.shutdownSetting)
            settings::config().shutdownCommand = c.shutdownSetting;
        if (*c.tntSetting)
            settings::config().tntShutdownCommand = c.tntSetting;
        auto& board = apptest::load(c.form);
        doubles.launcher->started.clear();
        board.raise(board.variant()->keypadTimer() + "_Timer");
        EXPECT_EQ(doubles.launcher->started, std::vector<Argv>{c.started});
    }
}

// The shutdown keys held down start the command at every tick: one that
// cannot start is said once while it keeps failing, and again after a start
// that worked.
TEST_F(AppTest, HeldShutdownKeysSayACommandThatCannotStartOnce)
{
    auto& board = apptest::load("TestDesign");
    keys->down = {KeypadKey::Divide, KeypadKey::Multiply};
    const auto ticks = [&](int n) {
        testing::internal::CaptureStderr();
        for (int i = 0; i < n; ++i)
            board.raise("Timer4_Timer");
        return support::logLinesWith(testing::internal::GetCapturedStderr(),
                                     {"shutdown command systemctl could not be started"});
    };
    doubles.launcher->canStart = false;
    EXPECT_EQ(ticks(10), 1);
    doubles.launcher->canStart = true;
    EXPECT_EQ(ticks(1), 0);
    doubles.launcher->canStart = false;
    EXPECT_EQ(ticks(3), 1);
    EXPECT_EQ(doubles.launcher->started.size(), 14u);
}

TEST_F(AppTest, AFailedTicketCostsTheRestOfTheTick)
{
    support::adminExec("CREATE TRIGGER antrian_orq.tprint_refuses BEFORE INSERT ON antrian_orq.tprint FOR EACH ROW "
                       "SIGNAL SQLSTATE 'HY000' SET MESSAGE_TEXT = 'print queue refuses'");
    support::adminExec("UPDATE antrian_orq.t_shutdown SET matikan='3', ket='1'");
    auto& board = apptest::load("FAntrianRes1024_768");
    keys->down = {KeypadKey::Add, KeypadKey::Subtract};
    testing::internal::CaptureStderr();
    board.raise("Timer3_Timer");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rows("SELECT count(*) FROM antrian_orq.t_antri"), "0");
    EXPECT_TRUE(doubles.sleeper->waits.empty());
    EXPECT_TRUE(doubles.launcher->started.empty());
    EXPECT_EQ(rows("SELECT matikan FROM antrian_orq.t_shutdown"), "3");
    EXPECT_TRUE(doubles.boxes->shown.empty());
    EXPECT_NE(err.find("keypad tick of FAntrianRes1024_768 failed"), std::string::npos) << err;
}

// A remote shutdown met by a missing t_tnt: the failed tick makes the table
// and leaves the command, and the next tick carries it out.
TEST_F(AppTest, AMissingTntTableDoesNotLoseARemoteShutdown)
{
    support::adminExec("DROP TABLE antrian_orq.t_tnt");
    support::adminExec("UPDATE antrian_orq.t_shutdown SET matikan='2', ket='1'");
    auto& board = apptest::load("TestDesign");
    testing::internal::CaptureStderr();
    board.raise("Timer4_Timer");
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(doubles.launcher->started.empty());
    EXPECT_EQ(rows("SELECT matikan, ket FROM antrian_orq.t_shutdown"), "2,1");
    EXPECT_EQ(rows("SELECT count(*) FROM antrian_orq.t_tnt"), "1");
    board.raise("Timer4_Timer");
    EXPECT_EQ(doubles.launcher->started, (std::vector<Argv>{Argv{"systemctl", "poweroff"}}));
    EXPECT_EQ(rows("SELECT matikan, ket FROM antrian_orq.t_shutdown"), "0,0");
}

// The road of one ticket: the plus key issues it, the print tick prints it
// with the running board's branch header.
TEST_F(AppTest, ThePlusKeyTicketIsPrinted)
{
    QTemporaryDir pdfs;
    ASSERT_TRUE(pdfs.isValid());
    settings::config().pdfFolder = pdfs.path().toStdString();
    support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, ket) VALUES ('2024-03-05',6,'Teller','2')");
    auto& board = apptest::load("FQuickService");
    board.setText("tt1", "Kantor Cabang Menteng");
    board.setText("tt3", "021-3900100");
    keys->down = {KeypadKey::Add};
    board.raise("Timer4_Timer");
    keys->down.clear();
    board.raise("TimerBatasan_Timer");
    const QStringList files = QDir(pdfs.path()).entryList({"*.pdf"});
    ASSERT_EQ(files.size(), 1);
    QProcess p;
    p.start("pdftotext", {pdfs.path() + "/" + files[0], "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* s : {"KANTOR CABANG MENTENG", "021-3900100", "007", "Teller", "Yang Sedang Menunggu : 0 Orang"})
        EXPECT_TRUE(text.contains(s)) << s << " missing in\n" << text.toStdString();
    EXPECT_EQ(rows("SELECT count(*) FROM antrian_orq.tprint"), "0");
    // Nothing queued: the next tick prints nothing.
    board.raise("TimerBatasan_Timer");
    EXPECT_EQ(QDir(pdfs.path()).entryList({"*.pdf"}).size(), 1);
}

// ----------------------------------------------------------------- repair

TEST_F(AppTest, TheRepairCycleInVirtualTime)
{
    for (const char* name : {"TestDesign", "FAntrianRes1024_768", "FDisplay2", "TestDesignNoKurs1024"}) {
        SCOPED_TRACE(name);
        auto& board = apptest::load(name);
        const std::string repairTimer = board.variant()->repairTimer();
        const std::string keypadTimer = board.variant()->keypadTimer();
        const std::string tick = repairTimer + "_Timer";
        auto sleeper = std::make_shared<support::RecordingSleeper>();
        support::Installed<platform::os::Sleeper> installedSleeper{platform::os::setSleeper, sleeper};
        support::adminExec("DELETE FROM antrian_orq.t_antri");
        support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, ket) VALUES "
                           "('2024-03-05',1,'Teller','0'),('2024-03-05',2,'Teller','1'),('2024-03-05',800,'CS','2')");
        QProgressBar* bar = board.progressBar();
        ASSERT_NE(bar, nullptr);

        // Twice in one run: the second damaged table is repaired as well.
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            support::adminExec("UPDATE antrian_orq.cek_error SET jmlh_error='0'");
            app::enterRepairMode(board);
            EXPECT_TRUE(board.isControlVisible("PicError"));
            EXPECT_FALSE(board.timerEnabled("Timer1"));
            EXPECT_TRUE(board.timerEnabled(repairTimer));
            for (int i = 1; i <= 50; ++i)
                board.raise(tick);
            EXPECT_EQ(bar->value(), 50);
            EXPECT_EQ(sleeper->waits.size(), std::size_t(round - 1));
            EXPECT_EQ(rows("SELECT jmlh_error FROM antrian_orq.cek_error"), "0");
            board.raise(tick); // the 51st starts the repair step; the bar holds until it ends
            EXPECT_EQ(bar->value(), 50);
            // The timer ticks on through the step, only asking whether it ended.
            EXPECT_TRUE(board.timerEnabled(repairTimer));
            apptest::tickThroughRepairStep(board, tick);
            EXPECT_EQ(sleeper->waits, std::vector<int>(std::size_t(round), 2000));
            EXPECT_EQ(rows("SELECT jmlh_error FROM antrian_orq.cek_error"), "1");
            EXPECT_TRUE(board.timerEnabled(repairTimer));
            EXPECT_EQ(bar->value(), 51);
            for (int i = 52; i <= 99; ++i)
                board.raise(tick);
            EXPECT_TRUE(board.isControlVisible("PicError"));
            EXPECT_FALSE(board.timerEnabled("Timer1"));
            board.raise(tick); // the 100th
            EXPECT_EQ(bar->value(), 100);
            EXPECT_FALSE(board.isControlVisible("PicError"));
            EXPECT_TRUE(board.timerEnabled("Timer1"));
            EXPECT_FALSE(board.timerEnabled(repairTimer));
            EXPECT_TRUE(board.timerEnabled(keypadTimer));
            EXPECT_EQ(rows("SELECT count(*) FROM antrian_orq.t_antri"), "3");
        }
    }
}

TEST_F(AppTest, AFailingRepairStillEndsTheCycle)
{
    auto& board = apptest::load("TestDesign");
    support::adminExec("DROP TABLE antrian_orq.cek_error");
    app::enterRepairMode(board);
    for (int i = 1; i <= 50; ++i)
        board.raise("Timer5_Timer");
    testing::internal::CaptureStderr();
    board.raise("Timer5_Timer");
    apptest::tickThroughRepairStep(board, "Timer5_Timer");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(board.progressBar()->value(), 51);
    EXPECT_NE(err.find("the repair of the queue tables failed"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_TRUE(board.timerEnabled("Timer5"));
    EXPECT_EQ(doubles.sleeper->waits, std::vector<int>{2000}); // t_antri was repaired before the failure
    for (int i = 52; i <= 100; ++i)
        board.raise("Timer5_Timer");
    EXPECT_TRUE(board.timerEnabled("Timer1"));
    EXPECT_FALSE(board.timerEnabled("Timer5"));
    EXPECT_FALSE(board.isControlVisible("PicError"));
    EXPECT_TRUE(doubles.boxes->shown.empty());
}

// With no thread or memory left for the repair step, the step has failed: it
// is said once, not tried again at every tick, and the cycle runs to its end
// as after a failed repair, the call poll then trying again.
TEST_F(AppTest, ARepairStepThatCannotStartIsAFailedStepSaidOnce)
{
    auto& board = apptest::load("TestDesign");
    support::adminExec("UPDATE antrian_orq.cek_error SET jmlh_error='0'");
    app::enterRepairMode(board);
    for (int i = 1; i <= 50; ++i)
        board.raise("Timer5_Timer");
    std::string err;
    {
        const support::ThreadsRefused refused;
        testing::internal::CaptureStderr();
        for (int i = 51; i <= 100; ++i)
            EXPECT_NO_THROW(board.raise("Timer5_Timer")) << "tick " << i;
        err = testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(err, "Display: the repair of the queue tables failed: its thread could not start (Resource "
                   "temporarily unavailable)\n");
    EXPECT_EQ(board.progressBar()->value(), 100);
    EXPECT_TRUE(board.timerEnabled("Timer1"));
    EXPECT_FALSE(board.timerEnabled("Timer5"));
    EXPECT_FALSE(board.isControlVisible("PicError"));
    EXPECT_TRUE(doubles.sleeper->waits.empty());
    EXPECT_EQ(rows("SELECT jmlh_error FROM antrian_orq.cek_error"), "0");
}

// A form unloaded during its repair leaves its step behind. The next load of
// the form starts its cycle with a repair of its own and waits for it, never
// taking the earlier step's result for it.
TEST_F(AppTest, ACycleAfterTheFormWasUnloadedDuringItsRepairRepairsAnew)
{
    support::adminExec("UPDATE antrian_orq.cek_error SET jmlh_error='0'");
    {
        auto& unloaded = apptest::load("TestDesign");
        app::enterRepairMode(unloaded);
        for (int i = 1; i <= 51; ++i) // the 51st starts the step
            unloaded.raise("Timer5_Timer");
        boards::forms().unload("TestDesign");
    }
    // The earlier step runs to its end unasked: the flag it sets last is set.
    for (int i = 0; i < 600 && rows("SELECT jmlh_error FROM antrian_orq.cek_error") != "1"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(rows("SELECT jmlh_error FROM antrian_orq.cek_error"), "1");
    support::adminExec("UPDATE antrian_orq.cek_error SET jmlh_error='0'");

    auto& board = apptest::load("TestDesign");
    app::enterRepairMode(board);
    for (int i = 1; i <= 51; ++i)
        board.raise("Timer5_Timer");
    EXPECT_EQ(board.progressBar()->value(), 50) << "the bar holds for the cycle's own step";
    apptest::tickThroughRepairStep(board, "Timer5_Timer");
    EXPECT_EQ(board.progressBar()->value(), 51);
    EXPECT_EQ(rows("SELECT jmlh_error FROM antrian_orq.cek_error"), "1");
    EXPECT_EQ(doubles.sleeper->waits, (std::vector<int>{2000, 2000}));
}

} // namespace

// ----------------------------------------------------------- server restart

namespace {

// The lines of a captured standard error that came more than once.
std::vector<std::string> repeatedLines(const std::string& err)
{
    std::map<std::string, int> seen;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        ++seen[line];
    std::vector<std::string> repeated;
    for (const auto& [line, n] : seen)
        if (n > 1)
            repeated.push_back(std::to_string(n) + "x " + line);
    return repeated;
}

} // namespace

// The whole board against its server restarting (a clean stop, a start on the
// same folder, socket and port), with the keypad tick (ten a second) and the
// call tick (once a second) running, or the board idle, while it is away. A
// counter's call made after the restart is shown on the first call tick and
// spoken and closed on the second; standard error says "lost" and "back" once
// and no line twice.
TEST_F(AppTest, ACallIsServedWithinTwoTicksOfAServerRestart)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    QDir(program.path()).mkdir("Sound");
    for (const char* name : {"lanjut", "Nomor Antrian", "Teller", "0", "7", "2"})
        std::ofstream(program.path().toStdString() + "/Sound/" + name + ".wav");
    settings::config().programFolder = program.path().toStdString();
    app::attachCallEngine(boards::forms());
    auto player = std::make_shared<support::RecordingPlayer>();
    support::Installed<platform::media::SoundPlayer> installedPlayer{platform::media::setSoundPlayer, player};

    for (bool ticksWhileAway : {true, false}) {
        SCOPED_TRACE(ticksWhileAway ? "ticking while away" : "idle while away");
        support::adminExec("DELETE FROM antrian_orq.t_antri");
        player->played.clear();
        auto& board = apptest::load("TestDesign");
        const std::string keypadTick = board.variant()->keypadTimer() + "_Timer";
        board.raise(keypadTick);
        board.raise("Timer1_Timer");

        testing::internal::CaptureStderr();
        support::stopServer();
        if (ticksWhileAway)
            for (int i = 0; i < 30; ++i) {
                board.raise(keypadTick);
                if (i % 10 == 0)
                    board.raise("Timer1_Timer");
            }
        support::startServerAgain();
        support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, nama, ket, ket_cs, ke) "
                           "VALUES ('2024-03-05', 7, 'Teller', 'Budi', '1', '2', '2')");
        board.raise(keypadTick);
        board.raise("Timer1_Timer");
        EXPECT_EQ(board.text("LblAntri").toStdString(), "007");
        board.raise(keypadTick);
        board.raise("Timer1_Timer");
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_EQ(rows("SELECT ket FROM antrian_orq.t_antri WHERE no_antri=7"), "2");
        EXPECT_EQ(player->played.size(), 7u);
        // The connection's own lines (the tick that met the drop says so in a line of its own).
        EXPECT_EQ(support::occurrences(err, "Display: the database connection was lost ("), 1u) << err;
        EXPECT_EQ(support::occurrences(err, "database connection is back"), 1u) << err;
        EXPECT_EQ(repeatedLines(err), std::vector<std::string>{}) << err;
        apptest::resetForms();
        app::attachKeypad(boards::forms());
        app::attachCallEngine(boards::forms());
    }
}

// The whole board against a server that stops answering without closing
// anything (its PC hangs, its cable is pulled) just as a call has been spoken:
// the call's close waits the answer wait and is given up. While the server
// stays silent the ticks run on without each waiting for it: however many
// ticks come, few connection attempts reach the server. Once it answers, the
// call whose close was cut off is spoken once more and closed, a call made
// meanwhile is served within ten ticks a second apart, and standard error
// names the silence once and the return once, and nothing else.
TEST_F(AppTest, ASilentServerNeitherHoldsTheBoardNorLosesACall)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    QDir(program.path()).mkdir("Sound");
    for (const char* name : {"lanjut", "Nomor Antrian", "Teller", "CustomerService", "0", "7", "8", "2", "3"})
        std::ofstream(program.path().toStdString() + "/Sound/" + name + ".wav");
    settings::config().programFolder = program.path().toStdString();
    // The shortest lock wait, so the shortest answer wait the board uses.
    settings::config().lockWaitSeconds = 1;
    database::Conn = database::newConnection();
    database::Conn->open(
        database::connectionString(database::kNamaDb, database::kUserDb, settings::config().password));
    app::attachCallEngine(boards::forms());
    auto player = std::make_shared<support::RecordingPlayer>();
    support::Installed<platform::media::SoundPlayer> installedPlayer{platform::media::setSoundPlayer, player};
    const auto announcements = [&] {
        return std::count(player->played.begin(), player->played.end(), std::string("lanjut.wav"));
    };

    auto& board = apptest::load("TestDesign");
    const std::string keypadTick = board.variant()->keypadTimer() + "_Timer";
    support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, nama, ket, ket_cs, ke) "
                       "VALUES ('2024-03-05', 7, 'Teller', 'Budi', '1', '2', '2')");
    board.raise("Timer1_Timer");
    ASSERT_EQ(board.text("LblAntri").toStdString(), "007");

    // The server goes silent while the call is spoken, before its close.
    std::optional<support::FrozenServer> frozen;
    player->onPlay = [&](std::size_t n) {
        if (n == 7)
            frozen.emplace();
    };
    const long attemptsBefore = support::connectionAttempts();
    testing::internal::CaptureStderr();
    board.raise("Timer1_Timer");
    ASSERT_TRUE(frozen.has_value());
    player->onPlay = nullptr;
    EXPECT_FALSE(frozen->ranOut()) << "the close waited until the server was let go";

    // Eight seconds of silence, ticking as the board does.
    int ticks = 0;
    const auto silentUntil = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (std::chrono::steady_clock::now() < silentUntil) {
        board.raise(keypadTick);
        if (ticks % 10 == 0) {
            board.raise("Timer1_Timer");
            board.raise("TimerBatasan_Timer");
        }
        ++ticks;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(frozen->ranOut());
    frozen.reset();
    // One try every few seconds at most, whatever the number of ticks.
    EXPECT_LE(support::connectionAttempts() - attemptsBefore - 1, 3) << "over " << ticks << " keypad ticks";
    EXPECT_EQ(announcements(), 1);

    support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, nama, ket, ket_cs, ke) "
                       "VALUES ('2024-03-05', 8, 'CS', 'Sari', '1', '2', '3')");
    int served = 0;
    for (int tick = 1; tick <= 10 && !served; ++tick) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        board.raise(keypadTick);
        board.raise("Timer1_Timer");
        if (rows("SELECT GROUP_CONCAT(ket ORDER BY no_antri) FROM antrian_orq.t_antri") == "2,2")
            served = tick;
    }
    EXPECT_GT(served, 0) << "the calls were not served within ten ticks of the server answering";
    for (int i = 0; i < 3; ++i)
        board.raise("Timer1_Timer");
    const std::string err = testing::internal::GetCapturedStderr();
    // The cut-off call once more, the new one once, and nothing after.
    EXPECT_EQ(announcements(), 3);
    EXPECT_EQ(support::logLinesWith(err, {"did not answer for 11 s"}), 1) << err;
    EXPECT_EQ(support::logLinesWith(err, {"the database connection is back"}), 1) << err;
    EXPECT_EQ(support::logLinesWith(err, {}), 2) << err;
}

// While the server is away the connection has said so in its one line, and
// the keypad and print ticks that meet the outage say nothing more, however
// often they run: t_tnt is there, and no request has been read that could
// stay queued.
TEST_F(AppTest, DuringAnOutageTheTicksLeaveItToTheConnectionsOneLine)
{
    auto& board = apptest::load("TestDesign");
    board.raise("Timer4_Timer");
    board.raise("TimerBatasan_Timer");
    testing::internal::CaptureStderr();
    support::stopServer();
    for (int i = 0; i < 5; ++i) {
        board.raise("Timer4_Timer");
        board.raise("TimerBatasan_Timer");
    }
    support::startServerAgain();
    const std::string err = testing::internal::GetCapturedStderr();
    // The table was there all along, and still is, with its one row.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM antrian_orq.t_tnt"), "1");
    EXPECT_EQ(support::logLinesWith(err, {}), 1) << err;
    EXPECT_EQ(support::logLinesWith(err, {"the database connection was lost ("}), 1) << err;
    for (const char* wrong :
         {"keypad tick", "ticket printing", "not reachable", "t_tnt could not be made", "stays queued"})
        EXPECT_EQ(support::occurrences(err, wrong), 0u) << wrong << " in\n" << err;
    EXPECT_TRUE(doubles.boxes->shown.empty()) << "an outage is no printing fault to show";
}

// Another client ends the board's connection (KILL) while the server runs on:
// the connection says that it was lost and that it is back, once each, and
// the tick that met it says nothing more (never that the database is not
// reachable); the next tick works.
TEST_F(AppTest, AKilledConnectionIsSaidAsLostNotAsAnOutage)
{
    auto& board = apptest::load("TestDesign");
    const std::pair<const char*, const char*> ticks[] = {
        {"Timer4_Timer", "Display: keypad tick of TestDesign: "},
        {"TimerBatasan_Timer", "Display: ticket printing: "},
    };
    for (const auto& [tick, line] : ticks) {
        SCOPED_TRACE(tick);
        board.raise(tick);
        const std::string id = database::Conn->query("SELECT CONNECTION_ID()").text(std::size_t{0});
        support::adminExec("KILL " + id);
        testing::internal::CaptureStderr();
        board.raise(tick);
        board.raise(tick);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(support::logLinesWith(err, {"the database connection was lost ("}), 1) << err;
        EXPECT_EQ(support::occurrences(err, line), 0u) << err;
        EXPECT_EQ(support::occurrences(err, "not reachable"), 0u) << err;
        EXPECT_EQ(support::logLinesWith(err, {}), 2) << err;
        EXPECT_EQ(support::occurrences(err, "database connection is back"), 1u) << err;
        EXPECT_NE(database::Conn->query("SELECT CONNECTION_ID()").text(std::size_t{0}), id);
    }
    EXPECT_EQ(rows("SELECT COUNT(*) FROM antrian_orq.t_tnt"), "1");
    EXPECT_TRUE(doubles.boxes->shown.empty()) << "a dropped connection is no printing fault to show";
}
