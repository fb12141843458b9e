#include "startup/power.h"

#include "database/shared.h"
#include "platform/db/db.h"
#include "platform/os/log.h"
#include "platform/os/os.h"
#include "platform/os/process.h"
#include "settings/config.h"
#include "startup/boardscreens.h"
#include "startup/clearing.h"
#include "startup/selector.h"

#include <optional>

namespace startup {

using settings::config;

using database::Rs4;
using database::Exec_SQL;
using database::Open_Rs1;
using database::Open_Rs4;
namespace {

// A command whose clear met a lost connection or a silent server is kept
// aside until a later tick reads what became of the clear.
WriteThenAct clearing("0");

std::string commandName(const std::string& command)
{
    const char* name = command == "1" ? "quit" : command == "2" ? "shutdown" : "restart";
    return std::string("the power command ") + name + " (t_shutdown.matikan = " + command + ")";
}

void releasePointer(const std::function<void(QWidget*)>& release)
{
    for (const std::string& form : boardScreens().pointerClipForms())
        release(boardScreens().find(form));
}

// Clears only the command that was read, so a command written in between is
// neither lost nor wiped; true when it was still there to clear. A clear cut
// off by the loss of the connection leaves the command pending; any other
// failure (a lock wait) was rolled back, so the command waits for the next
// tick as it is.
bool clearCommand(const std::string& command)
{
    return clearing.write(command, [&] {
        return Exec_SQL("Update t_shutdown Set matikan='0', ket='0' Where matikan=?", {command}) > 0;
    });
}

// The command is cleared: it is carried out now, once.
void carryOut(const std::string& command, const std::function<void(QWidget*)>& release)
{
    if (command == "1") {
        for (const auto& board : Kode_Display())
            boardScreens().unload(board.form);
        // Still here: the running board is one the selector never shows.
        releasePointer(release);
        platform::os::terminator().endProgram(0);
    } else {
        platform::os::startCommand(command == "2" ? config().shutdownCommand : config().restartCommand,
                                   "power command");
    }
}

// Clears a command read from the table and carries it out. `settling`: the
// same command met an outage at its clear before and the row still holds it,
// so that clear was not carried out.
void clearAndCarryOut(const std::string& command, const std::function<void(QWidget*)>& release, bool settling)
{
    if (command == "2" || command == "3") {
        releasePointer(release);
        // Every value of tnt leads to the same shutdown; a missing row counts
        // as 0. Read before the clear: a missing t_tnt fails the tick (whose
        // handler makes the table) and leaves the command for the next one.
        if (command == "2")
            Open_Rs1("Select tnt From t_tnt");
    }
    // Gone in between: a new command is read at the next tick.
    if (!clearCommand(command))
        return;
    if (settling)
        platform::os::logLine(commandName(command) +
                              ", whose clear met the database outage, was not cleared then; it is cleared and "
                              "carried out now");
    carryOut(command, release);
}

} // namespace

void Cek_Shutdown(const std::function<void(QWidget* form)>& release)
{
    Open_Rs4("Select * From t_shutdown");
    const bool rowGone = Rs4.eof();
    const std::string command = rowGone ? std::string() : Rs4.field("matikan").value_or("NULL");
    bool settling = false;
    if (const auto pending = clearing.pending()) {
        switch (clearing.settle(rowGone ? std::nullopt : std::optional(command))) {
        case WriteThenAct::Outcome::NotWritten: settling = true; break;
        case WriteThenAct::Outcome::WrittenLate:
            // Taken as this board's clear, carried out late. Another program
            // that cancelled the command meanwhile writes 0 as well: the board
            // clears with matikan='0', ket='0' as the queue system's other
            // programs expect, so its clear leaves no mark of its own.
            platform::os::logLine(commandName(*pending) +
                                  ", whose clear met the database outage, is taken as cleared by the server after "
                                  "all (t_shutdown.matikan reads 0, as after its clear or after another program's "
                                  "cancel); it is carried out now");
            carryOut(*pending, release);
            return;
        case WriteThenAct::Outcome::Unknown:
            // A guess could run it twice, or run a command another program
            // took back.
            platform::os::logLine("whether " + commandName(*pending) +
                                  " was cleared when its clear met the database outage cannot be known (" +
                                  (rowGone ? std::string("t_shutdown has no row")
                                           : "t_shutdown.matikan now holds " + command) +
                                  "); it is not carried out");
            break;
        }
    }
    if (command == "1" || command == "2" || command == "3")
        clearAndCarryOut(command, release, settling);
}

void resetPowerState() { clearing.forget(); }

} // namespace startup
