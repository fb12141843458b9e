/*
 * Issues queue tickets against a MariaDB server and reads back what was written. A ticket takes
 * the next number of its type for the day, then leaves a row in t_antri and a print request in
 * tprint, and the tests hold that these two stand or fall together. Each test starts from a fresh
 * database and a clock fixed at one day, so the numbers can be foretold. The later tests disturb
 * the issue with a refused insert, a locked table, a silent server, a missing connection and a
 * second process.
 */
#include "database/shared.h"
#include "platform/db/db.h"
#include "platform/os/clock.h"
#include "services/tickets.h"
#include "settings/config.h"
#include "startup/entry.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"
#include "support/relay.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

namespace {

QDateTime at(int y, int m, int d, int hh = 10, int mm = 0, int ss = 0) { return {QDate(y, m, d), QTime(hh, mm, ss)}; }

// The members are built before SetUp runs and destroyed after TearDown. The clock must stay
// declared above installedClock, which is initialised from it.
struct TicketTest : ::testing::Test {
    void SetUp() override { support::freshDatabase(); }
    void TearDown() override { startup::resetRunState(); }

    static std::string rows(const std::string& sql) { return support::rows(sql); }
    // Rows are joined by semicolons and columns by commas, with NULL written out. Sorting by loket
    // before the number puts CS ahead of Teller whatever the order of issue, so the expected texts
    // are stable.
    static std::string queue()
    {
        return rows("SELECT tgl, no_antri, loket, ket_cs, ket, ke, nama, msk, klr, lm, id_tidak_puas "
                    "FROM antrian_orq.t_antri ORDER BY tgl, loket, no_antri");
    }
    static std::string printQueue() { return rows("SELECT kd, loket, no FROM antrian_orq.tprint ORDER BY loket, no"); }

    support::Doubles doubles;
    std::shared_ptr<platform::os::FixedClock> clock = std::make_shared<platform::os::FixedClock>(at(2024, 3, 13));
    support::Installed<platform::os::Clock> installedClock{platform::os::setClock, clock};
};

TEST_F(TicketTest, FirstTicketsOfTheDayAreTeller1AndCs800)
{
    services::Tiket_Teller();
    services::Tiket_CS();
    EXPECT_EQ(services::Nomor_Teller, 1);
    EXPECT_EQ(services::Nomor_CS, 800);
    EXPECT_EQ(queue(), "2024-03-13,800,CS,2,0,0,NULL,NULL,NULL,NULL,NULL;"
                       "2024-03-13,1,Teller,2,0,0,NULL,NULL,NULL,NULL,NULL");
    EXPECT_EQ(printQueue(), "800,CS,800;1,Teller,1");
    services::Tiket_Teller();
    EXPECT_EQ(services::Nomor_Teller, 2);
    EXPECT_EQ(printQueue(), "800,CS,800;1,Teller,1;2,Teller,2");
}

// The highest number counts, not the number of rows or the last one added: 800, 805, 801 gives
// 806. The 800 of CS is only the start of an empty day, not a floor, since an existing 5 gives 6.
// Teller and CS are counted apart, so a Teller at 799 goes on to 800 although CS already holds
// 950. Other dates, earlier or later, and the types QTeller and QCS do not count.
TEST_F(TicketTest, NextNumberIsTodaysHighestOfTheTypePlusOne)
{
    struct Case {
        const char* existing; // rows of t_antri: (tgl, no_antri, loket)
        const char* loket;
        int expected;
    } cases[] = {
        {"", "Teller", 1},
        {"", "CS", 800},
        {"('2024-03-13',800,'CS'),('2024-03-13',805,'CS'),('2024-03-13',801,'CS')", "CS", 806},
        {"('2024-03-13',5,'CS')", "CS", 6},
        {"('2024-03-13',1,'Teller'),('2024-03-13',2,'Teller'),('2024-03-13',9,'Teller')", "Teller", 10},
        {"('2024-03-13',799,'Teller'),('2024-03-13',950,'CS')", "Teller", 800},
        {"('2024-03-12',50,'Teller'),('2024-03-14',70,'Teller')", "Teller", 1},
        {"('2024-03-12',810,'CS')", "CS", 800},
        {"('2024-03-13',40,'QTeller'),('2024-03-13',12,'QCS')", "Teller", 1},
        {"('2024-03-13',900,'Teller')", "CS", 800},
        // A row without a number, as another program may leave it, counts for nothing.
        {"('2024-03-13',NULL,'Teller')", "Teller", 1},
        {"('2024-03-13',NULL,'CS'),('2024-03-13',803,'CS'),('2024-03-13',NULL,'CS')", "CS", 804},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.loket) + " after " + c.existing);
        // SetUp runs once for the whole table, so each case has to clear the rows and print
        // requests of the one before.
        support::adminExec("DELETE FROM antrian_orq.t_antri");
        support::adminExec("DELETE FROM antrian_orq.tprint");
        // An empty list would leave an INSERT with nothing after VALUES, which the server rejects.
        if (*c.existing)
            support::adminExec(std::string("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket) VALUES ") +
                               c.existing);
        if (std::string(c.loket) == "CS") {
            services::Tiket_CS();
            EXPECT_EQ(services::Nomor_CS, c.expected);
        } else {
            services::Tiket_Teller();
            EXPECT_EQ(services::Nomor_Teller, c.expected);
        }
        const std::string n = std::to_string(c.expected);
        // The rows put in beforehand fill only three columns and never hold the expected number
        // for this date and type, so this finds the new ticket alone.
        EXPECT_EQ(rows("SELECT ket_cs, ket, ke FROM antrian_orq.t_antri WHERE tgl='2024-03-13' AND no_antri=" + n +
                       " AND loket='" + c.loket + "'"),
                  "2,0,0");
        EXPECT_EQ(printQueue(), n + "," + c.loket + "," + n);
    }
}

// One second passes between the two groups of tickets, yet the second group starts again at 1 and
// 800, because the date alone decides.
TEST_F(TicketTest, NumberingRestartsAcrossMidnight)
{
    clock->set(at(2024, 3, 13, 23, 59, 59));
    services::Tiket_Teller();
    services::Tiket_Teller();
    services::Tiket_CS();
    clock->set(at(2024, 3, 14, 0, 0, 0));
    services::Tiket_Teller();
    services::Tiket_CS();
    EXPECT_EQ(rows("SELECT tgl, no_antri, loket FROM antrian_orq.t_antri ORDER BY tgl, loket, no_antri"),
              "2024-03-13,800,CS;2024-03-13,1,Teller;2024-03-13,2,Teller;2024-03-14,800,CS;2024-03-14,1,Teller");
}

// The next number would be 32768, one more than a signed 16-bit integer holds.
TEST_F(TicketTest, NumberPastSixteenBitsFailsBeforeAnythingIsWritten)
{
    support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket) VALUES ('2024-03-13',32767,'Teller')");
    // A value that no ticket here would give, so that finding 5 afterwards proves the failed issue
    // left the last number alone.
    services::Nomor_Teller = 5;
    try {
        services::Tiket_Teller();
        FAIL() << "an overflow was expected";
    } catch (const platform::db::AppError& e) {
        EXPECT_EQ(e.number(), 6);
        EXPECT_EQ(e.description(), "Overflow");
    }
    EXPECT_EQ(rows("SELECT count(*) FROM antrian_orq.t_antri"), "1");
    EXPECT_EQ(printQueue(), "");
    EXPECT_EQ(services::Nomor_Teller, 5);
    // The tables are not left locked: the next ticket of the other type works.
    services::Tiket_CS();
    EXPECT_EQ(printQueue(), "800,CS,800");
}

// The trigger lets the queue row in and refuses only the print request, so an empty queue
// afterwards proves a rollback. It also means no number is lost: had the row stayed, the second
// try would give 801 instead of 800.
TEST_F(TicketTest, AFailedPrintRequestTakesTheQueueRowBackWithIt)
{
    support::adminExec("CREATE TRIGGER antrian_orq.tprint_refuses BEFORE INSERT ON antrian_orq.tprint FOR EACH ROW "
                       "SIGNAL SQLSTATE 'HY000' SET MESSAGE_TEXT = 'print queue refuses'");
    EXPECT_THROW(services::Tiket_CS(), platform::db::AppError);
    EXPECT_EQ(queue(), "");
    EXPECT_EQ(printQueue(), "");
    support::adminExec("DROP TRIGGER antrian_orq.tprint_refuses");
    services::Tiket_CS();
    EXPECT_EQ(services::Nomor_CS, 800);
    EXPECT_EQ(printQueue(), "800,CS,800");
}

// Another program holding the queue table locked makes the ticket fail after
// the board's short lock wait instead of freezing the board.
TEST_F(TicketTest, ALockedQueueTableFailsAfterAShortWait)
{
    settings::config().lockWaitSeconds = 1;
    // The table lock belongs to this second session and ends with it, so the connection must live
    // until the UNLOCK below.
    auto other = support::adminConnection("antrian_orq");
    other->execute("LOCK TABLES t_antri WRITE");
    try {
        services::Tiket_Teller();
        ADD_FAILURE() << "the ticket was issued past another program's lock";
    } catch (const platform::db::DbError& e) {
        // 1205 is the server's code for a lock wait that timed out.
        EXPECT_EQ(e.nativeCode(), 1205) << e.description();
    }
    other->execute("UNLOCK TABLES");
    services::Tiket_Teller();
    EXPECT_EQ(printQueue(), "1,Teller,1");
}

// A ticket whose insert the server stops answering is given up: the
// connection says the outage and its end, and nothing more is said of the
// ticket's transaction and table locks, which went with the lost session.
TEST_F(TicketTest, ATicketGivenUpToASilenceSaysOnlyTheOutage)
{
    support::Relay relay(support::server().port);
    support::useServerSettingsThrough(relay.port());
    // The connection is replaced by one opened through the relay, since the relay can hold back
    // only what passes through it.
    database::Conn = database::newConnection();
    database::Conn->open(
        database::connectionString(database::kNamaDb, database::kUserDb, settings::config().password));
    // The hold of 30 s outlasts the 11 s after which the connection gives up, so the ticket ends
    // by the client's own limit and not by a late answer.
    relay.holdStatement("Insert Into tprint", std::chrono::seconds(30));
    // The reopen beside meets a greeting that comes a little later: the
    // ticket's end finds the connection still away.
    relay.holdGreeting(std::chrono::seconds(3));
    // Capturing starts after the connection is open, so only what the ticket and the reconnect say
    // is counted.
    testing::internal::CaptureStderr();
    try {
        services::Tiket_Teller();
        ADD_FAILURE() << "the ticket was issued past a silent server";
    } catch (const platform::db::DbError& e) {
        EXPECT_EQ(e.kind(), platform::db::ErrorKind::ConnectionLost) << e.description();
    }
    relay.release();
    bool back = false;
    // Queries fail while the connection is away, so they are tried again, with up to 20 s of
    // pauses in all against a greeting held for 3 s.
    for (int i = 0; i < 100 && !back; ++i) {
        try {
            back = database::Conn->query("SELECT 1").text(std::size_t{0}) == "1";
        } catch (const platform::db::DbError&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    // The capture is ended before the first ASSERT, which would otherwise leave the test with
    // standard error still redirected.
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(support::logLinesWith(err, {"did not answer for 11 s"}), 1) << err;
    EXPECT_EQ(support::logLinesWith(err, {"the database connection is back"}), 1) << err;
    // Two lines in all: the outage and its end, with no room for a failed rollback or unlock.
    EXPECT_EQ(support::logLinesWith(err, {}), 2) << err;
    // The ticket was taken back whole, and the tables are free.
    EXPECT_EQ(printQueue(), "");
    services::Tiket_Teller();
    EXPECT_EQ(printQueue(), "1,Teller,1");
}

TEST_F(TicketTest, AMissingConnectionIsAFailureOfTheCaller)
{
    database::Conn.reset();
    EXPECT_THROW(services::Tiket_Teller(), platform::db::AppError);
}

// Two boards on two connections (two processes, like two board PCs) issue
// tickets at the same instant: every number is given once, and every queue
// row has exactly its one print request.
TEST_F(TicketTest, TwoIssuersNeverShareANumber)
{
    // Two issuers with 60 tickets of each type make 120 per type: Teller 1 to 120 and CS 800 to
    // 919.
    constexpr int kEach = 60;
    const std::string connection =
        database::connectionString(database::kNamaDb, database::kUserDb, settings::config().password);
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    // The child inherits the parent's open session, and two processes speaking on one socket would
    // garble it. The child therefore lets go of that object without destroying it and opens a
    // connection of its own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Each process waits in read until a byte arrives. The parent writes two bytes at once, one
    // for each, so neither gets a head start while the child is still connecting.
    auto issueMany = [&] {
        char byte = 0;
        if (read(go[0], &byte, 1) != 1)
            return false;
        for (int i = 0; i < kEach; ++i) {
            services::Tiket_Teller();
            services::Tiket_CS();
        }
        return true;
    };
    if (child == 0) {
        int code = 1;
        try {
            // The parent's connection stays the parent's: never closed here.
            (void)database::Conn.release();
            database::Conn = std::make_unique<platform::db::Connection>();
            database::Conn->open(connection);
            code = issueMany() ? 0 : 2;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child issuer: %s\n", e.what());
        }
        // Leaves at once, without destructors or exit handlers, so the child neither tears down
        // what it shares with the parent nor runs the remaining tests. The code is 0 for success,
        // 1 for an exception and 2 when the start byte could not be read.
        std::_Exit(code);
    }
    // Both start together.
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    bool parentOk = false;
    // A failure here is noted but not thrown on, so that the child is still waited for and the
    // pipe closed.
    try {
        parentOk = issueMany();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "parent issuer: " << e.what();
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(go[0]);
    close(go[1]);
    ASSERT_TRUE(parentOk);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    for (const auto& [loket, first] : {std::pair<std::string, int>{"Teller", 1}, {"CS", 800}}) {
        SCOPED_TRACE(loket);
        // As many distinct numbers as rows, with the lowest and highest exactly 120 places apart
        // counting both ends, rules out gaps as well as duplicates.
        EXPECT_EQ(rows("SELECT count(*), count(DISTINCT no_antri), min(no_antri), max(no_antri) "
                       "FROM antrian_orq.t_antri WHERE loket='" + loket + "'"),
                  std::to_string(2 * kEach) + "," + std::to_string(2 * kEach) + "," + std::to_string(first) + "," +
                      std::to_string(first + 2 * kEach - 1));
        EXPECT_EQ(rows("SELECT count(*), count(DISTINCT no), sum(kd = no) FROM antrian_orq.tprint WHERE loket='" +
                       loket + "'"),
                  std::to_string(2 * kEach) + "," + std::to_string(2 * kEach) + "," + std::to_string(2 * kEach));
        // One print request per queue row, number for number.
        EXPECT_EQ(rows("SELECT count(*) FROM antrian_orq.t_antri a JOIN antrian_orq.tprint p "
                       "ON p.no = a.no_antri AND p.loket = a.loket WHERE a.loket='" + loket + "'"),
                  std::to_string(2 * kEach));
    }
}

} // namespace
