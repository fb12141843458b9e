#include "services/tickets.h"

#include "database/shared.h"
#include "platform/db/db.h"
#include "platform/number.h"
#include "platform/os/clock.h"
#include "platform/os/log.h"

#include <cmath>
#include <stdexcept>

namespace services {

using platform::db::AppError;
using database::Conn;

std::int16_t Nomor_Teller = 0;
std::int16_t Nomor_CS = 0;

namespace {

// Runs `body` with t_antri and tprint locked for this session and inside one
// transaction. Other sessions' reads and writes of the two tables wait until
// the commit, so the number looked up is still the highest when it is used.
// (A locking read would not do: on a day without rows its gap locks let two
// issuers deadlock.)
template <class Body> void underTicketLock(Body body)
{
    if (!Conn)
        throw platform::db::objectClosed();
    // The session's short lock wait (database::newConnection) keeps a program
    // holding one of the tables from freezing the board.
    Conn->begin();
    try {
        Conn->execute("LOCK TABLES t_antri WRITE, tprint WRITE");
        body();
        Conn->commit();
    } catch (...) {
        // A connection that the failure (or the rollback) lost took its
        // transaction and its table locks with its session: nothing is left
        // to unlock, and the connection has said the outage.
        try {
            Conn->rollback();
        } catch (const std::exception& e) {
            if (!platform::db::alreadySaid(e))
                platform::os::logLine(std::string("rollback of a ticket failed: ") + e.what());
        }
        if (Conn->isOpen()) {
            try {
                Conn->execute("UNLOCK TABLES");
            } catch (const std::exception& e) {
                if (!platform::db::alreadySaid(e))
                    platform::os::logLine(std::string("unlocking the ticket tables failed: ") + e.what());
            }
        }
        throw;
    }
    Conn->execute("UNLOCK TABLES");
}

void issue(const char* loket, std::int16_t& number)
{
    // One "today" for the lookup and the inserts, also across midnight.
    const QDate today = platform::os::clock().now().date();
    underTicketLock([&] {
        Nomor_Berikut(loket, today);
        const std::string n = std::to_string(number);
        Conn->execute("Insert Into t_antri (tgl, no_antri, loket, ket_cs, ket, ke) Values(?,?,?,'2','0','0')",
                      {database::queueDay(today), n, std::string(loket)});
        Conn->execute("Insert Into tprint Values(?,?,?)", {n, std::string(loket), n});
    });
}

} // namespace

void Nomor_Berikut(const std::string& loket, const QDate& today)
{
    // A row without a number (left so by another program) numbers nothing.
    database::Open_Rs1("SELECT no_antri FROM t_antri WHERE loket=? AND tgl=? AND no_antri IS NOT NULL "
                       "ORDER BY no_antri DESC LIMIT 1",
                       {loket, database::queueDay(today)});
    const bool cs = loket == "CS";
    double next = cs ? 800 : 1;
    if (!database::Rs1.eof()) {
        const std::string last = database::Rs1.text("no_antri");
        const auto n = platform::readNumber<double>(last);
        if (!n)
            throw std::runtime_error("the highest ticket number of today, \"" + last + "\", is no number");
        next = std::nearbyint(*n + 1);
    }
    if (next > 32767 || next < -32768)
        throw platform::db::overflow();
    (cs ? Nomor_CS : Nomor_Teller) = static_cast<std::int16_t>(next);
}

void Nomor_Berikut(const std::string& loket) { Nomor_Berikut(loket, platform::os::clock().now().date()); }

void Tiket_Teller() { issue("Teller", Nomor_Teller); }
void Tiket_CS() { issue("CS", Nomor_CS); }

} // namespace services
