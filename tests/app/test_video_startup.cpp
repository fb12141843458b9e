// The start-up of the four video boards on real board forms against the
// private server: placement, identity and running text, the recent-calls
// list, the video playlist, and where a failure leaves each of them.
#include "panels/panels_test.h"

#include "app/video_startup.h"
#include "boards/boardform.h"
#include "platform/media/mediaplayer.h"
#include "support/damage.h"

#include <fstream>

using namespace panelstest;

namespace {

struct VideoStartupTest : BoardTest {
    static void SetUpTestSuite()
    {
        BoardTest::SetUpTestSuite();
        app::attachVideoStartups(boards::forms());
    }
    void SetUp() override
    {
        BoardTest::SetUp();
        fs::create_directories(folder / "Video");
        std::ofstream(folder / "Video" / "a.mp4") << "x";
        std::ofstream(folder / "Video" / "b.mp4") << "x";
        support::adminExec("UPDATE antrian_orq.t_data SET uker='ORQ KCP Sukamaju', almt='Jl. Merdeka 1', tlp='021-555'");
        // Announced today by two counters (CS A the later), one of yesterday,
        // and waiting tickets, which the start-up does not count.
        support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, nama, ket, ket_cs, ke, lm) VALUES "
                           "('2026-12-17', 12, 'Teller', 'Teller 2', '2', '2', '2', 10), "
                           "('2026-12-17', 805, 'CS', 'CS A', '2', '2', 'A', 11), "
                           "('2026-12-16', 40, 'Teller', 'Teller 4', '2', '2', '4', 99), "
                           "('2026-12-17', 13, 'Teller', NULL, '0', '2', '0', NULL)");
    }
};

struct Board {
    const char* form;
    int left; // twips
    const char* list; // the two rows the start-up's list shows
};

const Board kBoards[] = {
    {"TestDesignNoKursNew_1920_1080", 15615, "CS - A|805|Teller - 2|012"},
    {"TestDesignNoKursNew", 15615, "CS - A|805|Teller - 2|012"},
    {"TestDesignNoKurs1024", 15615, "CS - A|805|Teller - 2|012"},
    // The older board's list names each counter's category and its greatest
    // number of today.
    {"TestDesignNoKurs", 20360, "CS - A|805|Teller - 2|012"},
};

std::string listOf(const boards::BoardForm& f)
{
    return f.text("CS", 0).toStdString() + "|" + f.text("CS1", 0).toStdString() + "|" + f.text("CS", 1).toStdString() +
           "|" + f.text("CS1", 1).toStdString();
}

} // namespace

TEST_F(VideoStartupTest, EachVideoBoardStandsAtItsPlaceWithIdentityListAndVideo)
{
    // The video boards read no logo: unreadable logo files change nothing.
    for (const char* logo : {"image/logo.png", "Image/Copy of logo.png"}) {
        fs::create_directories((folder / logo).parent_path());
        std::ofstream(folder / logo) << "not a picture";
    }
    for (const Board& b : kBoards) {
        SCOPED_TRACE(b.form);
        auto& f = board(b.form);
        EXPECT_EQ(f.pos(), QPoint(b.left / 15, 0));
        EXPECT_EQ(label(f, "tt1"), "ORQ KCP Sukamaju");
        EXPECT_EQ(label(f, "tt3"), "021-555");
        EXPECT_EQ(marqueeText(f).rfind("SELAMAT DATANG DI ORQ KCP SUKAMAJU, ", 0), 0u) << marqueeText(f);
        EXPECT_EQ(listOf(f), b.list);
        EXPECT_EQ(label(f, "CS", 2), "-");
        EXPECT_EQ(playing(f), "b.mp4");
        EXPECT_TRUE(f.timerEnabled("Timer1"));
        EXPECT_FALSE(f.isControlVisible("PicError"));
        // The waiting counts wait for the first tick.
        if (f.hasControl("LblWaiting")) {
            EXPECT_EQ(label(f, "LblWaiting"), "Antrian Menunggu (CS : 0, Teller : 0)");
        }
        boards::forms().unload(b.form);
    }
    // The running-text slots exist after any of them.
    EXPECT_EQ(support::rows("SELECT COUNT(*) FROM antrian_orq.t_text"), "3");
}

TEST_F(VideoStartupTest, AFailingListEndsTheStartUpThereAndTheOlderBoardLosesItsIdentity)
{
    // A queue table without the ordering column: every list query fails.
    support::adminExec("ALTER TABLE antrian_orq.t_antri DROP COLUMN lm");
    for (const Board& b : kBoards) {
        SCOPED_TRACE(b.form);
        auto& f = board(b.form);
        EXPECT_EQ(f.pos(), QPoint(b.left / 15, 0)); // placed before the list
        EXPECT_EQ(label(f, "CS", 0), "-");
        EXPECT_EQ(playing(f), ""); // the video step stays undone
        const bool identityLast = std::string(b.form) == "TestDesignNoKurs";
        EXPECT_EQ(label(f, "tt1"), identityLast ? "" : "ORQ KCP Sukamaju");
        EXPECT_FALSE(f.isControlVisible("PicError")); // not a damaged table
        EXPECT_TRUE(f.timerEnabled("Timer1"));
        boards::forms().unload(b.form);
    }
}

TEST_F(VideoStartupTest, ADamagedQueueTableEntersRepairModeAndTheVideoStaysUndone)
{
    support::damageQueueTable();

    auto& f = board("TestDesignNoKursNew");
    EXPECT_TRUE(f.isControlVisible("PicError"));
    EXPECT_FALSE(f.timerEnabled("Timer1"));
    EXPECT_TRUE(f.timerEnabled("Timer5"));
    EXPECT_EQ(playing(f), "");
    EXPECT_EQ(label(f, "tt1"), "ORQ KCP Sukamaju"); // the step before it is done
}

TEST_F(VideoStartupTest, ASecondCopyEndsBeforeTheBoardIsShown)
{
    copies->others = true;
    for (const Board& b : kBoards)
        EXPECT_THROW(board(b.form), support::ProgramEnded) << b.form;
}
