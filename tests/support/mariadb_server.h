// A private MariaDB server for one test program: its own data folder (copied
// from a template initialised once per build), its own socket and a free port
// on 127.0.0.1, plus the ODBC driver registration the tests need.
#pragma once

#include "platform/db/db.h"

#include <memory>
#include <string>

namespace support {

struct ServerInfo {
    std::string dataDir;
    std::string socket;
    int port = 0;
};

// Starts the server on first use; it stops when the test program ends.
const ServerInfo& server();

// Stops the server cleanly (every connection is closed by the server) and
// starts it again on the same data folder, socket and port, as a service
// restart does. Connections opened before stay as they are: dead.
void stopServer();
void startServerAgain();

// A connection as the support's own administrator account, which the board's
// account repair never touches (it changes root's password).
std::unique_ptr<platform::db::Connection> adminConnection(const std::string& database = "");
std::string adminConnectionString(const std::string& database = "");
void adminExec(const std::string& sql);
platform::db::Recordset adminQuery(const std::string& sql);

// Every row of a query, fields joined by ',' (NULL as "NULL"), rows by ';'.
std::string rows(const std::string& sql);

// Returns the server to its initial state: no antrian_orq database, no
// lorvamedia account, root with an empty password.
void resetServer();

// A complete, freshly seeded antrian_orq with the board's account, and the
// board's shared connection open on it, as after a normal start-up.
void freshDatabase();

// Points the board's settings at the private server (and nothing else).
void useServerSettings();

} // namespace support
