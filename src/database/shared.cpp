#include "database/shared.h"

#include "platform/number.h"
#include "platform/os/log.h"
#include "platform/val.h"
#include "settings/config.h"

#include <climits>
#include <stdexcept>

namespace database {

using platform::db::AppError;
using platform::db::Connection;
using settings::config;

std::unique_ptr<Connection> Conn;
Recordset Rs1, Rs2, Rs3, Rs4, Rs5;

namespace {

// How long a statement waits for the server's answer before the server is
// taken as silent and the connection as lost: the lock wait and a margin for
// the statement's own work, so that a slow server that answers is never cut
// off.
int answerWaitSeconds()
{
    // A statement of the board waits for another program's lock at most the
    // lock wait, then the server answers with an error; its own work takes
    // far less than the margin: on a queue table of a million rows without
    // its indexes the heaviest statement of a tick (the reset) took 1.1 s
    // here. The longer upkeep runs on a connection of its own.
    constexpr int kWorkMarginSeconds = 10;
    return config().lockWaitSeconds + kWorkMarginSeconds;
}

} // namespace

std::unique_ptr<Connection> newConnection()
{
    auto c = std::make_unique<Connection>();
    // Short lock waits, set again at every reopen: another program's open
    // transaction (row locks, 50 s by default) or its LOCK TABLES (table and
    // metadata locks, a day by default) must not freeze the board.
    c->setLockWait(config().lockWaitSeconds);
    c->setAnswerWait(answerWaitSeconds());
    return c;
}

LockWait::LockWait(int seconds) : conn_(Conn.get())
{
    if (!conn_)
        return;
    previous_ = conn_->lockWait();
    conn_->setLockWait(seconds);
}

LockWait::~LockWait()
{
    if (conn_ && previous_ && Conn.get() == conn_)
        conn_->setLockWait(*previous_);
}

namespace {

void openSlot(Recordset& slot, const std::string& sql, const Params& params)
{
    slot = Recordset();
    if (!Conn)
        throw platform::db::objectClosed();
    slot = Conn->query(sql, params);
}

} // namespace

std::string connectionString(const std::string& database, const std::string& user, const std::string& password)
{
    using platform::db::connectionField;
    const auto& cfg = config();
    std::string s = "DRIVER={" + cfg.driver + "};";
    s += connectionField("SERVER", cfg.server);
    s += connectionField("PORT", std::to_string(cfg.port));
    if (!cfg.socket.empty())
        s += connectionField("SOCKET", cfg.socket);
    if (!database.empty())
        s += connectionField("DATABASE", database);
    s += connectionField("UID", user);
    s += connectionField("PWD", password);
    s += "CHARSET=utf8mb4;OPTION=3";
    return s;
}

long Exec_SQL(const std::string& sql, const Params& params)
{
    if (!Conn)
        throw platform::db::objectClosed();
    Conn->begin();
    try {
        long rows = Conn->execute(sql, params);
        Conn->commit();
        return rows;
    } catch (...) {
        try {
            Conn->rollback();
        } catch (const std::exception& e) {
            platform::os::logLine(std::string("rollback after a failed statement failed: ") + e.what());
        }
        throw;
    }
}

std::unique_ptr<Connection> upkeepConnection()
{
    // An index of the queue table took 2.4 s to build here on a million rows:
    // this is a hundred times that, still a bound for a server gone silent.
    constexpr int kUpkeepAnswerWaitSeconds = 300;
    auto c = newConnection();
    c->setAnswerWait(kUpkeepAnswerWaitSeconds);
    c->open(connectionString(kNamaDb, kUserDb, config().password));
    return c;
}

void Repair_Table(const std::string& table)
{
    auto c = upkeepConnection();
    c->begin();
    try {
        c->execute("REPAIR TABLE " + table);
        c->commit();
    } catch (...) {
        try {
            c->rollback();
        } catch (const std::exception&) {
        }
        throw;
    }
}

void Open_Rs1(const std::string& sql, const Params& params) { openSlot(Rs1, sql, params); }
void Open_Rs2(const std::string& sql, const Params& params) { openSlot(Rs2, sql, params); }
void Open_Rs3(const std::string& sql, const Params& params) { openSlot(Rs3, sql, params); }
void Open_Rs4(const std::string& sql, const Params& params) { openSlot(Rs4, sql, params); }
void Open_Rs5(const std::string& sql, const Params& params) { openSlot(Rs5, sql, params); }

void resetShared()
{
    Conn.reset();
    Rs1 = Rs2 = Rs3 = Rs4 = Rs5 = Recordset();
}

std::optional<std::string> connectionFailure(const std::exception& e)
{
    if (platform::db::serverUnreachable(e))
        return "the database is not reachable";
    const auto* db = dynamic_cast<const platform::db::DbError*>(&e);
    if (db && db->kind() == platform::db::ErrorKind::ConnectionLost)
        return "the database connection was lost and is opened again at the next statement";
    return std::nullopt;
}

std::string queueDay(const QDate& day) { return day.toString("yyyy/MM/dd").toStdString(); }

std::int16_t toInt16(const platform::db::Value& v, Int16Rule rule)
{
    if (!v)
        return 0;
    if (rule == Int16Rule::ZeroOnFailure)
        return static_cast<std::int16_t>(platform::readLeadingWholeNumber<long>(*v).value_or(0));
    const double n = platform::val(*v);
    if (n < INT16_MIN || n > INT16_MAX)
        throw platform::db::overflow();
    return static_cast<std::int16_t>(n);
}

} // namespace database
