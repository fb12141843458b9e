// The program's entry and its one door to the database: the shared
// connection, the five shared result-set slots and the start-up procedure.
#pragma once

#include "platform/db/db.h"

#include <cstdint>
#include <memory>
#include <string>

namespace startup {

using platform::db::Params;
using platform::db::Recordset;

// The shared connection of the run and the five result-set slots. Any code may
// reopen any slot, so a caller reads its slot before calling code that may
// reopen it.
extern std::unique_ptr<platform::db::Connection> Conn;
extern Recordset Rs1, Rs2, Rs3, Rs4, Rs5;

// 0: the next start-up attempt begins with a 2-second wait; 1: it does not.
extern std::int16_t Tanpa_Tunggu;
// The table count of antrian_orq from the last attempt that reached the count.
extern std::int16_t Jumlah_Tabel;

inline constexpr const char* kUserDb = "lorvamedia";
inline constexpr const char* kNamaDb = "antrian_orq";

// The entry: clears the first-try flag and runs the start-up. Returns the
// process's exit code when the start-up returns.
int Main();
void Buka_Koneksi();

// Runs one statement on Conn in a transaction of its own. A failed statement's
// transaction is rolled back before the failure reaches the caller. Returns
// the rows the statement affected.
long Exec_SQL(const std::string& sql, const Params& params = {});

// "REPAIR TABLE <table>" in a transaction of its own on a short-lived
// connection of its own: with MariaDB's ODBC driver the statement after a
// REPAIR on the same connection can crash inside the driver. Failures go to
// the caller like those of Exec_SQL.
void Repair_Table(const std::string& table);

// Opens a slot on a query, replacing what it held. On failure the slot holds
// a closed result set and the failure goes to the caller.
void Open_Rs1(const std::string& sql, const Params& params = {});
void Open_Rs2(const std::string& sql, const Params& params = {});
void Open_Rs3(const std::string& sql, const Params& params = {});
void Open_Rs4(const std::string& sql, const Params& params = {});
void Open_Rs5(const std::string& sql, const Params& params = {});

// A connection with the board's session settings (short lock waits).
std::unique_ptr<platform::db::Connection> newConnection();

// Connection strings of the three uses; DB_Test empty names no database.
std::string connectionString(const std::string& database, const std::string& user, const std::string& password);

// Text of the start-up's and ticket printing's failure message.
std::string failureMessage(const std::string& prefix, const platform::db::AppError& e);

// A failure that nobody handles: the runtime's error report, then the end.
[[noreturn]] void reportUnhandled(const platform::db::AppError& e);

// Forgets all run-wide state, as a new process would start (tests).
void resetRunState();

} // namespace startup
