// Paths under the program folder found whatever the letter case of each of
// their components, on real folders made for each case. The program runs
// twice: as it is, and under LC_ALL=tr_TR.UTF-8, whose C library lower-cases
// 'I' to no ASCII letter; the names below are full of I's.
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::os::Kind;

namespace {

struct PathsTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        // As the board's application object does: the locale of the environment.
        std::setlocale(LC_ALL, "");
        const char* all = std::getenv("LC_ALL");
        if (all && std::string(all).find("tr_TR") != std::string::npos) {
            // The locale bites (through volatile variables: the compiler knows
            // tolower as under "C", and would take its result for one that is
            // never upper case).
            volatile int capitalI = 'I';
            volatile int lowered = std::tolower(capitalI);
            ASSERT_EQ(lowered, 'I') << "tr_TR.UTF-8 is not installed";
        }
    }
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("display-paths-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // Makes each entry under the root: a name ending in '/' is a folder,
    // anything else a file (its folders made too).
    void make(const std::vector<std::string>& entries) const
    {
        for (const std::string& e : entries) {
            const fs::path p = root / e;
            if (e.back() == '/') {
                fs::create_directories(p);
            } else {
                fs::create_directories(p.parent_path());
                std::ofstream(p) << "x";
            }
        }
    }

    fs::path root;
};

TEST_F(PathsTest, EachComponentIsFoundIgnoringCaseTheNameAsWrittenFirst)
{
    struct Case {
        const char* name;
        std::vector<std::string> onDisk;
        const char* asked;
        Kind kind;
        const char* found; // relative to the root; "" when nothing matches
    } cases[] = {
        {"as written", {"Sound/Nomor Antrian.wav"}, "Sound/Nomor Antrian.wav", Kind::File, "Sound/Nomor Antrian.wav"},
        {"folder and file from a Windows PC", {"SOUND/NOMOR ANTRIAN.WAV"}, "Sound/Nomor Antrian.wav", Kind::File,
         "SOUND/NOMOR ANTRIAN.WAV"},
        {"a folder", {"VIDEO/"}, "Video", Kind::Folder, "VIDEO"},
        {"the folder as written before its variant", {"VIDEO/", "Video/"}, "Video", Kind::Folder, "Video"},
        {"the ticket logo", {"IMAGE/LOGO_TIKET.PNG"}, "image/logo_tiket.png", Kind::File, "IMAGE/LOGO_TIKET.PNG"},
        {"a script", {"PLUGIN/FTPMIKRO.SH"}, "PlugIn/ftpmikro.sh", Kind::File, "PLUGIN/FTPMIKRO.SH"},
        {"the script as written before its variant", {"PLUGIN/FTPMIKRO.SH", "PlugIn/ftpmikro.sh"},
         "PlugIn/ftpmikro.sh", Kind::File, "PlugIn/ftpmikro.sh"},
        {"the file as written before its variant", {"Sound/A.wav", "Sound/a.wav"}, "Sound/a.wav", Kind::File,
         "Sound/a.wav"},
        {"variants in byte order", {"Sound/x.wav", "SOUND/X.WAV"}, "sound/x.WAV", Kind::File, "SOUND/X.WAV"},
        {"the folder as written lacks the file: its variant has it", {"image/", "IMAGE/LOGO_TIKET.PNG"},
         "image/logo_tiket.png", Kind::File, "IMAGE/LOGO_TIKET.PNG"},
        {"a file where a folder is wanted", {"video", "VIDEO/"}, "Video", Kind::Folder, "VIDEO"},
        {"a file where a folder is wanted, nothing else", {"PLUGIN"}, "PlugIn/ftpmikro.sh", Kind::File, ""},
        {"a folder where a file is wanted", {"Sound/LANJUT.WAV/", "Sound/Lanjut.wav"}, "Sound/lanjut.wav", Kind::File,
         "Sound/Lanjut.wav"},
        {"a folder where a file is wanted, nothing else", {"Sound/lanjut.wav/"}, "Sound/lanjut.wav", Kind::File, ""},
        {"nothing there", {"Sound/"}, "Sound/Nomor Antrian.wav", Kind::File, ""},
        {"no folder there", {}, "Video", Kind::Folder, ""},
        {"only ASCII letters match", {"Sound/\xC3\x89.wav"}, "sound/\xC3\xA9.wav", Kind::File, ""},
        {"the dotted capital I is no I", {"V\xC4\xB0" "DEO/"}, "Video", Kind::Folder, ""},
        {"a slash at the start stays in the folder", {"Sound/0.wav"}, "/SOUND/0.WAV", Kind::File, "Sound/0.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        fs::create_directories(root);
        make(c.onDisk);
        const std::string folder = root.string();
        const std::string expected = *c.found ? (root / c.found).string() : std::string();
        EXPECT_EQ(platform::os::findIgnoringCase(folder, c.asked, c.kind), expected);
        // Nothing found: the path as written, which a line about it names.
        std::string asWritten = c.asked;
        while (!asWritten.empty() && asWritten.front() == '/')
            asWritten.erase(0, 1);
        EXPECT_EQ(platform::os::pathIgnoringCase(folder, c.asked, c.kind),
                  *c.found ? expected : (root / asWritten).string());
    }
}

TEST_F(PathsTest, ANameWithANulFindsNothing)
{
    make({"Sound/x.wav"});
    EXPECT_EQ(platform::os::findIgnoringCase(root.string(), std::string("Sound/x.wav\0/", 13)), "");
}

} // namespace
