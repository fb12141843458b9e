// The settings that no table of the database holds, read once at start from
// Display.ini beside the program (or the file that DISPLAY_SETTINGS names).
// Every key defaults to the board's built-in value.
#pragma once

#include "platform/os/settings.h"

#include <string>

namespace startup {

struct Config {
    std::string driver = "MariaDB Unicode";         // database.driver
    std::string server = "localhost";               // database.server
    int port = 3306;                                // database.port
    std::string socket;                             // database.socket (empty: the driver's default)
    std::string password = "velokrimasudanto";      // database.password (Password_DB)
    std::string testDatabase;                       // database.test_database (DB_Test)
    std::string adminUser = "root";                 // database.admin_user (User_Root)
    std::string adminPassword;                      // database.admin_password (Password_Root)
    std::string newAdminPassword = "garpundi486";   // database.new_admin_password (Password_Root_Baru)
    int lockWaitSeconds = 2;                        // database.lock_wait_seconds
    std::string exitPassword = "garpundi486";       // board.exit_password (Password_Keluar)
    std::string contactLine = "Silakan Hubungi Administrator Sistem Antrian Kantor Anda"; // board.contact_line
    std::string counterPassword = "1234";           // board.counter_password
    std::string programFolder;                      // paths.program_folder (empty: the executable's folder)

    // The whole file, for the keys that other parts of the board read.
    platform::os::SettingsFile file;
};

// The settings in force.
Config& config();
// Reads the settings file: $DISPLAY_SETTINGS, else Display.ini beside the program.
void loadConfig();
Config configFrom(const platform::os::SettingsFile& file);
// The program folder: the setting, else the executable's folder.
std::string programFolder();

} // namespace startup
