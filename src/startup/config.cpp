/*
 * Keeps one Config for the whole process and fills it from a settings file. loadConfig chooses the
 * path, configFrom builds a fresh Config from it, and the result replaces the shared one; until
 * then config() gives the built-in defaults.
 */
#include "startup/config.h"

#include "platform/os/os.h"

#include <cstdlib>

namespace startup {

Config& config()
{
    static Config c;
    return c;
}

Config configFrom(const platform::os::SettingsFile& f)
{
    // Each member's default is passed as the fallback for its own key, so defaults are changed in
    // the struct alone.
    Config c;
    c.driver = f.get("database.driver", c.driver);
    c.server = f.get("database.server", c.server);
    c.port = f.getInt("database.port", c.port);
    c.socket = f.get("database.socket", c.socket);
    c.password = f.get("database.password", c.password);
    c.testDatabase = f.get("database.test_database", c.testDatabase);
    c.adminUser = f.get("database.admin_user", c.adminUser);
    c.adminPassword = f.get("database.admin_password", c.adminPassword);
    c.newAdminPassword = f.get("database.new_admin_password", c.newAdminPassword);
    c.lockWaitSeconds = f.getInt("database.lock_wait_seconds", c.lockWaitSeconds);
    c.exitPassword = f.get("board.exit_password", c.exitPassword);
    c.contactLine = f.get("board.contact_line", c.contactLine);
    c.counterPassword = f.get("board.counter_password", c.counterPassword);
    c.programFolder = f.get("paths.program_folder", c.programFolder);
    c.file = f;
    return c;
}

void loadConfig()
{
    const char* env = std::getenv("DISPLAY_SETTINGS");
    // A variable that is set but empty counts as unset.
    std::string path = env && *env ? std::string(env) : platform::os::executableFolder() + "/Display.ini";
    // Assigned into the same object: references taken from config() earlier stay valid and see the
    // new values.
    config() = configFrom(platform::os::SettingsFile::load(path));
}

std::string programFolder()
{
    const auto& folder = config().programFolder;
    return folder.empty() ? platform::os::executableFolder() : folder;
}

} // namespace startup
