// The settings file's syntax: sections, comments, quotes, line ends; and
// what it says about a file it cannot read.
#include "platform/os/settings.h"
#include "support/saved_as.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using platform::os::SettingsFile;

namespace {

// A folder of this test program's own, removed at the end.
struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("display-settings-" + std::to_string(::getpid()));
    TempFolder() { fs::create_directories(path); }
    ~TempFolder() { fs::remove_all(path); }
};

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::size_t lineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

} // namespace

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
                                 "[board] ; the screen\r\n"
                                 "contact_line = Hubungi TI 021-555\r\n");
    EXPECT_EQ(f.get("top", ""), "1");
    EXPECT_EQ(f.get("database.password", ""), "s3cret");
    EXPECT_EQ(f.get("database.socket", ""), "/run/my sock;x");
    EXPECT_EQ(f.get("database.port", ""), "3307");
    EXPECT_EQ(f.get("database.bad", ""), "12x");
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

// Editors save the file with a byte-order mark, CRLF or CR-only line ends, in
// UTF-8 or, as Windows editors save "Unicode", in UTF-16 of either byte
// order: each reads as the plain file does, the first section's keys and
// letters beyond ASCII included, and without a word.
TEST(Settings, EveryEncodingAndLineEndOfEditorsReadsAsThePlainFile)
{
    const std::string plain = "[power]\n"
                              "shutdown_command = /opt/board/off.sh ; ours\n"
                              "\n"
                              "[database]\n"
                              "port = 3307\n"
                              "[board]\n"
                              "contact_line = Hubungi Bu Siti \u260E 021-555 \U0001F642\n";
    using support::savedAs;
    using support::Utf16;
    const std::string bom = "\xEF\xBB\xBF";
    const struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"plain", plain},
        {"crlf", savedAs(plain, "\r\n")},
        {"cr", savedAs(plain, "\r")},
        {"bom", bom + plain},
        {"bom-crlf", bom + savedAs(plain, "\r\n")},
        {"bom-cr", bom + savedAs(plain, "\r")},
        {"utf16le", savedAs(plain, "\n", Utf16::LittleEndian)},
        {"utf16le-crlf", savedAs(plain, "\r\n", Utf16::LittleEndian)},
        {"utf16be-crlf", savedAs(plain, "\r\n", Utf16::BigEndian)},
        {"utf16be-cr", savedAs(plain, "\r", Utf16::BigEndian)},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir.path / (std::string(c.name) + ".ini");
        writeFile(path, c.bytes);
        testing::internal::CaptureStderr();
        const auto f = SettingsFile::load(path);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(f.keys(),
                  (std::vector<std::string>{"board.contact_line", "database.port", "power.shutdown_command"}));
        EXPECT_EQ(f.get("power.shutdown_command", ""), "/opt/board/off.sh");
        EXPECT_EQ(f.get("database.port", ""), "3307");
        EXPECT_EQ(f.get("board.contact_line", ""), "Hubungi Bu Siti \u260E 021-555 \U0001F642");
        EXPECT_EQ(f.sections(), (std::vector<std::string>{"board", "database", "power"}));
        EXPECT_EQ(f.lineOf("database.port"), 5);
    }
}

// A file that cannot be read gives no values and one line that names it and
// says why: the board then runs on its built-in defaults, and whoever reads
// the journal knows that this is why.
TEST(Settings, AFileThatCannotBeReadIsNamedOnceWithTheReason)
{
    TempFolder dir;
    writeFile(dir.path / "regular.ini", "[database]\nport = 3307\n");
    ASSERT_EQ(::mkfifo((dir.path / "pipe.ini").c_str(), 0600), 0);
    const struct Case {
        fs::path path;
        const char* reason;
    } cases[] = {
        {dir.path / "Display.ini", "No such file or directory"},
        {dir.path, "it is a folder"},
        {dir.path / "regular.ini" / "Display.ini", "Not a directory"},
        // Opens with no writer and no wait; it is still no settings file.
        {dir.path / "pipe.ini", "it is not a regular file"},
        // A regular file whose reading fails, even for root: this process's
        // memory at address 0, which is never mapped.
        {"/proc/self/mem", "Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        testing::internal::CaptureStderr();
        const auto f = SettingsFile::load(c.path);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "Display: settings " + c.path.string() + ": cannot be read (" + c.reason +
                           "); every setting keeps its built-in default\n");
        EXPECT_EQ(f.keys(), std::vector<std::string>{});
    }
}

TEST(Settings, AFileWithoutReadPermissionIsNamedWithTheReason)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads a file of mode 000; /proc/self/mem stands for an unreadable file instead";
    TempFolder dir;
    const fs::path path = dir.path / "Display.ini";
    writeFile(path, "[database]\nport = 3307\n");
    fs::permissions(path, fs::perms::none);
    testing::internal::CaptureStderr();
    const auto f = SettingsFile::load(path);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(err), 1u) << err;
    EXPECT_NE(err.find(path.string() + ": cannot be read (Permission denied)"), std::string::npos) << err;
    EXPECT_FALSE(f.find("database.port"));
}

// A line that is neither a section nor a key = value is named by its number,
// never by its text: "password s3cret" is a password with a missing '='.
TEST(Settings, ALineThatIsNoSectionAndNoKeyIsNamedByItsNumber)
{
    testing::internal::CaptureStderr();
    const auto f = SettingsFile::parse("[database]\n"
                                       "password s3cret\n"
                                       "\n"
                                       "= s3cret\n"
                                       "[power ; not closed\n"
                                       "port = 3307\n",
                                       "/opt/board/Display.ini");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string what = ": neither a [section] nor a key = value; ignored\n";
    EXPECT_EQ(err, "Display: settings /opt/board/Display.ini: line 2" + what +
                       "Display: settings /opt/board/Display.ini: line 4" + what +
                       "Display: settings /opt/board/Display.ini: line 5" + what);
    EXPECT_EQ(f.keys(), std::vector<std::string>{"database.port"});
}

// A key set twice keeps its later value, and the earlier one is named as not
// used, by the lines of both and without either value.
TEST(Settings, AKeySetTwiceIsNamedAndTheLaterValueUsed)
{
    testing::internal::CaptureStderr();
    const auto f = SettingsFile::parse("[database]\n"
                                       "password = first-s3cret\n"
                                       "port = 3307\n"
                                       "[board]\n"
                                       "[database]\n"
                                       "password = second-s3cret\n",
                                       "Display.ini");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Display: settings Display.ini: line 6: database.password is set again (first on line 2); this "
              "later value is used\n");
    EXPECT_EQ(f.get("database.password", ""), "second-s3cret");
    EXPECT_EQ(f.get("database.port", ""), "3307");
}

// A line about the file names what the file wrote, each control character
// written out: a NUL, an escape sequence or a CR of a broken file reaches
// neither the terminal nor the journal, and the line stays one line.
TEST(Settings, ALineAboutTheFileWritesItsControlCharactersOut)
{
    testing::internal::CaptureStderr();
    using namespace std::string_literals; // the text holds a NUL
    const auto f = SettingsFile::parse("[data\x01"
                                       "base]\r"
                                       "pass\tword = first\r"
                                       "pass\tword = second\r"
                                       "\x1B[2Jport\0 = 1\r"
                                       "\x1B[2Jport\0 = 2\r"
                                       "neither\x7F\r"s,
                                       "/opt/board/Display.ini");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Display: settings /opt/board/Display.ini: line 3: data\\x01base.pass\\tword is set again (first on "
              "line 2); this later value is used\n"
              "Display: settings /opt/board/Display.ini: line 5: data\\x01base.\\x1B[2Jport\\x00 is set again "
              "(first on line 4); this later value is used\n"
              "Display: settings /opt/board/Display.ini: line 6: neither a [section] nor a key = value; ignored\n");
    EXPECT_EQ(f.get("data\x01" "base.pass\tword", ""), "second");
}
