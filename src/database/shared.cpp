#include "database/shared.h"

#include "platform/number.h"
#include "platform/os/log.h"
#include "platform/val.h"
#include "settings/config.h"

#include <chrono>
#include <climits>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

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
int answerWaitSeconds(int lockWaitSeconds)
{
    // A statement of the board waits for another program's lock at most the
    // lock wait, then the server answers with an error; its own work takes
    // far less than the margin: on a queue table of a million rows without
    // its indexes the heaviest statement of a tick (the reset) took 1.1 s
    // here. The longer upkeep runs on a connection of its own.
    constexpr int kWorkMarginSeconds = 10;
    return lockWaitSeconds + kWorkMarginSeconds;
}

// A connection, not yet open, with the board's session settings: short lock
// waits, set again at every reopen (another program's open transaction, row
// locks of 50 s by default, or its LOCK TABLES, table and metadata locks of a
// day by default, must not freeze the board), and an answer wait.
std::unique_ptr<Connection> withSession(Connection::Lifetime lifetime, int lockWaitSeconds, int answerWait)
{
    auto c = std::make_unique<Connection>(lifetime);
    c->setLockWait(lockWaitSeconds);
    c->setAnswerWait(answerWait);
    return c;
}

} // namespace

std::unique_ptr<Connection> newConnection()
{
    const int lockWait = config().lockWaitSeconds;
    return withSession(Connection::Lifetime::Lasting, lockWait, answerWaitSeconds(lockWait));
}

std::unique_ptr<Connection> oneOffConnection()
{
    const int lockWait = config().lockWaitSeconds;
    return withSession(Connection::Lifetime::OneOff, lockWait, answerWaitSeconds(lockWait));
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

// Runs `work` on `c` in a transaction of its own. A failed statement's
// transaction is rolled back before the failure goes to the caller.
template <typename Work>
long inOwnTransaction(Connection& c, const Work& work)
{
    c.begin();
    try {
        long rows = work();
        c.commit();
        return rows;
    } catch (...) {
        try {
            c.rollback();
        } catch (const std::exception& e) {
            platform::os::logLine(std::string("rollback after a failed statement failed: ") + e.what());
        }
        throw;
    }
}

// Says once, in its line, that a statement has waited `after` for the
// server, while the statement goes on waiting; says nothing when it ends
// before.
class SilenceWatch {
public:
    SilenceWatch(std::chrono::seconds after, std::string line)
        : thread_([this, after, line = std::move(line)] {
              std::unique_lock lock(mutex_);
              if (!ended_.wait_for(lock, after, [this] { return done_; }))
                  platform::os::logLine(line);
          })
    {
    }
    ~SilenceWatch()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }
    SilenceWatch(const SilenceWatch&) = delete;
    SilenceWatch& operator=(const SilenceWatch&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_; // last: it starts once the rest is made
};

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
    return inOwnTransaction(*Conn, [&] { return Conn->execute(sql, params); });
}


std::unique_ptr<Connection> upkeepConnection() { return Upkeep().connection(); }

Upkeep::Upkeep()
    : connectionString_(connectionString(kNamaDb, kUserDb, config().password)),
      server_(platform::db::serverName(connectionString_)), lockWaitSeconds_(config().lockWaitSeconds)
{
}

namespace {

// An index of the queue table took 2.4 s to build here on a million rows:
// this is a hundred times that, still a bound for a server gone silent.
constexpr int kUpkeepAnswerWaitSeconds = 300;

} // namespace

std::unique_ptr<Connection> Upkeep::open(int answerWait) const
{
    auto c = withSession(Connection::Lifetime::OneOff, lockWaitSeconds_, answerWait);
    c->open(connectionString_);
    return c;
}

std::unique_ptr<Connection> Upkeep::connection() const
{
    if (auto c = UpkeepOpenedAhead::take())
        return c;
    return open(kUpkeepAnswerWaitSeconds);
}

struct UpkeepOpenedAhead::Opening {
    std::unique_ptr<Connection> connection;
    std::exception_ptr failure;
    // Last, so that it ends first. None when it could not start: the open is
    // then made when the connection is taken.
    std::jthread thread;
};

namespace {

// The one that lives on this thread, if any.
thread_local UpkeepOpenedAhead* openedAhead = nullptr;

} // namespace

UpkeepOpenedAhead::UpkeepOpenedAhead(std::size_t count)
    : connectionString_(connectionString(kNamaDb, kUserDb, config().password)), outer_(openedAhead)
{
    const int lockWait = config().lockWaitSeconds;
    for (std::size_t i = 0; i < count; ++i) {
        Opening& o = openings_.emplace_back();
        o.connection = withSession(Connection::Lifetime::OneOff, lockWait, kUpkeepAnswerWaitSeconds);
        try {
            o.thread = std::jthread([&o, text = connectionString_] {
                try {
                    o.connection->open(text);
                } catch (...) {
                    o.failure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread left: this one opens when it is taken.
        }
    }
    openedAhead = this;
}

UpkeepOpenedAhead::~UpkeepOpenedAhead() { openedAhead = outer_; }

std::unique_ptr<Connection> UpkeepOpenedAhead::take()
{
    UpkeepOpenedAhead* ahead = openedAhead;
    if (!ahead || ahead->openings_.empty())
        return nullptr;
    Opening& next = ahead->openings_.front();
    const bool started = next.thread.joinable();
    if (started)
        next.thread.join();
    std::unique_ptr<Connection> c = std::move(next.connection);
    const std::exception_ptr failure = next.failure;
    ahead->openings_.pop_front();
    if (failure)
        std::rethrow_exception(failure);
    if (!started)
        c->open(ahead->connectionString_);
    return c;
}

void Upkeep::repairTable(const std::string& table) const
{
    // REPAIR TABLE waits for the table's lock as any statement does, then
    // rebuilds the table. Measured here (bench/repair_bench, at a load of 11
    // to 15 on 8 cores): a crashed MyISAM t_antri of a million rows with the
    // board's five indexes took 4.7 to 7.3 s. A repair that has waited four
    // times that for its answer met a server that stopped answering.
    constexpr int kRepairWorkSeconds = 30;
    const int silentAfter = lockWaitSeconds_ + kRepairWorkSeconds;
    auto c = connection();
    const SilenceWatch watch(std::chrono::seconds(silentAfter),
                             "the database server " + server_ + " has not answered the repair of " + table + " for " +
                                 std::to_string(silentAfter) + " s; the repair goes on waiting for it");
    inOwnTransaction(*c, [&] { return c->execute("REPAIR TABLE " + table); });
}

long Upkeep::execute(const std::string& sql) const
{
    auto c = open(answerWaitSeconds(lockWaitSeconds_));
    return inOwnTransaction(*c, [&] { return c->execute(sql); });
}

void Upkeep::repairSmallTable(const std::string& table) const { execute("REPAIR TABLE " + table); }

void Repair_Table(const std::string& table) { Upkeep().repairTable(table); }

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
        return "the database connection was lost; the next tick tries again";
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
