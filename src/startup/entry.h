// The program's entry: the start-up procedure, which opens the shared
// connection, repairs what is missing and hands over to the board selector.
#pragma once

#include "platform/db/db.h"

#include <cstdint>
#include <memory>
#include <string>

namespace startup {

// 0: the next start-up attempt begins with a 2-second wait; 1: it does not.
extern std::int16_t Tanpa_Tunggu;
// The table count of antrian_orq from the last attempt that reached the count.
extern std::int16_t Jumlah_Tabel;

// The entry: clears the first-try flag and runs the start-up. Returns the
// process's exit code when the start-up returns.
int Main();
void Buka_Koneksi();

// Text of the start-up's and ticket printing's failure message.
std::string failureMessage(const std::string& prefix, const platform::db::AppError& e);

// A failure that nobody handles: the runtime's error report, then the end.
[[noreturn]] void reportUnhandled(const platform::db::AppError& e);

// Forgets all run-wide state, as a new process would start (tests).
void resetRunState();

} // namespace startup
