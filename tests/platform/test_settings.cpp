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
