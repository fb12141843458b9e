// The settings table: every key of Display.ini, its field and its default,
// against the README's list of keys.
#include "platform/os/os.h"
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

#include <unistd.h>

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

// The field a row of the settings table sets.
std::string settings::Config::*memberOf(std::string settings::Config::*field) { return field; }
int settings::Config::*memberOf(const settings::NumberField& number) { return number.field; }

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
    EXPECT_EQ(c.backupTimeoutSeconds, 600);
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
        std::visit([&](auto field) { EXPECT_EQ(read.*memberOf(field), builtIn.*memberOf(field)); }, k.field);
    }
}

// Each key of the table reaches its own field: a file that sets every key
// to a distinct value gives every field that value.
TEST(Settings, EveryKeySetsItsOwnField)
{
    // Numbers from 1 up: inside every number's range.
    SettingsFile f;
    int n = 0;
    for (const auto& k : settings::configKeys())
        f.set(k.key, std::to_string(++n));
    const auto c = settings::configFrom(f);
    n = 0;
    for (const auto& k : settings::configKeys()) {
        SCOPED_TRACE(k.key);
        const std::string expected = std::to_string(++n);
        std::visit(
            [&](auto field) {
                if constexpr (std::is_same_v<decltype(field), settings::NumberField>)
                    EXPECT_EQ(std::to_string(c.*field.field), expected);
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

// The files that default to the program folder are found whatever the case
// of their folders and names, as a folder copied from a Windows PC holds
// them; a path that a setting names is used as written, found or not.
TEST(Settings, DefaultPathsInTheProgramFolderAreFoundInAnyCaseAndSetOnesUsedAsWritten)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("display-settings-paths-" + std::to_string(getpid()));
    fs::remove_all(folder);
    for (const char* file : {"SETTING", "PLUGIN/FTPMIKRO.SH", "PLUGIN/FTPRITEL.SH", "MATIKAN.SH", "IMAGE/LOGO_TIKET.PNG"}) {
        fs::create_directories((folder / file).parent_path());
        std::ofstream(folder / file) << "x";
    }
    settings::config() = settings::Config();
    settings::config().programFolder = folder.string();
    EXPECT_EQ(settings::settingsProgram(), (folder / "SETTING").string());
    EXPECT_EQ(settings::downloadScript(true), (folder / "PLUGIN/FTPMIKRO.SH").string());
    EXPECT_EQ(settings::downloadScript(false), (folder / "PLUGIN/FTPRITEL.SH").string());
    EXPECT_EQ(settings::tntShutdownCommand(), "\"" + (folder / "MATIKAN.SH").string() + "\"");
    EXPECT_EQ(settings::ticketLogo(), (folder / "IMAGE/LOGO_TIKET.PNG").string());

    // Set paths, even to a folder that matches only ignoring case, stay.
    const std::string elsewhere = (folder / "plugin/ftpmikro.sh").string();
    settings::config().settingsProgram = "/opt/queue/setting";
    settings::config().downloadScriptMikro = elsewhere;
    settings::config().downloadScriptRetail = "/opt/queue/ftpritel.sh";
    settings::config().tntShutdownCommand = "/opt/queue/matikan.sh now";
    settings::config().ticketLogo = "/opt/queue/logo.png";
    EXPECT_EQ(settings::settingsProgram(), "/opt/queue/setting");
    EXPECT_EQ(settings::downloadScript(true), elsewhere);
    EXPECT_EQ(settings::downloadScript(false), "/opt/queue/ftpritel.sh");
    EXPECT_EQ(settings::tntShutdownCommand(), "/opt/queue/matikan.sh now");
    EXPECT_EQ(settings::ticketLogo(), "/opt/queue/logo.png");

    // Nothing there: the default as written, which a line about it names.
    fs::remove_all(folder);
    settings::config() = settings::Config();
    settings::config().programFolder = folder.string();
    EXPECT_EQ(settings::downloadScript(true), (folder / "PlugIn/ftpmikro.sh").string());
    EXPECT_EQ(settings::ticketLogo(), (folder / "image/logo_tiket.png").string());
    settings::config() = settings::Config();
}

// Display.ini beside the program is found whatever the case of its name.
TEST(Settings, TheFileBesideTheProgramIsFoundInAnyCase)
{
    namespace fs = std::filesystem;
    // A file of the name as written would go first: a build folder that
    // holds one (a board run from there) cannot show this.
    const fs::path beside = fs::path(platform::os::executableFolder());
    if (fs::exists(beside / "Display.ini"))
        GTEST_SKIP() << (beside / "Display.ini").string() << " is there";
    const fs::path file = beside / "DISPLAY.INI";
    std::ofstream(file) << "[database]\nserver = from-beside\n";
    unsetenv("DISPLAY_SETTINGS");
    settings::loadConfig();
    fs::remove(file);
    EXPECT_EQ(settings::config().server, "from-beside");
    settings::config() = settings::Config();
}

namespace {

// Converts to any field's type; only ever named in unevaluated braces.
struct AnyField {
    template <class T>
    operator T() const;
};

// The number of fields of an aggregate: the most initialisers its braces take.
template <class T, class... Fields>
constexpr std::size_t fieldCount()
{
    if constexpr (requires { T{Fields{}..., AnyField{}}; })
        return fieldCount<T, Fields..., AnyField>();
    else
        return sizeof...(Fields);
}

const settings::ConfigKey& row(const std::string& key)
{
    const auto& keys = settings::configKeys();
    auto it = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.key == key; });
    if (it == keys.end())
        throw std::logic_error("no key " + key);
    return *it;
}

} // namespace

// Each field of Config is read from exactly one key: a field added without
// its row in the table fails here rather than never being read. One field is
// no key's: backupFolderNamed, which configFrom makes of backup.folder.
TEST(Settings, EveryFieldOfConfigHasOneKey)
{
    const auto& keys = settings::configKeys();
    EXPECT_EQ(keys.size() + 1, fieldCount<settings::Config>()) << "fields of Config without a key, or keys too many";
    for (std::size_t i = 0; i < keys.size(); ++i)
        for (std::size_t j = i + 1; j < keys.size(); ++j)
            EXPECT_FALSE(keys[i].field == keys[j].field) << keys[i].key << " and " << keys[j].key << " set one field";
}

// A backup folder that the file names is never made by the board; the
// built-in one is made when missing, also when the file writes it out (the
// README's block does).
TEST(Settings, TheBackupFolderIsNamedUnlessItIsTheBuiltInOne)
{
    const struct Case {
        const char* file;
        bool named;
    } cases[] = {
        {"", false},
        {"[backup]\nfolder =\n", false},
        {"[backup]\nfolder = /var/backups/display\n", false},
        {"[backup]\nfolder = /var/backups//display/\n", false},
        {"[backup]\nfolder = /mnt/usb/sub\n", true},
        {"[backup]\nfolder = /var/backups/display/sub\n", true},
        {"[backup]\nfolder = /var/backups/DISPLAY\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(settings::configFrom(SettingsFile::parse(c.file)).backupFolderNamed, c.named);
    }
    EXPECT_FALSE(settings::Config().backupFolderNamed);
}

// Every number's built-in default lies in its range, and the README's
// settings block states the range on the key's line.
TEST(Settings, EveryNumberHasARangeThatHoldsItsDefaultAndTheReadmeSaysIt)
{
    const std::string readme = readmeSettingsBlock();
    const settings::Config builtIn;
    int numbers = 0;
    for (const auto& k : settings::configKeys()) {
        const auto* number = std::get_if<settings::NumberField>(&k.field);
        if (!number)
            continue;
        ++numbers;
        SCOPED_TRACE(k.key);
        EXPECT_LT(number->min, number->max);
        EXPECT_GE(builtIn.*number->field, number->min);
        EXPECT_LE(builtIn.*number->field, number->max);
        const std::string key = std::string(k.key).substr(std::string(k.key).find('.') + 1);
        const std::string range = std::to_string(number->min) + " to " + std::to_string(number->max);
        const auto at = readme.find("\n" + key + " = " + std::to_string(builtIn.*number->field));
        ASSERT_NE(at, std::string::npos);
        EXPECT_NE(readme.substr(at, readme.find('\n', at + 1) - at).find(range), std::string::npos) << range;
    }
    EXPECT_EQ(numbers, 3);
}

// Sections and keys that nothing reads are named once each, with their line,
// in the order of the file's lines: a misspelt key, a section in the wrong
// case, a key before any section. The keys of an unknown section are not
// named again one by one, and no value is ever written (a misspelt password
// key keeps its secret).
TEST(Settings, UnknownSectionsAndKeysAreNamedOnceEach)
{
    const auto f = SettingsFile::parse("top = 1\n"
                                       "[Power]\n"
                                       "shutdown_command = /opt/board/off.sh\n"
                                       "restart_command = /opt/board/re.sh\n"
                                       "[power]\n"
                                       "shutdown_comand = /opt/board/off.sh\n"
                                       "[database]\n"
                                       "pasword = s3cret\n"
                                       "port = 3307\n"
                                       "[Power]\n"
                                       "shutdown_command = /opt/board/again.sh\n"
                                       "[extra]\n",
                                       "Display.ini");
    testing::internal::CaptureStderr();
    const auto c = settings::configFrom(f);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Display: settings Display.ini: line 1: unknown key top; ignored\n"
                   "Display: settings Display.ini: line 2: unknown section [Power]; its keys are ignored\n"
                   "Display: settings Display.ini: line 6: unknown key power.shutdown_comand; ignored\n"
                   "Display: settings Display.ini: line 8: unknown key database.pasword; ignored\n"
                   "Display: settings Display.ini: line 12: unknown section [extra]; its keys are ignored\n");
    EXPECT_EQ(c.shutdownCommand, "systemctl poweroff");
    EXPECT_EQ(c.password, "velokrimasudanto");
    EXPECT_EQ(c.port, 3307);
}

// A key is named once however many lines set it: an unknown one (a file of
// a hundred thousand "zz = 1" lines, as a broken tool writes it, gives one
// line, not one a line) with the count of its lines, a known one set again
// with the count and the line whose value is used. Every line comes in the
// order of the file's lines, the file's own and the settings' together.
TEST(Settings, AnUnknownOrRepeatedKeyIsNamedOnceWithTheCountOfItsLines)
{
    std::string text = "[database]\n"        // 1
                       "port = 3307\n"       // 2
                       "password = first\n"  // 3
                       "neither\n"           // 4
                       "port = 99999\n"      // 5
                       "password = second\n" // 6
                       "[backup]\n";         // 7
    for (int i = 0; i < 100000; ++i)
        text += "zz = 1\n"; // 8 to 100007
    text += "[database]\npassword = last\nneither again\n";
    const auto f = SettingsFile::parse(text, "Display.ini");
    testing::internal::CaptureStderr();
    const auto c = settings::configFrom(f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Display: settings Display.ini: line 2: database.port is set on 2 lines; the last of them, line 5, is "
              "used\n"
              "Display: settings Display.ini: line 3: database.password is set on 3 lines; the last of them, line "
              "100009, is used\n"
              "Display: settings Display.ini: line 4: neither a [section] nor a key = value; ignored\n"
              "Display: settings Display.ini: line 5: database.port = 99999 is not a whole number from 1 to 65535; "
              "the default 3306 is used\n"
              "Display: settings Display.ini: line 8: unknown key backup.zz (on 100000 lines); ignored\n"
              "Display: settings Display.ini: line 100010: neither a [section] nor a key = value; ignored\n");
    EXPECT_EQ(c.password, "last");
    EXPECT_EQ(c.port, 3306);
}

// What a line names from the file (a section, a key, a number's value) has
// its control characters written out: a broken or hostile file puts no raw
// NUL, escape sequence or CR on standard error, and each line stays one line.
TEST(Settings, WhatALineNamesFromTheFileHasItsControlCharactersWrittenOut)
{
    using namespace std::string_literals; // the text holds a NUL
    const auto f = SettingsFile::parse("[bo\x1B[8mard]\r"
                                       "[database]\r"
                                       "po\0rt = 1\r"
                                       "port = 33\x02"
                                       "07\r"
                                       "lock_wait_seconds = \t5\x7F\r"
                                       "pass\tword = first\r"
                                       "pass\tword = second\r"s,
                                       "Display.ini");
    testing::internal::CaptureStderr();
    const auto c = settings::configFrom(f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Display: settings Display.ini: line 1: unknown section [bo\\x1B[8mard]; its keys are ignored\n"
              "Display: settings Display.ini: line 3: unknown key database.po\\x00rt; ignored\n"
              "Display: settings Display.ini: line 4: database.port = 33\\x0207 is not a whole number from 1 to "
              "65535; the default 3306 is used\n"
              "Display: settings Display.ini: line 5: database.lock_wait_seconds = 5\\x7F is not a whole number "
              "from 1 to 60; the default 2 is used\n"
              "Display: settings Display.ini: line 6: unknown key database.pass\\tword (on 2 lines); ignored\n");
    EXPECT_EQ(c.port, 3306);
    EXPECT_EQ(c.lockWaitSeconds, 2);
}

// A number that is none, is not whole, does not fit an int or lies outside
// its key's range is named (key, value, the default used instead) and the
// field keeps its default; the ends of each range are taken as they are.
TEST(Settings, ABadNumberIsNamedAndTheDefaultUsed)
{
    const struct Case {
        const char* key;
        const char* value;
        bool taken;
    } cases[] = {
        {"database.port", "abc", false},
        {"database.port", "3307.5", false},
        {"database.port", "99999999999", false},
        {"database.port", "-1", false},
        {"database.port", "0", false},
        {"database.port", "65536", false},
        {"database.port", "99999", false},
        {"database.port", "3307 3308", false},
        {"database.port", "1", true},
        {"database.port", "65535", true},
        {"database.lock_wait_seconds", "-5", false},
        {"database.lock_wait_seconds", "0", false},
        {"database.lock_wait_seconds", "61", false},
        {"database.lock_wait_seconds", "1", true},
        {"database.lock_wait_seconds", "60", true},
        {"backup.timeout_seconds", "0", false},
        {"backup.timeout_seconds", "-1", false},
        {"backup.timeout_seconds", "3000000", false},
        {"backup.timeout_seconds", "3601", false},
        {"backup.timeout_seconds", "1", true},
        {"backup.timeout_seconds", "3600", true},
    };
    const settings::Config builtIn;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        const std::string key(c.key);
        const auto dot = key.find('.');
        const auto f = SettingsFile::parse(
            "[" + key.substr(0, dot) + "]\n" + key.substr(dot + 1) + " = " + c.value + " ; a comment\n", "Display.ini");
        const auto& number = std::get<settings::NumberField>(row(key).field);
        const int fallback = builtIn.*number.field;
        testing::internal::CaptureStderr();
        const auto read = settings::configFrom(f);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.taken) {
            EXPECT_EQ(err, "");
            EXPECT_EQ(std::to_string(read.*number.field), c.value);
        } else {
            EXPECT_EQ(err, "Display: settings Display.ini: line 2: " + key + " = " + c.value +
                               " is not a whole number from " + std::to_string(number.min) + " to " +
                               std::to_string(number.max) + "; the default " + std::to_string(fallback) +
                               " is used\n");
            EXPECT_EQ(read.*number.field, fallback);
        }
    }
}

// A command whose double quote is never closed is named once, by its key, its
// line and its program, never with the rest of its value: a dump tool's
// options may hold a password. A closed quote, and an open one in a key that
// is no command (a path, a slogan), say nothing.
TEST(Settings, ACommandWithAnOpenQuoteIsNamedByItsKeyAndProgramOnly)
{
    const struct Case {
        const char* key;
        const char* value;
        const char* program; // nullptr: nothing is said
    } cases[] = {
        {"power.shutdown_command", "/sbin/shutdown -h \"now", "/sbin/shutdown"},
        {"backup.dump_tool", "mariadb-dump --password=\"s3cret --single-transaction", "mariadb-dump"},
        // A program's name ends at a blank, even inside quotes.
        {"backup.dump_tool", "\"/opt/my tools/dump\" \"--password=s3cret", "/opt/my..."},
        // The quote opens in the program's name, which swallows the rest.
        {"power.restart_command", "\"/opt/branch/re start --now", "/opt/branch/re..."},
        {"power.tnt_shutdown_command", "/opt/board/matikan.sh \"", "/opt/board/matikan.sh"},
        {"power.shutdown_command", "/sbin/shutdown -h \"now please\"", nullptr},
        {"paths.settings_program", "/opt/board/set\"ting", nullptr},
        {"board.welcome_slogan", "MELAYANI \"DENGAN HATI", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        const std::string key(c.key);
        const auto dot = key.find('.');
        const auto f = SettingsFile::parse(
            "; the branch's own\n[" + key.substr(0, dot) + "]\n" + key.substr(dot + 1) + " = " + c.value + "\n",
            "Display.ini");
        testing::internal::CaptureStderr();
        settings::configFrom(f);
        const std::string err = testing::internal::GetCapturedStderr();
        if (!c.program)
            EXPECT_EQ(err, "");
        else
            EXPECT_EQ(err, "Display: settings Display.ini: line 3: " + key + " (program " + c.program +
                               ") has a double quote that is never closed; it is run as if closed at the end\n");
        EXPECT_EQ(err.find("s3cret"), std::string::npos);
    }
}
