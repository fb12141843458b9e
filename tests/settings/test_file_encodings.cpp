// The settings file as the board meets it on a branch PC: saved in every
// encoding the board reads, and in those it does not read or that are not
// whole. One line names the file and what it holds. A file the board does
// not read runs the board on every built-in default, as without a file:
// never on a value cut short. A file that ends in NULs after a power loss,
// or that an older Windows editor saved in its ANSI code page, is read, and
// said once.
#include "platform/os/settings.h"
#include "platform/utf8.h"
#include "settings/config.h"
#include "support/saved_as.h"
#include "support/text.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using platform::os::SettingsFile;
using support::codeUnits;
using support::savedAs;
using support::Utf16;

namespace {

// What the board says about the file at `path` holding `bytes`, and the
// settings it reads from it.
struct Read {
    settings::Config config;
    std::string said;
};

Read readSaved(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
    testing::internal::CaptureStderr();
    Read read{settings::configFrom(SettingsFile::load(path)), {}};
    read.said = testing::internal::GetCapturedStderr();
    return read;
}

} // namespace

TEST(SettingsFileEncodings, AFileNotReadWholeIsNamedOnceAndEveryKeyKeepsItsDefault)
{
    // The last value without a line end: a file cut in its last character
    // would otherwise give "180" for 1800.
    const std::string written = "[database]\nport = 3307\n[backup]\ntimeout_seconds = 1800";
    const std::u16string written16 = u"[database]\nport = 3307\n[backup]\ntimeout_seconds = 1800";
    const std::string wholeLe = savedAs(written, "\r\n", Utf16::LittleEndian);
    const std::string wholeBe = savedAs(written, "\n", Utf16::BigEndian);
    const std::string notRead = "; every setting keeps its built-in default";
    const std::string unmarked = "UTF-16 or UTF-32 without a byte-order mark (its bytes are largely NULs), which "
                                 "the board does not read" + notRead;
    const std::string cut = "UTF-16 cut off in the middle of a character at its end";
    const auto nulEnd = [](int count) {
        return "ends in " + std::to_string(count) +
               " NUL bytes, as a power loss leaves a file; they are cut off and the text before them is read";
    };
    const auto nuls = [](std::size_t count) { return std::string(count, '\0'); };
    const struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> said; // each after "settings <file>: "
        bool read = true;              // the file's values are used
    } cases[] = {
        {"utf8", savedAs(written), {}},
        {"utf8-bom-crlf", "\xEF\xBB\xBF" + savedAs(written, "\r\n"), {}},
        {"utf8-stray-nul", std::string("; a stray \0 NUL\n", 16) + written, {}},
        {"utf16le-crlf", wholeLe, {}},
        {"utf16be-cr", savedAs(written, "\r", Utf16::BigEndian), {}},
        {"utf16le-pair", codeUnits(u"; \U0001F642\n" + written16, false), {}},
        {"utf16le-cut", wholeLe.substr(0, wholeLe.size() - 1), {cut + " (an odd number of bytes)" + notRead}, false},
        {"utf16be-cut", wholeBe.substr(0, wholeBe.size() - 1), {cut + " (an odd number of bytes)" + notRead}, false},
        {"utf16le-cut-pair", codeUnits(written16 + u"\n; \U0001F642", false).substr(0, 2 * (written16.size() + 5)),
         {cut + " (the first half of a character pair)" + notRead}, false},
        {"utf16le-lone-high", codeUnits(u"[database]\nport = 3307\r\n[back\xD83Dup]\ntimeout_seconds = 1800", false),
         {"line 3: UTF-16 with half of a character pair alone (a lone surrogate), so the file is not whole" + notRead},
         false},
        {"utf16be-lone-low", codeUnits(u"[database]\rport = 33\xDE42" "07\n" + written16, true),
         {"line 2: UTF-16 with half of a character pair alone (a lone surrogate), so the file is not whole" + notRead},
         false},
        {"utf32le", codeUnits(U"[database]\nport = 3307\n", false), {"UTF-32, which the board does not read" + notRead},
         false},
        {"utf32be", codeUnits(U"[database]\nport = 3307\n", true), {"UTF-32, which the board does not read" + notRead},
         false},
        {"utf16le-unmarked", codeUnits(written16, false, false), {unmarked}, false},
        {"utf16be-unmarked", codeUnits(written16, true, false), {unmarked}, false},
        {"utf32le-unmarked", codeUnits(U"[database]\nport = 3307\n", false, false), {unmarked}, false},
        // A power loss leaves the end of the file NUL-filled: the text before
        // it is read, the last value whole, and the NULs said once.
        {"utf8-nul-end", savedAs(written) + nuls(300), {nulEnd(300)}},
        {"utf8-bom-crlf-nul-end", "\xEF\xBB\xBF" + savedAs(written + "\n", "\r\n") + nuls(4096), {nulEnd(4096)}},
        {"utf16le-nul-end", wholeLe + nuls(300), {nulEnd(300)}},
        {"utf16be-nul-end", wholeBe + nuls(300), {nulEnd(300)}},
        {"nuls-only", nuls(4096), {nulEnd(4096)}, false},
        // A NUL-filled end does not make a file whole, nor UTF-16 out of one
        // whose letters each come with a NUL.
        {"utf16le-odd-nul-end", wholeLe + nuls(301), {cut + " (an odd number of bytes)" + notRead}, false},
        {"utf16le-unmarked-nul-end", codeUnits(written16 + u"\n", false, false) + nuls(300), {unmarked}, false},
        {"utf8-mostly-nuls-then-text", nuls(80) + "\n" + written, {unmarked}, false},
        // Not UTF-8: an older Windows editor's ANSI file, read as Windows-1252;
        // a file that says it is UTF-8 by its mark keeps to UTF-8.
        {"windows-1252", "; Display.ini\r\n;\r\n; Andr\xE9 \x96 Kantor\r\n" + savedAs(written, "\r\n"),
         {"not UTF-8 (first on line 3); read as Windows-1252, as older Windows editors save it"}},
        {"windows-1252-nul-end", "; caf\xE9\n" + written + nuls(512),
         {nulEnd(512), "not UTF-8 (first on line 1); read as Windows-1252, as older Windows editors save it"}},
        {"utf8-bom-damaged", "\xEF\xBB\xBF; Display.ini\n;\n\n; caf\xE9\n" + written,
         {"not UTF-8 (first on line 4) although it starts with UTF-8's byte-order mark; what is not UTF-8 is read "
          "as U+FFFD"}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const settings::Config builtIn;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path().toStdString() + "/" + c.name + ".ini";
        const Read read = readSaved(path, c.bytes);
        std::string said;
        for (const std::string& line : c.said)
            said += "Display: settings " + path + ": " + line + "\n";
        EXPECT_EQ(read.said, said);
        EXPECT_EQ(read.config.port, c.read ? 3307 : builtIn.port);
        EXPECT_EQ(read.config.backupTimeoutSeconds, c.read ? 1800 : builtIn.backupTimeoutSeconds);
    }
}

// A file that is not UTF-8 is what an older Windows editor saves: its letters
// reach the board as written there, each of Windows-1252's characters its
// own (a byte that the code page leaves without one is U+FFFD).
TEST(SettingsFileEncodings, AFileThatIsNotUtf8IsReadAsWindows1252)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Read read = readSaved(dir.path().toStdString() + "/Display.ini",
                                "[board]\r\n"
                                "contact_line = Andr\xE9 \x96 Kantor\r\n"
                                "welcome_slogan = \x80\x81\x8A\x9C\x9F\xA0\xAB\xFF\r\n");
    EXPECT_EQ(support::logLinesWith(read.said, {"not UTF-8 (first on line 2); read as Windows-1252"}), 1) << read.said;
    EXPECT_EQ(read.config.contactLine, "Andr\u00E9 \u2013 Kantor");
    EXPECT_EQ(read.config.welcomeSlogan, "\u20AC\uFFFD\u0160\u0153\u0178\u00A0\u00AB\u00FF");
}

// Whatever bytes the file holds (a disk that returned another file's blocks),
// what the board says of it is plain text: every line UTF-8, no control
// character, the file's own lines first and then the others in the order of
// the lines they name, the encoding said once.
TEST(SettingsFileEncodings, LinesAboutAFileOfAnyBytesArePlainTextAndInTheFilesOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> byte(1, 255); // a NUL-free file: no NUL-filled end, no UTF-16
    for (int file = 0; file < 20; ++file) {
        SCOPED_TRACE(file);
        std::string bytes = "[database]\nport = 3307\n";
        for (int i = 0; i < 4096; ++i)
            bytes += static_cast<char>(byte(random));
        const std::string path = dir.path().toStdString() + "/random.ini";
        const Read read = readSaved(path, bytes);
        EXPECT_EQ(platform::firstNonUtf8(read.said), std::string::npos) << read.said;
        std::istringstream lines(read.said);
        int count = 0, previous = 0, encodings = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            const std::string start = "Display: settings " + path + ": ";
            ASSERT_TRUE(line.starts_with(start)) << line;
            for (const char c : line)
                EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << line;
            const std::string rest = line.substr(start.size());
            const int number = rest.starts_with("line ") ? std::stoi(rest.substr(5)) : 0;
            EXPECT_GE(number, previous) << line;
            previous = number;
            encodings += rest.starts_with("not UTF-8 (first on line ") ? 1 : 0;
        }
        EXPECT_EQ(encodings, 1) << read.said;
        EXPECT_GT(count, 5) << read.said;
    }
}
