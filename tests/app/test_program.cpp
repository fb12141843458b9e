// The program's wiring as start-up sees it: the board screens it installs;
// and the program itself, as a service manager starts it.
#include "app/program.h"
#include "boards/forms.h"
#include "settings/config.h"
#include "startup/boardscreens.h"
#include "support/app.h"
#include "support/mariadb_server.h"
#include "support/platform_doubles.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

TEST(VariantTable, TheSelectorAndThePowerCommandsGetTheirBoardsFromTheTable)
{
    support::application();
    // The start-up tests stand in for the boards with the code table written
    // out as data: the wiring must hand start-up exactly that.
    const support::RecordingScreens expected;
    const auto screens = app::makeBoardScreens(boards::forms());
    const auto& codes = screens->codes();
    ASSERT_EQ(codes.size(), expected.codes().size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const startup::BoardCode& want = expected.codes()[i];
        SCOPED_TRACE(want.form);
        EXPECT_EQ(codes[i].code, want.code);
        EXPECT_EQ(codes[i].form, want.form);
        EXPECT_EQ(codes[i].width, want.width);
        EXPECT_EQ(codes[i].height, want.height);
    }
    EXPECT_EQ(screens->pointerClipForms(), expected.pointerClipForms());
}

// The board program run as a service manager runs it, against the tests'
// server: its exit status and what it wrote to standard error.
struct ProgramRun {
    int status = -1; // the exit status; -1 when it did not end by itself
    std::string err;
};

ProgramRun runProgram(const fs::path& folder)
{
    const fs::path settingsFile = folder / "Display.ini";
    std::ofstream(settingsFile) << "[database]\nsocket = " << support::server().socket
                                << "\nport = " << support::server().port << "\n[backup]\nfolder = "
                                << (folder / "backup").string() << "\n[paths]\nprogram_folder = "
                                << (folder / "program").string() << "\n[audio]\nsink = fakesink sync=true\n";
    const fs::path errFile = folder / "stderr.txt";
    const pid_t child = ::fork();
    if (child == 0) {
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, STDERR_FILENO);
        ::setenv("DISPLAY_SETTINGS", settingsFile.c_str(), 1);
        ::setenv("DISPLAY_MESSAGES", "stderr", 1);
        ::setenv("DISPLAY_LOCK_FILE", (folder / "Display.lock").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        ::execl(DISPLAY_PROGRAM, DISPLAY_PROGRAM, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ProgramRun run;
    // Not a measure of speed: a program that never ends is stopped, and
    // counts as not having ended.
    int status = 0;
    for (int i = 0; i < 1200 && ::waitpid(child, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (::waitpid(child, &status, WNOHANG) == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    } else if (WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    run.err = support::readFile(errFile);
    return run;
}

// A code that names no board leaves the hall screen dark: the program ends
// with a failure status that a service manager sees, and one line that says
// which setting holds what.
TEST(Program, ABoardCodeThatNamesNoBoardEndsWithAFailureStatusAndOneLine)
{
    support::freshDatabase();
    const fs::path folder = fs::temp_directory_path() / ("display-program-" + std::to_string(::getpid()));
    fs::create_directories(folder / "program");
    for (const char* code : {"99", "NULL"}) {
        SCOPED_TRACE(code);
        support::adminExec(std::string("UPDATE antrian_orq.t_display SET bungax=") + code);
        const ProgramRun run = runProgram(folder);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(support::logLinesWith(run.err, {"t_display.bungax = " + std::string(code) + " names no board"}), 1)
            << run.err;
        EXPECT_EQ(support::occurrences(run.err, "t_display.bungax"), 1u) << run.err;
    }
    fs::remove_all(folder);
}

} // namespace
