// The failures of database access and of the board's own runtime checks:
// their numbers, their texts, and the kinds the board acts on.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::db {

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
    // `said`: the connection has written its own line about this failure
    // (a lost connection, a silent server, a server still away), so that
    // the ticks that meet it need not say it again.
    DbError(long nativeCode, std::string sqlState, std::string description, bool said = false);
    long nativeCode() const { return native_; }
    const std::string& sqlState() const { return sqlState_; }
    ErrorKind kind() const { return classify(native_, sqlState_); }
    bool said() const { return said_; }

private:
    long native_;
    std::string sqlState_;
    bool said_;
};

// Whether `e` is a database failure that the connection has already said.
bool alreadySaid(const std::exception& e);

// Whether a failure says that no database server could be reached: opening
// the connection (again) found none at its socket or port. A connection that
// dropped under a running server (a KILL of it, a restart) is ConnectionLost
// but not this.
bool serverUnreachable(const std::exception& e);

} // namespace platform::db
