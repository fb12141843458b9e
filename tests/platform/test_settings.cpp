// The settings file's syntax: sections, comments, quotes.
#include "platform/os/settings.h"

#include <gtest/gtest.h>

#include <string>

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
