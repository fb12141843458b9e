// Names that match without regard to letter case, matched under a locale
// whose C library lower-cases differently: the whole program runs with
// LC_ALL=tr_TR.UTF-8, where tolower('I') is 'I'.
// A branch PC set up in Turkish must still find its logo and sounds, read
// fields by name, obey media commands and set the marquee's properties.
#include "app/boxes_and_logo.h"
#include "platform/com/control.h"
#include "platform/media/mediacommands.h"
#include "settings/config.h"
#include "support/app.h"
#include "support/mariadb_server.h"
#include "support/media.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct TurkishLocale : ::testing::Test {
    void SetUp() override
    {
        // The application sets the C library's locale from the environment.
        support::application();
        ASSERT_NE(std::string(std::setlocale(LC_CTYPE, nullptr)).find("tr_TR"), std::string::npos)
            << "the program runs under LC_ALL=tr_TR.UTF-8";
        // The locale bites: the C library's case rules are no longer ASCII's.
        // (Through volatile variables: the compiler knows tolower as under
        // "C", and would take its result for one that is never upper case.)
        volatile int capitalI = 'I';
        volatile int lowered = std::tolower(capitalI);
        ASSERT_EQ(lowered, 'I');
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override { settings::config() = settings::Config(); }

    // An empty file at `relative` in the temporary folder, its folders made.
    std::string touch(const std::string& relative) const
    {
        const fs::path path = fs::path(folder.path().toStdString()) / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path).put('x');
        return path.string();
    }

    QTemporaryDir folder;
};

TEST_F(TurkishLocale, TheBoardsLogoIsFoundWhateverTheCaseOfItsFolderAndFile)
{
    const struct Case {
        const char* form;
        const char* onDisk;
    } cases[] = {
        {"TestDesign", "image/Copy of logo.png"}, // code 2 looks in "Image"
        {"TestDesign", "IMAGE/COPY OF LOGO.PNG"},
        {"FResolusi1024", "IMAGE/LOGO.PNG"}, // code 3 looks in "image"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onDisk);
        fs::remove_all(folder.path().toStdString());
        const std::string logo = touch(c.onDisk);
        EXPECT_EQ(app::findLogoFile(folder.path().toStdString(), c.form), logo);
    }
}

TEST_F(TurkishLocale, ASoundFileIsFoundWhateverItsCase)
{
    settings::config().programFolder = folder.path().toStdString();
    const struct Case {
        const char* asked;
        const char* onDisk;
    } cases[] = {
        {"Nomor Antrian.wav", "NOMOR ANTRIAN.WAV"},
        {"CustomerService.wav", "CUSTOMERSERVICE.WAV"},
        {"lanjut.wav", "LANJUT.wav"},
        {"Teller.wav", "teller.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onDisk);
        const std::string onDisk = touch(std::string("Sound/") + c.onDisk);
        EXPECT_EQ(settings::soundFile(c.asked, settings::IfMissing::Empty), onDisk);
    }
}

TEST_F(TurkishLocale, FieldsAreFoundByNameWhateverTheirCase)
{
    auto rs = support::adminQuery("SELECT 7 AS no_antri, 'Teller' AS LOKET");
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field("NO_ANTRI"), std::optional<std::string>("7"));
    EXPECT_EQ(rs.field("No_Antri"), std::optional<std::string>("7"));
    EXPECT_EQ(rs.field("loket"), std::optional<std::string>("Teller"));
}

TEST_F(TurkishLocale, MediaCommandWordsAreReadWhateverTheirCase)
{
    const std::string wav = folder.path().toStdString() + "/jingle.wav";
    support::runPipeline("audiotestsrc num-buffers=20 samplesperbuffer=441 ! audio/x-raw,rate=44100 ! wavenc ! "
                         "filesink location=\"" + wav + "\"");
    auto commands = platform::media::makeGstMediaCommands("fakesink sync=true");
    const std::string device = "\"" + wav + "\"";
    ASSERT_EQ(commands->send("OPEN " + device), platform::media::kMediaOk);
    EXPECT_EQ(commands->send("SET " + device + " TIME FORMAT MILLISECONDS"), platform::media::kMediaOk);
    std::string reply;
    EXPECT_EQ(commands->send("STATUS " + device + " POSITION", &reply, 64), platform::media::kMediaOk);
    EXPECT_EQ(reply, "0");
    EXPECT_EQ(commands->send("STATUS " + device + " LENGTH", &reply, 64), platform::media::kMediaOk);
    EXPECT_EQ(reply, "200");
    EXPECT_EQ(commands->send("PLAY " + device + " FROM 100"), platform::media::kMediaOk);
    EXPECT_EQ(commands->send("CLOSE " + device), platform::media::kMediaOk);
}

TEST_F(TurkishLocale, MarqueePropertiesAreSetByNameWhateverTheirCase)
{
    QWidget form;
    const auto marquee = platform::com::createControl("Marquee.AXMarquee", &form);
    ASSERT_TRUE(marquee);
    marquee->setProperty("SCROLLING", "False");
    EXPECT_EQ(marquee->property("Scrolling"), "False");
    marquee->setProperty("scrolling", "True");
    EXPECT_EQ(marquee->property("SCROLLING"), "True");
    marquee->setProperty("TEXT", "SELAMAT DATANG");
    EXPECT_EQ(marquee->property("Text"), "SELAMAT DATANG");
}

} // namespace
