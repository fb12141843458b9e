// The call engine on real board forms against the private server, with a
// sound player that records what would be spoken.
#include "calls_test.h"
#include "database/shared.h"
#include "platform/ascii.h"
#include "support/text.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace callstest;
namespace fs = std::filesystem;

struct CallTest : CallFixture {};

using Labels = std::vector<std::pair<std::string, std::string>>;
using Sounds = std::vector<std::string>;

} // namespace

TEST_F(CallTest, OneCallIsShownOnItsFirstTickAndSpokenAndClosedOnTheNext)
{
    struct Case {
        const char* name;
        const char* form;
        const char* loket; // SQL literal
        const char* no;
        const char* ke; // SQL literal
        bool forwarded;
        Labels shown;
        Sounds spoken;
        const char* statesAfter;
        const char* countsAfter; // cs_on/teller_on
    } cases[] = {
        {"teller on the rate board", "TestDesign_1920_1080", "'Teller'", "5", "'2'", false,
         {{"LblAntri", "005"}, {"LblT1", "Teller - 2"}, {"LblTeller1", "005"}},
         {"lanjut.wav", "Nomor Antrian.wav", "0.wav", "0.wav", "5.wav", "Teller.wav", "2.wav"}, "5/Teller/2/2", "0/1"},
        {"CS at counter A", "TestDesign", "'CS'", "42", "'A'", false,
         {{"LblAntri", "042"}, {"LblC1", "CS - A"}, {"LblCS1", "042"}},
         {"lanjut.wav", "Nomor Antrian.wav", "0.wav", "4.wav", "2.wav", "CustomerService.wav", "A.wav"}, "42/CS/2/2",
         "1/0"},
        {"QCS on a rate board", "FResolusi1024", "'QCS'", "5", "'2'", false,
         {{"LblT1", "Teller - 2"}, {"LblTeller1", "005"}},
         {"lanjut.wav", "Nomor Antrian.wav", "0.wav", "0.wav", "5.wav", "Teller.wav", "2.wav"}, "5/QCS/2/2", "0/0"},
        {"QCS on a quick board", "FQuickService", "'QCS'", "5", "'2'", false,
         {{"LblQC", "CS - 2"}, {"LblQCS", "D005"}, {"LblAntri", "005"}},
         {"lanjut.wav", "Nomor Antrian.wav", "d.wav", "0.wav", "0.wav", "5.wav", "CustomerService.wav", "2.wav"},
         "5/QCS/2/2", "0/0"},
        {"forwarded CS on a quick board", "FQuickService_1920_1080", "'CS'", "812", "'3'", true,
         {{"LblT1", "Teller - 3"}, {"LblTeller1", "812"}, {"LblC1", "CS - 3"}, {"LblCS1", "B812"}},
         {"lanjut.wav", "Nomor Antrian.wav", "b.wav", "8.wav", "1.wav", "2.wav", "Teller.wav", "3.wav"}, "812/CS/2/2",
         "0/0"},
        {"forwarded CS on a rate board", "TestDesign_1920_1080", "'CS'", "7", "'1'", true,
         {{"LblT1", "Teller - 1"}, {"LblTeller1", "007"}},
         {"lanjut.wav", "Nomor Antrian.wav", "0.wav", "0.wav", "7.wav", "Teller.wav", "1.wav"}, "7/CS/2/2", "0/0"},
        {"forwarded row of another category", "TestDesign", "'Teller'", "9", "'4'", true,
         {{"LblT1", "Teller - 4"}, {"LblTeller1", "009"}},
         {"lanjut.wav", "Nomor Antrian.wav", "0.wav", "0.wav", "9.wav", "Teller.wav", "4.wav"}, "9/Teller/2/2", "0/0"},
        {"four digits", "TestDesign_1920_1080", "'CS'", "1234", "'1'", false, {{"LblAntri", "1234"}},
         {"lanjut.wav", "Nomor Antrian.wav", "1.wav", "2.wav", "3.wav", "4.wav", "CustomerService.wav", "1.wav"},
         "1234/CS/2/2", "1/0"},
        {"five digits speak three", "TestDesign_1920_1080", "'Teller'", "12345", "'10'", false,
         {{"LblAntri", "12345"}, {"LblT1", "Teller - 10"}},
         {"lanjut.wav", "Nomor Antrian.wav", "1.wav", "2.wav", "3.wav", "Teller.wav", "10.wav"}, "12345/Teller/2/2",
         "0/1"},
        {"CS box by counter", "TestDesignCS", "'CS'", "3", "'2'", false, {{"LblC2", "CS - 2"}, {"LblCS2", "003"}},
         {"lanjut.wav", "Nomor Antrian.wav", "0.wav", "0.wav", "3.wav", "CustomerService.wav", "2.wav"}, "3/CS/2/2",
         "1/0"},
        {"no counter", "TestDesign", "'Teller'", "6", "NULL", false, {{"LblT1", "Teller - "}},
         {"lanjut.wav", "Nomor Antrian.wav", "0.wav", "0.wav", "6.wav", "Teller.wav", "(tone)"}, "6/Teller/2/2",
         "0/1"},
        {"hostile values stay values", "TestDesign_1920_1080", "'\\\\\\'OR 1#'", "8", "'x/'", false,
         {{"LblT1", "Teller - x/"}, {"LblTeller1", "008"}},
         {"lanjut.wav", "Nomor Antrian.wav", "0.wav", "0.wav", "8.wav", "Teller.wav", "(tone)"}, "8/\\'OR 1#/2/2",
         "0/0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::adminExec("DELETE FROM antrian_orq.t_antri");
        support::adminExec("UPDATE antrian_orq.t_history SET cs_on=0, teller_on=0");
        // A bystander that a runaway statement would touch.
        support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, nama, ket, ket_cs, ke) VALUES "
                           "('2026-12-17', 900, 'Teller', 'Lain', '0', '2', '5')");
        call(c.loket, c.no, c.ke, c.forwarded);
        auto& f = board(c.form);
        player->played.clear();

        tick(f);
        for (const auto& [name, text] : c.shown)
            EXPECT_EQ(label(f, name), text) << name;
        EXPECT_TRUE(player->played.empty());
        EXPECT_EQ(label(f, "angka_cok"), "1");

        tick(f);
        EXPECT_EQ(player->played, c.spoken);
        EXPECT_EQ(states("no_antri<>900"), c.statesAfter);
        EXPECT_EQ(states("no_antri=900"), "900/Teller/0/2");
        EXPECT_EQ(counts(), c.countsAfter);
        EXPECT_EQ(label(f, "angka_cok"), "0");
        boards::forms().unload(c.form);
    }
}

// A program folder copied from a Windows PC: the folder and every file of
// the set in capitals. The call is spoken from them, not as tones.
TEST_F(CallTest, ACallIsSpokenFromTheSoundFolderWhateverTheCaseOfItsNames)
{
    fs::rename(folder / "Sound", folder / "SOUND");
    for (const auto& e : fs::directory_iterator(folder / "SOUND")) {
        std::string upper = e.path().filename().string();
        for (char& ch : upper)
            ch = platform::asciiUpper(ch);
        fs::rename(e.path(), folder / "SOUND" / upper);
    }
    call("'CS'", "7", "'2'");
    auto& f = board("TestDesign");
    testing::internal::CaptureStderr();
    tick(f);
    tick(f);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(player->played, (Sounds{"LANJUT.WAV", "NOMOR ANTRIAN.WAV", "0.WAV", "0.WAV", "7.WAV",
                                      "CUSTOMERSERVICE.WAV", "2.WAV"}));
    EXPECT_EQ(err.find("missing"), std::string::npos) << err;
    EXPECT_EQ(states(), "7/CS/2/2");
}

TEST_F(CallTest, AnIdleTickShowsAndSpeaksNothing)
{
    auto& f = board("TestDesign_1920_1080");
    f.setText("angka_cok", "1");
    tick(f);
    EXPECT_EQ(label(f, "angka_cok"), "0");
    EXPECT_EQ(label(f, "LblAntri"), "000");
    EXPECT_TRUE(player->played.empty());
}

TEST_F(CallTest, RowsWithoutACounterGoBackToWaitingOnEveryDay)
{
    call("'Teller'", "1", "'0'");
    call("'Teller'", "2", "''");
    call("'Teller'", "3", "NULL"); // NULL is no counter value to compare: left alone
    call("'CS'", "4", "'0'", false, "2026-12-16");
    call("'Teller'", "5", "'-1'"); // every text that sorts at or below '0'
    call("'Teller'", "6", "'!'");
    call("'Teller'", "7", "CHAR(9)");
    support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, ket, ke) VALUES "
                       "('2026-12-17', 8, 'CS', NULL, '0'), ('2026-12-17', 9, 'CS', '2', '1')");
    auto& f = board("TestDesign");
    tick(f);
    EXPECT_EQ(states(), "1/Teller/0/2 2/Teller/0/2 3/Teller/1/2 4/CS/0/2 5/Teller/0/2 6/Teller/0/2 7/Teller/0/2 "
                        "8/CS/0 9/CS/2");
    EXPECT_EQ(label(f, "LblTeller1"), "003");
}

TEST_F(CallTest, TheCountsCountNamedRowsOfCsOrTellerOnly)
{
    // Announced earlier today: two named Teller rows, one without a name.
    support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, nama, ket, ket_cs, ke) VALUES "
                       "('2026-12-17', 1, 'Teller', 'A', '2', '2', '1'), ('2026-12-17', 2, 'Teller', 'B', '2', '2', '1'), "
                       "('2026-12-17', 3, 'Teller', NULL, '2', '2', '1')");
    call("'QCS'", "4", "'2'");
    auto& f = board("FQuickService");
    tick(f);
    tick(f);
    // A quick category stores the day's Teller count again, never its own.
    EXPECT_EQ(counts(), "0/2");
}

TEST_F(CallTest, RowsWithoutANumberNeverBlockTheQueue)
{
    support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, nama, ket, ket_cs, ke) VALUES "
                       "('2026-12-17', NULL, 'CS', 'X', '1', '1', '3'), ('2026-12-17', NULL, 'Teller', 'Y', '1', '2', '2')");
    call("'Teller'", "6", "'2'");
    auto& f = board("TestDesign");
    tick(f);
    tick(f);
    EXPECT_EQ(player->played.size(), 7u);
    EXPECT_EQ(states(), "NULL/CS/1/1 NULL/Teller/1/2 6/Teller/2/2");
}

TEST_F(CallTest, ACallSpokenAcrossMidnightIsClosedOnItsOwnDay)
{
    call("'Teller'", "5", "'2'");
    auto& f = board("TestDesign");
    tick(f);
    player->onPlay = [&](std::size_t) { clock->set(QDateTime(QDate(2026, 12, 18), QTime(0, 0, 1))); };
    tick(f);
    EXPECT_EQ(states(), "5/Teller/2/2");
    EXPECT_EQ(counts(), "0/1");
}

TEST_F(CallTest, ACallOfAnotherDayIsNeverShown)
{
    call("'Teller'", "5", "'2'", false, "2026-12-16");
    auto& f = board("TestDesign");
    tick(f);
    tick(f);
    EXPECT_TRUE(player->played.empty());
    EXPECT_EQ(states(), "5/Teller/1/2");
}

TEST_F(CallTest, TheLowerNumberAndTheForwardedCallGoFirst)
{
    call("'Teller'", "8", "'1'");
    call("'CS'", "3", "'B'");
    call("'CS'", "20", "'2'", true);
    auto& f = board("TestDesign_1920_1080");
    std::vector<std::string> spokenNumbers;
    for (int i = 0; i < 6; ++i) {
        player->played.clear();
        tick(f);
        if (!player->played.empty())
            spokenNumbers.push_back(label(f, "LblAntri"));
    }
    EXPECT_EQ(spokenNumbers, (std::vector<std::string>{"020", "003", "008"}));
    EXPECT_EQ(states(), "3/CS/2/2 8/Teller/2/2 20/CS/2/2");
    // The forwarded call stored no count of its own; the later CS call counts
    // every announced CS row of the day, the forwarded one included.
    EXPECT_EQ(counts(), "2/1");
}

TEST_F(CallTest, ALowerNumberCalledWhileSpeakingIsShownAfterwards)
{
    call("'Teller'", "5", "'2'");
    auto& f = board("TestDesign");
    tick(f);
    player->onPlay = [&](std::size_t n) {
        if (n == 3)
            call("'Teller'", "4", "'3'");
    };
    tick(f);
    player->onPlay = nullptr;
    EXPECT_EQ(states(), "4/Teller/1/2 5/Teller/2/2");
    player->played.clear();
    tick(f);
    EXPECT_EQ(label(f, "LblTeller1"), "004");
    EXPECT_TRUE(player->played.empty());
    tick(f);
    EXPECT_EQ(player->played.size(), 7u);
    EXPECT_EQ(states(), "4/Teller/2/2 5/Teller/2/2");
}

TEST_F(CallTest, TheLabelKeepsItsNumberInThreeDigits)
{
    auto& f = board("TestDesign");
    struct Case {
        const char* written;
        const char* shown;
    } cases[] = {{"5", "005"}, {"12", "012"}, {"1234", "1234"}, {"A12", "A12"}, {"", ""}, {"007", "007"}};
    for (const auto& c : cases) {
        f.setText("LblAntri", c.written);
        EXPECT_EQ(label(f, "LblAntri"), c.shown) << c.written;
    }
}

TEST_F(CallTest, AFailedCloseSpeaksTheCallAgainOnTheNextTick)
{
    settings::config().lockWaitSeconds = 1;
    call("'Teller'", "5", "'2'");
    auto& f = board("TestDesign");
    tick(f);
    // Another program holds the row all along: the close waits the board's
    // lock wait and fails.
    auto holder = support::adminConnection("antrian_orq");
    holder->begin();
    holder->execute("SELECT * FROM t_antri WHERE no_antri=5 FOR UPDATE");
    testing::internal::CaptureStderr();
    tick(f);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Lock wait timeout exceeded"), std::string::npos) << err;
    EXPECT_EQ(player->played.size(), 7u);
    EXPECT_EQ(label(f, "angka_cok"), "2");
    // Not a damaged table: the poll goes on, no repair notice.
    EXPECT_TRUE(f.timerEnabled("Timer1"));
    EXPECT_FALSE(f.isControlVisible("PicError"));
    holder->rollback();
    player->played.clear();
    // The next tick speaks the call again and closes it.
    tick(f);
    EXPECT_EQ(player->played.size(), 7u);
    EXPECT_EQ(states(), "5/Teller/2/2");
}

// The close of a spoken call waits the board's lock wait, unlike the poll:
// a lock that another program lets go within it costs no second
// announcement. (With the poll's wait of 0 the close would fail at once and
// the call would be spoken again.)
TEST_F(CallTest, TheCloseOfASpokenCallWaitsOutAShortLock)
{
    settings::config().lockWaitSeconds = 30;
    call("'Teller'", "5", "'2'");
    auto& f = board("TestDesign");
    tick(f);
    auto holder = support::adminConnection("antrian_orq");
    std::thread letGo;
    // Another program takes the table while the call is spoken, after the
    // poll, and lets it go once the close waits for it.
    player->onPlay = [&](std::size_t n) {
        if (n != 7)
            return;
        holder->execute("LOCK TABLES t_antri WRITE");
        letGo = std::thread([&] {
            auto waiting = support::adminConnection();
            for (int i = 0; i < 400; ++i) {
                if (waiting->query("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE STATE LIKE "
                                   "'Waiting for table metadata lock' AND INFO LIKE 'Update t_antri Set ket=%'")
                        .text(std::size_t{0}) != "0")
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
            holder->execute("UNLOCK TABLES");
        });
    };
    testing::internal::CaptureStderr();
    tick(f);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(letGo.joinable()) << "the last sound was never played";
    letGo.join();
    player->onPlay = nullptr;
    EXPECT_EQ(err, "");
    EXPECT_EQ(player->played.size(), 7u);
    EXPECT_EQ(states(), "5/Teller/2/2");
    EXPECT_EQ(counts(), "0/1");
    EXPECT_EQ(label(f, "angka_cok"), "0");
    player->played.clear();
    tick(f);
    EXPECT_TRUE(player->played.empty());
}

TEST_F(CallTest, ADamagedQueueTableHandsOverToTheRepairScreen)
{
    auto& f = board("TestDesign");
    call("'Teller'", "5", "'2'");
    damageQueueTable();
    f.setTimerEnabled("Timer1", true);
    tick(f);
    expectRepairMode(f);
}

// Another program's LOCK TABLES t_antri WRITE (the board's own ticket
// numbering takes exactly this lock): the call tick gives up at once with
// the lock error instead of holding the board's thread for the lock wait, and
// tries again at the next tick; a call made under the lock is shown on the
// first tick after the unlock, then spoken once and closed once. The board's
// lock wait for everything else holds after the start-up steps and after a
// reopen of the connection.
TEST_F(CallTest, AnotherProgramsTableLockEndsTheTickAtOnceAndTheCallIsServedAfterTheUnlock)
{
    // A wait that the poll must never sit out: a watcher sees any wait of
    // the board's connection for a lock and ends it.
    settings::config().lockWaitSeconds = 600;
    // The start-up's way: the board's connection, then the start-up's schema steps.
    database::Conn = database::newConnection();
    database::Conn->open(database::connectionString(database::kNamaDb, database::kUserDb, settings::config().password));
    startup::Buat_Index_Antrian();
    auto waits = [] {
        return database::Conn->query("SELECT CONCAT(@@SESSION.innodb_lock_wait_timeout, '/', @@SESSION.lock_wait_timeout)")
            .text(std::size_t{0});
    };
    // (Asserted: with the server's default a write would wait a day.)
    ASSERT_EQ(waits(), "600/600");

    auto& f = board("TestDesign");
    tick(f);
    auto other = support::adminConnection("antrian_orq");
    other->execute("LOCK TABLES t_antri WRITE");
    // The counter program holds the lock and calls ticket 5.
    other->execute("INSERT INTO t_antri (tgl, no_antri, loket, nama, ket, ket_cs, ke) "
                   "VALUES ('2026-12-17', 5, 'Teller', 'Nasabah', '1', '2', '2')");
    const std::string boardConnection = database::Conn->query("SELECT CONNECTION_ID()").text(std::size_t{0});
    std::atomic<bool> ticking{true};
    std::atomic<bool> waited{false};
    std::thread watcher([&] {
        auto look = support::adminConnection();
        while (ticking) {
            if (look->query("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=" + boardConnection +
                            " AND STATE LIKE 'Waiting for%lock%'")
                    .text(std::size_t{0}) != "0") {
                waited = true;
                look->execute("KILL QUERY " + boardConnection);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i)
        tick(f);
    const auto took = std::chrono::steady_clock::now() - start;
    const std::string err = testing::internal::GetCapturedStderr();
    ticking = false;
    watcher.join();
    EXPECT_FALSE(waited) << "the poll waited for the lock";
    RecordProperty("three_locked_ticks_ms",
                   std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    // The lock error, written once for the three ticks.
    EXPECT_EQ(support::occurrences(err, "Display: call tick failed: "), 1u) << err;
    EXPECT_NE(err.find("Lock wait timeout exceeded"), std::string::npos) << err;
    EXPECT_NE(label(f, "LblAntri"), "005");
    EXPECT_TRUE(player->played.empty());
    EXPECT_FALSE(f.isControlVisible("PicError"));
    EXPECT_TRUE(f.timerEnabled("Timer1"));
    // Only the poll gives up at once: the rest of the board keeps its wait.
    other->execute("UNLOCK TABLES");
    EXPECT_EQ(waits(), "600/600");

    tick(f);
    EXPECT_EQ(label(f, "LblAntri"), "005");
    EXPECT_EQ(label(f, "LblTeller1"), "005");
    EXPECT_TRUE(player->played.empty());
    tick(f);
    EXPECT_EQ(player->played.size(), 7u);
    EXPECT_EQ(states(), "5/Teller/2/2");
    EXPECT_EQ(counts(), "0/1");
    player->played.clear();
    tick(f);
    tick(f);
    EXPECT_TRUE(player->played.empty()) << "spoken once";

    // Dropped and reopened: the waits are set again.
    other->execute("KILL " + database::Conn->query("SELECT CONNECTION_ID()").text(std::size_t{0}));
    EXPECT_THROW(waits(), platform::db::DbError);
    EXPECT_EQ(waits(), "600/600");
}
