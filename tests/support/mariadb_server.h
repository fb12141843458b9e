// A private MariaDB server for one test program: its own data folder (copied
// from a template initialised once per build), its own socket and a free port
// on 127.0.0.1, plus the ODBC driver registration the tests need.
#pragma once

#include "platform/db/db.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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

// Stops the server's process where it stands (SIGSTOP) and lets it go on
// (SIGCONT), as a server whose PC hangs or whose cable is pulled: nothing is
// closed, nothing answers. A frozen server is let go before it is stopped.
void freezeServer();
void thawServer();

// Freezes the server for as long as it lives, at most `limit`: a statement
// that would wait for ever (the fault under test) is let go by the thaw, and
// ranOut() says so; a failing test never leaves the server stopped.
class FrozenServer {
public:
    explicit FrozenServer(std::chrono::seconds limit = std::chrono::seconds(90));
    ~FrozenServer();
    FrozenServer(const FrozenServer&) = delete;
    FrozenServer& operator=(const FrozenServer&) = delete;

    // Lets the server go on now.
    void thaw();
    // Whether the limit passed before thaw() or the end.
    bool ranOut() const { return ranOut_; }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool thawed_ = false;
    std::atomic<bool> ranOut_{false};
    std::thread watchdog_;
};

// The server's count of connection attempts (its status Connections), read
// over a connection of its own, which it counts too.
long connectionAttempts();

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

// Leaves the administrator at localhost only, as a Debian server has it: the
// template's other root accounts (127.0.0.1, ::1, the host's name) would let
// root in over TCP with an empty password whatever root@localhost's is.
void keepRootAtLocalhostOnly();

// A complete, freshly seeded antrian_orq with the board's account, and the
// board's shared connection open on it, as after a normal start-up.
void freshDatabase();

// Points the board's settings at the private server (and nothing else).
void useServerSettings();
// The same, over TCP through a relay on 127.0.0.1 at `relayPort`, with the
// shortest lock wait the settings allow: a statement the relay holds is
// given up after the shortest answer wait (the lock wait of 1 s, and 10).
void useServerSettingsThrough(int relayPort);

} // namespace support
