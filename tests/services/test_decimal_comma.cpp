// Numbers the board reads from the database, read under the branch PCs' own
// locale (id_ID.UTF-8, whose decimal separator is a comma), which Qt makes the
// process's locale when the application starts: the whole program runs with
// LC_ALL=id_ID.UTF-8. A stored fraction must read as it does under "C".
#include "database/shared.h"
#include "platform/db/db.h"
#include "platform/os/clock.h"
#include "services/printing.h"
#include "services/tickets.h"
#include "settings/config.h"
#include "startup/boardscreens.h"
#include "startup/entry.h"
#include "support/app.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"
#include "support/pdf.h"
#include "support/platform_doubles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Runs each test in a process whose C library really reads numbers with a decimal comma, against a
// fresh database and a clock stopped on the day the tests put into tgl. SetUp starts the
// application first, because that is what takes the locale from the environment, and then checks
// the locale before touching the database. The tests store fractions through the admin connection,
// let the program's own code read them, and compare the settings, tickets or printed page that
// come out.
struct DecimalComma : ::testing::Test {
    void SetUp() override
    {
        // The application sets the C library's locale from the environment.
        support::application();
        // setlocale with a null pointer only asks for the current name. A failed ASSERT in SetUp
        // makes gtest skip the test body, so no test can pass under a locale with a decimal point.
        ASSERT_NE(std::string(std::setlocale(LC_NUMERIC, nullptr)).find("id_ID"), std::string::npos)
            << "the program runs under LC_ALL=id_ID.UTF-8";
        // The locale bites: the C library itself now reads "12.75" as 12.
        ASSERT_EQ(std::strtod("12.75", nullptr), 12.0);
        support::freshDatabase();
    }
    // Runs before the members below are destroyed, so the run state is reset while the doubles and
    // the fixed clock still exist.
    void TearDown() override { startup::resetRunState(); }

    support::Doubles doubles;
    // Must be declared before installedClock, whose initialiser uses it. The time comes back as
    // 09:07:03 on the printed ticket.
    std::shared_ptr<platform::os::FixedClock> clock =
        std::make_shared<platform::os::FixedClock>(QDateTime(QDate(2024, 3, 13), QTime(9, 7, 3)));
    support::Installed<platform::os::Clock> installedClock{platform::os::setClock, clock};
};

TEST_F(DecimalComma, StoredFractionsReadAsSixteenBitSettings)
{
    using database::Int16Rule;
    // The range is checked before the fraction is dropped: 32767.50 overflows although its whole
    // part fits. ZeroOnFailure drops the fraction and keeps the low 16 bits, so 70000.25 gives
    // 70000 - 65536 = 4464. A read that stopped at the point would still turn 12.75 into 12, but
    // would find no overflow in 32767.50 or -32768.50; those rows tell the two apart.
    struct Case {
        const char* stored;
        std::optional<std::int16_t> overflowRule; // nothing: the read fails with Overflow
        std::int16_t zeroRule;
    } cases[] = {
        {"12.75", 12, 12},
        {"0.50", 0, 0},
        {"-0.75", 0, 0},
        {"32767.50", std::nullopt, 32767},
        {"-32768.50", std::nullopt, -32768},
        {"70000.25", std::nullopt, 4464},
    };
    // Two decimals in the column make the server return exactly the text in the case, and n keeps
    // the rows in step with the array.
    support::adminExec("CREATE TABLE antrian_orq.stored_numbers (n INT, v DECIMAL(10,2))");
    for (std::size_t i = 0; i < std::size(cases); ++i)
        support::adminExec("INSERT INTO antrian_orq.stored_numbers VALUES (" + std::to_string(i) + "," +
                           cases[i].stored + ")");
    database::Open_Rs3("SELECT v FROM stored_numbers ORDER BY n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_FALSE(database::Rs3.eof());
        const auto& v = database::Rs3.field("v");
        ASSERT_EQ(v, std::optional<std::string>(c.stored)) << "the server's text of the stored value";
        if (c.overflowRule) {
            EXPECT_EQ(database::toInt16(v, Int16Rule::Overflow), *c.overflowRule);
        } else {
            // An exception of another type is not caught here and fails the test through gtest.
            try {
                database::toInt16(v, Int16Rule::Overflow);
                ADD_FAILURE() << "no Overflow";
            } catch (const platform::db::AppError& e) {
                EXPECT_EQ(e.number(), 6);
            }
        }
        EXPECT_EQ(database::toInt16(v, Int16Rule::ZeroOnFailure), c.zeroRule);
        database::Rs3.moveNext();
    }
}

TEST_F(DecimalComma, TicketAfterAStoredFractionRoundsHalfToEven)
{
    // Another program's queue table may keep its numbers with decimals.
    support::adminExec("ALTER TABLE antrian_orq.t_antri MODIFY no_antri DECIMAL(8,2)");
    // The ticket is the highest number plus one, rounded after the addition. Cutting the fraction
    // first would give 13 for 12.50 and 1 for 0.75; the other two rows come out the same either
    // way.
    struct Case {
        const char* highest;
        bool cs;
        std::int16_t issued;
    } cases[] = {
        {"12.50", false, 14}, // 13.5 rounds to the even 14
        {"13.50", false, 14}, // 14.5 as well
        {"0.75", false, 2},
        {"805.25", true, 806},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.highest);
        // Both tables are emptied so that the highest number is this case's own and tprint holds
        // just the one ticket compared below.
        support::adminExec("DELETE FROM antrian_orq.t_antri");
        support::adminExec("DELETE FROM antrian_orq.tprint");
        support::adminExec(std::string("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket) VALUES ('2024-03-13',") +
                           c.highest + ",'" + (c.cs ? "CS" : "Teller") + "')");
        c.cs ? services::Tiket_CS() : services::Tiket_Teller();
        EXPECT_EQ(c.cs ? services::Nomor_CS : services::Nomor_Teller, c.issued);
        const std::string n = std::to_string(c.issued);
        EXPECT_EQ(support::rows("SELECT no, loket FROM antrian_orq.tprint"), n + "," + (c.cs ? "CS" : "Teller"));
    }
}

TEST_F(DecimalComma, AStoredNumberThatIsNoNumberIssuesNoTicketAndSaysWhich)
{
    // A text column is needed to hold "7a"; the DECIMAL or integer column would not keep it.
    support::adminExec("ALTER TABLE antrian_orq.t_antri MODIFY no_antri VARCHAR(20)");
    support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket) VALUES ('2024-03-13','7a','Teller')");
    try {
        services::Tiket_Teller();
        ADD_FAILURE() << "a ticket was issued after \"7a\"";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("\"7a\""), std::string::npos) << e.what();
    }
    // The one row is the "7a" inserted above, so the failure left nothing behind in the queue or
    // the print table.
    EXPECT_EQ(support::rows("SELECT COUNT(*) FROM antrian_orq.t_antri"), "1");
    EXPECT_EQ(support::rows("SELECT COUNT(*) FROM antrian_orq.tprint"), "0");
}

TEST_F(DecimalComma, ATicketPrintsTheNumbersItReads)
{
    QTemporaryDir pdfs;
    ASSERT_TRUE(pdfs.isValid());
    settings::config().pdfFolder = pdfs.path().toStdString();
    // Names a file that does not exist in the new folder, so the ticket has to print without a
    // logo.
    settings::config().ticketLogo = pdfs.path().toStdString() + "/none.png";
    support::Installed<startup::BoardScreens> screens{startup::setBoardScreens,
                                                      std::make_shared<support::RecordingScreens>()};
    // A stored fraction of the quick-ticket switch is not 0: the letters print.
    support::adminExec("ALTER TABLE antrian_orq.t_display MODIFY quickx DECIMAL(4,2)");
    support::adminExec("UPDATE antrian_orq.t_display SET quickx=0.5");
    // Three customers wait, the holder of ticket 7 among them, and the page is expected to say 2.
    support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, ket) VALUES "
                       "('2024-03-13',5,'Teller','0'),('2024-03-13',6,'Teller','0'),('2024-03-13',7,'Teller','0')");
    support::adminExec("INSERT INTO antrian_orq.tprint VALUES (7,'Teller',7)");
    testing::internal::CaptureStderr();
    services::Cetak_Antrian({"Kantor Cabang Sudirman", "telp. (021) 555-0101"});
    testing::internal::GetCapturedStderr();
    const QStringList files = QDir(pdfs.path()).entryList({"*.pdf"}, QDir::Files);
    // Also guards files[0] below, since the ASSERT ends the test when the folder is empty.
    ASSERT_EQ(files.size(), 1) << "boxes: " << doubles.boxes->shown.size();
    const std::string text = support::joined(support::pdfLines(pdfs.path() + "/" + files[0]));
    for (const char* shown : {"KANTOR CABANG SUDIRMAN", "A007", "Yang Sedang Menunggu : 2 Orang", "09:07:03"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " missing in\n" << text;
}

} // namespace
