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
#include <tuple>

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
        f.writeNotes();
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
        f.writeNotes();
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
    f.writeNotes();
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
    f.writeNotes();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string what = ": neither a [section] nor a key = value; ignored\n";
    EXPECT_EQ(err, "Display: settings /opt/board/Display.ini: line 2" + what +
                       "Display: settings /opt/board/Display.ini: line 4" + what +
                       "Display: settings /opt/board/Display.ini: line 5" + what);
    EXPECT_EQ(f.keys(), std::vector<std::string>{"database.port"});
}

// A key set on several lines keeps the value of the last; the reader names
// none of them (whoever reads the keys names such a key once, see
// settings::configFrom), and gives the lines that set it.
TEST(Settings, AKeySetAgainKeepsTheLastValueAndItsLines)
{
    testing::internal::CaptureStderr();
    const auto f = SettingsFile::parse("[database]\n"
                                       "password = first-s3cret\n"
                                       "port = 3307\n"
                                       "[board]\n"
                                       "[database]\n"
                                       "password = second-s3cret\n"
                                       "password = third-s3cret\n",
                                       "Display.ini");
    f.writeNotes();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(f.get("database.password", ""), "third-s3cret");
    EXPECT_EQ(f.lineOf("database.password"), 7);
    const auto password = f.linesOf("database.password"), port = f.linesOf("database.port");
    EXPECT_EQ(std::tuple(password.first, password.used, password.count), std::tuple(2, 7, 3));
    EXPECT_EQ(std::tuple(port.first, port.used, port.count), std::tuple(3, 3, 1));
    EXPECT_EQ(f.linesOf("database.missing").count, 0);
}

// A line about the file names the file as it was found, each control
// character and each byte that is not UTF-8 written out: a NUL, an escape
// sequence or a CR reaches neither the terminal nor the journal, and the line
// stays one line. The lines come in the order of the file's lines, whatever
// order they were found in, those about the whole file first.
TEST(Settings, LinesAboutTheFileComeInItsOrderAndWriteOutWhatIsNotPlainText)
{
    testing::internal::CaptureStderr();
    const auto f = SettingsFile::parse("[database]\r"
                                       "port = 1\r"
                                       "neither\x7F\r",
                                       "/opt/board/Dis\x1B[2Jplay\xE9.ini");
    f.report(2, "second");
    f.report(0, "the file");
    f.report(1, "first");
    f.writeNotes();
    f.writeNotes(); // said once
    const std::string file = "Display: settings /opt/board/Dis\\x1B[2Jplay\\xE9.ini";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), file + ": the file\n" + file + ": line 1: first\n" + file +
                                                           ": line 2: second\n" + file +
                                                           ": line 3: neither a [section] nor a key = value; ignored\n");
}
