#include "startup/power.h"

#include "database/shared.h"
#include "platform/os/os.h"
#include "platform/os/process.h"
#include "settings/config.h"
#include "startup/boardscreens.h"
#include "startup/selector.h"

namespace startup {

using settings::config;

using database::Rs4;
using database::Exec_SQL;
using database::Open_Rs1;
using database::Open_Rs4;
namespace {

void releasePointer(const std::function<void(QWidget*)>& release)
{
    for (const std::string& form : boardScreens().pointerClipForms())
        release(boardScreens().find(form));
}

// Clears only the command that was read, so a command written in between is
// neither lost nor wiped; true when it was still there to clear.
bool clearCommand(const std::string& command)
{
    return Exec_SQL("Update t_shutdown Set matikan='0', ket='0' Where matikan=?", {command}) > 0;
}

} // namespace

void Cek_Shutdown(const std::function<void(QWidget* form)>& release)
{
    Open_Rs4("Select * From t_shutdown");
    if (Rs4.eof())
        return;
    const std::string command = Rs4.field("matikan").value_or("");
    if (command == "1") {
        if (!clearCommand(command))
            return;
        for (const auto& board : Kode_Display())
            boardScreens().unload(board.form);
        // Still here: the running board is one the selector never shows.
        releasePointer(release);
        platform::os::terminator().endProgram(0);
    } else if (command == "2") {
        releasePointer(release);
        // Every value of tnt leads to the same shutdown; a missing row counts
        // as 0. Read before the clear: a missing t_tnt fails the tick (whose
        // handler makes the table) and leaves the command for the next one.
        Open_Rs1("Select tnt From t_tnt");
        if (!clearCommand(command))
            return;
        platform::os::startCommand(config().shutdownCommand, "power command");
    } else if (command == "3") {
        releasePointer(release);
        if (!clearCommand(command))
            return;
        platform::os::startCommand(config().restartCommand, "power command");
    }
}

} // namespace startup
