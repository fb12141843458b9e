// The first start against an empty server, cut off by a server that stands
// still on one statement of the account repair: that start ends, the server
// carries the statement out later or never, and the next start finishes
// what is missing.
#include "database/shared.h"
#include "startup/boardscreens.h"
#include "startup/entry.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"
#include "support/platform_doubles.h"
#include "support/relay.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

struct HalfDoneStartTest : ::testing::Test {
    static void SetUpTestSuite() { support::keepRootAtLocalhostOnly(); }
    void SetUp() override { useRelay(); }
    void TearDown() override { startup::resetRunState(); }
    void useRelay() { support::useServerSettingsThrough(relay.port()); }

    // A start of the program; true when it ran through to the board.
    bool start()
    {
        startup::resetRunState();
        return !support::endsProgram([] { EXPECT_EQ(startup::Main(), 0); }, 1);
    }

    static bool opens(const std::string& user, const std::string& password)
    {
        platform::db::Connection c;
        try {
            c.open(database::connectionString("", user, password));
            return true;
        } catch (const platform::db::DbError&) {
            return false;
        }
    }
    static std::string one(const std::string& sql) { return support::adminQuery(sql).text(std::size_t{0}); }
    static bool accountHasItsPrivileges()
    {
        return one("SELECT COUNT(*) FROM information_schema.USER_PRIVILEGES WHERE GRANTEE='\\'lorvamedia\\'@\\'%\\'' "
                   "AND PRIVILEGE_TYPE='GRANT OPTION'") == "0" &&
               one("SELECT COUNT(*) FROM information_schema.USER_PRIVILEGES WHERE GRANTEE='\\'lorvamedia\\'@\\'%\\'' "
                   "AND PRIVILEGE_TYPE IN ('SELECT','CREATE','CREATE USER')") == "3";
    }

    support::Relay relay{support::server().port};
    support::Doubles doubles;
    support::Installed<startup::BoardScreens> installedScreens{startup::setBoardScreens,
                                                               std::make_shared<support::RecordingScreens>()};
};

} // namespace

TEST_F(HalfDoneStartTest, TheNextStartFinishesWhatAStartCutOffInItsAccountRepairLeft)
{
    struct Case {
        const char* held;
        bool later; // the server carries the statement out once it runs again; else never
        // On the administrator's one-off connection, which meets the silence,
        // gives the statement up and is not tried again; else on the board's
        // own connection, which is.
        bool administrator;
        const char* doneWhen; // a query that reads "1" once the late statement is carried out
        std::vector<std::string> lines; // of the next start, each said once
    } cases[] = {
        // The account without its privileges: its own database is refused.
        {"CREATE USER", true, true, "SELECT COUNT(*) FROM mysql.user WHERE user='lorvamedia'",
         {"the account lorvamedia, made by an earlier start, is kept and given its privileges again"}},
        {"CREATE USER", false, true, nullptr, {}},
        // The account works: the next start makes the database, and the
        // administrator still has its empty password.
        {"GRANT", true, true,
         "SELECT COUNT(*) FROM information_schema.USER_PRIVILEGES WHERE GRANTEE='\\'lorvamedia\\'@\\'%\\'' AND "
         "PRIVILEGE_TYPE='SELECT'",
         {"the administrator root@localhost still had database.admin_password, as an earlier start cut off left it; "
          "it now has database.new_admin_password"}},
        {"GRANT", false, true, nullptr, {"the account lorvamedia, made by an earlier start, is kept"}},
        {"SET PASSWORD", true, false,
         "SELECT COUNT(*) FROM mysql.user WHERE user='root' AND authentication_string<>''", {}},
        {"SET PASSWORD", false, false, nullptr,
         {"the administrator root@localhost still had database.admin_password"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.held) + (c.later ? ", carried out later" : ", never carried out"));
        support::resetServer();
        doubles.boxes->shown.clear();
        relay.holdStatement(c.held);
        const int opened = relay.connections();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(start()) << "the first start was not cut off";
        const std::string firstErr = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(relay.waitHeld(std::chrono::seconds(0))) << firstErr;
        // The board's account, refused, as were the three upkeep connections
        // opened beside it; the administrator's; for a statement of the
        // board's own, its connection once its account works. Nothing was
        // tried again before the start ended, and the line promises nothing
        // more, whichever connection met the silence.
        EXPECT_EQ(relay.connections() - opened, c.administrator ? 5 : 6);
        EXPECT_EQ(support::occurrences(firstErr, " did not answer for 11 s; the statement is given up\n"), 1u)
            << firstErr;
        // A failure inside a repair: the runtime's report ends that start.
        ASSERT_EQ(doubles.boxes->shown.size(), 1u) << firstErr;
        EXPECT_EQ(doubles.boxes->shown[0].title, "Display");
        if (c.later) {
            relay.release();
            std::string done;
            for (int i = 0; i < 100 && done != "1"; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                done = one(c.doneWhen);
            }
            ASSERT_EQ(done, "1") << "the server did not carry out the statement it was given late";
        } else {
            relay.drop();
        }

        testing::internal::CaptureStderr();
        EXPECT_TRUE(start());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(one("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='antrian_orq'"), "25");
        EXPECT_TRUE(accountHasItsPrivileges());
        EXPECT_TRUE(opens("root", "garpundi486"));
        EXPECT_FALSE(opens("root", ""));
        for (const auto& line : c.lines)
            EXPECT_EQ(support::logLinesWith(err, {"start-up: ", line}), 1) << err;
        EXPECT_EQ(support::logLinesWith(err, {"start-up: "}), static_cast<int>(c.lines.size())) << err;
    }
}

// What earlier installations left on the server: the board makes what is
// missing with the administrator as it finds it, and sets the
// administrator's password only where it made the installation.
TEST_F(HalfDoneStartTest, AnEarlierInstallationsServerKeepsItsAdministrator)
{
    // A complete database and account that someone else made, and an
    // administrator with an empty password: left as it is.
    support::freshDatabase();
    useRelay();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(start());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(opens("root", ""));
    EXPECT_EQ(support::logLinesWith(err, {"start-up: "}), 0) << err;

    // The board's own installation, whose account was removed later: the
    // administrator now opens only with its new password, and the account is
    // made again with it.
    support::resetServer();
    ASSERT_TRUE(start());
    support::adminExec("DROP USER 'lorvamedia'@'%'");
    doubles.boxes->shown.clear();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(start());
    err = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(doubles.boxes->shown.empty());
    EXPECT_EQ(doubles.boxes->shown[0].text, "User Sudah Dibuat\r\nKlik 'OK', dan Mohon Menunggu");
    EXPECT_TRUE(accountHasItsPrivileges());
    EXPECT_TRUE(opens("root", "garpundi486"));
    EXPECT_EQ(support::logLinesWith(err, {"start-up: the administrator root opens with database.new_admin_password "
                                          "already, given by an earlier start"}),
              1)
        << err;
}

// An account that whoever keeps the server restricted on purpose, on a server
// that holds the board's database: the board's own first start cannot have
// left it so, so the refusal ends the start with its message, and neither
// the account nor the administrator is changed.
TEST_F(HalfDoneStartTest, ARestrictedAccountOnAServerThatHoldsTheDatabaseIsLeftAsItIs)
{
    struct Case {
        const char* name;
        bool otherPassword; // the account's password is not the one the settings give
        const char* title;  // of the message that ends the start
        const char* text;
    } cases[] = {
        // Refused its database (1044): the start-up's own failure message.
        {"its privileges taken", false, "Error", "to database 'antrian_orq'"},
        // Refused itself (1045): the account repair finds the account there
        // and ends with the runtime's report.
        {"its privileges taken and its password changed", true, "Display", "lorvamedia"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::freshDatabase();
        useRelay();
        support::adminExec("REVOKE ALL PRIVILEGES, GRANT OPTION FROM 'lorvamedia'@'%'");
        if (c.otherPassword)
            support::adminExec("ALTER USER 'lorvamedia'@'%' IDENTIFIED BY 'another'");
        doubles.boxes->shown.clear();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(start());
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(doubles.boxes->shown.size(), 1u) << err;
        EXPECT_EQ(doubles.boxes->shown[0].title, c.title);
        EXPECT_NE(doubles.boxes->shown[0].text.find(c.text), std::string::npos) << doubles.boxes->shown[0].text;
        EXPECT_TRUE(opens("root", ""));
        EXPECT_EQ(one("SELECT COUNT(*) FROM information_schema.USER_PRIVILEGES WHERE "
                      "GRANTEE='\\'lorvamedia\\'@\\'%\\'' AND PRIVILEGE_TYPE<>'USAGE'"),
                  "0");
        EXPECT_EQ(support::logLinesWith(err, {"start-up: "}), 0) << err;
    }
}

// A PC that holds board and server loses power twice: in the account
// repair's SET PASSWORD, then just after the next start made the database.
// The administrator still gets its new password.
TEST_F(HalfDoneStartTest, TwoCutStartsLeaveNoAdministratorWithItsOldPassword)
{
    support::resetServer();
    relay.cutAt("SET PASSWORD", false);
    EXPECT_FALSE(start());
    ASSERT_TRUE(relay.waitHeld(std::chrono::seconds(0)));
    relay.cutAt("Create Database antrian_orq", true);
    EXPECT_FALSE(start());
    ASSERT_TRUE(relay.waitHeld(std::chrono::seconds(0)));
    for (int i = 0; i < 100 && one("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE "
                                   "SCHEMA_NAME='antrian_orq'") != "1";
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));

    EXPECT_TRUE(start());
    EXPECT_EQ(one("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='antrian_orq'"), "25");
    EXPECT_TRUE(accountHasItsPrivileges());
    EXPECT_TRUE(opens("root", "garpundi486"));
    EXPECT_FALSE(opens("root", ""));
}
