#include "platform/db/db.h"

#include "platform/os/log.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string_view>

namespace platform::db {

ErrorKind classify(long nativeCode, std::string_view sqlState)
{
    // A connection the driver already knows to be gone reports no server
    // number, only the SQLSTATE: cannot open, not open, link failure, or
    // gone in a transaction.
    if (sqlState == "08001" || sqlState == "08003" || sqlState == "08S01" || sqlState == "08007")
        return ErrorKind::ConnectionLost;
    switch (nativeCode) {
    case 1049: return ErrorKind::UnknownDatabase;
    case 1045:
    case 1698: return ErrorKind::AccessDenied;
    case 1146: return ErrorKind::TableMissing;
    case 1194: // crashed, should be repaired
    case 1195: // crashed, last repair failed
    case 1034: // incorrect key file
    case 145:  // marked as crashed
    case 126:  // incorrect key file (handler error)
        return ErrorKind::DamagedTable;
    case 1053: // the server is shutting down
    case 2002: // cannot connect through the socket: no server there
    case 2003: // cannot connect over TCP: no server there
    case 2006: // server has gone away
    case 2013: // lost connection during query
    case 2055: // lost connection at a given stage
    case 5013: // read error on the socket (MariaDB Connector/C)
    case 5014: // write error on the socket, e.g. "Broken pipe" after a restart
        return ErrorKind::ConnectionLost;
    default: return ErrorKind::Other;
    }
}

AppError objectClosed() { return AppError(kErrObjectClosed, "Operation is not allowed when the object is closed."); }

AppError overflow() { return AppError(kErrOverflow, "Overflow"); }

namespace {

AppError itemNotFound()
{
    return AppError(kErrItemNotFound,
                    "Item cannot be found in the collection corresponding to the requested name or ordinal.");
}

} // namespace

AppError::AppError(std::int32_t number, std::string description)
    : std::runtime_error(description), number_(number), description_(std::move(description))
{
}

DbError::DbError(long nativeCode, std::string sqlState, std::string description)
    : AppError(classify(nativeCode, sqlState) == ErrorKind::DamagedTable ? kErrDamagedTable : kErrUnspecified,
               std::move(description)),
      native_(nativeCode), sqlState_(std::move(sqlState))
{
}

// ---------------------------------------------------------------- Recordset

Recordset::Recordset(std::vector<std::string> columns, std::vector<std::vector<Value>> rows)
    : open_(true), columns_(std::move(columns)), rows_(std::move(rows))
{
}

void Recordset::moveNext()
{
    if (pos_ < rows_.size())
        ++pos_;
}

const std::vector<Value>& Recordset::row() const
{
    if (!open_)
        throw objectClosed();
    if (eof())
        throw AppError(kErrNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted. "
                                            "Requested operation requires a current record.");
    return rows_[pos_];
}

const Value& Recordset::field(std::size_t index) const
{
    const auto& r = row();
    if (index >= r.size())
        throw itemNotFound();
    return r[index];
}

static bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

const Value& Recordset::field(std::string_view name) const
{
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (equalsNoCase(columns_[i], name))
            return field(i);
    throw itemNotFound();
}

// --------------------------------------------------------------- Connection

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

[[noreturn]] void fail(SQLSMALLINT handleType, SQLHANDLE handle)
{
    auto d = diagnose(handleType, handle);
    throw DbError(d.native, d.state, d.text);
}

void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle)
{
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        fail(handleType, handle);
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
    check(SQLNumResultCols(st, &ncols), SQL_HANDLE_STMT, st);
    std::vector<std::string> columns;
    for (SQLSMALLINT c = 1; c <= ncols; ++c) {
        SQLCHAR name[256] = {};
        SQLSMALLINT len = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        check(SQLDescribeCol(st, c, name, sizeof name, &len, &type, &size, &digits, &nullable), SQL_HANDLE_STMT, st);
        columns.emplace_back(reinterpret_cast<const char*>(name));
    }
    std::vector<std::vector<Value>> rows;
    std::string buf(4096, '\0');
    for (;;) {
        SQLRETURN rc = SQLFetch(st);
        if (rc == SQL_NO_DATA)
            break;
        check(rc, SQL_HANDLE_STMT, st);
        std::vector<Value> row;
        row.reserve(columns.size());
        for (SQLSMALLINT c = 1; c <= ncols; ++c) {
            std::string value;
            bool isNull = false;
            for (;;) {
                SQLLEN ind = 0;
                rc = SQLGetData(st, c, SQL_C_CHAR, buf.data(), static_cast<SQLLEN>(buf.size()), &ind);
                if (rc == SQL_NO_DATA)
                    break;
                check(rc, SQL_HANDLE_STMT, st);
                if (ind == SQL_NULL_DATA) {
                    isNull = true;
                    break;
                }
                std::size_t got = std::strlen(buf.data());
                value.append(buf.data(), got);
                if (rc == SQL_SUCCESS)
                    break; // whole value read; SQL_SUCCESS_WITH_INFO means more follows
            }
            row.push_back(isNull ? Value() : Value(std::move(value)));
        }
        rows.push_back(std::move(row));
    }
    return Recordset(std::move(columns), std::move(rows));
}

// A reopen that took this long waited for a server that does not answer; a
// refusal (a stopped server) comes back at once and is tried every time.
constexpr std::chrono::milliseconds kSlowReopen{250};

} // namespace

struct Connection::Impl {
    using SteadyClock = std::chrono::steady_clock;

    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    bool inTx = false;
    bool reopenWanted = false; // the server went away: open again at the next call
    std::string connectionString;
    std::optional<int> lockWait;        // asked for
    std::optional<int> appliedLockWait; // as the session has it now
    // The last reopen that had to wait: its error is given again until retryAt.
    std::optional<DbError> reopenFailure;
    SteadyClock::time_point retryAt{};

    void connect()
    {
        SQLHDBC h = SQL_NULL_HDBC;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &h)))
            fail(SQL_HANDLE_ENV, env);
        SQLCHAR out[1024];
        SQLSMALLINT outLen = 0;
        auto* in = reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.c_str()));
        SQLRETURN rc = SQLDriverConnect(h, nullptr, in, SQL_NTS, out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc)) {
            auto d = diagnose(SQL_HANDLE_DBC, h, rc);
            SQLFreeHandle(SQL_HANDLE_DBC, h);
            throw DbError(d.native, d.state, d.text);
        }
        dbc = h;
        connected = true;
        inTx = false;
        reopenWanted = false;
        appliedLockWait.reset();
        applyLockWait();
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
        if (dbc != SQL_NULL_HDBC) {
            if (connected) {
                if (inTx)
                    SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
                SQLDisconnect(dbc);
            }
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        }
        dbc = SQL_NULL_HDBC;
        connected = false;
        inTx = false;
    }

    // Opens again a connection that the server dropped. While the server is
    // still away this fails with the driver's own error; a reopen that had to
    // wait (a server that does not answer) is not tried again before twice
    // its wait has passed, so it holds the board's ticks a third of the time
    // at most.
    void ensureOpen()
    {
        if (connected)
            return;
        if (!reopenWanted)
            throw objectClosed();
        const auto now = SteadyClock::now();
        if (reopenFailure && now < retryAt)
            throw *reopenFailure;
        try {
            connect();
        } catch (const DbError& e) {
            if (connected) { // open, but a session statement failed: not a lost server
                reopenFailure.reset();
                throw;
            }
            const auto took = SteadyClock::now() - now;
            if (took >= kSlowReopen) {
                reopenFailure = e;
                retryAt = SteadyClock::now() + 2 * took;
            }
            throw;
        }
        reopenFailure.reset();
        platform::os::logLine("the database connection is back");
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
    // next statement opens it again, but never resend this one (the server
    // may have run it). Runs after the failed statement's handle is freed.
    [[noreturn]] void failed(const Diagnostic& d)
    {
        if (connected && lost(d)) {
            platform::os::logLine("the database connection was lost (" + d.text +
                                  "); it is opened again at the next statement");
            disconnect();
            reopenWanted = true;
            reopenFailure.reset();
        }
        throw DbError(d.native, d.state, d.text);
    }

    // Runs `start` on a fresh statement handle and, when it succeeds, `body`
    // on the handle; every failure goes through failed().
    template <typename Start, typename Body> auto withStatement(Start start, Body body)
    {
        ensureOpen();
        applyLockWait();
        Diagnostic failure;
        {
            Statement st(dbc);
            if (!SQL_SUCCEEDED(st.allocated)) {
                failure = diagnose(SQL_HANDLE_DBC, dbc, st.allocated);
            } else {
                SQLRETURN rc = start(st.h);
                if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)
                    return body(st.h);
                failure = diagnose(SQL_HANDLE_STMT, st.h, rc);
            }
        }
        failed(failure);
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

    // A call on the connection itself (autocommit, end of a transaction).
    void onConnection(SQLRETURN rc)
    {
        if (!SQL_SUCCEEDED(rc))
            failed(diagnose(SQL_HANDLE_DBC, dbc, rc));
    }

    void setAutocommit(bool on)
    {
        onConnection(SQLSetConnectAttr(
            dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF),
            SQL_IS_UINTEGER));
    }
};

Connection::Connection() : d_(std::make_unique<Impl>())
{
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &d_->env);
    SQLSetEnvAttr(d_->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
}

Connection::~Connection()
{
    d_->disconnect();
    if (d_->env != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, d_->env);
}

void Connection::setLockWait(int seconds) { d_->lockWait = seconds; }
std::optional<int> Connection::lockWait() const { return d_->lockWait; }

void Connection::open(const std::string& connectionString)
{
    d_->disconnect();
    d_->reopenWanted = false;
    d_->reopenFailure.reset();
    d_->connectionString = connectionString;
    d_->connect();
}

void Connection::close()
{
    d_->disconnect();
    d_->reopenWanted = false;
    d_->reopenFailure.reset();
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
    d_->onConnection(SQLEndTran(SQL_HANDLE_DBC, d_->dbc, SQL_COMMIT));
    d_->inTx = false;
    d_->setAutocommit(true);
}

void Connection::rollback()
{
    if (!d_->connected)
        return;
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, d_->dbc, SQL_ROLLBACK);
    d_->inTx = false;
    if (!SQL_SUCCEEDED(rc)) {
        const auto d = diagnose(SQL_HANDLE_DBC, d_->dbc, rc);
        if (!d_->lost(d))
            SQLSetConnectAttr(d_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                              SQL_IS_UINTEGER);
        d_->failed(d);
    }
    d_->setAutocommit(true);
}

bool serverUnreachable(const std::exception& e)
{
    const auto* db = dynamic_cast<const DbError*>(&e);
    return db && (db->nativeCode() == 2002 || db->nativeCode() == 2003 || db->sqlState() == "08001");
}

std::string connectionField(const std::string& key, const std::string& value)
{
    if (value.find_first_of(";{}") == std::string::npos && value == std::string(value.c_str()))
        return key + "=" + value + ";";
    std::string quoted = "{";
    for (char c : value) {
        quoted += c;
        if (c == '}')
            quoted += '}';
    }
    quoted += "}";
    return key + "=" + quoted + ";";
}

std::string escapeLiteral(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 2);
    for (char c : text) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace platform::db
