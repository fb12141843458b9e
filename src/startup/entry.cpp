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

#include <cstdlib>

namespace startup {

using settings::config;

using database::Conn;
using database::Rs5;
using database::Open_Rs1;
using database::Open_Rs5;
using database::newConnection;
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

// One start-up attempt, steps 1 to 7.
void attempt()
{
    if (Tanpa_Tunggu == 0)
        platform::os::sleeper().sleep(2000);
    const auto& cfg = config();
    Conn = newConnection();
    Conn->open(connectionString(kNamaDb, kUserDb, cfg.password));
    Open_Rs1("Select * From t_display");
    Open_Rs5("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='antrian_orq'");
    if (!Rs5.eof())
        Jumlah_Tabel = database::toInt16(Rs5.field(std::size_t{0}), database::Int16Rule::ZeroOnFailure);
    if (Jumlah_Tabel < 25)
        Buat_Tabel();
    Buat_Index_Antrian();
    Pilih_Display();
}

void repairDatabase()
{
    const auto& cfg = config();
    Conn = newConnection();
    Conn->open(connectionString(cfg.testDatabase, kUserDb, cfg.password));
    Conn->execute("Create Database antrian_orq");
    platform::ui::messageBoxes().show("Database Sudah Dibuat\r\nKlik 'OK', dan Mohon Menunggu", "Information",
                                      Icon::Information);
    Tanpa_Tunggu = 1;
}

void repairAccount()
{
    const auto& cfg = config();
    {
        auto root = newConnection();
        root->open(connectionString(cfg.testDatabase, cfg.adminUser, cfg.adminPassword));
        root->begin();
        root->execute("CREATE USER 'lorvamedia'@'%' IDENTIFIED BY '" + platform::db::escapeLiteral(cfg.password) +
                      "';");
        root->commit();
        root->begin();
        root->execute("GRANT ALL PRIVILEGES ON * . * TO 'lorvamedia'@'%';");
        root->commit();
        root->close();
    }
    Conn = newConnection();
    Conn->open(connectionString(cfg.testDatabase, kUserDb, cfg.password));
    Conn->begin();
    Conn->execute("SET PASSWORD FOR root@localhost = PASSWORD('" + platform::db::escapeLiteral(cfg.newAdminPassword) +
                  "');");
    Conn->commit();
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
    ErrorKind kind = db ? db->kind() : ErrorKind::Other;
    try {
        switch (kind) {
        case ErrorKind::UnknownDatabase: repairDatabase(); break;
        case ErrorKind::AccessDenied: repairAccount(); break;
        case ErrorKind::TableMissing: repairTables(); break;
        default:
            platform::ui::messageBoxes().show(failureMessage("", e), "Error", Icon::Critical);
            platform::os::terminator().endProgram(1);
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
    platform::os::resetTickLogs();
}

} // namespace startup
