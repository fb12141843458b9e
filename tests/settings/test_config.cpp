// The settings table: every key of Display.ini, its field and its default,
// against the README's list of keys.
#include "platform/os/settings.h"
#include "settings/config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

using platform::os::SettingsFile;

namespace {

// The settings block of the README (the ```ini block), as its text.
std::string readmeSettingsBlock()
{
    std::ifstream readme(DISPLAY_SOURCE_DIR "/README.md");
    EXPECT_TRUE(readme) << DISPLAY_SOURCE_DIR "/README.md";
    std::string text, line;
    bool inBlock = false;
    while (std::getline(readme, line)) {
        if (line == "```ini") {
            inBlock = true;
        } else if (inBlock && line == "```") {
            break;
        } else if (inBlock) {
            text += line + "\n";
        }
    }
    return text;
}

} // namespace

// The settings block of the README, read as it stands: every key keeps its
// default and no comment leaks into a value.
TEST(Settings, TheReadmesOwnSettingsBlockGivesTheDefaults)
{
    const std::string text = readmeSettingsBlock();
    ASSERT_NE(text.find("[backup]"), std::string::npos);
    auto f = SettingsFile::parse(text);
    const auto c = settings::configFrom(f);
    const auto d = settings::configFrom(SettingsFile());
    EXPECT_EQ(c.driver, d.driver);
    EXPECT_EQ(c.socket, "");
    EXPECT_EQ(c.password, d.password);
    EXPECT_EQ(c.port, 3306);
    EXPECT_EQ(c.lockWaitSeconds, 2);
    EXPECT_EQ(c.contactLine, d.contactLine);
    EXPECT_EQ(f.get("backup.dump_tool", ""), "mariadb-dump");
    EXPECT_EQ(f.get("backup.folder", ""), "/var/backups/display");
    EXPECT_EQ(f.getInt("backup.timeout_seconds", 0), 600);
    EXPECT_EQ(f.get("power.shutdown_command", ""), "systemctl poweroff");
    EXPECT_EQ(f.get("power.restart_command", ""), "systemctl reboot");
    EXPECT_EQ(f.get("board.welcome_slogan", ""), "MELAYANI DENGAN SEPENUH HATI");
    for (const char* key : {"database.test_database", "database.admin_password", "paths.program_folder",
                            "backup.temp_file", "power.tnt_shutdown_command", "audio.sink", "video.sink", "print.printer",
                            "print.pdf_folder", "print.logo"})
        EXPECT_EQ(f.get(key, "(default)"), "(default)") << key;
}

// The README lists exactly the keys of the settings table, and each key of
// the block leaves its field at the table's default.
TEST(Settings, TheReadmeListsEveryKeyOfTheSettingsTableAndNoOther)
{
    const auto f = SettingsFile::parse(readmeSettingsBlock());
    std::vector<std::string> table;
    for (const auto& k : settings::configKeys())
        table.push_back(k.key);
    std::vector<std::string> readme = f.keys();
    std::sort(table.begin(), table.end());
    EXPECT_EQ(std::adjacent_find(table.begin(), table.end()), table.end()) << "a key twice in the table";
    std::vector<std::string> onlyInTable, onlyInReadme;
    std::set_difference(table.begin(), table.end(), readme.begin(), readme.end(), std::back_inserter(onlyInTable));
    std::set_difference(readme.begin(), readme.end(), table.begin(), table.end(), std::back_inserter(onlyInReadme));
    EXPECT_EQ(onlyInTable, std::vector<std::string>{}) << "keys the README does not list";
    EXPECT_EQ(onlyInReadme, std::vector<std::string>{}) << "keys the board does not read";

    const auto read = settings::configFrom(f);
    const settings::Config builtIn;
    for (const auto& k : settings::configKeys()) {
        SCOPED_TRACE(k.key);
        std::visit([&](auto field) { EXPECT_EQ(read.*field, builtIn.*field); }, k.field);
    }
}

// Each key of the table reaches its own field: a file that sets every key
// to a distinct value gives every field that value.
TEST(Settings, EveryKeySetsItsOwnField)
{
    SettingsFile f;
    int n = 100;
    for (const auto& k : settings::configKeys())
        f.set(k.key, std::to_string(++n));
    const auto c = settings::configFrom(f);
    n = 100;
    for (const auto& k : settings::configKeys()) {
        SCOPED_TRACE(k.key);
        const std::string expected = std::to_string(++n);
        std::visit(
            [&](auto field) {
                if constexpr (std::is_same_v<std::decay_t<decltype(c.*field)>, int>)
                    EXPECT_EQ(c.*field, std::stoi(expected));
                else
                    EXPECT_EQ(c.*field, expected);
            },
            k.field);
    }
}

TEST(Settings, AKeyWithoutAValueKeepsItsDefault)
{
    auto f = SettingsFile::parse("[paths]\nsettings_program =\n[database]\npassword = \"\"\n");
    EXPECT_EQ(f.get("paths.settings_program", "/opt/board/setting"), "/opt/board/setting");
    EXPECT_EQ(settings::configFrom(f).password, "velokrimasudanto");
}

TEST(Settings, EveryKeyDefaultsToTheBuiltInValue)
{
    auto c = settings::configFrom(SettingsFile());
    EXPECT_EQ(c.driver, "MariaDB Unicode");
    EXPECT_EQ(c.server, "localhost");
    EXPECT_EQ(c.port, 3306);
    EXPECT_EQ(c.socket, "");
    EXPECT_EQ(c.password, "velokrimasudanto");
    EXPECT_EQ(c.adminUser, "root");
    EXPECT_EQ(c.adminPassword, "");
    EXPECT_EQ(c.newAdminPassword, "garpundi486");
    EXPECT_EQ(c.exitPassword, "garpundi486");
    EXPECT_EQ(c.testDatabase, "");
    EXPECT_FALSE(c.contactLine.empty());
    EXPECT_FALSE(c.counterPassword.empty());
}

TEST(Settings, TheEnvironmentNamesAnotherFile)
{
    auto path = std::filesystem::temp_directory_path() / "display-settings-test.ini";
    std::ofstream(path) << "[database]\npassword = from-file\n[paths]\nprogram_folder = /opt/board\n";
    setenv("DISPLAY_SETTINGS", path.c_str(), 1);
    settings::loadConfig();
    unsetenv("DISPLAY_SETTINGS");
    EXPECT_EQ(settings::config().password, "from-file");
    EXPECT_EQ(settings::programFolder(), "/opt/board");
    EXPECT_EQ(settings::config().server, "localhost");
    std::filesystem::remove(path);
    settings::config() = settings::Config();
}
