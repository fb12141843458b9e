#include "database/shared.h"
#include "settings/config.h"
#include "startup/boardscreens.h"
#include "startup/entry.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"
#include "support/platform_doubles.h"
#include "support/relay.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// A server on another PC that looks its client's name up in a DNS server that
// does not answer greets only after the resolver gives up: slow, not silent.
// The start-up's connections (its first open, the queue indexes' and the
// repairs' upkeep connections) wait for the greeting, and the board starts.
TEST(SlowServer, TheStartUpWaitsForAServerSlowToGreet)
{
    support::resetServer();
    support::useServerSettings();
    startup::resetRunState();
    support::Doubles doubles;
    support::Installed<startup::BoardScreens> screens{startup::setBoardScreens,
                                                      std::make_shared<support::RecordingScreens>()};
    ASSERT_EQ(startup::Main(), 0) << "the database could not be made";
    for (const auto greeting : {std::chrono::seconds(5), std::chrono::seconds(12)}) {
        SCOPED_TRACE(std::to_string(greeting.count()) + " s");
        support::Relay relay(support::server().port);
        relay.holdGreeting(greeting);
        support::useServerSettingsThrough(relay.port());
        startup::resetRunState();
        doubles.boxes->shown.clear();
        try {
            EXPECT_EQ(startup::Main(), 0);
        } catch (const support::ProgramEnded& e) {
            ADD_FAILURE() << "the program ended with " << e.exitCode;
        }
        for (const auto& box : doubles.boxes->shown)
            ADD_FAILURE() << box.title << ": " << box.text;
        ASSERT_TRUE(database::Conn && database::Conn->isOpen());
        EXPECT_EQ(database::Conn->query("SELECT COUNT(*) FROM t_display").text(std::size_t{0}), "1");
        // The first open, the indexes' connection and the two repairs'.
        EXPECT_GE(relay.connections(), 4);
        startup::resetRunState();
        support::useServerSettings();
    }
}

} // namespace
