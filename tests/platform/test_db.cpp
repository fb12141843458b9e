#include "platform/db/db.h"
#include "support/mariadb_server.h"
#include "support/relay.h"
#include "support/threads_refused.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <system_error>
#include <thread>

using namespace platform::db;

namespace {

struct DbTest : ::testing::Test {
    void SetUp() override
    {
        support::adminExec("DROP DATABASE IF EXISTS dbtest");
        support::adminExec("CREATE DATABASE dbtest");
        conn = support::adminConnection("dbtest");
        conn->execute("CREATE TABLE t (id Integer, name Varchar(20), d Date)");
    }
    std::unique_ptr<Connection> conn;
};

long nativeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DbError& e) {
        return e.nativeCode();
    }
    return 0;
}

// The kind of the failure of f, and its text for the failure message.
std::pair<ErrorKind, std::string> failureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DbError& e) {
        return {e.kind(), std::to_string(e.nativeCode()) + " " + e.sqlState() + " " + e.description()};
    }
    return {ErrorKind::Other, "no failure"};
}

// The board's way of connecting: the support's account over the socket.
std::string boardConnectionString()
{
    return "DRIVER={MariaDB Unicode};SERVER=localhost;SOCKET=" + support::server().socket +
           ";DATABASE=dbtest;UID=display_test_support;PWD=support-only;CHARSET=utf8mb4;OPTION=3";
}

// The same account through a relay on 127.0.0.1 (TCP, as to a server on
// another PC).
std::string relayConnectionString(const support::Relay& relay)
{
    return "DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=" + std::to_string(relay.port()) +
           ";DATABASE=dbtest;UID=display_test_support;PWD=support-only;CHARSET=utf8mb4;OPTION=3";
}

// Ticks on a connection whose server went away, a few a second as the
// board's keypad and poll do, until a statement reads the row written before
// or `limit` has passed (a limit on a test that fails, which judges no
// speed).
struct Ticks {
    bool back = false;
    int failed = 0;
};

Ticks tickUntilBack(Connection& c, std::chrono::seconds limit)
{
    Ticks ticks;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!ticks.back && std::chrono::steady_clock::now() < until) {
        try {
            ticks.back = c.query("SELECT name FROM t").text(std::size_t{0}) == "before";
        } catch (const DbError&) {
            ++ticks.failed;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    return ticks;
}

using Greeting = support::Relay::Greeting;

// Kills the connection's session on the server, as a server restart would
// drop it.
void killSession(Connection& c)
{
    support::adminExec("KILL " + c.query("SELECT CONNECTION_ID()").text(std::size_t{0}));
}

// The two ways a tick meets a dropped connection first: a read (over the
// socket the driver then reports 5014, "Write error: Broken pipe") and a write
// (2006 or 2013). The write leaves a trace if it were sent again.
struct FirstStatement {
    const char* name;
    std::function<void(Connection&)> run;
};

const FirstStatement kFirstStatements[] = {
    {"read", [](Connection& c) { c.query("SELECT COUNT(*) FROM t"); }},
    {"write", [](Connection& c) { c.execute("INSERT INTO t VALUES (9,'lost',NULL)"); }},
};

} // namespace

TEST(Classify, MapsServerCodesToTheBoardsKinds)
{
    struct Case {
        long code;
        ErrorKind kind;
    } cases[] = {
        {1049, ErrorKind::UnknownDatabase}, {1044, ErrorKind::AccessDenied}, {1045, ErrorKind::AccessDenied}, {1698, ErrorKind::AccessDenied},
        {1146, ErrorKind::TableMissing},    {1194, ErrorKind::DamagedTable}, {1195, ErrorKind::DamagedTable},
        {1034, ErrorKind::DamagedTable},    {145, ErrorKind::DamagedTable},  {126, ErrorKind::DamagedTable},
        {2006, ErrorKind::ConnectionLost},  {2013, ErrorKind::ConnectionLost}, {1064, ErrorKind::Other},
        {0, ErrorKind::Other},              {1356, ErrorKind::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classify(c.code), c.kind) << c.code;
}

// However the driver words a dropped connection, it is one: the first call
// after a server restart over the socket fails with 5014, every later one with
// SQLSTATE 08003 and no number.
TEST(Classify, ADroppedConnectionHoweverTheDriverReportsIt)
{
    struct Case {
        long code;
        const char* state;
        ErrorKind kind;
    } cases[] = {
        {5014, "HY000", ErrorKind::ConnectionLost}, {5013, "HY000", ErrorKind::ConnectionLost},
        {2055, "HY000", ErrorKind::ConnectionLost}, {2006, "HY000", ErrorKind::ConnectionLost},
        {0, "08003", ErrorKind::ConnectionLost},    {0, "08S01", ErrorKind::ConnectionLost},
        {0, "08007", ErrorKind::ConnectionLost},    {0, "HY000", ErrorKind::Other},
        {1146, "42S02", ErrorKind::TableMissing},   {2002, "HY000", ErrorKind::ConnectionLost},
        {2003, "HY000", ErrorKind::ConnectionLost}, {0, "08001", ErrorKind::ConnectionLost},
        {1053, "08S01", ErrorKind::ConnectionLost}, {1205, "HY000", ErrorKind::Other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classify(c.code, c.state), c.kind) << c.code << ' ' << c.state;
        EXPECT_EQ(DbError(c.code, c.state, "x").kind(), c.kind) << c.code << ' ' << c.state;
    }
}

TEST(Classify, DamagedTableCarriesTheBoardsRepairNumber)
{
    EXPECT_EQ(DbError(145, "HY000", "crashed").number(), static_cast<std::int32_t>(0x80040E21u));
    EXPECT_EQ(DbError(1146, "42S02", "missing").number(), static_cast<std::int32_t>(0x80004005u));
}

TEST_F(DbTest, SnapshotMovesAndReadsNullableFieldsByNameOrPosition)
{
    conn->execute("INSERT INTO t VALUES (1,'a','2026-12-17'),(2,NULL,NULL),(3,'c','2026-01-02')");
    auto rs = conn->query("SELECT id, name AS Nama, d FROM t ORDER BY id");
    ASSERT_EQ(rs.recordCount(), 3u);
    EXPECT_EQ(rs.text("ID"), "1");
    EXPECT_EQ(rs.field("nama"), Value("a"));
    EXPECT_EQ(rs.field(2), Value("2026-12-17"));
    rs.moveNext();
    EXPECT_FALSE(rs.field("Nama").has_value());
    EXPECT_EQ(rs.text("Nama"), "");
    rs.moveLast();
    EXPECT_EQ(rs.text("id"), "3");
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_THROW(rs.field("id"), AppError);
    rs.moveFirst();
    EXPECT_EQ(rs.text("id"), "1");
    EXPECT_THROW(rs.field("nope"), AppError);
    EXPECT_THROW(rs.field(7), AppError);
}

TEST_F(DbTest, EmptyResultIsAtItsEnd)
{
    auto rs = conn->query("SELECT * FROM t");
    EXPECT_TRUE(rs.isOpen());
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(rs.recordCount(), 0u);
    EXPECT_EQ(rs.columns(), (std::vector<std::string>{"id", "name", "d"}));
}

TEST_F(DbTest, LongTextIsReadWhole)
{
    conn->execute("CREATE TABLE big (x Text)");
    std::string text(20000, 'x');
    text += "end";
    conn->execute("INSERT INTO big VALUES (?)", {text});
    EXPECT_EQ(conn->query("SELECT x FROM big").text("x"), text);
}

TEST_F(DbTest, BoundValuesStayValues)
{
    conn->execute("INSERT INTO t VALUES (1,'a',NULL),(2,'b',NULL)");
    // On MariaDB a doubled quote is not enough; a bound value cannot escape.
    conn->execute("UPDATE t SET name='x' WHERE name=?", {std::string("\\'OR 1#")});
    EXPECT_EQ(conn->query("SELECT COUNT(*) FROM t WHERE name='x'").text(std::size_t{0}), "0");
    conn->execute("INSERT INTO t VALUES (?,?,?)", {std::string("3"), std::nullopt, std::string("2026-12-17")});
    auto rs = conn->query("SELECT name, d FROM t WHERE id=?", {std::string("3")});
    EXPECT_FALSE(rs.field("name").has_value());
    EXPECT_EQ(rs.text("d"), "2026-12-17");
    conn->execute("INSERT INTO t VALUES (4,?,NULL)", {std::string("Jalan \xC3\x89toile")});
    EXPECT_EQ(conn->query("SELECT name FROM t WHERE id=4").text("name"), "Jalan \xC3\x89toile");
}

TEST_F(DbTest, FailedStatementReportsTheServersCodeAndTheNextOneCommits)
{
    conn->begin();
    EXPECT_EQ(nativeOf([&] { conn->execute("INSERT INTO missing VALUES (1)"); }), 1146);
    conn->rollback();
    EXPECT_FALSE(conn->inTransaction());
    conn->begin();
    conn->execute("INSERT INTO t VALUES (7,'seven',NULL)");
    conn->commit();
    // Seen from another connection: it was committed.
    EXPECT_EQ(support::adminConnection("dbtest")->query("SELECT name FROM t WHERE id=7").text("name"), "seven");
}

TEST_F(DbTest, FiveSnapshotsLiveSideBySideOnOneConnection)
{
    conn->execute("INSERT INTO t VALUES (1,'a',NULL),(2,'b',NULL),(3,'c',NULL),(4,'d',NULL),(5,'e',NULL)");
    std::vector<Recordset> slots;
    for (int i = 1; i <= 5; ++i)
        slots.push_back(conn->query("SELECT name FROM t WHERE id>=" + std::to_string(i) + " ORDER BY id"));
    conn->execute("DELETE FROM t");
    for (std::size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(slots[i].recordCount(), 5 - i);
        slots[i].moveNext();
        if (!slots[i].eof()) {
            EXPECT_EQ(slots[i].text("name"), std::string(1, static_cast<char>('a' + i + 1)));
        }
    }
}

// The session's two lock waits, rows/tables.
const char* const kLockWaits = "SELECT CONCAT(@@SESSION.innodb_lock_wait_timeout, '/', @@SESSION.lock_wait_timeout)";

// A lock wait changed while the connection is open holds from the next
// statement on, and again after a reopen: another connection's LOCK TABLES
// fails a statement at once with 1205 under a wait of 0.
TEST_F(DbTest, ALockWaitChangedWhileOpenHoldsFromTheNextStatementAndAfterAReopen)
{
    Connection c;
    c.setLockWait(2);
    c.open(boardConnectionString());
    EXPECT_EQ(c.query(kLockWaits).text(std::size_t{0}), "2/2");
    c.setLockWait(0);
    EXPECT_EQ(c.lockWait(), 0);
    auto other = support::adminConnection("dbtest");
    other->execute("LOCK TABLES t WRITE");
    EXPECT_EQ(nativeOf([&] { c.query("SELECT * FROM t WHERE id=?", {"1"}); }), 1205);
    EXPECT_EQ(nativeOf([&] {
                  c.begin();
                  try {
                      c.execute("UPDATE t SET name=? WHERE id=1", {"x"});
                      c.commit();
                  } catch (...) {
                      c.rollback();
                      throw;
                  }
              }),
              1205);
    other->execute("UNLOCK TABLES");
    EXPECT_EQ(c.query(kLockWaits).text(std::size_t{0}), "0/0");
    other->execute("KILL " + c.query("SELECT CONNECTION_ID()").text(std::size_t{0}));
    EXPECT_THROW(c.query("SELECT 1"), DbError);
    EXPECT_EQ(c.query(kLockWaits).text(std::size_t{0}), "0/0");
    c.setLockWait(2);
    EXPECT_EQ(c.query(kLockWaits).text(std::size_t{0}), "2/2");
}

// A KILL from another connection, met at once or after the server has closed
// the socket, by a read or a write.
TEST_F(DbTest, KilledConnectionIsReopenedWithItsSessionSettings)
{
    for (int waitMs : {0, 300})
        for (const auto& first : kFirstStatements) {
            SCOPED_TRACE(std::to_string(waitMs) + " ms, " + first.name);
            conn->execute("DELETE FROM t");
            Connection c;
            c.setLockWait(3);
            auto own = support::adminConnection("dbtest");
            c.open(boardConnectionString());
            auto id = c.query("SELECT CONNECTION_ID()").text(std::size_t{0});
            own->execute("KILL " + id);
            std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
            auto [kind, text] = failureOf([&] { first.run(c); });
            EXPECT_EQ(kind, ErrorKind::ConnectionLost) << text;
            // The failed statement was not sent again.
            EXPECT_EQ(own->query("SELECT COUNT(*) FROM t WHERE id=9").text(std::size_t{0}), "0");
            // The next statements work, on a new thread with the session settings.
            EXPECT_NE(c.query("SELECT CONNECTION_ID()").text(std::size_t{0}), id);
            EXPECT_EQ(c.query(kLockWaits).text(std::size_t{0}), "3/3");
            c.begin();
            c.execute("INSERT INTO t VALUES (10,'after',NULL)");
            c.commit();
            EXPECT_EQ(own->query("SELECT GROUP_CONCAT(id) FROM t").text(std::size_t{0}), "10");
        }
}

// The server stops cleanly and starts again on its own folder, socket and
// port, with the connection open throughout: statements fail while it is
// away, the first one after its return works, and the log says "lost" once
// and "back" once however many statements failed.
TEST_F(DbTest, AServerRestartUnderAnOpenConnectionIsSurvived)
{
    Connection c;
    c.setLockWait(3);
    c.open(boardConnectionString());
    c.execute("INSERT INTO t VALUES (1,'before',NULL)");
    testing::internal::CaptureStderr();
    support::stopServer();
    EXPECT_EQ(failureOf([&] { c.query("SELECT 1"); }).first, ErrorKind::ConnectionLost);
    for (int i = 0; i < 5; ++i)
        EXPECT_THROW(i % 2 ? c.query("SELECT 1") : (c.begin(), Recordset()), DbError);
    support::startServerAgain();
    EXPECT_EQ(c.query("SELECT name FROM t").text(std::size_t{0}), "before");
    EXPECT_EQ(c.query(kLockWaits).text(std::size_t{0}), "3/3");
    c.begin();
    c.execute("INSERT INTO t VALUES (2,'after',NULL)");
    c.commit();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(support::occurrences(err, "database connection was lost"), 1u) << err;
    EXPECT_EQ(support::occurrences(err, "database connection is back"), 1u) << err;
    EXPECT_EQ(support::rows("SELECT GROUP_CONCAT(id ORDER BY id) FROM dbtest.t"), "1,2");
}

// Restarted while the connection was idle: the first statement meets the
// dead connection and fails unsent; the next ones work.
TEST_F(DbTest, AServerRestartWhileIdleCostsOneStatement)
{
    for (const auto& first : kFirstStatements) {
        SCOPED_TRACE(first.name);
        conn.reset();
        support::adminExec("DELETE FROM dbtest.t");
        Connection c;
        c.open(boardConnectionString());
        c.query("SELECT 1");
        support::stopServer();
        support::startServerAgain();
        auto [kind, text] = failureOf([&] { first.run(c); });
        EXPECT_EQ(kind, ErrorKind::ConnectionLost) << text;
        EXPECT_EQ(c.query("SELECT COUNT(*) FROM t").text(std::size_t{0}), "0");
        for (int i = 0; i < 3; ++i) {
            c.begin();
            c.execute("INSERT INTO t VALUES (?,'next',NULL)", {std::to_string(i)});
            c.commit();
        }
        EXPECT_EQ(support::rows("SELECT GROUP_CONCAT(id ORDER BY id) FROM dbtest.t"), "0,1,2");
    }
}

TEST_F(DbTest, AServerStillAwayIsTriedAgainAtEveryStatement)
{
    support::adminExec("DROP USER IF EXISTS 'away'@'localhost'");
    support::adminExec("CREATE USER 'away'@'localhost' IDENTIFIED BY 'pw'");
    support::adminExec("GRANT ALL PRIVILEGES ON dbtest.* TO 'away'@'localhost'");
    Connection c;
    c.open("DRIVER={MariaDB Unicode};SERVER=localhost;SOCKET=" + support::server().socket +
           ";DATABASE=dbtest;UID=away;PWD=pw;OPTION=3");
    auto own = support::adminConnection("dbtest");
    // The connection drops and the first reopen is refused, as while a server restarts.
    own->execute("ALTER USER 'away'@'localhost' ACCOUNT LOCK");
    own->execute("KILL " + c.query("SELECT CONNECTION_ID()").text(std::size_t{0}));
    EXPECT_EQ(classify(nativeOf([&] { c.begin(); })), ErrorKind::ConnectionLost);
    EXPECT_EQ(classify(nativeOf([&] { c.execute("INSERT INTO t VALUES (1,'a',NULL)"); })), ErrorKind::Other);
    // Back again: the next statement reopens and works, also inside a transaction.
    own->execute("ALTER USER 'away'@'localhost' ACCOUNT UNLOCK");
    c.begin();
    c.execute("INSERT INTO t VALUES (2,'b',NULL)");
    c.commit();
    EXPECT_EQ(own->query("SELECT GROUP_CONCAT(id) FROM t").text(std::size_t{0}), "2");
    support::adminExec("DROP USER 'away'@'localhost'");
}

// A server that stops answering without closing anything (its PC hangs, its
// cable is pulled): the statement that meets it gives up after the answer
// wait, and one line names the server and the wait. While it stays silent
// the reopen is held back, so statements fail at once rather than each
// waiting its login timeout; once it answers again the connection comes back
// with one line, and what was written before is there.
TEST_F(DbTest, ASilentServerIsGivenUpAfterTheAnswerWaitAndReachedAgainOnceItAnswers)
{
    Connection c;
    c.setLockWait(1);
    c.setAnswerWait(2);
    c.open(boardConnectionString());
    c.execute("INSERT INTO t VALUES (1,'before',NULL)");
    const long attemptsBefore = support::connectionAttempts();
    testing::internal::CaptureStderr();
    std::vector<std::string> whileSilent;
    {
        support::FrozenServer frozen;
        const auto [kind, text] = failureOf([&] { c.query("SELECT name FROM t"); });
        EXPECT_FALSE(frozen.ranOut()) << "the statement waited until the server was let go";
        EXPECT_EQ(kind, ErrorKind::ConnectionLost) << text;
        for (int i = 0; i < 20; ++i) {
            try {
                if (i % 2)
                    c.begin();
                else
                    c.execute("INSERT INTO t VALUES (2,'silent',NULL)");
                ADD_FAILURE() << "a statement reached a silent server";
            } catch (const DbError& e) {
                EXPECT_TRUE(serverUnreachable(e)) << e.nativeCode() << " " << e.sqlState() << " " << e.description();
                whileSilent.push_back(e.description());
            }
        }
        EXPECT_FALSE(frozen.ranOut());
    }
    // The server counts the attempts that queued while it stood still once
    // it runs again: the one reopen that waits beside (unless it had not yet
    // begun), and the count's own.
    const long attempts = support::connectionAttempts() - attemptsBefore;
    EXPECT_GE(attempts, 1);
    EXPECT_LE(attempts, 2);
    bool back = false;
    for (int i = 0; i < 100 && !back; ++i) {
        try {
            back = c.query("SELECT name FROM t").text(std::size_t{0}) == "before";
        } catch (const DbError&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    EXPECT_TRUE(back) << "the server answers again, but the connection did not come back";
    EXPECT_EQ(c.query(kLockWaits).text(std::size_t{0}), "1/1");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string server = "localhost (socket " + support::server().socket + ")";
    EXPECT_EQ(support::logLinesWith(err, {"the database server " + server + " did not answer for 2 s"}), 1) << err;
    EXPECT_EQ(support::logLinesWith(err, {"the database connection is back: " + server + " answers again"}), 1) << err;
    EXPECT_EQ(support::logLinesWith(err, {}), 2) << err;
    EXPECT_EQ(support::occurrences(err, "support-only"), 0u) << "the password reached the log";
    EXPECT_EQ(std::set<std::string>(whileSilent.begin(), whileSilent.end()).size(), 1u);
}

// A text comes back as long as the server keeps it, NUL bytes and all, also
// when it is longer than one piece of the driver's buffer; handed back as a
// parameter it matches its own row, as the close of a call must.
TEST_F(DbTest, TextHoldingNulBytesIsReadWholeAndMatchesItsRow)
{
    conn->execute("CREATE TABLE texts (id Integer, v Text)");
    std::string longText;
    for (int i = 0; i < 10000; ++i)
        longText += static_cast<char>('a' + i % 26);
    for (std::size_t at : {std::size_t{0}, std::size_t{4094}, std::size_t{4095}, std::size_t{4096}, std::size_t{9999}})
        longText[at] = '\0';
    const std::string cases[] = {std::string("Tel\0ler", 7), std::string(1, '\0'), std::string("x\0", 2), "",
                                 longText};
    int id = 0;
    for (const std::string& value : cases) {
        SCOPED_TRACE("case " + std::to_string(id) + ", " + std::to_string(value.size()) + " bytes");
        conn->execute("INSERT INTO texts VALUES (?, ?)", {std::to_string(id), value});
        const Value read = conn->query("SELECT v FROM texts WHERE id=?", {std::to_string(id)}).field("v");
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->size(), value.size());
        EXPECT_TRUE(*read == value);
        EXPECT_EQ(conn->execute("UPDATE texts SET id=id+100 WHERE v=? AND id=?", {*read, std::to_string(id)}), 1);
        ++id;
    }
}

TEST_F(DbTest, TableListingIsLimitedToTheNamedDatabase)
{
    support::adminExec("DROP DATABASE IF EXISTS dbother");
    support::adminExec("CREATE DATABASE dbother");
    support::adminExec("CREATE TABLE dbother.elsewhere (x Integer)");
    auto rs = conn->tables("dbtest");
    std::vector<std::string> names;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        names.push_back(rs.text("TABLE_NAME"));
    EXPECT_EQ(names, std::vector<std::string>{"t"});
    support::adminExec("DROP DATABASE dbother");
}

TEST(ConnectionText, QuotesValuesThatOdbcWouldSplit)
{
    struct Case {
        std::string value, expected;
    } cases[] = {
        {"plain", "PWD=plain;"},
        {"a;b", "PWD={a;b};"},
        {"x}y", "PWD={x}}y};"},
        {"{z", "PWD={{z};"},
        {"", "PWD=;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(connectionField("PWD", c.value), c.expected) << c.value;
    EXPECT_EQ(escapeLiteral("it's \\ok"), "it\\'s \\\\ok");
}

// What connectionField writes reads back as it was, and a key is found
// whatever its case, where ODBC reads it so.
TEST(ConnectionText, ValuesReadBackAsWritten)
{
    for (const std::string value : {"plain", "a;b", "x}y", "{z", "", "}}", "p;w}d{'q\\x"}) {
        const std::string s = "DRIVER={MariaDB Unicode};" + connectionField("PWD", value) + "SOCKET=/s;OPTION=3";
        EXPECT_EQ(connectionValue(s, "PWD"), value) << s;
        EXPECT_EQ(connectionValue(s, "SOCKET"), "/s") << s;
        EXPECT_EQ(connectionValue(s, "OPTION"), "3") << s;
    }
    const std::string s = "driver={MariaDB Unicode};Server=db1;port=3306;Read_Timeout=12";
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {{"DRIVER", "MariaDB Unicode"}, {"SERVER", "db1"}, {"PORT", "3306"}, {"READ_TIMEOUT", "12"},
                 {"SOCKET", ""},               {"SERV", ""},      {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(connectionValue(s, c.key), c.value) << c.key;
}

TEST(ConnectionText, AwkwardPasswordsSurviveAccountAndConnection)
{
    const std::string password = "p;w}d{'q\\x";
    support::adminExec("DROP USER IF EXISTS 'awkward'@'%'");
    support::adminExec("CREATE USER 'awkward'@'%' IDENTIFIED BY '" + escapeLiteral(password) + "'");
    Connection c;
    c.open("DRIVER={MariaDB Unicode};SERVER=localhost;SOCKET=" + support::server().socket + ";UID=awkward;" +
           connectionField("PWD", password) + "OPTION=3");
    EXPECT_EQ(c.query("SELECT CURRENT_USER()").text(std::size_t{0}), "awkward@%");
    support::adminExec("DROP USER 'awkward'@'%'");
}

// A commit that meets a silence is given up, yet the server may still carry
// it out when it runs again: the connection says the outage and reports the
// commit as lost, so that its caller treats the outcome as unknown, never as
// a rollback.
TEST_F(DbTest, ACommitGivenUpToASilenceMayStillBeCarriedOut)
{
    support::Relay relay(support::server().port);
    Connection c;
    c.setLockWait(1);
    c.setAnswerWait(2);
    c.open(relayConnectionString(relay));
    c.begin();
    c.execute("INSERT INTO t VALUES (1,'committed',NULL)");
    relay.holdStatement("COMMIT");
    testing::internal::CaptureStderr();
    const auto [kind, text] = failureOf([&] { c.commit(); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(kind, ErrorKind::ConnectionLost) << text;
    ASSERT_TRUE(relay.waitHeld(std::chrono::seconds(0))) << "the commit never reached the relay";
    EXPECT_EQ(support::rows("SELECT name FROM dbtest.t"), "") << "the commit ran before it was let go";
    relay.release();
    std::string row;
    for (int i = 0; i < 50 && row.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        row = support::rows("SELECT name FROM dbtest.t");
    }
    EXPECT_TRUE(relay.forwarded());
    EXPECT_EQ(row, "committed") << "the server did not carry out the commit it was given late";
    EXPECT_EQ(support::logLinesWith(err, {"did not answer for 2 s"}), 1) << err;
}

// A one-off connection (an upkeep step, the start-up's administrator) that
// loses its server, or meets one that stops answering, gives its statement
// up and is done: nothing opens it again, at a statement or beside its
// caller's thread, so that it ends at once, and its line promises no more.
TEST_F(DbTest, AOneOffConnectionGivesItsStatementUpAndIsNotOpenedAgain)
{
    conn->execute("INSERT INTO t VALUES (1,'before',NULL)");
    struct Case {
        const char* name;
        bool silent; // else its session is killed
        const char* line;
    } cases[] = {
        {"a silent server", true, "the database server 127.0.0.1:"},
        {"a lost connection", false, "the database connection was lost ("},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        support::Relay relay(support::server().port);
        testing::internal::CaptureStderr();
        {
            Connection c(Connection::Lifetime::OneOff);
            c.setLockWait(1);
            c.setAnswerWait(2);
            c.open(relayConnectionString(relay));
            if (k.silent)
                relay.holdStatement("SELECT name FROM t");
            else
                killSession(c);
            EXPECT_EQ(failureOf([&] { c.query("SELECT name FROM t"); }).first, ErrorKind::ConnectionLost);
            try {
                c.query("SELECT name FROM t");
                ADD_FAILURE() << "the connection was opened again";
            } catch (const AppError& e) {
                EXPECT_EQ(e.number(), objectClosed().number()) << e.description();
            }
            EXPECT_FALSE(c.isOpen());
        }
        const std::string err = testing::internal::GetCapturedStderr();
        relay.release();
        // The open, and no other: nothing was tried again, and nothing was
        // left to wait for when the connection ended.
        EXPECT_EQ(relay.connections(), 1);
        // One line, which says what happened and no more.
        EXPECT_EQ(support::logLinesWith(err, {}), 1) << err;
        EXPECT_EQ(support::logLinesWith(err, {k.line}), 1) << err;
        EXPECT_EQ(support::occurrences(err, "; the statement is given up\n"), 1u) << err;
        if (k.silent) {
            EXPECT_EQ(support::logLinesWith(err, {"did not answer for 2 s; the statement is given up"}), 1) << err;
        }
    }
}

// A server that greets late, as one that looks its client's name up in a DNS
// server that does not answer (10 s with one such name server, 20 s with
// two): slow, not silent. After the board's connection was lost, the reopen
// at a statement gives up after its short wait and the reopen beside
// the board's thread meets the greeting, while every statement meanwhile
// fails without opening a connection: none waits for the greeting.
TEST_F(DbTest, ALostConnectionComesBackBesideFromAServerSlowToGreet)
{
    conn->execute("INSERT INTO t VALUES (1,'before',NULL)");
    for (const auto greeting : {std::chrono::seconds(5), std::chrono::seconds(12)}) {
        SCOPED_TRACE(std::to_string(greeting.count()) + " s");
        Connection c;
        support::Relay relay(support::server().port); // ends first: the tries still under way end with it
        c.setLockWait(2);
        c.setAnswerWait(12);
        c.open(relayConnectionString(relay));
        relay.holdGreeting(greeting);
        testing::internal::CaptureStderr();
        killSession(c);
        const Ticks ticks = tickUntilBack(c, std::chrono::seconds(60));
        const std::string err = testing::internal::GetCapturedStderr();
        const auto greetings = relay.greetings();
        EXPECT_TRUE(ticks.back) << "the server greets, but the connection did not come back";
        EXPECT_GE(ticks.failed, 3) << "the lost statement, the reopen at a statement, one while the try beside waits";
        // The first open; the reopen at a statement, which gave up before its
        // greeting came; the try beside, which met it. Every other statement
        // on the board's thread opened nothing (a second try may have started
        // beside, and still wait).
        ASSERT_GE(greetings.size(), 3u);
        EXPECT_EQ(greetings[1], Greeting::GivenUp);
        EXPECT_EQ(greetings[2], Greeting::Came);
        EXPECT_EQ(std::count(greetings.begin(), greetings.end(), Greeting::GivenUp), 1);
        EXPECT_EQ(support::logLinesWith(err, {"the database connection was lost"}), 1) << err;
        EXPECT_EQ(support::logLinesWith(err, {"the database connection is back"}), 1) << err;
        EXPECT_EQ(c.query(kLockWaits).text(std::size_t{0}), "2/2");
    }
}

// The reopen beside the board's thread tries again before its try under
// way gives up: a try whose greeting the network lost waits in vain, and
// the connection comes back through the next one (here from a server that
// then greets 12 s late) while the lost one still waits.
TEST_F(DbTest, ATryWhoseGreetingIsLostDoesNotHoldTheReturnBack)
{
    conn->execute("INSERT INTO t VALUES (1,'before',NULL)");
    Connection c;
    support::Relay relay(support::server().port);
    c.setAnswerWait(12);
    c.open(relayConnectionString(relay));
    const int opened = relay.connections();
    relay.holdGreeting(std::chrono::seconds(60)); // longer than any try waits: lost
    killSession(c);
    EXPECT_THROW(c.query("SELECT 1"), DbError);                                  // lost
    EXPECT_THROW(c.query("SELECT 1"), DbError);                                  // the reopen here gives up
    for (int i = 0; i < 50 && relay.connections() < opened + 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(relay.connections(), opened + 2) << "the try beside has not started";
    relay.holdGreeting(std::chrono::seconds(12));
    const Ticks ticks = tickUntilBack(c, std::chrono::seconds(60));
    const auto greetings = relay.greetings();
    ASSERT_TRUE(ticks.back) << "the server greets, but the connection did not come back";
    // The connection came back through the next try while the lost one still
    // waited for its greeting: had each try waited out its greeting before
    // the next, the lost one would have given up first.
    ASSERT_GE(greetings.size(), static_cast<std::size_t>(opened + 3));
    EXPECT_EQ(greetings[opened], Greeting::GivenUp) << "the reopen at a statement";
    EXPECT_EQ(greetings[opened + 1], Greeting::Held) << "the lost try";
    EXPECT_EQ(greetings[opened + 2], Greeting::Came) << "the next try";
}

// A server that greets later than any try waits (30 s): each try gives up,
// one after another, and the first says so in one line that names the
// server and the wait; the next tries say nothing more. Once the server
// greets in time the connection comes back, and a later outage is said
// anew.
TEST_F(DbTest, AServerThatDoesNotGreetWithinTheTrysWaitIsSaidOnceAnOutage)
{
    conn->execute("INSERT INTO t VALUES (1,'before',NULL)");
    Connection c;
    support::Relay relay(support::server().port); // ends first: the tries still under way end with it
    c.setAnswerWait(12);
    c.open(relayConnectionString(relay));
    const int opened = relay.connections();
    relay.holdGreeting(std::chrono::seconds(60));
    testing::internal::CaptureStderr();
    killSession(c);
    // Ticks until the reopen at a statement and two tries beside have given
    // up (a limit on a test that fails, which judges no speed).
    const auto givenUp = [&] {
        const auto g = relay.greetings();
        return std::count(g.begin() + opened, g.end(), Greeting::GivenUp);
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (givenUp() < 3 && std::chrono::steady_clock::now() < until) {
        EXPECT_THROW(c.query("SELECT name FROM t"), DbError);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_GE(givenUp(), 3) << "the tries beside did not give up";
    relay.holdGreeting(std::chrono::milliseconds(0));
    const Ticks ticks = tickUntilBack(c, std::chrono::seconds(30));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ticks.back) << "the server greets again, but the connection did not come back";
    const std::string server = "127.0.0.1:" + std::to_string(relay.port());
    EXPECT_EQ(support::logLinesWith(err, {"the database server " + server + " did not greet within 30 s (",
                                          "; the connection is tried again while the program runs"}),
              1)
        << err;
    EXPECT_EQ(support::logLinesWith(err, {"did not greet"}), 1) << err;
    EXPECT_EQ(support::logLinesWith(err, {"the database connection was lost"}), 1) << err;
    EXPECT_EQ(support::logLinesWith(err, {"the database connection is back"}), 1) << err;
    EXPECT_EQ(support::logLinesWith(err, {}), 3) << err;
}

// A reopen beside the board's thread that cannot start its thread (no
// threads or memory left) is a failed reopen, said once; the next statement
// tries again, and once threads start again the connection comes back and
// closes as any other.
TEST_F(DbTest, AReopenWhoseThreadCannotStartIsAFailedReopenSaidOnce)
{
    Connection c;
    c.setLockWait(1);
    c.setAnswerWait(2);
    c.open(boardConnectionString());
    c.execute("INSERT INTO t VALUES (1,'before',NULL)");
    testing::internal::CaptureStderr();
    {
        support::FrozenServer frozen;
        {
            support::ThreadsRefused refused;
            for (int i = 0; i < 3; ++i) {
                const auto [kind, text] = failureOf([&] { c.query("SELECT name FROM t"); });
                EXPECT_EQ(kind, ErrorKind::ConnectionLost) << i << ": " << text;
            }
        }
        // Threads start again: the next statement's reopen goes beside.
        EXPECT_EQ(failureOf([&] { c.query("SELECT name FROM t"); }).first, ErrorKind::ConnectionLost);
        EXPECT_FALSE(frozen.ranOut());
    }
    const Ticks ticks = tickUntilBack(c, std::chrono::seconds(20));
    EXPECT_TRUE(ticks.back) << "the server answers again, but the connection did not come back";
    c.close();
    EXPECT_FALSE(c.isOpen());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(support::logLinesWith(err, {"cannot be tried beside the board now"}), 1) << err;
    EXPECT_EQ(support::logLinesWith(err, {"the database connection is back"}), 1) << err;
}
