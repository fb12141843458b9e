// The forms that nothing shows: FRepair's button, FDownload's place and
// running text, Fcetak's barcode bench, and FCekResolusi with the older board
// selector.
#include "app_test.h"

#include "app/unshown_forms.h"
#include "boards/variants.h"
#include "platform/os/clock.h"
#include "platform/ui/messagebox.h"
#include "platform/val.h"
#include "settings/config.h"
#include "startup/backup.h"
#include "startup/entry.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"
#include "support/platform_doubles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using support::ProgramEnded;
using Events = std::vector<std::string>;

// Going through platform::val and then an int cast drops any fraction; it reads Label1, whose text
// is a whole number of twips.
int leadingNumberOf(const QString& text) { return static_cast<int>(platform::val(text.toStdString())); }

// Fixture of the whole suite: the member fakes stand in for display modes and clock, handlers
// attached by the tests write into events, and the checks read that log together with the
// database, the launcher double and the backup folder.
struct UnshownFormsTest : ::testing::Test {
    // The form handlers are attached after the reset, an order the case loop further down repeats
    // for each of its cases.
    void SetUp() override
    {
        support::application();
        support::freshDatabase();
        apptest::resetForms();
        app::attachUnshownForms(boards::forms());
        // These are the three sizes that the selector's boards ask for, so each board finds a mode
        // of its own size.
        modes->available = {{1024, 768, 32, 1}, {1366, 768, 32, 2}, {1920, 1080, 32, 3}};
        // The folder outlives a single test and the clock is fixed, so a file left by an earlier
        // test would have the same name and make backupTaken() true.
        fs::remove_all(backupFolder());
    }
    // Handlers attached by the tests capture the fixture, so the forms are reset here, while its
    // members still exist.
    void TearDown() override
    {
        apptest::resetForms();
        startup::resetRunState();
    }
    static fs::path backupFolder() { return settings::config().backupFolder; }
    // Looks for the file of the fake clock's date, not today's, so a backup is found only if it
    // was named after that same date.
    bool backupTaken() { return fs::exists(startup::backupFileFor(clock->now().date())); }
    static std::string one(const std::string& sql) { return support::adminQuery(sql).text(std::size_t{0}); }
    // Com_repair counts REPAIR TABLE statements, not tables, over the whole server since its
    // start. Tests therefore compare two readings, and GLOBAL is needed to see repairs run on a
    // connection other than this one. Column 0 of the reply is the variable's name, column 1 its
    // value.
    static long repairsSoFar()
    {
        return std::stol(support::adminQuery("SHOW GLOBAL STATUS LIKE 'Com_repair'").text(std::size_t{1}));
    }
    // Keeps only the file name of each argv[0], so the checks do not depend on the folder a
    // program is started from; an empty argv would throw at at(0).
    std::vector<std::string> startedPrograms()
    {
        std::vector<std::string> out;
        for (const auto& argv : doubles.launcher->started)
            out.push_back(fs::path(argv.at(0)).filename().string());
        return out;
    }
    // Every board the older selector may show records its show and closes at
    // once, as if its operator had left it without ending the program.
    void recordShows()
    {
        // The boards to be closed are recorded along with those that can be chosen, so showing a
        // wrong one also lands in events.
        std::vector<std::string> boards = boards::olderSelectorUnloads();
        for (const auto& b : app::cekResolusiBoards())
            boards.emplace_back(b.form);
        for (const auto& name : boards)
            boards::forms().attach(name, "Form_Load", [this](boards::BoardForm& f) {
                events.push_back("show " + f.formName());
                boards::forms().unload(f.formName());
            });
    }
    // Opens a board whose unload the selector should (or should not) make.
    void openWatched(const std::string& name)
    {
        // The board is loaded before the handler is attached, and only its unload is logged; its
        // own loading leaves nothing in events.
        apptest::load(name);
        boards::forms().attach(name, "Form_Unload",
                               [this](boards::BoardForm& f) { events.push_back("unload " + f.formName()); });
    }
    // Loads FCekResolusi and runs its resize; true when the program ended.
    bool resize(boards::BoardForm& f)
    {
        // In the tests the end of the program arrives as a ProgramEnded exception that unwinds out
        // of the Form_Resize handler, so lines after the raise run only when the selector returned
        // normally.
        try {
            f.raise("Form_Resize");
            return false;
        } catch (const ProgramEnded& e) {
            EXPECT_EQ(e.exitCode, 0);
            return true;
        }
    }

    support::Doubles doubles;
    std::shared_ptr<support::FakeDisplayModes> modes = std::make_shared<support::FakeDisplayModes>();
    // Must stay below modes: members are built in declaration order, and this one is given that
    // pointer.
    support::Installed<platform::os::DisplayModes> installedModes{platform::os::setDisplayModes, modes};
    std::shared_ptr<platform::os::FixedClock> clock =
        std::make_shared<platform::os::FixedClock>(QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
    support::Installed<platform::os::Clock> installedClock{platform::os::setClock, clock};
    // One log for shows and unloads, so comparing it with an expected list checks their order as
    // well.
    Events events;
};

// The flag is set to 1 first, so the 0 read at the end can only come from the button. The two
// repairs are counted as a difference, and the wait of 2000 is only recorded by the sleeper
// double.
TEST_F(UnshownFormsTest, RepairButtonRepairsBothTablesAndClearsTheFlag)
{
    support::adminExec("UPDATE antrian_orq.cek_error SET jmlh_error='1'");
    boards::BoardForm& f = apptest::load("FRepair");
    EXPECT_EQ(f.windowTitle(), "Repair Database");
    const long before = repairsSoFar();
    auto* button = f.controlAs<QPushButton>("Command1");
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(repairsSoFar() - before, 2);
    EXPECT_EQ(doubles.sleeper->waits, std::vector<int>{2000});
    EXPECT_EQ(one("SELECT jmlh_error FROM antrian_orq.cek_error"), "0");
    ASSERT_EQ(doubles.boxes->shown.size(), 1u);
    EXPECT_EQ(doubles.boxes->shown[0].text, "Database Sudah Di Repair");
    EXPECT_EQ(doubles.boxes->shown[0].title, platform::ui::kApplicationTitle);
    EXPECT_EQ(doubles.boxes->shown[0].icon, platform::ui::Icon::Information);
}

TEST_F(UnshownFormsTest, BarcodeBenchRedrawsOnEveryChangeAndItsButtonOnlyCopies)
{
    boards::BoardForm& f = apptest::load("Fcetak");
    EXPECT_EQ(f.windowTitle(), "Form1");
    EXPECT_EQ(f.text("Label1"), "Type Text Here :");
    EXPECT_EQ(f.text("Label2"), "Barcode : ");
    EXPECT_EQ(f.text("Command1"), "Copy to Clipboard");
    auto* picture = f.controlAs<platform::ui::PictureBox>("Picture1");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->backColor(), QColor(Qt::white));
    ASSERT_EQ(picture->height(), 100); // a narrow width of 2 pixels

    // Typed, a character at a time: each change redraws the whole text.
    auto* text1 = f.controlAs<platform::ui::TextBox>("Text1");
    ASSERT_NE(text1, nullptr);
    const std::pair<int, int> keys[] = {{Qt::Key_A, 'a'}, {Qt::Key_B, 'b'}, {Qt::Key_NumberSign, '#'}, {Qt::Key_1, '1'}};
    std::vector<int> widths;
    for (const auto& [key, character] : keys) {
        // The typed character comes from the event's text. sendEvent delivers before it returns,
        // so the width read next already belongs to the redrawn barcode, and the event may live on
        // the stack.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(character)));
        QCoreApplication::sendEvent(text1, &press);
        widths.push_back(picture->width());
    }
    // The text box keeps what was typed, lower case and "#" included; skipping a character affects
    // only the drawing.
    EXPECT_EQ(text1->text(), "ab#1");
    // A, AB, AB (the "#" is skipped), AB1.
    EXPECT_EQ(widths, (std::vector<int>{3 * 26 + 4, 4 * 26 + 4, 4 * 26 + 4, 5 * 26 + 4}));
    // QImage copies share their pixels until one is written to, so this snapshot survives the
    // clearing and redrawing below and can be compared with later drawings.
    const QImage drawn = picture->image();
    EXPECT_NE(drawn.pixel(3, 0), qRgb(255, 255, 255)) << "the start character's first bar";

    // Emptied: the box is cleared and keeps the barcode's size; typed again,
    // the barcode is back.
    f.setText("Text1", "");
    EXPECT_EQ(picture->width(), 5 * 26 + 4);
    EXPECT_EQ(picture->image().pixel(3, 0), qRgb(255, 255, 255));
    f.setText("Text1", "ab#1");
    EXPECT_EQ(picture->image(), drawn);

    // Text is put there first, so finding an image afterwards shows that the button replaced the
    // contents.
    QGuiApplication::clipboard()->setText("before");
    auto* button = f.controlAs<QPushButton>("Command1");
    ASSERT_NE(button, nullptr);
    button->click();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasImage());
    // Images in different pixel formats do not compare equal, so the clipboard's copy is brought
    // to RGB32 before the comparison.
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), drawn);
    EXPECT_TRUE(doubles.boxes->shown.empty());
    EXPECT_TRUE(boards::forms().isLoaded("Fcetak")) << "the copy is all the button does";

}

TEST_F(UnshownFormsTest, DownloadNoticeLoadsOnTheHallMonitorWithItsGreenRunningText)
{
    boards::BoardForm& f = apptest::load("FDownload");
    // The place is given in twips, 15 to a pixel; the integer division turns 20360 / 15 into 1357.
    EXPECT_EQ(f.pos(), QPoint(20360 / 15, 0));
    platform::com::Control* m = f.marquee("AXMarquee1");
    ASSERT_NE(m, nullptr) << "Marquee.AXMarquee did not load";
    EXPECT_EQ(m->widget(), f.control("AXMarquee1"));
    EXPECT_EQ(m->property("Text"), "ORQVISION SUDAH TERUPDATE");
    EXPECT_EQ(m->property("Scrolling"), "True");
    EXPECT_EQ(m->property("ForeColor"), "1"); // green
    EXPECT_EQ(f.windowGeometry("AXMarquee1").height(), 36);
    EXPECT_EQ(f.marquee(), nullptr) << "the notice has no AXMarquee2";
}

TEST_F(UnshownFormsTest, CekResolusiLoadsMaximisedWithItsDesignCaptions)
{
    boards::BoardForm& f = apptest::load("FCekResolusi");
    EXPECT_EQ(f.windowTitle(), "Cek Resolusi");
    EXPECT_EQ(f.text("Label1"), "0");
    EXPECT_EQ(f.text("Label2"), "Testing Resolution");
    EXPECT_TRUE(f.windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(events.empty());
    // The flag still holds its seeded 1; it is the resize handler that sets it to 0, as the next
    // test checks.
    EXPECT_EQ(one("SELECT otomatis FROM antrian_orq.t_resolusi"), "1") << "loading alone selects nothing";
}

TEST_F(UnshownFormsTest, OlderSelectorShowsTheBoardOfItsOwnCodeTable)
{
    struct Case {
        // Pasted into the INSERT as it stands, so "NULL" stores an SQL NULL in an existing row,
        // which ends the program, while nullptr inserts no row and still gets a board.
        const char* bungax; // nullptr: t_display has no row
        const char* shown;  // nullptr: the program ends
        // False only for the missing row: there a board is shown without a backup, and FDisplay2
        // is left open.
        bool backup;
    } cases[] = {
        {"1", "TestDesign", true},
        {"2", "FResolusi1024", true},
        {"3", "FDisplayAjaNew", true},
        {"5", "TestDesignCS", true},
        {"10", "TestDesignNoKursNew_1920_1080", true},
        {nullptr, "TestDesignNoKurs1024", false},
        {"8", nullptr, true},
        {"12", nullptr, true},
        {"0", nullptr, true},
        {"NULL", nullptr, true},
    };
    // SetUp runs once for the whole test, so each case has to restore forms, logs, backup folder
    // and tables itself. The flags are seeded with the opposite of what is expected, 0 for
    // jmlh_error and 1 for otomatis, so that a change is visible.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bungax ? c.bungax : "no row");
        apptest::resetForms();
        app::attachUnshownForms(boards::forms());
        events.clear();
        doubles.launcher->started.clear();
        fs::remove_all(backupFolder());
        support::adminExec("UPDATE antrian_orq.cek_error SET jmlh_error='0'");
        support::adminExec("UPDATE antrian_orq.t_resolusi SET otomatis='1'");
        support::adminExec("DELETE FROM antrian_orq.t_display");
        if (c.bungax)
            support::adminExec(std::string("INSERT INTO antrian_orq.t_display VALUES(") + c.bungax + ",1,0)");
        // FDisplay2 is on the selector's list of boards to close; FQuickService is not.
        openWatched("FDisplay2");
        openWatched("FQuickService");
        // Has to follow openWatched: FDisplay2 is among the boards recorded here, and with this
        // handler in place it would close as soon as it loaded.
        recordShows();

        boards::BoardForm& f = apptest::load("FCekResolusi");
        // Turns null if the form object is destroyed. The selector unloads its own form after a
        // show, so the check below must pass before the label and position are read.
        QPointer<boards::BoardForm> form(&f);
        f.resize(400, 120);
        const long repairs = repairsSoFar();
        const bool ended = resize(f);

        EXPECT_EQ(repairsSoFar() - repairs, 2);
        EXPECT_EQ(one("SELECT jmlh_error FROM antrian_orq.cek_error"), "1");
        EXPECT_EQ(one("SELECT otomatis FROM antrian_orq.t_resolusi"), "0");
        // The seeded switch flag is cleared before it is read: no mode changes.
        EXPECT_TRUE(modes->changes.empty());
        EXPECT_EQ(backupTaken(), c.backup);
        ASSERT_TRUE(form);
        // The window's outer width (its frame included) in twips.
        EXPECT_GE(form->frameGeometry().width(), 400);
        // With no frame, the 400 pixels set above would give 400 * 15 = 6000.
        EXPECT_EQ(form->text("Label1"), QString::number(form->frameGeometry().width() * 15));
        EXPECT_LE(form->x() + form->frameGeometry().width(), 0) << "moved off the screen";
        EXPECT_TRUE(boards::forms().isLoaded("FQuickService"));
        // When the program ends, the repairs, the flags and the backup are already done, but no
        // board has been closed or shown and "setting" has not been started.
        if (!c.shown) {
            EXPECT_TRUE(ended);
            EXPECT_TRUE(events.empty()) << events.size();
            EXPECT_TRUE(startedPrograms().empty());
            EXPECT_TRUE(boards::forms().isLoaded("FCekResolusi"));
            continue;
        }
        EXPECT_FALSE(ended);
        const Events want = c.bungax ? Events{"unload FDisplay2", std::string("show ") + c.shown}
                                     : Events{std::string("show ") + c.shown};
        EXPECT_EQ(events, want);
        EXPECT_EQ(startedPrograms(), std::vector<std::string>{"setting"});
        EXPECT_FALSE(boards::forms().isLoaded("FCekResolusi"));
    }
}

TEST_F(UnshownFormsTest, OlderSelectorSwitchesModeOnlyOutsideTheLayoutsWidthRange)
{
    struct Case {
        int code;
        const char* form;
        int width, height;
        // Widths inside need no mode switch, those outside do. The values sit on the edges: for
        // code 1, 20000 and 20610 are still inside, 19999 and 20611 are not, and a window of 1366
        // pixels gives 1366 * 15 = 20490.
        std::vector<double> inside, outside; // Label1 widths in twips
    } cases[] = {
        {1, "TestDesign", 1366, 768, {20000, 20490, 20610}, {19999, 20611, 15360}},
        {2, "FResolusi1024", 1024, 768, {1000, 1024, 1030}, {999, 1031, 15360}},
        {3, "FDisplayAjaNew", 1366, 768, {20000, 20490, 28800}, {19999, 15360}},
        {4, "FAntrianRes1024_768", 1024, 768, {1000, 1030}, {999, 15360}},
        {5, "TestDesignCS", 1366, 768, {20000, 28800}, {19999}},
        {6, "TestDesignNoKursNew", 1366, 768, {20490}, {15360}},
        {7, "TestDesignNoKurs1024", 1024, 768, {1030}, {1031, 0}},
        {10, "TestDesignNoKursNew_1920_1080", 1920, 1080, {28800, 40000}, {28799, 20490}},
    };
    // Fails when a board is added to the selector's table without a case here.
    ASSERT_EQ(app::cekResolusiBoards().size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const app::CekResolusiBoard* b = app::cekResolusiBoard(c.code);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->form, c.form);
        EXPECT_EQ(b->width, c.width);
        EXPECT_EQ(b->height, c.height);
        for (double w : c.inside)
            EXPECT_FALSE(app::needsModeSwitch(*b, w)) << w;
        for (double w : c.outside)
            EXPECT_TRUE(app::needsModeSwitch(*b, w)) << w;
    }
    // Codes without a board give a null pointer, so a caller has to test the result before using
    // it; 0, 8 and 12 are among the codes that end the program in the test above.
    for (int code : {0, 8, 9, 11, 12, 13})
        EXPECT_EQ(app::cekResolusiBoard(code), nullptr) << code;
}

TEST_F(UnshownFormsTest, AResizeDuringTheShowDoesNotStartASecondSelector)
{
    support::adminExec("UPDATE antrian_orq.t_display SET bungax=1");
    // Runs inside the outer Form_Resize, while FCekResolusi is still loaded and waiting for the
    // board to close, which is how the handler comes to be entered a second time.
    boards::forms().attach("TestDesign", "Form_Load", [this](boards::BoardForm& board) {
        events.push_back("show TestDesign");
        boards::BoardForm* cek = boards::forms().find("FCekResolusi");
        // ASSERT_NE returns from the lambda only, not from the test.
        ASSERT_NE(cek, nullptr);
        // A second selector would end the program here instead of waiting.
        support::adminExec("UPDATE antrian_orq.t_display SET bungax=0");
        cek->resize(500, 120);
        cek->raise("Form_Resize");
        // Label1 holds the outer width, so the frame is taken off again: whatever its size, 500
        // pixels leave 500 * 15 = 7500.
        const int frame = cek->frameGeometry().width() - cek->width();
        events.push_back("Label1 " + std::to_string(leadingNumberOf(cek->text("Label1")) - frame * 15));
        // Closing the board ends the outer selector's wait and lets it finish.
        boards::forms().unload(board.formName());
    });
    boards::BoardForm& f = apptest::load("FCekResolusi");
    EXPECT_FALSE(resize(f));
    EXPECT_EQ(events, (Events{"show TestDesign", "Label1 7500"})) << "the inner resize only records the width";
    // A single start of "setting" confirms that only one selector ran to its end.
    EXPECT_EQ(startedPrograms(), std::vector<std::string>{"setting"});
}

} // namespace
