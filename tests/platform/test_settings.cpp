#include "platform/os/settings.h"
#include "startup/config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using platform::os::SettingsFile;

TEST(Settings, ReadsSectionsCommentsAndQuotedValues)
{
    auto f = SettingsFile::parse("; comment\n"
                                 "top = 1\n"
                                 "[database]\n"
                                 "  password =  s3cret  \n"
                                 "# another comment\n"
                                 "socket=\"/run/my sock;x\"\n"
                                 "port = 3307\n"
                                 "bad = 12x\n"
                                 "no equals sign\n"
                                 "[board]\r\n"
                                 "contact_line = Hubungi TI 021-555\r\n");
    EXPECT_EQ(f.get("top", ""), "1");
    EXPECT_EQ(f.get("database.password", ""), "s3cret");
    EXPECT_EQ(f.get("database.socket", ""), "/run/my sock;x");
    EXPECT_EQ(f.getInt("database.port", 0), 3307);
    EXPECT_EQ(f.getInt("database.bad", 42), 42);
    EXPECT_EQ(f.get("board.contact_line", ""), "Hubungi TI 021-555");
    EXPECT_FALSE(f.find("database.missing"));
}

// A comment may follow a value; inside double quotes ';' and '#' are text.
TEST(Settings, TrailingCommentsEndTheValue)
{
    struct Case {
        const char* line;
        const char* value; // nullptr: the key keeps its default
    } cases[] = {
        {"k = mariadb-dump ; run as an argument list", "mariadb-dump"},
        {"k = /var/backups/display   ; one file a day", "/var/backups/display"},
        {"k = systemctl poweroff# at once", "systemctl poweroff"},
        {"k = \"pa;ss#word\" ; quoted", "pa;ss#word"},
        {"k = \"/opt/my tools/dump\" --single-transaction ; a command", "\"/opt/my tools/dump\" --single-transaction"},
        {"k = fakesink \"name=a;b\"", "fakesink \"name=a;b\""},
        {"k =          ; empty: the default", nullptr},
        {"k = ;", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto f = SettingsFile::parse(std::string("[s]\n") + c.line + "\n");
        EXPECT_EQ(f.get("s.k", "(default)"), c.value ? c.value : "(default)");
    }
}

// The settings block of the README, read as it stands: every key keeps its
// default and no comment leaks into a value.
TEST(Settings, TheReadmesOwnSettingsBlockGivesTheDefaults)
{
    std::ifstream readme(DISPLAY_SOURCE_DIR "/README.md");
    ASSERT_TRUE(readme) << DISPLAY_SOURCE_DIR "/README.md";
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
    ASSERT_NE(text.find("[backup]"), std::string::npos);
    auto f = SettingsFile::parse(text);
    const auto c = startup::configFrom(f);
    const auto d = startup::configFrom(SettingsFile());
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

TEST(Settings, AKeyWithoutAValueKeepsItsDefault)
{
    auto f = SettingsFile::parse("[paths]\nsettings_program =\n[database]\npassword = \"\"\n");
    EXPECT_EQ(f.get("paths.settings_program", "/opt/board/setting"), "/opt/board/setting");
    EXPECT_EQ(startup::configFrom(f).password, "velokrimasudanto");
}

TEST(Settings, EveryKeyDefaultsToTheBuiltInValue)
{
    auto c = startup::configFrom(SettingsFile());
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
    startup::loadConfig();
    unsetenv("DISPLAY_SETTINGS");
    EXPECT_EQ(startup::config().password, "from-file");
    EXPECT_EQ(startup::programFolder(), "/opt/board");
    EXPECT_EQ(startup::config().server, "localhost");
    std::filesystem::remove(path);
    startup::config() = startup::Config();
}
