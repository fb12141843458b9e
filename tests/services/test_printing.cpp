/*
 * Turns rows of the tprint table into PDF tickets by calling services::Cetak_Antrian, then checks
 * the PDF text, the rows left over, the message boxes and stderr. The fixture gives each test a
 * fresh database, its own PDF folder and a fixed clock, and tick() plays the part of one timer
 * beat. Failures come from a printer that does not exist or from a trigger that makes deletes from
 * tprint fail. newPdfs() returns only files it has not returned before, so a request that is
 * removed without being printed again shows as an empty list. The last two tests call the text
 * functions directly, without database or fixture.
 */
#include "platform/db/db.h"
#include "platform/os/clock.h"
#include "platform/print/printer.h"
#include "services/printing.h"
#include "settings/config.h"
#include "startup/boardscreens.h"
#include "startup/entry.h"
#include "support/app.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"
#include "support/pdf.h"
#include "support/platform_doubles.h"
#include "support/relay.h"
#include "support/text.h"

#include <QDir>
#include <QPainter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <set>

namespace {

using platform::ui::Icon;

const services::BranchHeader kHeader{"Kantor Cabang Sudirman", "telp. (021) 555-0101"};

using support::joined;
using support::pdfLines;

// The members are new for each test, but the settings, the run state and the printing state are
// global and outlive it. SetUp and TearDown therefore set or clear them.
struct PrintTest : ::testing::Test {
    void SetUp() override
    {
        support::application();
        support::freshDatabase();
        // The service remembers a printed request from tick to tick, as the tests with failing
        // deletes show. Without a reset, one test's leftovers could change what the next one
        // prints.
        services::resetPrintingState();
        ASSERT_TRUE(pdfs.isValid());
        // A folder set here sends tickets to PDF files; tests that want the printer path empty
        // this setting.
        settings::config().pdfFolder = pdfs.path().toStdString();
        // A small black-and-white logo for the ticket's corner.
        QImage logo(117, 110, QImage::Format_Mono);
        // A new QImage holds undefined pixels, so it is filled with white before the disc is
        // drawn.
        logo.fill(1);
        {
            // The block ends the painter before the image is saved.
            QPainter p(&logo);
            p.setBrush(Qt::black);
            p.drawEllipse(10, 8, 96, 94);
        }
        // This path lies beside the temporary folder, not in it, so the folder's own clean-up does
        // not remove the file; TearDown does. The process id keeps parallel runs apart.
        const QString logoPath = pdfs.path() + "/../ticket-logo-" + QString::number(getpid()) + ".png";
        logo.save(logoPath);
        // Kept apart from the setting because tests point ticketLogo elsewhere, and TearDown must
        // still find the file.
        logoFile = logoPath;
        settings::config().ticketLogo = logoPath.toStdString();
    }
    void TearDown() override
    {
        QFile::remove(logoFile);
        settings::config().programFolder.clear();
        startup::resetRunState();
    }

    static std::string rows(const std::string& sql) { return support::rows(sql); }
    // Gives the requests still waiting as kd, loket and no, ordered by number; an empty text means
    // that all were removed.
    static std::string printQueue() { return rows("SELECT kd, loket, no FROM antrian_orq.tprint ORDER BY no, loket"); }
    // Replaces the whole queue. The text is a list of SQL tuples, such as (12,'Teller',12), and an
    // empty text leaves the queue empty.
    static void queueRequests(const std::string& values)
    {
        support::adminExec("DELETE FROM antrian_orq.tprint");
        if (!values.empty())
            support::adminExec("INSERT INTO antrian_orq.tprint VALUES " + values);
    }
    // Makes the next `times` deletes from tprint fail with a server error.
    static void failDeletes(int times, int errorNumber)
    {
        support::adminExec("CREATE TABLE IF NOT EXISTS antrian_orq.fail_ctl (n INT) ENGINE=MyISAM");
        support::adminExec("DELETE FROM antrian_orq.fail_ctl");
        // The trigger counts this number down before it raises the error. With 2, the first two
        // deletes fail and the third goes through; at 0 the trigger lets rows go.
        support::adminExec("INSERT INTO antrian_orq.fail_ctl VALUES (" + std::to_string(times) + ")");
        // Makes repeated calls possible: the trigger carries the error number in its body, so a
        // new number needs a new trigger.
        support::adminExec("DROP TRIGGER IF EXISTS antrian_orq.tprint_fails");
        // The counter table is not transactional: its count survives the failed
        // delete. The compound body goes through the command-line client: the
        // ODBC driver splits statements at their semicolons.
        clientExec("CREATE TRIGGER antrian_orq.tprint_fails BEFORE DELETE ON antrian_orq.tprint FOR EACH ROW "
                           "BEGIN IF (SELECT n FROM antrian_orq.fail_ctl) > 0 THEN "
                           "UPDATE antrian_orq.fail_ctl SET n = n - 1; "
                           "SIGNAL SQLSTATE 'HY000' SET MYSQL_ERRNO = " +
                           std::to_string(errorNumber) +
                           ", MESSAGE_TEXT = 'Table ''tprint'' is marked as crashed and should be repaired'; "
                           "END IF; END");
    }

    static void clientExec(const std::string& sql)
    {
        const QString cs = QString::fromStdString(support::adminConnectionString());
        // Takes the text between the key and the next semicolon of the ODBC connection string, so
        // the client logs in as the same user.
        auto field = [&](const char* key) {
            const QRegularExpression re(QString(key) + "=([^;]*);");
            return re.match(cs).captured(1);
        };
        QProcess p;
        // The option --no-defaults must come first. It keeps the option files of the machine from
        // changing how the client connects.
        p.start("mariadb", {"--no-defaults", "--socket=" + QString::fromStdString(support::server().socket),
                            "--user=" + field("UID"), "--password=" + field("PWD")});
        // With // as delimiter, the semicolons inside the trigger body no longer end the
        // statement.
        p.write(("DELIMITER //\n" + sql + "//\n").c_str());
        // The client reads statements until its input ends. Without this it would wait for more
        // and the limit below would run out.
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(20000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    // The PDFs written since the last call, by name.
    std::vector<QString> newPdfs()
    {
        std::vector<QString> out;
        // Inserting into seen succeeds just once for a name, which is what makes a file new.
        // Sorting by name gives a fixed order when several are found.
        for (const QString& name : QDir(pdfs.path()).entryList({"*.pdf"}, QDir::Files, QDir::Name))
            if (seen.insert(name).second)
                out.push_back(pdfs.path() + "/" + name);
        return out;
    }

    void tick() { services::Cetak_Antrian(kHeader); }

    support::Doubles doubles;
    // The fixed time is Tuesday, 5 March 2024, 09:07:03. Tickets print it, and the waiting count
    // takes the t_antri rows of that day.
    std::shared_ptr<platform::os::FixedClock> clock =
        std::make_shared<platform::os::FixedClock>(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
    support::Installed<platform::os::Clock> installedClock{platform::os::setClock, clock};
    // The board codes the ticket header is printed for.
    support::Installed<startup::BoardScreens> installedScreens{startup::setBoardScreens,
                                                               std::make_shared<support::RecordingScreens>()};
    QTemporaryDir pdfs;
    QString logoFile;
    std::set<QString> seen;
};

TEST_F(PrintTest, EachRequestPrintsItsTicket)
{
    // Teller and CS get the letter A or B only when quickx is 1, while QTeller and QCS carry C or
    // D at any setting. Numbers are padded to three digits and the category is matched without
    // regard to case, so 3 for teller prints as A003.
    struct Case {
        const char* request;  // a tprint row
        // The waiting count takes rows of the same day and loket with ket 0, then subtracts one
        // for the ticket itself. Tickets 12, 13 and 14 give 3 - 1 = 2. When the only row has ket
        // 1, the result is 0 - 1 = -1. Rows of yesterday, of another loket or with ket 2 do not
        // count.
        const char* queue;    // t_antri rows (tgl, no_antri, loket, ket)
        int quickx;
        std::vector<std::string> shows;
        // Needed because texts are searched as parts: 012 is also found inside A012, so only the
        // absence of A012 proves that no letter was printed.
        std::vector<std::string> hides;
    } cases[] = {
        {"(12,'Teller',12)", "", 0, {"012", "Teller", "KANTOR CABANG SUDIRMAN", "TELP. (021) 555-0101"}, {"A012"}},
        {"(12,'Teller',12)", "", 1, {"A012", "Teller"}, {}},
        {"(800,'CS',800)", "", 0, {"800", "Customer Service"}, {"B800"}},
        {"(800,'CS',800)", "", 1, {"B800", "Customer Service"}, {}},
        {"(5,'QTeller',5)", "", 0, {"C005", "Quick Teller"}, {}},
        {"(5,'QTeller',5)", "", 2, {"C005", "Quick Teller"}, {}},
        {"(7,'QCS',7)", "", 1, {"D007", "Quick Customer Service"}, {}},
        {"(7,'QCS',7)", "", 0, {"D007", "Quick Customer Service"}, {}},
        {"(1234,'Teller',1234)", "", 0, {"1234", "Teller"}, {"01234"}},
        {"(3,'teller',3)", "", 1, {"A003", "Teller"}, {}},
        {"(801,'cs',801)", "", 0, {"801", "Customer Service"}, {}},
        {"(5,'Loket9',5)", "", 1, {"005"}, {"Teller", "Customer", "Quick", "A005"}},
        {"(14,'Teller',14)",
         "('2024-03-05',12,'Teller','0'),('2024-03-05',13,'Teller','0'),('2024-03-05',14,'Teller','0')", 0,
         {"Yang Sedang Menunggu : 2 Orang"}, {}},
        {"(14,'Teller',14)", "('2024-03-05',14,'Teller','1')", 0, {"Yang Sedang Menunggu : -1 Orang"}, {}},
        {"(14,'Teller',14)",
         "('2024-03-05',14,'Teller','0'),('2024-03-05',800,'CS','0'),('2024-03-04',3,'Teller','0'),"
         "('2024-03-05',9,'QTeller','0'),('2024-03-05',10,'Teller','2')",
         0, {"Yang Sedang Menunggu : 0 Orang"}, {}},
        {"(6,'QCS',6)", "('2024-03-05',4,'QCS','0'),('2024-03-05',6,'QCS','0')", 0,
         {"Yang Sedang Menunggu : 1 Orang"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.request) + " quickx " + std::to_string(c.quickx) + " " + c.queue);
        queueRequests(c.request);
        support::adminExec("DELETE FROM antrian_orq.t_antri");
        // A case without tickets skips the insert, since a VALUES with nothing after it is a
        // syntax error.
        if (*c.queue)
            support::adminExec(std::string("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, ket) VALUES ") +
                               c.queue);
        support::adminExec("UPDATE antrian_orq.t_display SET quickx=" + std::to_string(c.quickx));
        tick();
        const auto files = newPdfs();
        // Stops the test when there is no file, because the next line reads the first one.
        ASSERT_EQ(files.size(), 1u);
        const std::string text = joined(pdfLines(files[0]));
        for (const auto& s : c.shows)
            EXPECT_NE(text.find(s), std::string::npos) << s << " missing in\n" << text;
        for (const auto& s : c.hides)
            EXPECT_EQ(text.find(s), std::string::npos) << s << " shown in\n" << text;
        EXPECT_EQ(printQueue(), "");
        EXPECT_TRUE(doubles.boxes->shown.empty());
    }
}

TEST_F(PrintTest, WithoutItsLogoATicketPrintsAndSaysSoOnce)
{
    const std::string missing = pdfs.path().toStdString() + "/no-logo.png";
    settings::config().ticketLogo = missing;
    testing::internal::CaptureStderr();
    // Two requests and two ticks, since one tick prints one ticket. The complaint about the logo
    // must come with the first ticket and not with the second.
    queueRequests("(1,'Teller',1),(2,'Teller',2)");
    tick();
    tick();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(newPdfs().size(), 2u);
    const std::string line = "Display: ticket logo \"" + missing + "\" cannot be read; tickets print without a logo\n";
    ASSERT_NE(err.find(line), std::string::npos) << err;
    // Searches again from one character past the first hit, so a second copy of the line would be
    // found.
    EXPECT_EQ(err.find(line, err.find(line) + 1), std::string::npos) << "said once: " << err;
}

// A program folder copied from a Windows PC holds IMAGE/LOGO_TIKET.PNG: the
// default logo is that one.
TEST_F(PrintTest, TheDefaultLogoIsFoundWhateverTheCaseOfItsFolderAndName)
{
    QTemporaryDir program;
    ASSERT_TRUE(QDir(program.path()).mkpath("IMAGE"));
    ASSERT_TRUE(QFile::copy(logoFile, program.path() + "/IMAGE/LOGO_TIKET.PNG"));
    // With no logo configured, the service falls back on the one in the program folder, which is
    // set on the next line.
    settings::config().ticketLogo.clear();
    settings::config().programFolder = program.path().toStdString();
    testing::internal::CaptureStderr();
    queueRequests("(1,'Teller',1)");
    tick();
    const std::string err = testing::internal::GetCapturedStderr();
    const auto files = newPdfs();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(err.find("ticket logo"), std::string::npos) << err;
    // 117x110 is the size of the fixture's logo, so the file under the upper-case name was really
    // found and embedded. A missing complaint alone would not prove that.
    EXPECT_EQ(support::pdfImages(files[0]), std::vector<std::string>{"117x110"});
}

TEST_F(PrintTest, AnEmptyQueuePrintsNothing)
{
    queueRequests("");
    tick();
    EXPECT_TRUE(newPdfs().empty());
    EXPECT_TRUE(doubles.boxes->shown.empty());
}

TEST_F(PrintTest, OneTicketInFull)
{
    support::adminExec("UPDATE antrian_orq.t_display SET quickx=1");
    support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, ket) VALUES "
                       "('2024-03-05',12,'Teller','0'),('2024-03-05',13,'Teller','0'),('2024-03-05',14,'Teller','0')");
    queueRequests("(14,'Teller',14)");
    tick();
    const auto files = newPdfs();
    ASSERT_EQ(files.size(), 1u);
    const std::vector<std::string> expected = {
        "SELAMAT DATANG DI", "KANTOR CABANG SUDIRMAN", "TELP. (021) 555-0101",
        "Selasa, 05-Mar-2024", "09:07:03", "No. Antrian Anda :", "A014",
        "Teller", "Yang Sedang Menunggu : 2 Orang", "Melayani Dengan Sepenuh Hati",
    };
    // Compares the whole ticket in order, so an extra, missing or moved line fails. The logo is a
    // picture and leaves no line here.
    EXPECT_EQ(pdfLines(files[0]), expected);
    // Date and time share one line, ten blanks apart.
    QProcess layoutText;
    layoutText.start("pdftotext", {"-layout", files[0], "-"});
    ASSERT_TRUE(layoutText.waitForFinished(20000));
    const QString laidOut = QString::fromUtf8(layoutText.readAllStandardOutput());
    // The layout mode turns distances on the page into blanks, so the pattern asks for at least
    // four and not for exactly ten.
    EXPECT_TRUE(laidOut.contains(QRegularExpression("Selasa, 05-Mar-2024 {4,}09:07:03"))) << laidOut.toStdString();

    // One narrow page: 3045 x 4325 twips (Qt writes the page box in whole points).
    QProcess info;
    info.start("pdfinfo", {files[0]});
    ASSERT_TRUE(info.waitForFinished(20000));
    const QString meta = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(meta.contains(QRegularExpression("Pages:\\s+1\\n"))) << meta.toStdString();
    // A twip is a twentieth of a point: 3045 / 20 = 152.25 and 4325 / 20 = 216.25. The pattern
    // accepts the sizes with or without a fraction.
    EXPECT_TRUE(meta.contains(QRegularExpression("Page size:\\s+152(\\.\\d+)? x 216(\\.\\d+)? pts"))) << meta.toStdString();

    // The printed page as a picture, kept beside the test for a look.
    const QString shots = QString::fromStdString(platform::os::executableFolder()) + "/test-pictures";
    QDir().mkpath(shots);
    QFile::remove(shots + "/ticket-pdf-1.png");
    QProcess render;
    // With -singlefile the tool adds no page number to the name, so the picture can be opened as
    // ticket-pdf.png below.
    render.start("pdftoppm", {"-png", "-r", "203", "-singlefile", files[0], shots + "/ticket-pdf"});
    ASSERT_TRUE(render.waitForFinished(20000));
    const QImage page(shots + "/ticket-pdf.png");
    ASSERT_FALSE(page.isNull());
    // The big number is drawn: dark pixels in its band, none in the margin.
    auto dark = [&](QRect r) {
        // Counts the pixels darker than middle grey, so the pale edges of smoothed letters do not
        // count.
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qGray(page.pixel(x, y)) < 128;
        return n;
    };
    // Pixels per twip: 203 dots and 1440 twips to the inch, about 0.141. The band that starts at
    // 300, 1600 twips therefore starts at pixel 42, 225.
    const double px = 203.0 / 1440;
    EXPECT_GT(dark(QRect(int(300 * px), int(1600 * px), int(2400 * px), int(900 * px))), 2000);
    EXPECT_EQ(dark(QRect(0, page.height() - 2, page.width(), 2)), 0);
    // The logo sits in its corner box.
    EXPECT_GT(dark(QRect(int(30 * px), int(220 * px), int(470 * px), int(500 * px))), 500);
}

TEST_F(PrintTest, TheLayoutDrawsItsFieldsInTwips)
{
    services::DrPrintAntrian layout;
    EXPECT_EQ(layout.caption("Label1"), "SELAMAT DATANG DI");
    EXPECT_EQ(layout.caption("Label3"), "No. Antrian Anda :");
    // The fields filled for each ticket start empty, so one that is not set prints nothing.
    for (const char* variable : {"LblUkerNya", "LblTlp", "Tgl", "Nomer", "loketnya", "Nunggu"})
        EXPECT_EQ(layout.caption(variable), "") << variable;
    // An unknown field name throws, so a misspelt name cannot pass unnoticed.
    EXPECT_THROW(layout.setCaption("Nomer2", "x"), std::out_of_range);
    EXPECT_EQ(layout.pageTwips(), QSizeF(3045, 4325));
    layout.setCaption("Nomer", "B812");
    layout.setCaption("loketnya", "Customer Service");
    const QImage picture = layout.render(203);
    // 3045 twips at 203 dots an inch are 429.3 pixels and 4325 are 609.7. Both are rounded up, so
    // the page is not cut.
    EXPECT_EQ(picture.size(), QSize(430, 610));
    const QString shots = QString::fromStdString(platform::os::executableFolder()) + "/test-pictures";
    QDir().mkpath(shots);
    picture.save(shots + "/ticket-layout.png");
    // Nothing is drawn outside the page's margins of 10 twips.
    for (int x = 0; x < picture.width(); ++x)
        EXPECT_EQ(qGray(picture.pixel(x, 0)), 255) << x;
}

TEST_F(PrintTest, BothRequestsOfOneNumberArePrinted)
{
    // Both rows have number 5 and differ in loket. Removing a printed request by its number alone
    // would take the other one with it, unprinted.
    queueRequests("(5,'Teller',5),(5,'QTeller',5)");
    tick();
    EXPECT_EQ(newPdfs().size(), 1u);
    EXPECT_EQ(rows("SELECT count(*) FROM antrian_orq.tprint"), "1");
    tick();
    const auto second = newPdfs();
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ(printQueue(), "");
    // Gathers the numbers from both files, because the order in which the two are printed is not
    // laid down here.
    std::set<std::string> numbers;
    for (const QString& f : QDir(pdfs.path()).entryList({"*.pdf"}))
        for (const auto& line : pdfLines(pdfs.path() + "/" + f))
            if (line == "005" || line == "C005")
                numbers.insert(line);
    EXPECT_EQ(numbers, (std::set<std::string>{"005", "C005"}));
}

TEST_F(PrintTest, LowestNumberFirstOnePerTick)
{
    // Inserted with the higher number first, so the order of the rows cannot produce the expected
    // result by itself.
    queueRequests("(800,'CS',800),(12,'Teller',12)");
    std::vector<std::string> printed;
    // One tick more than there are requests: the third must add nothing.
    for (int i = 0; i < 3; ++i) {
        tick();
        for (const auto& f : newPdfs())
            for (const auto& line : pdfLines(f))
                if (QRegularExpression("^[A-D]?\\d{3,}$").match(QString::fromStdString(line)).hasMatch())
                    printed.push_back(line);
    }
    EXPECT_EQ(printed, (std::vector<std::string>{"012", "800"}));
}

TEST_F(PrintTest, NoFieldKeepsThePreviousTicket)
{
    queueRequests("(12,'Teller',12)");
    tick();
    ASSERT_EQ(newPdfs().size(), 1u);
    // A board code that names no board and a category the layout does not know.
    support::adminExec("UPDATE antrian_orq.t_display SET bungax=7");
    // This ticket has neither a header nor a category of its own, so a field left over from the
    // first ticket would show on it.
    queueRequests("(7,'Loket9',7)");
    tick();
    const auto files = newPdfs();
    ASSERT_EQ(files.size(), 1u);
    const std::string text = joined(pdfLines(files[0]));
    EXPECT_NE(text.find("007"), std::string::npos) << text;
    for (const char* old : {"012", "Teller", "KANTOR", "TELP"})
        EXPECT_EQ(text.find(old), std::string::npos) << old << " in\n" << text;
}

TEST_F(PrintTest, AFailingPrinterKeepsTheRequestAndSaysSo)
{
    settings::config().pdfFolder = "";
    settings::config().printer = "no-such-printer";
    queueRequests("(12,'Teller',12)");
    tick();
    tick();
    // One box per tick: the request stays in the queue and is tried again each time.
    ASSERT_EQ(doubles.boxes->shown.size(), 2u);
    const auto& box = doubles.boxes->shown[0];
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.icon, Icon::Critical);
    EXPECT_EQ(box.text, "Print Antrian - Error Number : 482\r\n"
                        "Error Description : Printer error: no printer named no-such-printer is installed\r\n"
                        "\r\n"
                        "Terjadi Kesalahan Pada Jaringan\r\n" +
                            settings::config().contactLine +
                            "\r\n"
                            "Dan Infokan Error Number Beserta Error Description Diatas");
    EXPECT_EQ(printQueue(), "12,Teller,12");

    // Runs only where the machine has no default printer. Elsewhere an empty printer name would
    // send the ticket to a real one.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        settings::config().printer = "";
        tick();
        ASSERT_EQ(doubles.boxes->shown.size(), 3u);
        EXPECT_NE(doubles.boxes->shown[2].text.find("Error Description : Printer error: no default printer is installed"),
                  std::string::npos);
        EXPECT_EQ(printQueue(), "12,Teller,12");
    }

    // Once the printer works again the request prints and goes.
    settings::config().pdfFolder = pdfs.path().toStdString();
    // No restart or reset is needed: the request that failed before is still there and prints with
    // the new setting.
    tick();
    EXPECT_EQ(newPdfs().size(), 1u);
    EXPECT_EQ(printQueue(), "");
}

TEST_F(PrintTest, WithoutADisplayRowOnlyQuickTicketsPrint)
{
    support::adminExec("DELETE FROM antrian_orq.t_display");
    queueRequests("(5,'Teller',5)");
    tick();
    ASSERT_EQ(doubles.boxes->shown.size(), 1u);
    // A search that may match only at position 0 tests how the text begins; the wording of the
    // description is left open.
    EXPECT_EQ(doubles.boxes->shown[0].text.rfind("Print Antrian - Error Number : 3021\r\nError Description : ", 0), 0u);
    EXPECT_EQ(printQueue(), "5,Teller,5");
    EXPECT_TRUE(newPdfs().empty());

    // A QCS ticket gets its D whatever quickx says, so it can print without the row that a Teller
    // ticket needs.
    queueRequests("(6,'QCS',6)");
    tick();
    const auto files = newPdfs();
    ASSERT_EQ(files.size(), 1u);
    const std::string text = joined(pdfLines(files[0]));
    EXPECT_NE(text.find("D006"), std::string::npos);
    EXPECT_EQ(text.find("KANTOR"), std::string::npos); // no board named: no header
    EXPECT_EQ(printQueue(), "");
}

TEST_F(PrintTest, ADamagedTableIsRepairedAndTheTicketNotPrintedTwice)
{
    queueRequests("(12,'Teller',12),(13,'Teller',13)");
    // The first delete fails with the number of a crashed table. The service repairs the table and
    // deletes again in the same tick, without printing again or showing a box.
    failDeletes(1, 1194);
    tick();
    EXPECT_EQ(newPdfs().size(), 1u);
    // Only the printed request is gone; 13 waits for the next tick.
    EXPECT_EQ(printQueue(), "13,Teller,13");
    EXPECT_TRUE(doubles.boxes->shown.empty());
}

TEST_F(PrintTest, AFailedRetryAfterTheRepairEndsTheTickQuietly)
{
    queueRequests("(12,'Teller',12)");
    // Two failures use up both the first delete and the one after the repair, so the printed
    // request is still in the queue when the tick ends.
    failDeletes(2, 1194);
    testing::internal::CaptureStderr();
    tick();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(newPdfs().size(), 1u);
    EXPECT_EQ(printQueue(), "12,Teller,12");
    EXPECT_TRUE(doubles.boxes->shown.empty());
    EXPECT_NE(err.find("after repairing tprint"), std::string::npos) << err;
    // The next tick removes the printed request without printing it again.
    tick();
    // The service remembers that this request was printed, so the tick only deletes it. By now the
    // trigger has counted down to 0.
    EXPECT_TRUE(newPdfs().empty());
    EXPECT_EQ(printQueue(), "");
}

// The print queue's repair runs on the board's thread while the board runs:
// a server that stops answering under it holds the board no longer than
// any statement of the board (the lock wait and 10 s), and the repair's
// connection is given up, not tried again. The server carries the repair
// out when it runs again, and the next tick removes the printed request
// without printing it twice.
TEST_F(PrintTest, ARepairThatMeetsASilentServerIsGivenUpAfterTheBoardsAnswerWait)
{
    queueRequests("(12,'Teller',12)");
    failDeletes(1, 1194);
    // The repair's connection goes through the relay (with a lock wait of
    // 1 s, so an answer wait of 11 s); the board's own stays on the socket.
    support::Relay relay(support::server().port);
    // A copy made before the settings are replaced, so that the PDF folder and the logo can be put
    // back afterwards.
    const settings::Config printing = settings::config();
    support::useServerSettingsThrough(relay.port());
    settings::config().pdfFolder = printing.pdfFolder;
    settings::config().ticketLogo = printing.ticketLogo;
    // Held longer than the board's answer wait, far less than the start-up
    // repair's.
    relay.holdStatement("REPAIR TABLE tprint", std::chrono::seconds(60));
    testing::internal::CaptureStderr();
    tick();
    const std::string err = testing::internal::GetCapturedStderr();
    // A wait of 0 s is enough, as the tick has already returned.
    EXPECT_TRUE(relay.waitHeld(std::chrono::seconds(0))) << "the repair never reached the server";
    // The statement is still held, so the tick ended by its own limit and not because the 60 s had
    // passed.
    EXPECT_FALSE(relay.forwarded()) << "the tick waited until the server had the repair";
    EXPECT_EQ(relay.connections(), 1) << "the repair's connection was tried again";
    // 11 s are the lock wait of 1 s and the 10 s added to it. The number must match the settings
    // the relay runs with.
    EXPECT_EQ(support::logLinesWith(err, {"the database server 127.0.0.1:" + std::to_string(relay.port()) +
                                          " did not answer for 11 s; the statement is given up"}),
              1)
        << err;
    // With no text to look for, each line counts: the message above must be the only one logged.
    EXPECT_EQ(support::logLinesWith(err, {}), 1) << err;
    EXPECT_EQ(newPdfs().size(), 1u);
    EXPECT_EQ(printQueue(), "12,Teller,12");
    EXPECT_TRUE(doubles.boxes->shown.empty());

    // The held repair can now go on. The trigger spent its one failure in the first tick, so the
    // delete of the next tick succeeds.
    relay.release();
    tick();
    EXPECT_TRUE(newPdfs().empty());
    EXPECT_EQ(printQueue(), "");
}

TEST_F(PrintTest, AFailureAfterThePrintDoesNotPrintAgain)
{
    queueRequests("(12,'Teller',12)");
    // This number does not stand for a damaged table, so no repair is tried and the error goes to
    // a message box.
    failDeletes(1, 1644);
    tick();
    EXPECT_EQ(newPdfs().size(), 1u);
    ASSERT_EQ(doubles.boxes->shown.size(), 1u);
    EXPECT_EQ(doubles.boxes->shown[0].text.rfind("Print Antrian - Error Number : -2147467259\r\n", 0), 0u);
    EXPECT_EQ(printQueue(), "12,Teller,12");
    tick();
    // The ticket was already printed, so the second tick makes up for the delete and prints
    // nothing.
    EXPECT_TRUE(newPdfs().empty());
    EXPECT_EQ(printQueue(), "");
}

// A tick that runs while the error message is open (the box's own event loop
// lets timers fire) does not stack a second message on it.
TEST_F(PrintTest, MessagesAreNotStacked)
{
    struct ReenteringBoxes final : platform::ui::MessageBoxes {
        std::function<void()> whileOpen;
        int shown = 0;
        void show(const std::string&, const std::string&, Icon) override
        {
            ++shown;
            // Runs the callback before show returns, as timers do while a modal box is open. The
            // check is needed because calling an empty std::function throws.
            if (whileOpen)
                whileOpen();
        }
    };
    auto boxes = std::make_shared<ReenteringBoxes>();
    support::Installed<platform::ui::MessageBoxes> installed{platform::ui::setMessageBoxes, boxes};
    int inner = 0;
    boxes->whileOpen = [&] {
        // The limit ends the recursion after three nested ticks if boxes were stacked, so the test
        // would fail and not run on without end.
        if (inner++ < 3)
            tick();
    };
    settings::config().pdfFolder = "";
    settings::config().printer = "no-such-printer";
    queueRequests("(12,'Teller',12)");
    testing::internal::CaptureStderr();
    tick();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes->shown, 1);
    // The nested tick ran once and met the same failing printer, yet show was not entered a second
    // time.
    EXPECT_EQ(inner, 1);
    // Closed again: the next failure shows its message.
    boxes->whileOpen = nullptr;
    tick();
    EXPECT_EQ(boxes->shown, 2);
}

TEST(PrintWeekday, IndonesianNamesFromEnglishAndIndonesian)
{
    struct Case {
        QDate day;
        const char* name;
    } cases[] = {
        {QDate(2024, 3, 3), "Minggu"}, {QDate(2024, 3, 4), "Senin"}, {QDate(2024, 3, 5), "Selasa"},
        {QDate(2024, 3, 6), "Rabu"},   {QDate(2024, 3, 7), "Kamis"}, {QDate(2024, 3, 8), "Jum'at"},
        {QDate(2024, 3, 9), "Sabtu"},
    };
    for (const auto& c : cases) {
        // The name comes back through the global HariIni and not as a result, so it has to be read
        // right after the call.
        services::Nama_Hari(c.day);
        EXPECT_EQ(services::HariIni.toStdString(), c.name) << c.day.toString().toStdString();
    }
}

TEST(PrintTexts, NumberAndCategoryOfARequest)
{
    // Padding fills up to three digits and cuts nothing: 7 gives 007 and 32767 stays whole. The
    // loket is matched without regard to case but not trimmed, so Teller with a blank after it
    // gets no letter and no category, even with quickx on.
    struct Case {
        const char* loket;
        const char* no;
        bool quickx;
        const char* number;
        const char* words;
    } cases[] = {
        {"Teller", "7", false, "007", "Teller"},        {"TELLER", "7", true, "A007", "Teller"},
        {"Cs", "812", true, "B812", "Customer Service"}, {"qteller", "1", false, "C001", "Quick Teller"},
        {"QCS", "32767", false, "D32767", "Quick Customer Service"},
        {"", "4", true, "004", ""},                      {"Teller ", "4", true, "004", ""},
    };
    for (const auto& c : cases) {
        const auto t = services::ticketTexts(c.loket, c.no, c.quickx);
        EXPECT_EQ(t.number.toStdString(), c.number) << c.loket;
        EXPECT_EQ(t.category.toStdString(), c.words) << c.loket;
    }
}

} // namespace
