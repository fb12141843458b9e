#include "platform/os/log.h"
#include "platform/os/ticklog.h"

#include <gtest/gtest.h>

#include <algorithm>

using platform::os::TickLog;

// Two failures that alternate (a tick's own and its clean-up's) are each
// written once; after a success they are written again.
TEST(TickLog, EachDistinctFailureOnceUntilTheTickSucceeds)
{
    TickLog log;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 10; ++i) {
        log.failed("tick failed: gone");
        log.failed("clean-up failed: gone");
    }
    log.failed("tick failed: refused");
    log.succeeded();
    log.failed("tick failed: gone");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Display: tick failed: gone\nDisplay: clean-up failed: gone\nDisplay: tick failed: refused\n"
              "Display: tick failed: gone\n");
}

// Texts that differ every time cannot pile up: past a bound a note says
// that nothing more is written until the tick succeeds.
TEST(TickLog, EverChangingFailuresStopAtABound)
{
    TickLog log;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 1000; ++i)
        log.failed("failed at " + std::to_string(i));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 33) << err;
    EXPECT_NE(err.find("not written until it succeeds again"), std::string::npos);
    EXPECT_FALSE(log.first("failed at 5000"));
    log.succeeded();
    EXPECT_TRUE(log.first("failed at 5000"));
}

TEST(TickLog, EachTickHasItsOwnLog)
{
    platform::os::resetTickLogs();
    auto& keypad = platform::os::tickLog("TestDesign", "keypad");
    EXPECT_EQ(&keypad, &platform::os::tickLog("TestDesign", "keypad"));
    EXPECT_TRUE(keypad.first("gone"));
    EXPECT_TRUE(platform::os::tickLog("TestDesign", "Timer1_Timer").first("gone"));
    EXPECT_TRUE(platform::os::tickLog("FDisplay2", "keypad").first("gone"));
    platform::os::resetTickLogs();
    EXPECT_TRUE(platform::os::tickLog("TestDesign", "keypad").first("gone"));
}

// Every line of the log is one line that says it comes from the board.
TEST(Log, ALineStartsWithTheProgramsName)
{
    testing::internal::CaptureStderr();
    platform::os::logLine("backup: the dump did not finish in time");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Display: backup: the dump did not finish in time\n");
}

// A value from a row, a file or another program's words may hold any byte: a
// control character, and a byte that is no part of a UTF-8 character, is
// written out, so that the journal keeps one line of plain text (a raw NUL or
// a byte of an ANSI file would make it a blob, a line end a second line).
TEST(LogLine, ControlCharactersAndBytesThatAreNotUtf8AreWrittenEscaped)
{
    struct Case {
        std::string text, written;
    } cases[] = {
        {"plain text, 100 %", "plain text, 100 %"},
        {std::string("Tel\0ler", 7), "Tel\\x00ler"},
        {"a\r\nb", "a\\r\\nb"},
        {"tab\there", "tab\\there"},
        {"del\x7f", "del\\x7F"},
        {"Sukamaju \xc3\xa9\xe2\x82\xac", "Sukamaju \xc3\xa9\xe2\x82\xac"}, // UTF-8 stays as it is
        {"no-break\xC2\xA0space \xF0\x9F\x99\x82 \xF4\x8F\xBF\xBF",
         "no-break\xC2\xA0space \xF0\x9F\x99\x82 \xF4\x8F\xBF\xBF"},
        // An ANSI file's "Andre - Kantor" (Windows-1252's e acute and en dash).
        {"Andr\xE9 \x96 Kantor", "Andr\\xE9 \\x96 Kantor"},
        {"cut short \xE2\x82", "cut short \\xE2\\x82"},
        {"\xE2\x82 then \xE2\x82\xAC", "\\xE2\\x82 then \xE2\x82\xAC"},
        {"overlong \xC0\xAF \xE0\x80\xAF", "overlong \\xC0\\xAF \\xE0\\x80\\xAF"},
        {"surrogate \xED\xA0\x80, past U+10FFFF \xF4\x90\x80\x80",
         "surrogate \\xED\\xA0\\x80, past U+10FFFF \\xF4\\x90\\x80\\x80"},
        {"stray \xBF\xFF", "stray \\xBF\\xFF"},
        // A C1 control (here the single-byte escape CSI, U+009B) is a control too.
        {"csi \xC2\x9B" "2J", "csi \\xC2\\x9B" "2J"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        platform::os::logLine(c.text);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Display: " + c.written + "\n");
    }
}
