// One ODBC connection: statements with bound parameters, transactions, and
// the reopen of a connection that the server dropped.
#pragma once

#include "platform/db/recordset.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::db {

using Params = std::vector<Value>;

// One ODBC connection, used from one thread (its caller's). A lasting
// connection is opened again on threads of its own beside that one while
// the server does not answer; each of those opens in an ODBC environment of
// its own and shares only the reopen's own guarded state with the caller's
// thread. Nothing of the connection is safe to use from two threads, but one
// may be opened on one thread and then used on another.
//
// open() waits for the server's greeting as long as a database client
// commonly does and more (30 s): a server that looks its client's name up
// in a DNS server that does not answer greets late, but it greets. A server
// that has not greeted by then fails the open with a text that names it and
// the wait, beside the driver's own.
//
// A connection that the server dropped (a restart, a KILL, a crash), however
// the driver words it, is closed at the failed statement; the failed
// statement is never sent again, since the server may have run it. A lasting
// connection is opened again, with its session settings, at the next
// statement. The loss and the return are each logged once. While the server
// stays away every statement fails at once: a stopped server refuses a
// reopen at once; a reopen at a statement waits at most 2 s for the
// greeting, and a server that has not greeted by then is tried beside the
// caller's thread.
//
// A server that stops answering without closing anything (its PC off, its
// cable pulled, its process stopped) is met by the answer wait: the
// statement that waited it out fails, one line names the server and the
// wait, and the connection is lost. A lasting connection is then opened
// again beside the caller's thread, so that every statement fails at once
// until the server answers, and the next statement after that takes the new
// connection. Beside the caller's thread each try waits 30 s for the
// greeting; one that has waited 10 s gets another beside it (three at most),
// so that a try whose packets the network lost holds the return up about
// 10 s at most (a try starts at a statement). The first try of an outage
// that the server did not greet within its wait says so in one line that
// names the server and the wait; the tries after it go on unsaid until the
// connection is back. Closing, opening or destroying the connection waits
// for the tries still under way to end, also those left over once another
// try brought the connection back (their 30-s wait for the greeting at
// most).
//
// A one-off connection serves a few statements and is then closed (an
// upkeep step, the start-up's administrator, the board's own until its board
// shows: a failure of the start ends that start): once lost, or silent, it
// is not opened again, here or beside, its line says only that the statement
// is given up, and every later statement fails as on a closed connection.
//
// The failures of an outage that the connection has said (its loss, a
// silence, a server still away) come with DbError::said().
class Connection {
public:
    // What becomes of the connection once its server dropped it or went
    // silent: see above.
    enum class Lifetime {
        Lasting, // the board's own, for the run: opened again
        OneOff,  // for a few statements: given up with its statement
    };

    explicit Connection(Lifetime lifetime = Lifetime::Lasting);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // From the next failure on: what becomes of the connection once its
    // server drops it or goes silent (the start-up's board connection lasts
    // once its board shows).
    void setLifetime(Lifetime lifetime);

    // How long the session's statements wait for another connection's lock
    // (a row lock, or a table or metadata lock such as LOCK TABLES), in
    // seconds; 0 gives up at once with the server's error 1205. Set on the
    // server before the next statement when it changed, and after every
    // (re)open; a connection never given one keeps the server's defaults.
    void setLockWait(int seconds);
    std::optional<int> lockWait() const;
    // How long any call waits for the server's answer before the server is
    // taken as silent (0: as long as it takes, the default); used from the
    // next open on. The greeting has waits of its own (see above).
    void setAnswerWait(int seconds);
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

} // namespace platform::db
