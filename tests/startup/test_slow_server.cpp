#include "database/shared.h"
#include "settings/config.h"
#include "startup/boardscreens.h"
#include "startup/entry.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"
#include "support/platform_doubles.h"
#include "support/relay.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

struct SlowServerTest : ::testing::Test {
    void SetUp() override
    {
        support::resetServer();
        support::useServerSettings();
        startup::resetRunState();
        ASSERT_EQ(startup::Main(), 0) << "the database could not be made";
        startup::resetRunState();
        doubles.boxes->shown.clear();
    }
    void TearDown() override
    {
        startup::resetRunState();
        support::useServerSettings();
    }
    // The server through `relay`, as on another PC.
    static std::string server(const support::Relay& relay) { return "127.0.0.1:" + std::to_string(relay.port()); }

    support::Doubles doubles;
    support::Installed<startup::BoardScreens> screens{startup::setBoardScreens,
                                                      std::make_shared<support::RecordingScreens>()};
};

// A server on another PC that looks its client's name up in a DNS server that
// does not answer greets only after the resolver gives up: slow, not silent.
// The start-up's connections (its first open, the queue indexes' and the
// repairs' upkeep connections) wait for the greeting side by side, so that
// the start waits for it once, and the board starts; one line says that the
// server greets slowly, and how slowly.
TEST_F(SlowServerTest, TheStartUpWaitsOnceForAServerSlowToGreet)
{
    for (const auto greeting : {std::chrono::seconds(5), std::chrono::seconds(12)}) {
        SCOPED_TRACE(std::to_string(greeting.count()) + " s");
        support::Relay relay(support::server().port);
        relay.holdGreeting(greeting);
        support::useServerSettingsThrough(relay.port());
        startup::resetRunState();
        doubles.boxes->shown.clear();
        testing::internal::CaptureStderr();
        try {
            EXPECT_EQ(startup::Main(), 0);
        } catch (const support::ProgramEnded& e) {
            ADD_FAILURE() << "the program ended with " << e.exitCode;
        }
        const std::string err = testing::internal::GetCapturedStderr();
        for (const auto& box : doubles.boxes->shown)
            ADD_FAILURE() << box.title << ": " << box.text;
        ASSERT_TRUE(database::Conn && database::Conn->isOpen());
        EXPECT_EQ(database::Conn->query("SELECT COUNT(*) FROM t_display").text(std::size_t{0}), "1");
        // The first open, the indexes' connection and the two repairs', all
        // waiting for their greetings at once.
        EXPECT_GE(relay.connections(), 4);
        EXPECT_GE(relay.mostGreetingsHeldAtOnce(), 4) << "the start's connections waited one after another";
        EXPECT_EQ(support::logLinesWith(err, {"start-up: the database server " + server(relay) +
                                              " greets slowly: its greeting came " +
                                              std::to_string(greeting.count()) + " s after"}),
                  1)
            << err;
        startup::resetRunState();
        support::useServerSettings();
    }
}

// A server that has not greeted within the open's wait ends the start with
// its message, which names the server and the wait beside the driver's text.
TEST_F(SlowServerTest, AServerThatDoesNotGreetWithinTheWaitIsNamedWithTheWait)
{
    support::Relay relay(support::server().port);
    relay.holdGreeting(std::chrono::seconds(40));
    support::useServerSettingsThrough(relay.port());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(support::endsProgram([] { startup::Main(); }, 1));
    startup::resetRunState();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(doubles.boxes->shown.size(), 1u) << err;
    const std::string said = "the database server " + server(relay) + " did not greet within 30 s (";
    EXPECT_EQ(support::occurrences(doubles.boxes->shown[0].text, said), 1u) << doubles.boxes->shown[0].text;
    // Said there once: the upkeep's connections, given up alike, say nothing.
    EXPECT_EQ(support::occurrences(err, "did not greet"), 0u) << err;
}

// A statement of the start on the board's connection that meets a server
// gone silent is given up, and the start ends: the connection's line
// promises nothing more, and nothing opens the connection again.
TEST_F(SlowServerTest, AStatementOfTheStartGivenUpToASilencePromisesNoReopen)
{
    support::Relay relay(support::server().port);
    support::useServerSettingsThrough(relay.port());
    relay.holdStatement("Update cek_error", std::chrono::seconds(30));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(support::endsProgram([] { startup::Main(); }, 1));
    // Ends what the board's connection may still have under way beside.
    startup::resetRunState();
    const std::string err = testing::internal::GetCapturedStderr();
    relay.release();
    EXPECT_EQ(support::occurrences(err, "Display: the database server " + server(relay) +
                                            " did not answer for 11 s; the statement is given up\n"),
              1u)
        << err;
    EXPECT_EQ(support::occurrences(err, "tried again"), 0u) << err;
    EXPECT_EQ(support::logLinesWith(err, {}), 1) << err;
    // The board's and its upkeep's three: the board's was not opened again.
    EXPECT_EQ(relay.connections(), 4);
    ASSERT_EQ(doubles.boxes->shown.size(), 1u) << err;
}

} // namespace
