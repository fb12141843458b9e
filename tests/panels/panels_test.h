// Shared by the panel tests: real board forms on the private server, a
// program folder of the test's own, a clock that stands still, and no other
// copy of the program.
#pragma once

#include "app/rate_startup.h"
#include "boards/forms.h"
#include "platform/media/mediaplayer.h"
#include "panels/clock.h"
#include "panels/video.h"
#include "platform/os/clock.h"
#include "platform/os/instance.h"
#include "settings/config.h"
#include "startup/entry.h"
#include "support/app.h"
#include "support/boards.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <memory>
#include <string>

namespace panelstest {

namespace fs = std::filesystem;

class NoOtherCopy final : public platform::os::InstanceLock {
public:
    bool anotherCopyRunning() override { return others; }
    bool others = false;
};

inline const QDate kToday(2026, 12, 17); // a Thursday
inline const char* const kTodaySql = "2026-12-17";

struct BoardTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        support::application();
        auto& f = boards::forms();
        app::attachRateStartups(f);
        panels::attachClock(f);
        panels::attachVideo(f);
    }
    void SetUp() override
    {
        support::freshDatabase();
        folder = fs::temp_directory_path() /
                 ("panels-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        settings::config().programFolder = folder.string();
        clock->set(QDateTime(kToday, QTime(9, 30, 0)));
    }
    void TearDown() override
    {
        support::unloadAllForms();
        startup::resetRunState();
        fs::remove_all(folder);
    }

    // Loads a board (its Form_Load runs); its timers are then driven by hand.
    boards::BoardForm& board(const std::string& name) { return support::loadHeld(name); }
    static std::string label(const boards::BoardForm& f, const std::string& name, int index = -1)
    {
        return f.text(name, index).toStdString();
    }
    // The running text of the board's marquee.
    static std::string marqueeText(const boards::BoardForm& f)
    {
        auto* m = f.marquee("AXMarquee2");
        return m ? m->property("Text") : std::string("(no marquee)");
    }
    // The file name of the playlist's current entry.
    static std::string playing(const boards::BoardForm& f)
    {
        return fs::path(f.mediaPlayer()->url().toStdString()).filename().string();
    }

    std::shared_ptr<platform::os::FixedClock> clock =
        std::make_shared<platform::os::FixedClock>(QDateTime(kToday, QTime(9, 30, 0)));
    support::Installed<platform::os::Clock> clockGuard{platform::os::setClock, clock};
    std::shared_ptr<NoOtherCopy> copies = std::make_shared<NoOtherCopy>();
    support::Installed<platform::os::InstanceLock> copiesGuard{platform::os::setInstanceLock, copies};
    support::Doubles doubles;
    fs::path folder;
};

} // namespace panelstest
