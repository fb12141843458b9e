// The settings that no table of the database holds, read once at start from
// Display.ini beside the program (or the file that DISPLAY_SETTINGS names).
// Every field here has its built-in default and is read from the one key that
// the settings table (configKeys) gives it, with a number's range; a key that
// is missing or written without a value keeps the default. backupFolderNamed
// alone is no key: it says what the file made of backup.folder.
#pragma once

#include "platform/os/settings.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace settings {

struct Config {
    // [database]
    std::string driver = "MariaDB Unicode";         // the ODBC driver's registered name
    std::string server = "localhost";
    int port = 3306;
    std::string socket;                             // empty: the driver's default
    std::string password = "velokrimasudanto";      // Password_DB, of the account lorvamedia
    std::string testDatabase;                       // DB_Test; empty names none
    std::string adminUser = "root";                 // User_Root
    std::string adminPassword;                      // Password_Root
    std::string newAdminPassword = "garpundi486";   // Password_Root_Baru
    int lockWaitSeconds = 2;
    // [board]
    std::string exitPassword = "garpundi486";       // Password_Keluar
    std::string contactLine = "Silakan Hubungi Administrator Sistem Antrian Kantor Anda";
    std::string counterPassword = "1234";
    std::string welcomeSlogan = "MELAYANI DENGAN SEPENUH HATI";
    // [paths]; an empty path stands for the one in the program folder that
    // the function of the same name below gives.
    std::string programFolder;                      // empty: the executable's folder
    std::string settingsProgram;
    std::string downloadScriptMikro;
    std::string downloadScriptRetail;
    // [backup]
    std::string dumpTool = "mariadb-dump";
    std::string backupFolder = "/var/backups/display";
    // backup.folder names another folder than the built-in one. Such a folder
    // is never made: it may lie under the mount point of a USB stick that is
    // not plugged in. The built-in one is made when missing, also when the
    // file writes it out.
    bool backupFolderNamed = false;
    std::string backupTempFile;
    int backupTimeoutSeconds = 600;
    // [power]
    std::string shutdownCommand = "systemctl poweroff";
    std::string restartCommand = "systemctl reboot";
    std::string tntShutdownCommand;
    // [audio]
    std::string audioSink;                          // empty: the system's output
    // [video]
    std::string videoSink;                          // empty: xvimagesink or ximagesink
    // [print]
    std::string printer;                            // empty: the default printer
    std::string pdfFolder;
    std::string ticketLogo;
    std::string tagline = "Melayani Dengan Sepenuh Hati";
};

// A whole-number field and the values the board accepts for it; a value
// outside them is named and the field keeps its default.
struct NumberField {
    int Config::*field;
    int min;
    int max;
    bool operator==(const NumberField&) const = default;
};

// One key of the file and the field it sets.
struct ConfigKey {
    const char* key; // "section.key"
    std::variant<std::string Config::*, NumberField> field;
    // The value is a command: a program and its words, split as the board
    // splits every command before it runs one.
    bool command = false;
};
// Every key of Display.ini, in the file's order, one row per field of Config
// but backupFolderNamed.
const std::vector<ConfigKey>& configKeys();

// The settings in force.
Config& config();
// Reads the settings file: $DISPLAY_SETTINGS, else Display.ini beside the program.
void loadConfig();
// The settings a file gives. Every unknown section and key, every key set on
// more than one line, every number that is not one or lies outside its
// field's range, and every command with a double quote left open, is named
// once; these lines and the file's own are written in the order of the
// file's lines.
Config configFrom(const platform::os::SettingsFile& file);

// The paths whose default lies in the program folder. A default is found
// whatever the letter case of its folders and name (as written when nothing
// matches); a path that a setting names is used as written.
// The program folder: the setting, else the executable's folder, as it is.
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

// What soundFile gives for a sound that is not there: nothing, or the path
// as written, so that whoever plays it names what was looked for.
enum class IfMissing { Empty, AsWritten };
// A sound of <program folder>/Sound/, the folder and the name found whatever
// their letter case. A name with a '/' or a NUL is no file of Sound/ (a
// counter's value names a sound there only) and gives an empty string.
std::string soundFile(std::string_view name, IfMissing ifMissing);

} // namespace settings
