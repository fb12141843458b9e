// The running-text slots, the running text, the jingle time and the branch
// identity against the private server, on real board forms.
#include "app/startup_steps.h"
#include "boards/forms.h"
#include "services/identity.h"
#include "settings/config.h"
#include "startup/entry.h"
#include "support/app.h"
#include "support/boards.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

namespace {

// Gives the first column of the first record, so the queries passed here fold their answer into
// one value with CONCAT, GROUP_CONCAT or COUNT.
std::string one(const std::string& sql) { return support::adminQuery(sql).text(std::size_t{0}); }
int count(const std::string& table) { return std::stoi(one("SELECT COUNT(*) FROM antrian_orq." + table)); }

// Read from the settings at each call, so the expected marquee texts follow the configured slogan
// instead of repeating it.
std::string slogan()
{
    return settings::config().welcomeSlogan;
}

// Gives each test a fresh database and, at its end, unloads the boards before the run state is
// reset. The doubles are a member and so outlive both steps.
struct IdentityTest : ::testing::Test {
    static void SetUpTestSuite() { support::application(); }
    void SetUp() override { support::freshDatabase(); }
    void TearDown() override
    {
        support::unloadAllForms();
        startup::resetRunState();
    }
    boards::BoardForm& board(const std::string& name)
    {
        return support::loadHeld(name);
    }
    // The board must have a control AXMarquee2, because the result of the lookup is used without a
    // check.
    static std::string marquee(const boards::BoardForm& f) { return f.marquee("AXMarquee2")->property("Text"); }
    // There is no WHERE, so the code goes into every row of t_display.
    void setDisplay(int code) { support::adminExec("UPDATE antrian_orq.t_display SET bungax=" + std::to_string(code)); }

    support::Doubles doubles;
};

} // namespace

// "1-0" is slot 1 with the text "-" and status 0, the default of each slot. Only a table without
// rows is filled: after slot 3 is deleted, two rows remain and the slot is not put back.
TEST_F(IdentityTest, CekTextFillsAnEmptyTableAndLeavesAFilledOne)
{
    support::adminExec("DELETE FROM antrian_orq.t_text");
    services::Cek_Text();
    const auto rs = support::adminQuery("SELECT kd_text, textNya, statusx FROM antrian_orq.t_text ORDER BY kd_text");
    EXPECT_EQ(rs.recordCount(), 3u);
    EXPECT_EQ(one("SELECT GROUP_CONCAT(CONCAT(kd_text,textNya,statusx) ORDER BY kd_text) FROM antrian_orq.t_text"),
              "1-0,2-0,3-0");

    support::adminExec("DELETE FROM antrian_orq.t_text WHERE kd_text=3");
    services::Cek_Text();
    EXPECT_EQ(count("t_text"), 2);

    // A missing table is made again with its slots.
    support::adminExec("DROP TABLE antrian_orq.t_text");
    services::Cek_Text();
    EXPECT_EQ(count("t_text"), 3);
}

// Each shown slot adds 44 spaces and then its text. Slot 3 never appears, even with status 1. The
// last case follows one that leaves a long text in Teks_Berjalan, so it also shows that Load_Text
// starts afresh instead of appending.
TEST_F(IdentityTest, TheRunningTextJoinsTheShownSlotsBelowThree)
{
    const struct {
        int s1, s2, s3;
        std::string text;
    } cases[] = {
        {0, 0, 0, ""},
        {1, 0, 0, std::string(44, ' ') + "satu"},
        {0, 1, 0, std::string(44, ' ') + "dua"},
        {1, 1, 1, std::string(44, ' ') + "satu" + std::string(44, ' ') + "dua"},
        {0, 0, 1, ""},
    };
    support::adminExec("UPDATE antrian_orq.t_text SET textNya='satu' WHERE kd_text=1");
    support::adminExec("UPDATE antrian_orq.t_text SET textNya='dua' WHERE kd_text=2");
    support::adminExec("UPDATE antrian_orq.t_text SET textNya='tiga' WHERE kd_text=3");
    for (const auto& c : cases) {
        // All three states are written for each case, so none is carried over from the case
        // before.
        support::adminExec("UPDATE antrian_orq.t_text SET statusx=" + std::to_string(c.s1) + " WHERE kd_text=1");
        support::adminExec("UPDATE antrian_orq.t_text SET statusx=" + std::to_string(c.s2) + " WHERE kd_text=2");
        support::adminExec("UPDATE antrian_orq.t_text SET statusx=" + std::to_string(c.s3) + " WHERE kd_text=3");
        services::Load_Text();
        EXPECT_EQ(services::Teks_Berjalan, c.text) << c.s1 << c.s2 << c.s3;
    }
}

// One stored name takes three forms: the label shows it as read, the marquee in capitals, and the
// table gets the short "ORQ KCP" back. The 47 spaces are the three that end the welcome line plus
// the 44 in front of a slot's text.
TEST_F(IdentityTest, TheMarqueeMessageAndTheStoreBack)
{
    support::adminExec("UPDATE antrian_orq.t_data SET uker='ORQ KANTOR CABANG PEMBANTU Bojong', almt='Jl. Raya 1', "
                       "tlp='021-555'");
    support::adminExec("UPDATE antrian_orq.t_text SET textNya='Info kurs', statusx=1 WHERE kd_text=2");
    auto& f = board("TestDesignNoKursNew");
    app::loadIdentity(f, true);
    EXPECT_EQ(f.text("tt1").toStdString(), "ORQ KANTOR CABANG PEMBANTU Bojong");
    EXPECT_EQ(f.text("tt2").toStdString(), "Jl. Raya 1");
    EXPECT_EQ(f.text("tt3").toStdString(), "021-555");
    EXPECT_EQ(marquee(f), "SELAMAT DATANG DI ORQ KANTOR CABANG PEMBANTU BOJONG, " + slogan() + std::string(47, ' ') +
                              "Info kurs");
    EXPECT_EQ(one("SELECT CONCAT(uker,'|',almt,'|',tlp) FROM antrian_orq.t_data"), "ORQ KCP Bojong|Jl. Raya 1|021-555");
}

// The replacement is case-sensitive and covers each occurrence in the name. The last name holds a
// quote, a backslash and a #, and must come through reading and storing back unchanged; the row
// count shows that the store changes the row and adds none.
TEST_F(IdentityTest, TheShortFormAndQuotesInTheName)
{
    const struct {
        const char* stored;
        const char* after;
    } cases[] = {
        {"ORQ KANTOR CABANG PEMBANTU Cimahi", "ORQ KCP Cimahi"},
        {"Orq Kantor Cabang Pembantu Cimahi", "Orq Kantor Cabang Pembantu Cimahi"},
        {"ORQ KANTOR CABANG PEMBANTU A / ORQ KANTOR CABANG PEMBANTU B", "ORQ KCP A / ORQ KCP B"},
        {"Ma'ruf \\' OR 1#", "Ma'ruf \\' OR 1#"},
    };
    auto& f = board("TestDesignNoKursNew");
    for (const auto& c : cases) {
        support::adminExec("UPDATE antrian_orq.t_data SET uker='" + platform::db::escapeLiteral(c.stored) + "'");
        app::loadIdentity(f, true);
        EXPECT_EQ(one("SELECT uker FROM antrian_orq.t_data"), c.after) << c.stored;
        EXPECT_EQ(count("t_data"), 1);
    }
}

// Cek_Text refills the table with slots of status 0, so no slot is shown and the marquee ends with
// the three spaces of the welcome line.
TEST_F(IdentityTest, AnEmptyTextTableShowsOnlyTheWelcomeLine)
{
    support::adminExec("DELETE FROM antrian_orq.t_text");
    services::Cek_Text();
    support::adminExec("UPDATE antrian_orq.t_data SET uker='Unit Sukamaju'");
    auto& f = board("TestDesignNoKursNew");
    app::loadIdentity(f, true);
    EXPECT_EQ(marquee(f), "SELAMAT DATANG DI UNIT SUKAMAJU, " + slogan() + "   ");
}

// The labels are filled before the texts are read, so tt1 has the name. The marquee and the store
// back come after, and neither happens once the read fails; the long name staying in the table
// shows it.
TEST_F(IdentityTest, AMissingTextTableLeavesTheMarqueeAndTheStoredName)
{
    support::adminExec("UPDATE antrian_orq.t_data SET uker='ORQ KANTOR CABANG PEMBANTU X'");
    auto& f = board("TestDesignNoKursNew");
    // Taken after the board is loaded and before the table goes, so it is the marquee's text from
    // the layout.
    const std::string before = marquee(f);
    support::adminExec("DROP TABLE antrian_orq.t_text");
    EXPECT_NO_THROW(app::loadIdentity(f, true));
    EXPECT_EQ(f.text("tt1").toStdString(), "ORQ KANTOR CABANG PEMBANTU X");
    EXPECT_EQ(marquee(f), before);
    EXPECT_EQ(one("SELECT uker FROM antrian_orq.t_data"), "ORQ KANTOR CABANG PEMBANTU X");
}

TEST_F(IdentityTest, AnEmptyJingleTableGetsItsDefaultRowAndNoLabel)
{
    support::adminExec("DELETE FROM antrian_orq.t_jingle");
    // Code 2 belongs to TestDesign, the board loaded next, so an unchanged label cannot be put
    // down to another board being the running one.
    setDisplay(2);
    auto& f = board("TestDesign");
    const QString design = f.text("LblJingle");
    services::Load_Jingle(app::showJingleOnRunningBoard);
    EXPECT_EQ(one("SELECT CONCAT(jinglex,'/',jmlh) FROM antrian_orq.t_jingle"), "07:00:00/0");
    EXPECT_EQ(f.text("LblJingle"), design);
}

// The same stored 06:45:30 is cut to hours and minutes for codes 1 and 2 and written whole for 3,
// 11 and 12. Codes 9 and 6 are expected to write nothing.
TEST_F(IdentityTest, TheJingleTimeGoesToTheRunningBoardOfTheDisplayCode)
{
    const struct {
        int code;
        const char* form;
        const char* label; // "" : not written
    } cases[] = {
        {1, "TestDesign_1920_1080", "06:45"}, {2, "TestDesign", "06:45"},      {3, "FResolusi1024", "06:45:30"},
        {11, "FQuickService_1920_1080", "06:45:30"}, {12, "FQuickService", "06:45:30"}, {9, "TestDesignNoKursNew", ""},
        {6, "FAntrianRes1024_768", ""},
    };
    support::adminExec("UPDATE antrian_orq.t_jingle SET jinglex='06:45:30'");
    for (const auto& c : cases) {
        setDisplay(c.code);
        auto& f = board(c.form);
        // The "--" marks a label that was not written, as distinct from one that got a time.
        // Boards without the label are only checked to have "" in their case.
        if (f.hasControl("LblJingle"))
            f.setText("LblJingle", "--");
        services::Load_Jingle(app::showJingleOnRunningBoard);
        if (f.hasControl("LblJingle"))
            EXPECT_EQ(f.text("LblJingle").toStdString(), *c.label ? c.label : "--") << c.form;
        else
            EXPECT_FALSE(*c.label) << c.form;
        boards::forms().unload(c.form);
        // Qt carries out deleteLater from the event loop, which does not run here, so the pending
        // deletions are sent by hand before the next board loads.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A board that is not running is not loaded to be written.
    setDisplay(2);
    services::Load_Jingle(app::showJingleOnRunningBoard);
    EXPECT_EQ(boards::forms().find("TestDesign"), nullptr);
}

// A missing table gets two rows, unlike an empty one, which gets only 07:00:00. With code 12 the
// label shows the seconds too.
TEST_F(IdentityTest, AMissingJingleTableIsMadeWithBothDefaultRows)
{
    support::adminExec("DROP TABLE antrian_orq.t_jingle");
    setDisplay(12);
    auto& f = board("FQuickService");
    services::Load_Jingle(app::showJingleOnRunningBoard);
    EXPECT_EQ(one("SELECT GROUP_CONCAT(jinglex ORDER BY jinglex) FROM antrian_orq.t_jingle"), "07:00:00,23:00:00");
    // The first row of the fresh table is the one the creation put in.
    EXPECT_EQ(f.text("LblJingle").toStdString(), "23:00:00");
}

// With false the jingle is left out. Had it been loaded, the empty table would have received its
// default row and the count would be 1.
TEST_F(IdentityTest, FDisplayAjaNewRunsTheIdentityWithoutTheJingle)
{
    support::adminExec("DELETE FROM antrian_orq.t_jingle");
    auto& f = board("FDisplayAjaNew");
    app::loadIdentity(f, false);
    EXPECT_EQ(count("t_jingle"), 0);
    EXPECT_NE(marquee(f).find("SELAMAT DATANG DI "), std::string::npos);
}

// The labels show NULL as an empty text, but the store back must keep NULL and '' apart. The
// second round stores both kinds at once: almt stays NULL while tlp stays ''.
TEST_F(IdentityTest, UnsetIdentityValuesStayUnset)
{
    support::adminExec("UPDATE antrian_orq.t_data SET uker=NULL, almt='Jl. Raya 1', tlp=NULL");
    auto& f = board("TestDesignNoKursNew");
    app::loadIdentity(f, true);
    EXPECT_EQ(f.text("tt1").toStdString(), "");
    EXPECT_EQ(f.text("tt3").toStdString(), "");
    // CONCAT_WS leaves out NULL arguments, so the unset columns are asked for with IS NULL, which
    // gives 1.
    EXPECT_EQ(one("SELECT CONCAT_WS('|', uker IS NULL, almt, tlp IS NULL) FROM antrian_orq.t_data"), "1|Jl. Raya 1|1");

    support::adminExec("UPDATE antrian_orq.t_data SET uker='ORQ KANTOR CABANG PEMBANTU Dago', almt=NULL, tlp=''");
    app::loadIdentity(f, true);
    EXPECT_EQ(one("SELECT CONCAT_WS('|', uker, almt IS NULL, tlp = '') FROM antrian_orq.t_data"), "ORQ KCP Dago|1|1");
}

TEST_F(IdentityTest, ADamagedMarqueeValueInTheLayoutKeepsTheMarqueeAndTheStoreBack)
{
    // The board's layout edited by hand: its marquee's colour is a word.
    const QString dir = QDir::tempPath() + "/identity-layout-" + QString::number(QCoreApplication::applicationPid());
    // The layout folder belongs to the shared forms object, so it is kept here and put back before
    // the later checks, where a failed ASSERT would leave the test early. The ASSERT on the edited
    // copy comes before the switch for the same reason.
    const QString original = boards::forms().layoutFolder();
    ASSERT_TRUE(support::writeEditedLayout(dir, "TestDesignNoKursNew", "Scrolling=True ForeColor=2",
                                           "Scrolling=True ForeColor=Biru"));
    boards::forms().setLayoutFolder(dir);

    support::adminExec("UPDATE antrian_orq.t_data SET uker='ORQ KANTOR CABANG PEMBANTU Lembang'");
    testing::internal::CaptureStderr();
    auto& f = board("TestDesignNoKursNew");
    app::loadIdentity(f, true);
    const std::string err = testing::internal::GetCapturedStderr();
    boards::forms().setLayoutFolder(original);
    QDir(dir).removeRecursively();

    EXPECT_NE(err.find("TestDesignNoKursNew.AXMarquee2: Marquee property \"ForeColor\""), std::string::npos) << err;
    ASSERT_NE(f.marquee("AXMarquee2"), nullptr);
    // Scrolling stands beside the damaged colour in the layout, so one bad value does not cost the
    // marquee its other properties.
    EXPECT_EQ(f.marquee("AXMarquee2")->property("Scrolling"), "True");
    // rfind from position 0 can match only at the start, so this checks how the text begins,
    // whatever follows the name.
    EXPECT_EQ(marquee(f).rfind("SELAMAT DATANG DI ORQ KANTOR CABANG PEMBANTU LEMBANG, ", 0), 0u);
    EXPECT_EQ(one("SELECT uker FROM antrian_orq.t_data"), "ORQ KCP Lembang");
}
