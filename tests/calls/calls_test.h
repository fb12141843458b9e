// Shared by the call-engine tests: real board forms on the private server, a
// program folder with the announcement set, a sound player that records what
// would be spoken, and a clock that stands still on 2026-12-17.
#pragma once

#include "app/callengine.h"
#include "boards/forms.h"
#include "calls/engine.h"
#include "platform/media/soundplayer.h"
#include "platform/os/clock.h"
#include "settings/config.h"
#include "startup/entry.h"
#include "startup/schema.h"
#include "support/app.h"
#include "support/boards.h"
#include "support/damage.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace callstest {

namespace fs = std::filesystem;

using support::RecordingPlayer;

const char* const kToday = "2026-12-17";

struct CallFixture : ::testing::Test {
    static void SetUpTestSuite()
    {
        support::application();
        app::attachCallEngine(boards::forms());
    }
    void SetUp() override
    {
        support::freshDatabase();
        settings::config().programFolder = folder.string();
        fs::remove_all(folder);
        fs::create_directories(folder / "Sound");
        for (std::string name : {"lanjut", "Nomor Antrian", "Teller", "CustomerService", "a", "b", "c", "d", "A",
                                 "B", "C", "D", "E", "10"})
            std::ofstream(folder / "Sound" / (name + ".wav"));
        for (int d = 0; d <= 9; ++d)
            std::ofstream(folder / "Sound" / (std::to_string(d) + ".wav"));
        // A counter value of "x/" would name this folder's file outside Sound/.
        fs::create_directories(folder / "Sound" / "x");
        std::ofstream(folder / "Sound" / "x" / ".wav");
        support::adminExec(std::string("INSERT INTO antrian_orq.t_history VALUES ('") + kToday + "', 0, 0, 0, 0)");
    }
    void TearDown() override
    {
        support::unloadAllForms();
        startup::resetRunState();
        fs::remove_all(folder);
    }

    boards::BoardForm& board(const std::string& name) { return support::loadHeld(name); }
    void tick(boards::BoardForm& f) { f.raise("Timer1_Timer"); }
    std::string label(boards::BoardForm& f, const std::string& name) { return f.text(name).toStdString(); }

    // A row as a counter program leaves it: called ('1') or forwarded.
    void call(const char* loket, const char* no, const char* ke, bool forwarded = false, const char* day = kToday)
    {
        support::adminExec(std::string("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, nama, ket, ket_cs, ke) "
                                       "VALUES ('") +
                           day + "', " + no + ", " + loket + ", 'Nasabah', '" + (forwarded ? "0" : "1") + "', '" +
                           (forwarded ? "1" : "2") + "', " + ke + ")");
    }
    // Rows given as SQL VALUES of (tgl, no_antri, loket, nama, ket, ket_cs, ke, lm).
    static void insert(const std::string& values)
    {
        support::adminExec("INSERT INTO antrian_orq.t_antri (tgl, no_antri, loket, nama, ket, ket_cs, ke, lm) VALUES " +
                           values);
    }
    // No queue rows and no counts of today.
    static void clearQueue()
    {
        support::adminExec("DELETE FROM antrian_orq.t_antri");
        support::adminExec("UPDATE antrian_orq.t_history SET cs_on=0, teller_on=0");
    }
    std::string states(const std::string& where = "1=1")
    {
        auto rs = support::adminQuery("SELECT CONCAT_WS('/', IFNULL(no_antri,'NULL'), IFNULL(loket,'NULL'), ket, ket_cs) FROM "
                                      "antrian_orq.t_antri WHERE " + where + " ORDER BY no_antri, loket");
        std::string out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out += (out.empty() ? "" : " ") + rs.text(std::size_t{0});
        return out;
    }
    std::string counts()
    {
        return support::adminQuery("SELECT CONCAT(cs_on, '/', teller_on) FROM antrian_orq.t_history").text(std::size_t{0});
    }

    void damageQueueTable() { support::damageQueueTable(); }
    // The repair notice shows, the poll stops, the repair timer runs.
    static void expectRepairMode(boards::BoardForm& f)
    {
        EXPECT_TRUE(f.isControlVisible("PicError"));
        EXPECT_FALSE(f.timerEnabled("Timer1"));
        EXPECT_TRUE(f.timerEnabled("Timer5"));
    }

    support::Doubles doubles;
    std::shared_ptr<RecordingPlayer> player = std::make_shared<RecordingPlayer>();
    support::Installed<platform::media::SoundPlayer> installedPlayer{platform::media::setSoundPlayer, player};
    std::shared_ptr<platform::os::FixedClock> clock =
        std::make_shared<platform::os::FixedClock>(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    support::Installed<platform::os::Clock> installedClock{platform::os::setClock, clock};
    fs::path folder = fs::temp_directory_path() / ("display-calls-" + std::to_string(getpid()));
};

} // namespace callstest
