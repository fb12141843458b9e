// The board command's [database] lines (scripts/database-settings.sh): the
// settings file that a branch wrote before the first start, in whatever
// encoding and line ends its editor saved, gets the local server's lines in
// that encoding and those line ends, and the board then reads the server's
// port and socket and every setting written before them.
#include "platform/os/settings.h"
#include "settings/config.h"
#include "support/saved_as.h"
#include "support/text.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

using platform::os::SettingsFile;
using namespace std::string_literals;
using support::savedAs;
using support::Utf16;

namespace {

const char* const kSocket = "/srv/board/var/mysqld.sock";

struct ScriptRun {
    int status;
    std::string said; // standard output and error
};

// A folder of its own holding the settings file (its bytes as given; none
// when `bytes` is empty), on which the script runs.
struct SettingsFolder {
    explicit SettingsFolder(const std::string& bytes = {})
    {
        EXPECT_TRUE(dir.isValid());
        if (!bytes.empty())
            std::ofstream(file, std::ios::binary) << bytes;
    }

    ScriptRun addDatabaseLines(const std::string& socket = kSocket) const
    {
        const std::string out = dir.path().toStdString() + "/said.txt";
        const std::string command = std::string("bash '" DISPLAY_SOURCE_DIR "/scripts/database-settings.sh' '") +
                                    file + "' 3311 '" + socket + "' > '" + out + "' 2>&1";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, support::readFile(out)};
    }

    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/Display.ini";
};

} // namespace

TEST(DatabaseSettingsScript, LinesAreAddedInTheFilesOwnEncodingAndLineEnds)
{
    const std::string written = "[audio]\n"
                                "sink = fakesink sync=true\n"
                                "[board]\n"
                                "contact_line = Hubungi Bu Siti \u260E 021-555";
    const struct Case {
        const char* name;
        std::string bytes;
        const char* said; // the end of the one line the script writes
    } cases[] = {
        {"lf", savedAs(written + "\n"), "in its UTF-8 and LF line ends\n"},
        {"lf-unended", savedAs(written), "in its UTF-8 and LF line ends\n"},
        {"lf-stray-nul", savedAs("; a stray \0 NUL\n"s + written + "\n"), "in its UTF-8 and LF line ends\n"},
        {"bom-crlf", "\xEF\xBB\xBF" + savedAs(written + "\n", "\r\n"), "in its UTF-8 and CRLF line ends\n"},
        {"cr", savedAs(written + "\n", "\r"), "in its UTF-8 and CR line ends\n"},
        {"utf16le-crlf", savedAs(written + "\n", "\r\n", Utf16::LittleEndian), "in its UTF-16LE and CRLF line ends\n"},
        {"utf16be-cr", savedAs(written, "\r", Utf16::BigEndian), "in its UTF-16BE and CR line ends\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsFolder folder(c.bytes);
        const std::string& file = folder.file;
        const ScriptRun run = folder.addDatabaseLines();
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(support::occurrences(run.said, "\n"), 1u) << run.said;
        EXPECT_TRUE(run.said.ends_with(c.said)) << run.said;

        const std::string after = support::readFile(file);
        EXPECT_TRUE(after.starts_with(c.bytes)) << "the file's own text stays as it was";
        testing::internal::CaptureStderr();
        const settings::Config read = settings::configFrom(SettingsFile::load(file));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(read.port, 3311);
        EXPECT_EQ(read.socket, kSocket);
        EXPECT_EQ(read.server, "localhost");
        EXPECT_EQ(read.audioSink, "fakesink sync=true");
        EXPECT_EQ(read.contactLine, "Hubungi Bu Siti \u260E 021-555");

        // A second start finds the section and leaves the file alone.
        const ScriptRun again = folder.addDatabaseLines();
        EXPECT_EQ(again.status, 0);
        EXPECT_EQ(again.said, "");
        EXPECT_EQ(support::readFile(file), after);
    }
}

// A file with its own [database] section (in any encoding and line ends),
// and one the board cannot read either (UTF-16 without its byte-order mark,
// UTF-32, UTF-16 cut off), are left byte for byte as they are; the second is
// said.
TEST(DatabaseSettingsScript, AFileWithItsOwnSectionOrOfUnknownEncodingIsLeftAsItIs)
{
    const std::string own = "[audio]\nsink = fakesink sync=true\n  [ database ] ; ours\nport = 3399\n";
    std::string unmarked;
    for (char ch : std::string("[audio]\r\nsink = fakesink\r\n"))
        unmarked += std::string{ch, '\0'};
    std::string utf16Cut = savedAs("[audio]\nsink = fakesink", "\n", Utf16::LittleEndian);
    utf16Cut.pop_back();
    const struct Case {
        const char* name;
        std::string bytes;
        const char* said;
    } cases[] = {
        {"lf", own, ""},
        {"cr", savedAs(own, "\r"), ""},
        {"utf16le-crlf", savedAs(own, "\r\n", Utf16::LittleEndian), ""},
        {"utf16be-cr", savedAs(own, "\r", Utf16::BigEndian), ""},
        {"utf16-without-mark", unmarked, "is largely NUL bytes without a byte-order mark"},
        {"utf32le", support::codeUnits(U"[audio]\r\nsink = fakesink\r\n", false), "is UTF-32, which the board does not read"},
        {"utf32be", support::codeUnits(U"[audio]\nsink = fakesink\n", true), "is UTF-32, which the board does not read"},
        {"utf16le-cut", utf16Cut, "is no valid UTF-16LE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsFolder folder(c.bytes);
        const ScriptRun run = folder.addDatabaseLines();
        EXPECT_EQ(run.status, 0);
        if (*c.said)
            EXPECT_NE(run.said.find(c.said), std::string::npos) << run.said;
        else
            EXPECT_EQ(run.said, "");
        EXPECT_EQ(support::readFile(folder.file), c.bytes);
    }
}

TEST(DatabaseSettingsScript, AMissingFileIsMadeWithTheLines)
{
    const SettingsFolder folder;
    const ScriptRun run = folder.addDatabaseLines();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(support::occurrences(run.said, "\n"), 1u) << run.said;
    const settings::Config read = settings::configFrom(SettingsFile::load(folder.file));
    EXPECT_EQ(read.port, 3311);
    EXPECT_EQ(read.socket, kSocket);
}

// The script completes exactly the files that the board reads: one it leaves
// without the server's lines is one the board does not read either, and
// the reverse. The line between a UTF-8 file with stray NULs and UTF-16
// saved without its mark lies for both at one byte in four a NUL, counted
// without a NUL-filled end, which both cut off; a file that is not UTF-8 both
// read as Windows-1252. A file the script completes the board then reads
// with the server's lines, and without a word about a NUL-filled end.
TEST(DatabaseSettingsScript, ItLeavesAloneExactlyTheFilesTheBoardDoesNotRead)
{
    const std::string text = "[audio]\nsink = fakesink sync=true\n;"; // 35 bytes
    ASSERT_EQ(text.size(), 35u);
    const std::string nuls(300, '\0');
    const struct Case {
        const char* name;
        std::string bytes;
        bool read;
    } cases[] = {
        // 12 NULs in 49 bytes are under one in four; 12 in 48 are one in four.
        {"utf8-12-nuls-in-49", text + " " + std::string(12, '\0') + "\n", true},
        {"utf8-12-nuls-in-48", text + std::string(12, '\0') + "\n", false},
        {"utf8-bom-13-nuls-in-52", "\xEF\xBB\xBF" + text + std::string(13, '\0') + "\n", false},
        {"utf8-nul-end", text + "\n" + nuls, true},
        {"utf8-12-nuls-in-48-nul-end", text + std::string(12, '\0') + "\n" + nuls, false},
        {"nuls-only", std::string(4096, '\0'), true},
        {"windows-1252", text + " Andr\xE9 \x96 Kantor\n", true},
        {"windows-1252-nul-end", text + " Andr\xE9\n" + nuls, true},
        {"utf16le", savedAs(text, "\r\n", Utf16::LittleEndian), true},
        {"utf16le-nul-end", savedAs(text + "\n", "\r\n", Utf16::LittleEndian) + nuls, true},
        {"utf16be-nul-end", savedAs(text + "\n", "\n", Utf16::BigEndian) + nuls, true},
        {"utf16le-odd-nul-end", savedAs(text + "\n", "\r\n", Utf16::LittleEndian) + nuls + '\0', false},
        {"utf16be-without-mark", support::codeUnits(u"[audio]\nsink = fakesink\n", true, false), false},
        {"utf16le-without-mark-nul-end", support::codeUnits(u"[audio]\nsink = fakesink\n", false, false) + nuls,
         false},
        {"utf16le-lone-surrogate", support::codeUnits(u"[audio]\nsink = fake\xDC00sink\n", false), false},
        {"utf32be", support::codeUnits(U"[audio]\nsink = fakesink\n", true), false},
    };
    const std::string notRead = "; every setting keeps its built-in default";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsFolder folder(c.bytes);
        testing::internal::CaptureStderr();
        const settings::Config before = settings::configFrom(SettingsFile::load(folder.file));
        const std::string said = testing::internal::GetCapturedStderr();
        const bool boardReads = said.find(notRead) == std::string::npos;
        EXPECT_EQ(boardReads, c.read) << said;
        const bool holdsText = c.bytes.find_first_not_of('\0') != std::string::npos;
        EXPECT_EQ(before.audioSink, c.read && holdsText ? "fakesink sync=true" : "");

        const ScriptRun run = folder.addDatabaseLines();
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(support::occurrences(run.said, "\n"), 1u) << run.said;
        const bool scriptCompletes = support::readFile(folder.file) != c.bytes;
        EXPECT_EQ(scriptCompletes, boardReads) << run.said;
        if (!scriptCompletes)
            continue;
        testing::internal::CaptureStderr();
        const settings::Config after = settings::configFrom(SettingsFile::load(folder.file));
        const std::string saidAfter = testing::internal::GetCapturedStderr();
        EXPECT_EQ(saidAfter.find("NUL"), std::string::npos) << saidAfter;
        EXPECT_EQ(after.port, 3311);
        EXPECT_EQ(after.socket, kSocket);
        EXPECT_EQ(after.audioSink, before.audioSink);
    }
}

// The server's lines take the place of a NUL-filled end (after it they would
// be no end of the text) and are written in the code page of an ANSI file;
// the one line says so. A socket that the code page cannot write leaves the
// file as it is.
TEST(DatabaseSettingsScript, LinesTakeThePlaceOfANulFilledEndAndAnAnsiFileGetsThemInItsCodePage)
{
    const std::string text = "[board]\r\ncontact_line = Andr\xE9 \x96 Kantor\r\n";
    const std::string utf8 = "[board]\ncontact_line = Andr\u00E9 \u2013 Kantor\n";
    const std::string utf16 = savedAs(utf8, "\r\n", Utf16::LittleEndian);
    const std::string nuls(512, '\0');
    const struct Case {
        const char* name;
        std::string bytes;
        const char* socket;
        std::string kept;  // the file's text that stays; the file stays whole when the script says no lines
        std::string said;  // the end of the script's one line
    } cases[] = {
        {"utf8-nul-end", utf8 + nuls, kSocket, utf8,
         "in its UTF-8 and LF line ends in place of the 512 NUL bytes it ended in\n"},
        {"utf16le-nul-end", utf16 + nuls, kSocket, utf16,
         "in its UTF-16LE and CRLF line ends in place of the 512 NUL bytes it ended in\n"},
        {"windows-1252", text, "/srv/Andr\u00E9/mysqld.sock", text, "in its Windows-1252 and CRLF line ends\n"},
        {"windows-1252-nul-end", text + nuls, kSocket, text,
         "in its Windows-1252 and CRLF line ends in place of the 512 NUL bytes it ended in\n"},
        {"windows-1252-socket-not-in-it", text, "/srv/\u260E/mysqld.sock", "",
         "its Windows-1252 cannot write the socket /srv/\u260E/mysqld.sock\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsFolder folder(c.bytes);
        const ScriptRun run = folder.addDatabaseLines(c.socket);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(support::occurrences(run.said, "\n"), 1u) << run.said;
        EXPECT_TRUE(run.said.ends_with(c.said)) << run.said;
        const std::string after = support::readFile(folder.file);
        if (c.kept.empty()) {
            EXPECT_EQ(after, c.bytes);
            continue;
        }
        EXPECT_TRUE(after.starts_with(c.kept));
        testing::internal::CaptureStderr();
        const settings::Config read = settings::configFrom(SettingsFile::load(folder.file));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("NUL"), std::string::npos) << said;
        EXPECT_EQ(read.port, 3311);
        EXPECT_EQ(read.socket, c.socket);
        EXPECT_EQ(read.contactLine, "Andr\u00E9 \u2013 Kantor");
    }
}
