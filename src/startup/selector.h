// The board selector: repairs, backup, settings, display mode, and the modal
// show of the board that t_display.bungax names.
#pragma once

#include "startup/boardscreens.h"

#include <cstdint>
#include <string>
#include <vector>

namespace startup {

// The row of a code table whose `code` matches, or nullptr.
template <class Row> const Row* findCode(const std::vector<Row>& table, int code)
{
    for (const auto& row : table)
        if (row.code == code)
            return &row;
    return nullptr;
}

// The code table of t_display.bungax, as the board screens give it.
const std::vector<BoardCode>& Kode_Display();
const BoardCode* boardForCode(int code);

// The value of t_awalx.stats as the selector read it, and the update switch
// t_autoupdate.u_orqvision it holds; both live for the whole run.
extern std::int16_t Stats_Awal;
extern std::int16_t Auto_Update_Video;

// Shows the board t_display.bungax names. A code that names no board ends
// the program with kNoBoardExitCode, after one line that says why.
void Pilih_Display();
inline constexpr int kNoBoardExitCode = 1;

// Switches the primary display to its first mode of exactly this size and
// depth, reporting failures in a message box; no matching mode changes nothing.
void Ubah_Resolusi(std::int16_t width, std::int16_t height, std::int16_t bits);

// The boards unloaded before and after the show of a code (0: no t_display row).
std::vector<int> unloadedBefore(int code);
std::vector<int> unloadedAfter(int code);

// Starts the queue system's settings program, detached; a failure to start
// it is one line on standard error.
void startSettingsProgram();

// The forms that nothing shows, kept as they are: the older selector and the
// one-button repair.
void FRepair_Command1_Click();

} // namespace startup
