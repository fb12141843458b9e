// The settings that no table of the database holds, read once at start from
// Display.ini beside the program (or the file that DISPLAY_SETTINGS names).
// Every key of the file is a field here, with its built-in default; a key
// that is missing or written without a value keeps the default.
#pragma once

#include "platform/os/settings.h"

#include <string>
#include <variant>
#include <vector>

namespace settings {

struct Config {
    // [database]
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
    // [board]
    std::string exitPassword = "garpundi486";       // board.exit_password (Password_Keluar)
    std::string contactLine = "Silakan Hubungi Administrator Sistem Antrian Kantor Anda"; // board.contact_line
    std::string counterPassword = "1234";           // board.counter_password
    std::string welcomeSlogan = "MELAYANI DENGAN SEPENUH HATI"; // board.welcome_slogan
    // [paths]; an empty path stands for the one in the program folder that
    // the function of the same name below gives.
    std::string programFolder;                      // paths.program_folder (empty: the executable's folder)
    std::string settingsProgram;                    // paths.settings_program
    std::string downloadScriptMikro;                // paths.download_script_mikro
    std::string downloadScriptRetail;               // paths.download_script_retail
    // [backup]
    std::string dumpTool = "mariadb-dump";          // backup.dump_tool
    std::string backupFolder = "/var/backups/display"; // backup.folder
    std::string backupTempFile;                     // backup.temp_file (empty: <folder>/dbmelati.sql)
    int backupTimeoutSeconds = 600;                 // backup.timeout_seconds
    // [power]
    std::string shutdownCommand = "systemctl poweroff"; // power.shutdown_command
    std::string restartCommand = "systemctl reboot";    // power.restart_command
    std::string tntShutdownCommand;                 // power.tnt_shutdown_command
    // [audio]
    std::string audioSink;                          // audio.sink (empty: the system's output)
    // [video]
    std::string videoSink;                          // video.sink (empty: xvimagesink or ximagesink)
    // [print]
    std::string printer;                            // print.printer (empty: the default printer)
    std::string pdfFolder;                          // print.pdf_folder
    std::string ticketLogo;                         // print.logo
    std::string tagline = "Melayani Dengan Sepenuh Hati"; // print.tagline
};

// One key of the file and the field it sets.
struct ConfigKey {
    const char* key; // "section.key"
    std::variant<std::string Config::*, int Config::*> field;
};
// Every key of Display.ini, in the file's order.
const std::vector<ConfigKey>& configKeys();

// The settings in force.
Config& config();
// Reads the settings file: $DISPLAY_SETTINGS, else Display.ini beside the program.
void loadConfig();
Config configFrom(const platform::os::SettingsFile& file);

// The paths whose default lies in the program folder.
// The program folder: the setting, else the executable's folder.
std::string programFolder();
// The settings program started after the board closes: <program folder>/setting.
std::string settingsProgram();
// The monthly video's download script: <program folder>/PlugIn/ftpmikro.sh for
// micro offices, ftpritel.sh for the others.
std::string downloadScript(bool mikro);
// The dump's file while it runs: <backup folder>/dbmelati.sql.
std::string backupTempFile();
// The three-CS board's own shutdown when t_tnt.tnt is 1: "<program folder>/matikan.sh".
std::string tntShutdownCommand();
// The ticket's logo: <program folder>/image/logo_tiket.png.
std::string ticketLogo();

} // namespace settings
