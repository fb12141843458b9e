#include "platform/db/connection.h"

#include "platform/db/errors.h"
#include "platform/db/quoting.h"
#include "platform/os/log.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <list>
#include <mutex>
#include <optional>
#include <stop_token>
#include <exception>
#include <thread>
#include <utility>

namespace platform::db {

namespace {

struct Diagnostic {
    long native = 0;
    std::string state;
    std::string text;
    bool invalidHandle = false; // the driver no longer knows the handle
};

Diagnostic diagnose(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc = SQL_ERROR)
{
    Diagnostic d;
    if (rc == SQL_INVALID_HANDLE || handle == SQL_NULL_HANDLE) {
        d.invalidHandle = true;
        d.state = "08003";
        d.text = "Connection not open (invalid handle)";
        return d;
    }
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR text[2048] = {};
    SQLSMALLINT len = 0;
    if (SQL_SUCCEEDED(SQLGetDiagRec(handleType, handle, 1, state, &native, text, sizeof text, &len))) {
        d.native = native;
        d.state = reinterpret_cast<const char*>(state);
        d.text = reinterpret_cast<const char*>(text);
    } else {
        d.text = "Unknown ODBC failure";
    }
    return d;
}

// A failure while reading a statement's result: thrown as its diagnostic, so
// that the statement's caller judges it as every other failure (a connection
// lost while the rows come in is reopened too).
void check(SQLRETURN rc, SQLHSTMT st)
{
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        throw diagnose(SQL_HANDLE_STMT, st, rc);
}

// A statement handle freed on every path.
struct Statement {
    SQLHSTMT h = SQL_NULL_HSTMT;
    SQLRETURN allocated = SQL_ERROR;
    explicit Statement(SQLHDBC dbc) { allocated = SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h); }
    ~Statement()
    {
        if (h != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, h);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

// Reads every row of the statement's current result.
Recordset fetchAll(SQLHSTMT st)
{
    SQLSMALLINT ncols = 0;
    check(SQLNumResultCols(st, &ncols), st);
    std::vector<std::string> columns;
    for (SQLSMALLINT c = 1; c <= ncols; ++c) {
        SQLCHAR name[256] = {};
        SQLSMALLINT len = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        check(SQLDescribeCol(st, c, name, sizeof name, &len, &type, &size, &digits, &nullable), st);
        columns.emplace_back(reinterpret_cast<const char*>(name));
    }
    std::vector<std::vector<Value>> rows;
    std::string buf(4096, '\0');
    for (;;) {
        SQLRETURN rc = SQLFetch(st);
        if (rc == SQL_NO_DATA)
            break;
        check(rc, st);
        std::vector<Value> row;
        row.reserve(columns.size());
        for (SQLSMALLINT c = 1; c <= ncols; ++c) {
            std::string value;
            bool isNull = false;
            // A text is as long as the driver says, NUL bytes and all: read to
            // its first NUL, a value would no longer match its own row when
            // it is handed back (the close of a call). A long value comes in
            // pieces, each filling the buffer but for its terminating NUL.
            const std::size_t room = buf.size() - 1;
            for (;;) {
                SQLLEN ind = 0;
                rc = SQLGetData(st, c, SQL_C_CHAR, buf.data(), static_cast<SQLLEN>(buf.size()), &ind);
                if (rc == SQL_NO_DATA)
                    break;
                check(rc, st);
                if (ind == SQL_NULL_DATA) {
                    isNull = true;
                    break;
                }
                // More follows only when the driver says the piece was cut
                // (01004); a last piece of unknown length ends at its NUL.
                const bool cut = rc == SQL_SUCCESS_WITH_INFO &&
                                 (ind == SQL_NO_TOTAL || static_cast<std::size_t>(ind) > room);
                if (cut)
                    value.append(buf.data(), room);
                else if (ind == SQL_NO_TOTAL)
                    value.append(buf.data());
                else
                    value.append(buf.data(), std::min(static_cast<std::size_t>(ind), room));
                if (!cut)
                    break;
            }
            row.push_back(isNull ? Value() : Value(std::move(value)));
        }
        rows.push_back(std::move(row));
    }
    return Recordset(std::move(columns), std::move(rows));
}

// How long an open waits for the server's greeting (the driver's
// CONN_TIMEOUT; it ignores the ODBC login-timeout attribute). An open that
// its caller asks for, and a try beside the board's thread, wait as long as
// a database client commonly does and more: a server that looks its
// client's name up in a DNS server that does not answer greets only after
// the resolver gives up, measured here 10 s with one such name server (two
// tries of 5 s) and 20 s with two. A reopen on the board's thread waits
// briefly, so that it never holds the screen; a server that has not greeted
// by then is tried beside the board's thread.
constexpr int kGreetingWaitSeconds = 30;
constexpr int kGreetingWaitOnBoardSeconds = 2;
// An open that failed for want of a server this close to its greeting wait
// (or later) waited the whole wait for a greeting that did not come.
constexpr std::chrono::milliseconds kGreetingWaitSlack{500};
// A reopen on the board's thread that took this long waited for a server
// that does not answer; a refusal (a stopped server) comes back at once.
constexpr std::chrono::milliseconds kSlowReopen{250};
// Beside the board's thread, a try that failed is followed by the next one
// at the first statement at least this long after it.
constexpr std::chrono::seconds kBesidePause{1};
// A try that has waited this long without an answer gets another beside
// it, up to kMostTries under way: a try whose packets the network lost
// meets nothing however long it waits, and the next one meets the server
// within this time of its return. Each try that a stopped server finds
// given up when it runs again counts against the board's PC (the server
// blocks it after max_connect_errors of them), so no more tries start than
// one every this long, about as many as when each try waited 10 s for the
// greeting and the next followed it a second later.
constexpr std::chrono::seconds kTrySpacing{10};
constexpr std::size_t kMostTries = 3;
// A lost connection whose statement waited this close to the answer wait (or
// longer) was given up on a server that stopped answering.
constexpr std::chrono::milliseconds kAnswerWaitSlack{500};

long wholeSeconds(std::chrono::steady_clock::duration d)
{
    return static_cast<long>(std::chrono::round<std::chrono::seconds>(d).count());
}

// An open ODBC connection with the environment it was made in. Each open has
// an environment of its own: the MariaDB driver writes its environment's own
// block while it connects, guarded only by each connection's own lock, so
// that two opens of one environment on two threads (the tries beside the
// board's thread) race.
struct Link {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
};

void freeLink(Link& link)
{
    if (link.dbc != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, link.dbc);
    if (link.env != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, link.env);
    link = Link{};
}

void closeLink(Link link)
{
    SQLDisconnect(link.dbc);
    freeLink(link);
}

// An open whose server did not greet within its wait.
class LateGreeting : public DbError {
    using DbError::DbError;
};

// Opens a connection of an environment of its own. Safe beside the board's
// thread. `waitSeconds` is the greeting wait that `text` gives the driver: an
// open that waited it out for a server that did not greet fails with a text
// that names `server` and the wait, since the driver's own ("handshake:
// reading initial communication packet", a system error number) names
// neither.
Link openLink(const std::string& text, int waitSeconds, const std::string& server)
{
    Link link;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &link.env)))
        throw DbError(0, "HY001", "no ODBC environment could be made");
    if (!SQL_SUCCEEDED(
            SQLSetEnvAttr(link.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
        !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, link.env, &link.dbc))) {
        const auto d = diagnose(SQL_HANDLE_ENV, link.env);
        freeLink(link);
        throw DbError(d.native, d.state, d.text);
    }
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    std::string in = text;
    const auto asked = std::chrono::steady_clock::now();
    const SQLRETURN rc = SQLDriverConnect(link.dbc, nullptr, reinterpret_cast<SQLCHAR*>(in.data()), SQL_NTS, out,
                                          sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(rc))
        return link;
    const auto waited = std::chrono::steady_clock::now() - asked;
    const auto d = diagnose(SQL_HANDLE_DBC, link.dbc, rc);
    freeLink(link);
    if (classify(d.native, d.state) == ErrorKind::ConnectionLost &&
        waited + kGreetingWaitSlack >= std::chrono::seconds(waitSeconds))
        throw LateGreeting(d.native, d.state,
                           "the database server " + server + " did not greet within " + std::to_string(waitSeconds) +
                               " s (" + d.text + ")");
    throw DbError(d.native, d.state, d.text);
}

} // namespace

struct Connection::Impl {
    using SteadyClock = std::chrono::steady_clock;

    explicit Impl(Lifetime lifetime) : oneOff(lifetime == Lifetime::OneOff) {}

    bool oneOff; // given up with its statement, never opened again
    SQLHENV env = SQL_NULL_HENV; // made by the open of `dbc`, freed with it
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    bool inTx = false;
    bool reopenWanted = false; // the server went away: open again at the next call
    std::string connectionString;
    std::string server; // its name for the lines about it
    std::optional<int> lockWait;        // asked for
    std::optional<int> appliedLockWait; // as the session has it now
    std::optional<std::chrono::seconds> answerWait;
    SteadyClock::time_point lostAt{};

    // The reopen that goes on beside the board's thread while the server does
    // not answer. The board's thread starts each try on a thread of its own
    // at a statement, when one is due, and takes the connection that a try
    // opened at its next statement. A try opens its connection in an ODBC
    // environment of its own (see Link) from a copy of the connection string
    // and the server's name; it shares only what `besideMutex` guards.
    struct Try {
        std::jthread thread; // a stop asked of it: what it opens is not wanted
        bool ended = false;  // guarded by besideMutex
    };
    std::list<Try> tries; // the list and the threads: the board's thread only
    std::mutex besideMutex;
    Link besideOpened;                      // guarded
    std::optional<DbError> besideFailure;   // guarded: the latest try's, or the failure that started it
    SteadyClock::time_point besideEnded{};  // guarded: when the latest try failed
    bool besideUnderWay = false;
    SteadyClock::time_point tryStarted{};
    bool besideRefusalSaid = false; // a try that could not start, said in this outage
    bool lateGreetingSaid = false;  // guarded: a try that the server did not greet, said in this outage

    // The connection string with the waits of an open that waits at most
    // `greetingWaitSeconds` for the server's greeting.
    std::string withWaits(int greetingWaitSeconds) const
    {
        std::string text = connectionString;
        if (!text.empty() && text.back() != ';')
            text += ';';
        text += "CONN_TIMEOUT=" + std::to_string(greetingWaitSeconds);
        if (answerWait) {
            const std::string seconds = std::to_string(answerWait->count());
            text += ";READ_TIMEOUT=" + seconds + ";WRITE_TIMEOUT=" + seconds;
        }
        return text;
    }

    // Makes an open link the connection. Nothing is sent yet: the session
    // gets its lock wait before its first statement, where a failure is met
    // as every statement's is.
    void adopt(Link link)
    {
        env = link.env;
        dbc = link.dbc;
        connected = true;
        inTx = false;
        reopenWanted = false;
        appliedLockWait.reset();
        besideRefusalSaid = false;
        std::lock_guard lock(besideMutex);
        lateGreetingSaid = false;
    }

    void connect(int greetingWaitSeconds)
    {
        adopt(openLink(withWaits(greetingWaitSeconds), greetingWaitSeconds, server));
    }

    // A reopen that found no server, however the driver words it ("lost
    // connection at handshake" from a server that does not even greet), is a
    // connection that could not be made, and part of the outage said when
    // the connection was lost. Any other refusal (the account's password
    // changed meanwhile) is news.
    static DbError reopenFailure(const DbError& e)
    {
        const bool noServer = e.kind() == ErrorKind::ConnectionLost;
        return DbError(e.nativeCode(), noServer ? "08001" : e.sqlState(), e.description(), noServer);
    }

    // Starts the reopen beside the board's thread with its first try.
    void startBeside(DbError first)
    {
        if (besideUnderWay)
            return;
        {
            std::lock_guard lock(besideMutex);
            besideFailure = std::move(first);
        }
        besideUnderWay = true;
        startTry();
    }

    // Starts one try beside the board's thread. A try that cannot start (its
    // thread, or the memory for it or its text, is refused: no threads or
    // memory left) is a failed try, said once an outage; when no other try is
    // under way the reopen has ended, and the next statement tries again as
    // when none was under way.
    void startTry()
    {
        try {
            // The try is made whole beside the list and then moved into it,
            // which cannot fail: a start that fails leaves no try behind that
            // would count as under way for ever.
            std::list<Try> made(1);
            Try& t = made.front();
            t.thread = std::jthread([this, &t, text = withWaits(kGreetingWaitSeconds), name = server](
                                        std::stop_token stop) { runTry(t, text, name, stop); });
            tries.splice(tries.end(), made);
        } catch (const std::exception& e) {
            {
                std::lock_guard lock(besideMutex);
                // A try that ended meanwhile may have opened the connection:
                // the reopen is then still under way, and the next statement
                // takes that connection, not a stale one at the next outage.
                if (triesUnderWay() == 0 && besideOpened.dbc == SQL_NULL_HDBC)
                    besideUnderWay = false;
            }
            if (!besideRefusalSaid) {
                besideRefusalSaid = true;
                try {
                    platform::os::logLine(std::string("the database connection cannot be tried beside the board now (") +
                                          e.what() + "); a later statement tries again");
                } catch (...) {
                    // Without memory the line cannot be made either.
                }
            }
            return;
        }
        tryStarted = SteadyClock::now();
    }

    // One try, on its own thread: opens a connection and hands it to the
    // board's thread, or closes it when it is no longer wanted. The first try
    // of an outage that the server did not greet within its wait says so:
    // the tries that follow meet the same server.
    void runTry(Try& t, const std::string& text, const std::string& name, const std::stop_token& stop)
    {
        Link link;
        std::optional<DbError> failure;
        std::string lateLine; // the line of a greeting that did not come
        try {
            link = openLink(text, kGreetingWaitSeconds, name);
        } catch (const LateGreeting& e) {
            failure = reopenFailure(e);
            lateLine = e.description() + "; the connection is tried again while the program runs";
        } catch (const DbError& e) {
            failure = reopenFailure(e);
        }
        bool sayLate = false;
        {
            std::lock_guard lock(besideMutex);
            t.ended = true;
            if (!stop.stop_requested()) {
                if (link.dbc != SQL_NULL_HDBC && besideOpened.dbc == SQL_NULL_HDBC) {
                    besideOpened = std::exchange(link, Link{});
                } else if (failure) {
                    sayLate = !lateLine.empty() && !std::exchange(lateGreetingSaid, true);
                    besideFailure = std::move(failure);
                    besideEnded = SteadyClock::now();
                }
            }
        }
        if (link.dbc != SQL_NULL_HDBC)
            closeLink(link);
        if (sayLate)
            platform::os::logLine(lateLine);
    }

    // Tries still wanted and not ended. Under besideMutex.
    std::size_t triesUnderWay() const
    {
        return static_cast<std::size_t>(std::count_if(tries.begin(), tries.end(), [](const Try& t) {
            return !t.ended && !t.thread.get_stop_token().stop_requested();
        }));
    }

    // The connection a try beside opened, if any, and the failure that the
    // statement meets meanwhile; starts the next try when one is due.
    Link takeBeside()
    {
        std::size_t underWay = 0;
        SteadyClock::time_point ended{};
        {
            std::lock_guard lock(besideMutex);
            if (besideOpened.dbc != SQL_NULL_HDBC) {
                for (auto& t : tries)
                    t.thread.request_stop();
                besideUnderWay = false;
                return std::exchange(besideOpened, Link{});
            }
            underWay = triesUnderWay();
            ended = besideEnded;
        }
        tries.remove_if([this](const Try& t) {
            std::lock_guard lock(besideMutex);
            return t.ended;
        });
        const auto now = SteadyClock::now();
        if (underWay == 0 ? now - ended >= kBesidePause : underWay < kMostTries && now - tryStarted >= kTrySpacing)
            startTry();
        return Link{};
    }

    // Ends the reopen beside the board's thread, waiting for the tries under
    // way (their greeting wait at most).
    void stopBeside()
    {
        for (auto& t : tries)
            t.thread.request_stop();
        tries.clear();
        if (besideOpened.dbc != SQL_NULL_HDBC)
            closeLink(std::exchange(besideOpened, Link{}));
        besideUnderWay = false;
    }

    // Both waits: innodb_lock_wait_timeout for rows, lock_wait_timeout for
    // table and metadata locks (a day by default). One round trip, only when
    // the wait asked for differs from the session's.
    void applyLockWait()
    {
        if (!lockWait || appliedLockWait == lockWait)
            return;
        appliedLockWait = lockWait; // the statement below must not apply it again
        const std::string seconds = std::to_string(*lockWait);
        try {
            run("SET SESSION innodb_lock_wait_timeout=" + seconds + ", SESSION lock_wait_timeout=" + seconds, {});
        } catch (...) {
            appliedLockWait.reset();
            throw;
        }
    }

    void disconnect()
    {
        if (dbc != SQL_NULL_HDBC && connected) {
            if (inTx)
                SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
            SQLDisconnect(dbc);
        }
        Link link{env, dbc};
        freeLink(link);
        env = SQL_NULL_HENV;
        dbc = SQL_NULL_HDBC;
        connected = false;
        inTx = false;
    }

    // Opens again a connection that the server dropped. While the server is
    // still away this fails with the driver's own error: at once while it
    // refuses (it is stopped), tried again at every statement; a server that
    // does not answer is tried beside the board's thread instead, and the
    // statements fail at once until that has opened the connection.
    void ensureOpen()
    {
        if (connected)
            return;
        if (!reopenWanted)
            throw objectClosed();
        if (besideUnderWay) {
            const Link link = takeBeside();
            if (link.dbc == SQL_NULL_HDBC) {
                std::lock_guard lock(besideMutex);
                throw *besideFailure;
            }
            adopt(link);
        } else {
            const auto started = SteadyClock::now();
            try {
                connect(kGreetingWaitOnBoardSeconds);
            } catch (const DbError& e) {
                const DbError failure = reopenFailure(e);
                if (failure.said() && SteadyClock::now() - started >= kSlowReopen)
                    startBeside(failure);
                throw failure;
            }
        }
        platform::os::logLine("the database connection is back: " + server + " answers again, " +
                              std::to_string(wholeSeconds(SteadyClock::now() - lostAt)) + " s after it was lost");
    }

    // Whether a failure means the connection itself is gone: by the error's
    // number or SQLSTATE, an unknown handle, or the driver's own verdict.
    bool lost(const Diagnostic& d) const
    {
        if (d.invalidHandle || classify(d.native, d.state) == ErrorKind::ConnectionLost)
            return true;
        if (dbc == SQL_NULL_HDBC)
            return false;
        SQLUINTEGER dead = SQL_CD_FALSE;
        return SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr)) &&
               dead == SQL_CD_TRUE;
    }

    // A call that failed: when the connection is gone, close it so that the
    // next statement opens it again (a one-off connection stays closed: its
    // caller is done with it), but never resend this one (the server may have
    // run it). Runs after the failed statement's handle is freed. `sent` is
    // when the call went to the server: a call that waited the whole answer
    // wait met a server that stopped answering (its PC off, its cable pulled,
    // the process stopped), which nothing else would tell.
    [[noreturn]] void failed(const Diagnostic& d, SteadyClock::time_point sent)
    {
        if (!connected || !lost(d))
            throw DbError(d.native, d.state, d.text);
        lostAt = SteadyClock::now();
        const auto waited = lostAt - sent;
        disconnect();
        reopenWanted = !oneOff;
        const bool silent = answerWait && waited + kAnswerWaitSlack >= *answerWait;
        const std::string what = silent ? "the database server " + server + " did not answer for " +
                                              std::to_string(wholeSeconds(waited)) + " s"
                                        : "the database connection was lost (" + d.text + ")";
        if (oneOff)
            platform::os::logLine(what + "; the statement is given up");
        else if (silent)
            platform::os::logLine(what + "; the statement is given up and the connection tried again while the "
                                         "program runs");
        else
            platform::os::logLine(what + "; it is opened again at the next statement");
        // A silent server is not tried again on the board's thread: it would
        // only wait.
        if (silent && !oneOff)
            startBeside(DbError(d.native, "08001", d.text, true));
        throw DbError(d.native, d.state, d.text, true);
    }

    // A call on the connection itself (autocommit, the end of a transaction).
    template <typename Call> void onConnection(Call call)
    {
        const auto sent = SteadyClock::now();
        const SQLRETURN rc = call();
        if (!SQL_SUCCEEDED(rc))
            failed(diagnose(SQL_HANDLE_DBC, dbc, rc), sent);
    }

    // Runs `start` on a fresh statement handle and, when it succeeds, `body`
    // on the handle; every failure goes through failed().
    template <typename Start, typename Body> auto withStatement(Start start, Body body)
    {
        ensureOpen();
        applyLockWait();
        const auto sent = SteadyClock::now();
        Diagnostic failure;
        {
            Statement st(dbc);
            if (!SQL_SUCCEEDED(st.allocated)) {
                failure = diagnose(SQL_HANDLE_DBC, dbc, st.allocated);
            } else {
                SQLRETURN rc = start(st.h);
                if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) {
                    try {
                        return body(st.h);
                    } catch (const Diagnostic& d) {
                        failure = d;
                    }
                } else {
                    failure = diagnose(SQL_HANDLE_STMT, st.h, rc);
                }
            }
        }
        failed(failure, sent);
    }

    template <typename Body> auto withStatement(const std::string& sql, const Params& params, Body body)
    {
        return withStatement(
            [&](SQLHSTMT h) -> SQLRETURN {
                std::vector<SQLLEN> lengths(params.size());
                for (std::size_t i = 0; i < params.size(); ++i) {
                    const auto& p = params[i];
                    lengths[i] = p ? static_cast<SQLLEN>(p->size()) : SQL_NULL_DATA;
                    SQLULEN colSize = p ? std::max<SQLULEN>(p->size(), 1) : 1;
                    auto* ptr = p ? const_cast<char*>(p->data()) : nullptr;
                    SQLRETURN rc = SQLBindParameter(h, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                                                    SQL_VARCHAR, colSize, 0, ptr, p ? lengths[i] : 0, &lengths[i]);
                    if (!SQL_SUCCEEDED(rc))
                        return rc;
                }
                auto* text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str()));
                return SQLExecDirect(h, text, SQL_NTS);
            },
            body);
    }

    void run(const std::string& sql, const Params& params)
    {
        withStatement(sql, params, [](SQLHSTMT) { return 0; });
    }

    void setAutocommit(bool on)
    {
        onConnection([&] {
            return SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF),
                                     SQL_IS_UINTEGER);
        });
    }
};

Connection::Connection(Lifetime lifetime) : d_(std::make_unique<Impl>(lifetime)) {}

Connection::~Connection()
{
    d_->stopBeside();
    d_->disconnect();
}

void Connection::setLifetime(Lifetime lifetime) { d_->oneOff = lifetime == Lifetime::OneOff; }

void Connection::setLockWait(int seconds) { d_->lockWait = seconds; }

void Connection::setAnswerWait(int seconds)
{
    if (seconds > 0)
        d_->answerWait = std::chrono::seconds(seconds);
    else
        d_->answerWait.reset();
}
std::optional<int> Connection::lockWait() const { return d_->lockWait; }

void Connection::open(const std::string& connectionString)
{
    d_->stopBeside();
    d_->disconnect();
    d_->reopenWanted = false;
    d_->connectionString = connectionString;
    d_->server = serverName(connectionString);
    d_->connect(kGreetingWaitSeconds);
}

void Connection::close()
{
    d_->stopBeside();
    d_->disconnect();
    d_->reopenWanted = false;
}
bool Connection::isOpen() const { return d_->connected; }
bool Connection::inTransaction() const { return d_->inTx; }

long Connection::execute(const std::string& sql, const Params& params)
{
    return d_->withStatement(sql, params, [](SQLHSTMT st) {
        SQLLEN rows = -1;
        if (!SQL_SUCCEEDED(SQLRowCount(st, &rows)))
            rows = -1;
        // Drain any result the statement returned (REPAIR TABLE answers with rows).
        while (SQL_SUCCEEDED(SQLMoreResults(st))) {
        }
        return static_cast<long>(rows);
    });
}

Recordset Connection::query(const std::string& sql, const Params& params)
{
    return d_->withStatement(sql, params, [](SQLHSTMT st) { return fetchAll(st); });
}

Recordset Connection::tables(const std::string& catalog, const std::string& type)
{
    return d_->withStatement(
        [&](SQLHSTMT h) {
            auto* cat = reinterpret_cast<SQLCHAR*>(const_cast<char*>(catalog.c_str()));
            auto* typ = reinterpret_cast<SQLCHAR*>(const_cast<char*>(type.c_str()));
            return SQLTables(h, cat, SQL_NTS, nullptr, 0, nullptr, 0, typ, SQL_NTS);
        },
        [](SQLHSTMT st) { return fetchAll(st); });
}

void Connection::begin()
{
    d_->ensureOpen();
    d_->setAutocommit(false);
    d_->inTx = true;
}

void Connection::commit()
{
    if (!d_->connected)
        throw objectClosed();
    d_->onConnection([&] { return SQLEndTran(SQL_HANDLE_DBC, d_->dbc, SQL_COMMIT); });
    d_->inTx = false;
    d_->setAutocommit(true);
}

void Connection::rollback()
{
    if (!d_->connected)
        return;
    const auto sent = std::chrono::steady_clock::now();
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, d_->dbc, SQL_ROLLBACK);
    d_->inTx = false;
    if (!SQL_SUCCEEDED(rc)) {
        const auto d = diagnose(SQL_HANDLE_DBC, d_->dbc, rc);
        if (!d_->lost(d))
            SQLSetConnectAttr(d_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                              SQL_IS_UINTEGER);
        d_->failed(d, sent);
    }
    d_->setAutocommit(true);
}

} // namespace platform::db
