#include "settings/config.h"

#include "platform/number.h"
#include "platform/os/process.h"
#include "platform/os/os.h"

#include <cstdlib>
#include <filesystem>
#include <set>

namespace settings {

Config& config()
{
    static Config c;
    return c;
}

namespace {
constexpr bool kCommand = true;
} // namespace

const std::vector<ConfigKey>& configKeys()
{
    static const std::vector<ConfigKey> keys{
        {"database.driver", &Config::driver},
        {"database.server", &Config::server},
        {"database.port", NumberField{&Config::port, 1, 65535}},
        {"database.socket", &Config::socket},
        {"database.password", &Config::password},
        {"database.test_database", &Config::testDatabase},
        {"database.admin_user", &Config::adminUser},
        {"database.admin_password", &Config::adminPassword},
        {"database.new_admin_password", &Config::newAdminPassword},
        // At least a second, so that the close of a spoken call waits out a
        // short lock; at most a minute, as every statement but the poll
        // waits that long with the screen standing still.
        {"database.lock_wait_seconds", NumberField{&Config::lockWaitSeconds, 1, 60}},
        {"board.exit_password", &Config::exitPassword},
        {"board.contact_line", &Config::contactLine},
        {"board.counter_password", &Config::counterPassword},
        {"board.welcome_slogan", &Config::welcomeSlogan},
        {"paths.program_folder", &Config::programFolder},
        {"paths.settings_program", &Config::settingsProgram},
        {"paths.download_script_mikro", &Config::downloadScriptMikro},
        {"paths.download_script_retail", &Config::downloadScriptRetail},
        {"backup.dump_tool", &Config::dumpTool, kCommand},
        {"backup.folder", &Config::backupFolder},
        {"backup.temp_file", &Config::backupTempFile},
        // The dump holds the board's start; an hour is far more than a
        // branch's database needs, and keeps the milliseconds inside an int.
        {"backup.timeout_seconds", NumberField{&Config::backupTimeoutSeconds, 1, 3600}},
        {"power.shutdown_command", &Config::shutdownCommand, kCommand},
        {"power.restart_command", &Config::restartCommand, kCommand},
        {"power.tnt_shutdown_command", &Config::tntShutdownCommand, kCommand},
        {"audio.sink", &Config::audioSink},
        {"video.sink", &Config::videoSink},
        {"print.printer", &Config::printer},
        {"print.pdf_folder", &Config::pdfFolder},
        {"print.logo", &Config::ticketLogo},
        {"print.tagline", &Config::tagline},
    };
    return keys;
}

namespace {

// The number a key gives its field; a value that is no whole number in the
// field's range is named with the default used instead.
int numberFrom(const platform::os::SettingsFile& f, const char* key, const NumberField& n, int fallback)
{
    const std::string text = f.get(key, "");
    if (text.empty())
        return fallback;
    const auto value = platform::readNumber<int>(text);
    if (value && *value >= n.min && *value <= n.max)
        return *value;
    f.report(f.lineOf(key), std::string(key) + " = " + text + " is not a whole number from " + std::to_string(n.min) +
                                " to " + std::to_string(n.max) + "; the default " + std::to_string(fallback) +
                                " is used");
    return fallback;
}

// A command whose double quote is never closed runs with the rest of the line
// as its last word; the line says so, naming the key and the program that
// runs, never the rest of the value: a dump tool's options may hold a
// password.
void checkCommand(const platform::os::SettingsFile& f, const char* key, const std::string& command)
{
    if (!platform::os::commandWords(command).unterminated)
        return;
    f.report(f.lineOf(key), std::string(key) + " (program " + platform::os::commandProgram(command) +
                                ") has a double quote that is never closed; it is run as if closed at the end");
}

// Names once each section and key of the file that no field reads, and each
// key that is set on more than one line: once a key, however many lines set
// it (a file of a million "zz = 1" lines gives one line). A key is named,
// never its value: it may be a misspelt password.
void reportKeys(const platform::os::SettingsFile& f)
{
    const auto sectionOf = [](const std::string& key) { return key.substr(0, key.find('.')); };
    std::set<std::string> known, knownSections;
    for (const auto& k : configKeys()) {
        known.insert(k.key);
        knownSections.insert(sectionOf(k.key));
    }
    std::set<std::string> unknownSections;
    for (const auto& section : f.sections())
        if (!knownSections.count(section)) {
            unknownSections.insert(section);
            f.report(f.lineOfSection(section), "unknown section [" + section + "]; its keys are ignored");
        }
    for (const auto& key : f.keys()) {
        const auto lines = f.linesOf(key);
        const std::string count = std::to_string(lines.count) + " lines";
        if (known.count(key)) {
            if (lines.count > 1)
                f.report(lines.first, key + " is set on " + count + "; the last of them, line " +
                                          std::to_string(lines.used) + ", is used");
        } else if (key.find('.') == std::string::npos || !unknownSections.count(sectionOf(key))) {
            f.report(lines.first, "unknown key " + key + (lines.count > 1 ? " (on " + count + ")" : "") + "; ignored");
        }
    }
}

} // namespace

Config configFrom(const platform::os::SettingsFile& f)
{
    reportKeys(f);
    Config c;
    for (const auto& k : configKeys()) {
        if (auto text = std::get_if<std::string Config::*>(&k.field)) {
            c.**text = f.get(k.key, c.**text);
            if (k.command)
                checkCommand(f, k.key, c.**text);
        } else {
            const auto& number = std::get<NumberField>(k.field);
            c.*number.field = numberFrom(f, k.key, number, c.*number.field);
        }
    }
    // "/var/backups/display/" names the built-in folder too.
    const auto asFolder = [](const std::string& path) { return std::filesystem::path(path).lexically_normal() / ""; };
    c.backupFolderNamed = asFolder(c.backupFolder) != asFolder(Config().backupFolder);
    f.writeNotes();
    return c;
}

void loadConfig()
{
    const char* env = std::getenv("DISPLAY_SETTINGS");
    const std::string path = env && *env ? std::string(env)
                                         : platform::os::pathIgnoringCase(platform::os::executableFolder(), "Display.ini");
    config() = configFrom(platform::os::SettingsFile::load(path));
}

namespace {

// The setting, else `fallback`.
std::string orElse(const std::string& setting, const std::string& fallback)
{
    return setting.empty() ? fallback : setting;
}

// The setting as written, else the file at `relative` in the program folder,
// found whatever the letter case of its folders and name.
std::string orInProgramFolder(const std::string& setting, const std::string& relative)
{
    return setting.empty() ? platform::os::pathIgnoringCase(programFolder(), relative) : setting;
}

} // namespace

std::string programFolder() { return orElse(config().programFolder, platform::os::executableFolder()); }

std::string settingsProgram() { return orInProgramFolder(config().settingsProgram, "setting"); }

std::string downloadScript(bool mikro)
{
    return mikro ? orInProgramFolder(config().downloadScriptMikro, "PlugIn/ftpmikro.sh")
                 : orInProgramFolder(config().downloadScriptRetail, "PlugIn/ftpritel.sh");
}

std::string backupTempFile() { return orElse(config().backupTempFile, config().backupFolder + "/dbmelati.sql"); }

std::string tntShutdownCommand()
{
    // A command: the default path is quoted, as the folder may hold blanks.
    const std::string& setting = config().tntShutdownCommand;
    return setting.empty() ? "\"" + platform::os::pathIgnoringCase(programFolder(), "matikan.sh") + "\"" : setting;
}

std::string ticketLogo() { return orInProgramFolder(config().ticketLogo, "image/logo_tiket.png"); }

std::string soundFile(std::string_view name, IfMissing ifMissing)
{
    if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return {};
    const std::string relative = "Sound/" + std::string(name);
    return ifMissing == IfMissing::AsWritten ? platform::os::pathIgnoringCase(programFolder(), relative)
                                             : platform::os::findIgnoringCase(programFolder(), relative);
}

} // namespace settings
