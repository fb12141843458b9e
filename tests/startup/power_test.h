// The power commands' tests: a fresh database, the watcher run as the
// keypad tick runs it, the pointer and the board screens recorded.
#pragma once

#include "services/pointerclip.h"
#include "startup/boardscreens.h"
#include "startup/entry.h"
#include "startup/power.h"
#include "support/doubles.h"
#include "support/mariadb_server.h"
#include "support/platform_doubles.h"

#include <gtest/gtest.h>

#include <string>

struct PowerTest : ::testing::Test {
    void SetUp() override { support::freshDatabase(); }
    void TearDown() override { startup::resetRunState(); }
    std::string rows()
    {
        auto rs = support::adminQuery("SELECT IFNULL(matikan,'NULL'), IFNULL(ket,'NULL') FROM antrian_orq.t_shutdown");
        std::string out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out += (out.empty() ? "" : ";") + rs.text(std::size_t{0}) + "," + rs.text(std::size_t{1});
        return out;
    }
    void setRows(const std::string& values)
    {
        support::adminExec("DELETE FROM antrian_orq.t_shutdown");
        if (!values.empty())
            support::adminExec("INSERT INTO antrian_orq.t_shutdown VALUES " + values);
    }
    // Runs the watcher; true when it ended the program.
    bool check()
    {
        return support::endsProgram([] { startup::Cek_Shutdown(releasePointer); });
    }
    // What the keypad tick hands the watcher.
    static void releasePointer(QWidget* board) { services::Batasi_Mouse(2, board); }

    support::Doubles doubles;
    std::shared_ptr<support::RecordingScreens> screens = std::make_shared<support::RecordingScreens>();
    std::shared_ptr<support::RecordingPointer> pointer = std::make_shared<support::RecordingPointer>();
    support::Installed<startup::BoardScreens> installedScreens{startup::setBoardScreens, screens};
    support::Installed<platform::os::Pointer> installedPointer{platform::os::setPointer, pointer};
};

