#include "startup/entry.h"

#include "database/shared.h"
#include "platform/os/log.h"
#include "platform/os/os.h"
#include "platform/os/ticklog.h"
#include "platform/ui/messagebox.h"
#include "settings/config.h"
#include "startup/power.h"
#include "startup/schema.h"
#include "startup/selector.h"
#include "startup/videoupdate.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <utility>

namespace startup {

using settings::config;

using database::Conn;
using database::Rs5;
using database::Open_Rs1;
using database::Open_Rs5;
using database::oneOffConnection;
using database::connectionString;
using database::kUserDb;
using database::kNamaDb;

using platform::db::AppError;
using platform::db::Connection;
using platform::db::DbError;
using platform::db::ErrorKind;
using platform::ui::Icon;

std::int16_t Tanpa_Tunggu = 0;
std::int16_t Jumlah_Tabel = 0;

namespace {

// The server's error number of CREATE USER of an account that exists.
constexpr long kAccountExists = 1396;
// The server's error number of an account refused a database.
constexpr long kDatabaseRefused = 1044;

// Whether this start has said that its server greets slowly.
bool slowGreetingSaid = false;

// The board's connection, open. One-off until its board shows: until then a
// failure of it ends the start (or a repair starts it anew on a new
// connection), so nothing opens it again meanwhile and its lines promise no
// more. A greeting that took more than a few seconds is said
// once a start, with the server and how long it took: it is the start's
// wait, with the screen dark.
void openBoardConnection()
{
    // A greeting from a server on this PC or the branch's network comes at
    // once; one that takes this long came from a server that waited for
    // something first (a name lookup).
    constexpr auto kSlowGreeting = std::chrono::seconds(3);
    const std::string text = connectionString(kNamaDb, kUserDb, config().password);
    Conn = oneOffConnection();
    const auto asked = std::chrono::steady_clock::now();
    Conn->open(text);
    const auto took = std::chrono::steady_clock::now() - asked;
    if (took >= kSlowGreeting && !std::exchange(slowGreetingSaid, true))
        platform::os::logLine("start-up: the database server " + platform::db::serverName(text) +
                              " greets slowly: its greeting came " +
                              std::to_string(std::chrono::round<std::chrono::seconds>(took).count()) +
                              " s after the connection was asked for");
}

// Steps 1 to 6: the board's connection, its tables, the queue table's
// indexes and the repairs of the queue and print tables. The indexes' and
// the repairs' upkeep connections open beside the board's own, so that a
// server slow to greet makes the start wait for one greeting.
void prepare()
{
    constexpr std::size_t kUpkeepConnections = 3; // the indexes', then each repair's
    const database::UpkeepOpenedAhead upkeep(kUpkeepConnections);
    openBoardConnection();
    Open_Rs1("Select * From t_display");
    Open_Rs5("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='antrian_orq'");
    if (!Rs5.eof())
        Jumlah_Tabel = database::toInt16(Rs5.field(std::size_t{0}), database::Int16Rule::ZeroOnFailure);
    if (Jumlah_Tabel < 25)
        Buat_Tabel();
    Buat_Index_Antrian();
    database::Repair_Table("t_antri");
    database::Repair_Table("tprint");
}

// One start-up attempt, steps 1 to 7.
void attempt()
{
    if (Tanpa_Tunggu == 0)
        platform::os::sleeper().sleep(2000);
    prepare();
    Pilih_Display();
}

// The administrator's connection, with database.admin_password; where that is
// refused and an earlier start already gave the administrator
// database.new_admin_password, with that one. Both refused: the first
// refusal goes to the caller. A one-off connection: a statement that fails
// on it ends this start, and nothing tries it again meanwhile.
struct Administrator {
    std::unique_ptr<Connection> connection;
    bool withNewPassword = false;
};

Administrator openAdministrator()
{
    const auto& cfg = config();
    Administrator root{database::oneOffConnection()};
    try {
        root.connection->open(connectionString(cfg.testDatabase, cfg.adminUser, cfg.adminPassword));
        return root;
    } catch (const DbError& e) {
        if (e.kind() != ErrorKind::AccessDenied || cfg.newAdminPassword == cfg.adminPassword)
            throw;
        try {
            root.connection->open(connectionString(cfg.testDatabase, cfg.adminUser, cfg.newAdminPassword));
        } catch (const DbError&) {
            throw e;
        }
    }
    root.withNewPassword = true;
    return root;
}

// On Conn, open as the board's account.
void setAdministratorPassword()
{
    Conn->begin();
    Conn->execute("SET PASSWORD FOR root@localhost = PASSWORD('" +
                  platform::db::escapeLiteral(config().newAdminPassword) + "');");
    Conn->commit();
}

// The administrator's password is set by the account repair. A start cut off
// after the account was made (at its grant, or at the password itself) leaves
// the administrator with its old one; the next start finds the account
// working and comes here to make the database, so it sets the password here,
// before the database is made: once the database is there no start comes
// here again. A server that already holds the database never comes here and
// keeps its administrator as it is.
void finishAdministratorPassword()
{
    const auto& cfg = config();
    if (cfg.newAdminPassword == cfg.adminPassword)
        return;
    try {
        database::oneOffConnection()->open(connectionString(cfg.testDatabase, cfg.adminUser, cfg.adminPassword));
    } catch (const DbError& e) {
        if (e.kind() == ErrorKind::AccessDenied)
            return; // the password was set, by an earlier start or by hand
        throw;
    }
    setAdministratorPassword();
    platform::os::logLine("start-up: the administrator root@localhost still had database.admin_password, as an "
                          "earlier start cut off left it; it now has database.new_admin_password");
}

void repairDatabase()
{
    const auto& cfg = config();
    Conn = oneOffConnection();
    Conn->open(connectionString(cfg.testDatabase, kUserDb, cfg.password));
    finishAdministratorPassword();
    Conn->execute("Create Database antrian_orq");
    platform::ui::messageBoxes().show("Database Sudah Dibuat\r\nKlik 'OK', dan Mohon Menunggu", "Information",
                                      Icon::Information);
    Tanpa_Tunggu = 1;
}

// Whether the board's account refused its own database (1044) is what an
// earlier first start cut off between the account and its grant left: the
// account is there without its privileges and the database is not made yet.
// Where the database is there the account was restricted by whoever keeps
// the server, which the board leaves as it is. Returns the administrator's
// connection that the repair goes on with, or none.
// Whether the board's database is there, as the administrator sees it: an
// account half made is the board's own to finish only where it is not, as
// the board's first start makes the account before the database.
bool databaseThere(Connection& root)
{
    auto rs = root.query("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME='antrian_orq'");
    return rs.eof() || rs.text(std::size_t{0}) != "0";
}

std::optional<Administrator> accountLeftWithoutGrant()
{
    std::optional<Administrator> root;
    try {
        root = openAdministrator();
    } catch (const DbError& e) {
        if (e.kind() != ErrorKind::AccessDenied)
            throw;
        return std::nullopt; // not the board's own first start, or one it cannot finish
    }
    if (databaseThere(*root->connection))
        return std::nullopt;
    return root;
}

// Makes the board's account, gives it every privilege and sets the
// administrator's password. An earlier first start cut off half-way may have
// left any of it done: an account that exists is kept and the rest done
// again, while the database is not there yet. Where it is, the account is
// not the board's to change: CREATE USER's refusal ends the start.
void repairAccount(std::optional<Administrator> opened = std::nullopt)
{
    const auto& cfg = config();
    {
        Administrator root = opened ? std::move(*opened) : openAdministrator();
        if (root.withNewPassword)
            platform::os::logLine("start-up: the administrator " + cfg.adminUser +
                                  " opens with database.new_admin_password already, given by an earlier start");
        root.connection->begin();
        try {
            root.connection->execute("CREATE USER 'lorvamedia'@'%' IDENTIFIED BY '" +
                                     platform::db::escapeLiteral(cfg.password) + "';");
            root.connection->commit();
        } catch (const DbError& e) {
            if (e.nativeCode() != kAccountExists)
                throw;
            root.connection->rollback();
            if (databaseThere(*root.connection))
                throw;
            platform::os::logLine("start-up: the account lorvamedia, made by an earlier start, is kept and given its "
                                  "privileges again");
        }
        root.connection->begin();
        root.connection->execute("GRANT ALL PRIVILEGES ON * . * TO 'lorvamedia'@'%';");
        root.connection->commit();
        root.connection->close();
    }
    Conn = oneOffConnection();
    Conn->open(connectionString(cfg.testDatabase, kUserDb, cfg.password));
    setAdministratorPassword();
    platform::ui::messageBoxes().show("User Sudah Dibuat\r\nKlik 'OK', dan Mohon Menunggu", "Information",
                                      Icon::Information);
    Tanpa_Tunggu = 0;
}

void repairTables()
{
    Buat_Tabel();
    platform::ui::messageBoxes().show("Tabel Sudah Dibuat\r\nTerima Kasih", "Information", Icon::Information);
}

// The start-up's handler. Returns when a repair asks for a new attempt; any
// other failure ends the program after its message.
void handleFailure(const AppError& e)
{
    const auto* db = dynamic_cast<const DbError*>(&e);
    const ErrorKind kind = db ? db->kind() : ErrorKind::Other;
    const auto fail = [&e] {
        platform::ui::messageBoxes().show(failureMessage("", e), "Error", Icon::Critical);
        platform::os::terminator().endProgram(1);
    };
    try {
        switch (kind) {
        case ErrorKind::UnknownDatabase: repairDatabase(); break;
        case ErrorKind::AccessDenied:
            if (db->nativeCode() != kDatabaseRefused) {
                repairAccount();
            } else if (auto root = accountLeftWithoutGrant()) {
                repairAccount(std::move(root));
            } else {
                fail();
            }
            break;
        case ErrorKind::TableMissing: repairTables(); break;
        default: fail();
        }
    } catch (const AppError& inner) {
        reportUnhandled(inner);
    } catch (const std::exception& inner) {
        reportUnhandled(AppError(platform::db::kErrUnspecified, inner.what()));
    }
    // Ulangi_Koneksi: the retry starts one second after the message.
    platform::os::sleeper().sleep(1000);
}

} // namespace

std::string failureMessage(const std::string& prefix, const AppError& e)
{
    return prefix + "Error Number : " + std::to_string(e.number()) + "\r\nError Description : " + e.description() +
           "\r\n\r\nTerjadi Kesalahan Pada Jaringan\r\n" + config().contactLine +
           "\r\nDan Infokan Error Number Beserta Error Description Diatas";
}

void reportUnhandled(const AppError& e)
{
    // The journal keeps the report once: beside a box on the screen, or as
    // the box itself when messages go to standard error.
    if (!platform::ui::messageBoxes().writesToStandardError())
        platform::os::logLine("unhandled error " + std::to_string(e.number()) + ": " + e.description());
    platform::ui::messageBoxes().show("Run-time error '" + std::to_string(e.number()) + "':\r\n\r\n" + e.description(),
                                      platform::ui::kApplicationTitle, Icon::Critical);
    platform::os::terminator().endProgram(1);
    std::abort(); // endProgram never returns; this keeps the promise visible to the compiler
}

int Main()
{
    Tanpa_Tunggu = 0;
    slowGreetingSaid = false;
    Buka_Koneksi();
    return 0;
}

void Buka_Koneksi()
{
    for (;;) {
        try {
            attempt();
            return;
        } catch (const AppError& e) {
            handleFailure(e);
        } catch (const std::exception& e) {
            handleFailure(AppError(platform::db::kErrUnspecified, e.what()));
        }
    }
}

void resetRunState()
{
    database::resetShared();
    Tanpa_Tunggu = 0;
    Jumlah_Tabel = 0;
    Stats_Awal = 0;
    Auto_Update_Video = 0;
    resetSchemaMarkers();
    resetPowerState();
    resetVideoUpdateState();
    platform::os::resetTickLogs();
}

} // namespace startup
