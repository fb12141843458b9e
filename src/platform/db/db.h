// Database access for the board: one ODBC connection, statements with bound
// parameters, and result sets held as in-memory snapshots.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::db {

// A nullable field value as text (numbers, dates and times in the server's
// own text form: 15120.00, 2026-12-17, 07:30:00).
using Value = std::optional<std::string>;
using Params = std::vector<Value>;

// What the board knows how to handle; everything else is Other.
// ConnectionLost: the server cannot be reached, whether the connection
// dropped or a (re)open found no server.
enum class ErrorKind { Other, UnknownDatabase, AccessDenied, TableMissing, DamagedTable, ConnectionLost };

// The board's own error numbers (the 32-bit numbers its messages show).
inline constexpr std::int32_t kErrUnspecified = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t kErrDamagedTable = static_cast<std::int32_t>(0x80040E21u);

// The runtime's error numbers that the board raises itself, each with the
// runtime's own text where it always comes with one.
inline constexpr std::int32_t kErrOverflow = 6;        // "Overflow"
inline constexpr std::int32_t kErrSubscript = 9;       // an index outside a list
inline constexpr std::int32_t kErrInvalidPicture = 481; // "Invalid picture"
inline constexpr std::int32_t kErrPrinter = 482;       // "Printer error"
inline constexpr std::int32_t kErrNoCurrentRecord = 3021;
inline constexpr std::int32_t kErrItemNotFound = 3265;
inline constexpr std::int32_t kErrObjectClosed = 3704;

// Maps a server or client error number, with the ODBC SQLSTATE where the
// driver gives no number (a connection already known dead reports native 0),
// to the kind the board acts on.
ErrorKind classify(long nativeCode, std::string_view sqlState = {});

// Every failure the board reports: a number shown to the operator and a text.
class AppError : public std::runtime_error {
public:
    AppError(std::int32_t number, std::string description);
    std::int32_t number() const { return number_; }
    const std::string& description() const { return description_; }

private:
    std::int32_t number_;
    std::string description_;
};

// A connection or result set used while closed (3704), in the runtime's words.
AppError objectClosed();
// A number outside a 16-bit integer (6).
AppError overflow();

class DbError : public AppError {
public:
    DbError(long nativeCode, std::string sqlState, std::string description);
    long nativeCode() const { return native_; }
    const std::string& sqlState() const { return sqlState_; }
    ErrorKind kind() const { return classify(native_, sqlState_); }

private:
    long native_;
    std::string sqlState_;
};

// Whether a failure says that no database server could be reached: opening
// the connection (again) found none at its socket or port. A connection that
// dropped under a running server (a KILL of it, a restart) is ConnectionLost
// but not this.
bool serverUnreachable(const std::exception& e);

// The snapshot of one query: every row is fetched when it opens, so any
// number of result sets coexist on one connection and move freely.
class Recordset {
public:
    Recordset() = default;
    Recordset(std::vector<std::string> columns, std::vector<std::vector<Value>> rows);

    bool isOpen() const { return open_; }
    bool eof() const { return pos_ >= rows_.size(); }
    void moveFirst() { pos_ = 0; }
    void moveNext();
    void moveLast() { pos_ = rows_.empty() ? 0 : rows_.size() - 1; }
    std::size_t recordCount() const { return rows_.size(); }

    std::size_t fieldCount() const { return columns_.size(); }
    const std::vector<std::string>& columns() const { return columns_; }
    // Field of the current row; names match without regard to case, as the
    // server's column names do. Throws AppError past the end or for a name
    // the result does not have.
    const Value& field(std::size_t index) const;
    const Value& field(std::string_view name) const;
    // The field as text, NULL as "".
    std::string text(std::string_view name) const { return field(name).value_or(std::string()); }
    std::string text(std::size_t index) const { return field(index).value_or(std::string()); }

private:
    const std::vector<Value>& row() const;

    bool open_ = false;
    std::vector<std::string> columns_;
    std::vector<std::vector<Value>> rows_;
    std::size_t pos_ = 0;
};

// One ODBC connection. Not thread-safe; the board has one thread.
//
// A connection that the server dropped (a restart, a KILL, a crash), however
// the driver words it, is closed at the failed statement and opened again,
// with its session statements, at the next one; the failed statement is never
// sent again, since the server may have run it. The loss and the return are
// each logged once. While the server stays away every statement fails at
// once: a stopped server refuses a reopen at once, and a reopen that had to
// wait (the connection string's login timeout) is not tried again before
// twice that wait has passed.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // How long the session's statements wait for another connection's lock
    // (a row lock, or a table or metadata lock such as LOCK TABLES), in
    // seconds; 0 gives up at once with the server's error 1205. Set on the
    // server before the next statement when it changed, and after every
    // (re)open; a connection never given one keeps the server's defaults.
    void setLockWait(int seconds);
    std::optional<int> lockWait() const;
    void open(const std::string& connectionString);
    void close();
    bool isOpen() const;

    // Runs one statement; values are bound to its '?' markers. Returns the
    // rows it affected (matched rows, as OPTION=3 asks of the driver), or -1.
    long execute(const std::string& sql, const Params& params = {});
    Recordset query(const std::string& sql, const Params& params = {});
    // The tables of one catalog (database), as the ODBC listing gives them.
    Recordset tables(const std::string& catalog, const std::string& type = "TABLE");

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Builds "KEY=value;" with the value brace-quoted where ODBC needs it.
std::string connectionField(const std::string& key, const std::string& value);

// Escapes a text for a quoted SQL literal on MariaDB (quote and backslash);
// only for the few statements that take no parameters.
std::string escapeLiteral(const std::string& text);

} // namespace platform::db
