// The board's one door to the database: the shared connection of the run and
// its five result-set slots, used alike by the start-up, the boards, the call
// engine and the services.
#pragma once

#include "platform/db/db.h"

#include <QDate>

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace database {

using platform::db::Params;
using platform::db::Recordset;

// The shared connection of the run and the five result-set slots. Any code may
// reopen any slot, so a caller reads its slot before calling code that may
// reopen it.
extern std::unique_ptr<platform::db::Connection> Conn;
extern Recordset Rs1, Rs2, Rs3, Rs4, Rs5;

inline constexpr const char* kUserDb = "lorvamedia";
inline constexpr const char* kNamaDb = "antrian_orq";

// A day as the queue table's tgl is compared with, in the call, ticket and
// print queries: "yyyy/MM/dd".
std::string queueDay(const QDate& day);

// How a setting read "as a 16-bit integer" treats a text that is no such
// number. NULL counts as 0 under both rules.
enum class Int16Rule {
    // The number the text starts with (none: 0); a number outside the 16-bit
    // range fails as the conversion always did (error 6, Overflow).
    Overflow,
    // A whole number at the start of the text, read as strtol reads it under
    // "C" ("12.75" is 12); no number (or one beyond a long) counts as 0, and
    // the value is cut to its low 16 bits.
    ZeroOnFailure,
};
std::int16_t toInt16(const platform::db::Value& v, Int16Rule rule);

// A failure of the connection to the server as a tick's log line says it:
// "the database is not reachable" when opening the connection found no
// server, "the database connection was lost; the next tick tries again" when
// an open connection dropped (a server restart, a KILL of the board's
// connection) or its server went silent; nothing for any other failure. What
// becomes of the connection itself its own line says.
std::optional<std::string> connectionFailure(const std::exception& e);

// Runs one statement on Conn in a transaction of its own. A failed statement's
// transaction is rolled back before the failure reaches the caller. Returns
// the rows the statement affected.
long Exec_SQL(const std::string& sql, const Params& params = {});

// "REPAIR TABLE <table>" on a connection of its own, as Upkeep::repairTable.
void Repair_Table(const std::string& table);

// Opens a slot on a query, replacing what it held. On failure the slot holds
// a closed result set and the failure goes to the caller.
void Open_Rs1(const std::string& sql, const Params& params = {});
void Open_Rs2(const std::string& sql, const Params& params = {});
void Open_Rs3(const std::string& sql, const Params& params = {});
void Open_Rs4(const std::string& sql, const Params& params = {});
void Open_Rs5(const std::string& sql, const Params& params = {});

// A connection with the board's session settings (short lock waits) and
// its answer wait, for the run (Conn): opened again when lost or silent.
std::unique_ptr<platform::db::Connection> newConnection();

// The same for a few statements of its own and then closed (the start-up's
// administrator): once lost or silent it is not opened again, here or
// beside the caller's thread.
std::unique_ptr<platform::db::Connection> oneOffConnection();

// A one-off connection of its own on the board's database for its upkeep
// (REPAIR TABLE, the queue table's indexes): the board's lock waits, but an
// answer wait long enough for work on years of rows on a slow PC, so that a
// server busy with it is never taken as silent.
std::unique_ptr<platform::db::Connection> upkeepConnection();

// The upkeep of the board's tables on one-off connections of their own.
// What it needs of the settings is read when it is made, so that made on the
// board's thread it may work on another: the repair screen repairs beside
// the board's thread, which goes on meanwhile.
class Upkeep {
public:
    Upkeep();

    // The upkeep connection, opened.
    std::unique_ptr<platform::db::Connection> connection() const;

    // "REPAIR TABLE <table>" in a transaction of its own on an upkeep
    // connection of its own: with MariaDB's ODBC driver the statement after a
    // REPAIR on the same connection can crash inside the driver. A repair
    // that the server has not answered for longer than a repair of years of
    // rows takes is said once, in one line that names the server and how
    // long, and waited for on; the upkeep's answer wait still bounds it.
    // Failures go to the caller like those of Exec_SQL.
    void repairTable(const std::string& table) const;

    // One statement in a transaction of its own, on a connection of its own
    // with the board's session settings and answer wait.
    long execute(const std::string& sql) const;

    // "REPAIR TABLE <table>" of a table of a handful of rows (the print
    // queue) as execute() runs a statement: with the board's answer wait, so
    // that a repair on the board's thread while the board runs waits for its
    // answer no longer than any statement when the server stops answering.
    // Its open waits for the greeting as every asked-for open does (30 s);
    // the server has just answered the statement that found the table
    // crashed.
    void repairSmallTable(const std::string& table) const;

private:
    std::unique_ptr<platform::db::Connection> open(int answerWait) const;

    std::string connectionString_;
    std::string server_; // as the lines about it name it
    int lockWaitSeconds_;
};

// The upkeep connections of a start (the queue indexes', each repair's),
// opened ahead: all at once as soon as this is made, each on a thread of its
// own, while the caller's thread opens the board's own. A server slow to
// greet (one that looks its clients' names up in a DNS server that does not
// answer) then costs the start one greeting, not one for each connection.
// While it lives, the upkeep connections asked for on the thread that made
// it (upkeepConnection(), Upkeep's steps, Repair_Table) are these, in turn,
// each once its open has ended (an open that failed fails there); once they
// are all taken, and on any other thread, each opens its own.
class UpkeepOpenedAhead {
public:
    explicit UpkeepOpenedAhead(std::size_t count);
    // Waits for the opens still under way (their greeting wait at most) and
    // closes the connections not taken.
    ~UpkeepOpenedAhead();
    UpkeepOpenedAhead(const UpkeepOpenedAhead&) = delete;
    UpkeepOpenedAhead& operator=(const UpkeepOpenedAhead&) = delete;

private:
    friend class Upkeep;
    // The next connection opened ahead on this thread, or none.
    static std::unique_ptr<platform::db::Connection> take();

    struct Opening;
    std::string connectionString_;
    UpkeepOpenedAhead* outer_; // the one that lived on this thread before
    std::list<Opening> openings_;
};

// While one lives, the statements on Conn wait at most `seconds` for another
// program's lock (0: they give up at once, with the server's error 1205);
// then the wait before it comes back. Nothing is sent to the server until the
// next statement, so the end of one never fails.
class LockWait {
public:
    explicit LockWait(int seconds);
    ~LockWait();
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;

private:
    platform::db::Connection* conn_;
    std::optional<int> previous_;
};

// Connection strings of the three uses; an empty database names none.
std::string connectionString(const std::string& database, const std::string& user, const std::string& password);

// Closes the connection and empties the slots, as a new process would start.
void resetShared();

} // namespace database
