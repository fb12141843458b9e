// The settings file as the board meets it on a branch PC: saved in every
// encoding the board reads, and in those it does not read or that are not
// whole. One line names the file and what it holds, and the board then runs
// on every built-in default, as without a file: never on a value cut short.
#include "platform/os/settings.h"
#include "settings/config.h"
#include "support/saved_as.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using platform::os::SettingsFile;
using support::codeUnits;
using support::savedAs;
using support::Utf16;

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
                                 "the board does not read";
    const std::string cut = "UTF-16 cut off in the middle of a character at its end";
    const struct Case {
        const char* name;
        std::string bytes;
        std::string said; // after "settings <file>: "; "" : the file is read
    } cases[] = {
        {"utf8", savedAs(written), ""},
        {"utf8-bom-crlf", "\xEF\xBB\xBF" + savedAs(written, "\r\n"), ""},
        {"utf8-stray-nul", std::string("; a stray \0 NUL\n", 16) + written, ""},
        {"utf16le-crlf", wholeLe, ""},
        {"utf16be-cr", savedAs(written, "\r", Utf16::BigEndian), ""},
        {"utf16le-pair", codeUnits(u"; \U0001F642\n" + written16, false), ""},
        {"utf16le-cut", wholeLe.substr(0, wholeLe.size() - 1), cut + " (an odd number of bytes)"},
        {"utf16be-cut", wholeBe.substr(0, wholeBe.size() - 1), cut + " (an odd number of bytes)"},
        {"utf16le-cut-pair", codeUnits(written16 + u"\n; \U0001F642", false).substr(0, 2 * (written16.size() + 5)),
         cut + " (the first half of a character pair)"},
        {"utf16le-lone-high", codeUnits(u"[database]\nport = 3307\r\n[back\xD83Dup]\ntimeout_seconds = 1800", false),
         "line 3: UTF-16 with half of a character pair alone (a lone surrogate), so the file is not whole"},
        {"utf16be-lone-low", codeUnits(u"[database]\rport = 33\xDE42" "07\n" + written16, true),
         "line 2: UTF-16 with half of a character pair alone (a lone surrogate), so the file is not whole"},
        {"utf32le", codeUnits(U"[database]\nport = 3307\n", false), "UTF-32, which the board does not read"},
        {"utf32be", codeUnits(U"[database]\nport = 3307\n", true), "UTF-32, which the board does not read"},
        {"utf16le-unmarked", codeUnits(written16, false, false), unmarked},
        {"utf16be-unmarked", codeUnits(written16, true, false), unmarked},
        {"utf32le-unmarked", codeUnits(U"[database]\nport = 3307\n", false, false), unmarked},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const settings::Config builtIn;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path().toStdString() + "/" + c.name + ".ini";
        std::ofstream(path, std::ios::binary) << c.bytes;
        testing::internal::CaptureStderr();
        const settings::Config read = settings::configFrom(SettingsFile::load(path));
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.said.empty()) {
            EXPECT_EQ(err, "");
            EXPECT_EQ(read.port, 3307);
            EXPECT_EQ(read.backupTimeoutSeconds, 1800);
        } else {
            EXPECT_EQ(err, "Display: settings " + path + ": " + c.said + notRead + "\n");
            EXPECT_EQ(read.port, builtIn.port);
            EXPECT_EQ(read.backupTimeoutSeconds, builtIn.backupTimeoutSeconds);
        }
    }
}
