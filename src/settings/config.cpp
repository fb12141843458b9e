#include "settings/config.h"

#include "platform/os/os.h"

#include <cstdlib>

namespace settings {

Config& config()
{
    static Config c;
    return c;
}

const std::vector<ConfigKey>& configKeys()
{
    static const std::vector<ConfigKey> keys{
        {"database.driver", &Config::driver},
        {"database.server", &Config::server},
        {"database.port", &Config::port},
        {"database.socket", &Config::socket},
        {"database.password", &Config::password},
        {"database.test_database", &Config::testDatabase},
        {"database.admin_user", &Config::adminUser},
        {"database.admin_password", &Config::adminPassword},
        {"database.new_admin_password", &Config::newAdminPassword},
        {"database.lock_wait_seconds", &Config::lockWaitSeconds},
        {"board.exit_password", &Config::exitPassword},
        {"board.contact_line", &Config::contactLine},
        {"board.counter_password", &Config::counterPassword},
        {"board.welcome_slogan", &Config::welcomeSlogan},
        {"paths.program_folder", &Config::programFolder},
        {"paths.settings_program", &Config::settingsProgram},
        {"paths.download_script_mikro", &Config::downloadScriptMikro},
        {"paths.download_script_retail", &Config::downloadScriptRetail},
        {"backup.dump_tool", &Config::dumpTool},
        {"backup.folder", &Config::backupFolder},
        {"backup.temp_file", &Config::backupTempFile},
        {"backup.timeout_seconds", &Config::backupTimeoutSeconds},
        {"power.shutdown_command", &Config::shutdownCommand},
        {"power.restart_command", &Config::restartCommand},
        {"power.tnt_shutdown_command", &Config::tntShutdownCommand},
        {"audio.sink", &Config::audioSink},
        {"video.sink", &Config::videoSink},
        {"print.printer", &Config::printer},
        {"print.pdf_folder", &Config::pdfFolder},
        {"print.logo", &Config::ticketLogo},
        {"print.tagline", &Config::tagline},
    };
    return keys;
}

Config configFrom(const platform::os::SettingsFile& f)
{
    Config c;
    for (const auto& k : configKeys()) {
        if (auto text = std::get_if<std::string Config::*>(&k.field))
            c.**text = f.get(k.key, c.**text);
        else {
            auto number = std::get<int Config::*>(k.field);
            c.*number = f.getInt(k.key, c.*number);
        }
    }
    return c;
}

void loadConfig()
{
    const char* env = std::getenv("DISPLAY_SETTINGS");
    std::string path = env && *env ? std::string(env) : platform::os::executableFolder() + "/Display.ini";
    config() = configFrom(platform::os::SettingsFile::load(path));
}

namespace {

// The setting, else `fallback`.
std::string orElse(const std::string& setting, const std::string& fallback)
{
    return setting.empty() ? fallback : setting;
}

} // namespace

std::string programFolder() { return orElse(config().programFolder, platform::os::executableFolder()); }

std::string settingsProgram() { return orElse(config().settingsProgram, programFolder() + "/setting"); }

std::string downloadScript(bool mikro)
{
    const std::string plugin = programFolder() + "/PlugIn/";
    return mikro ? orElse(config().downloadScriptMikro, plugin + "ftpmikro.sh")
                 : orElse(config().downloadScriptRetail, plugin + "ftpritel.sh");
}

std::string backupTempFile() { return orElse(config().backupTempFile, config().backupFolder + "/dbmelati.sql"); }

std::string tntShutdownCommand()
{
    return orElse(config().tntShutdownCommand, "\"" + programFolder() + "/matikan.sh\"");
}

std::string ticketLogo() { return orElse(config().ticketLogo, programFolder() + "/image/logo_tiket.png"); }

} // namespace settings
