#include "startup/selector.h"

#include "database/shared.h"
#include "platform/os/clock.h"
#include "platform/os/display.h"
#include "platform/os/log.h"
#include "platform/os/os.h"
#include "platform/os/process.h"
#include "platform/ui/messagebox.h"
#include "platform/val.h"
#include "settings/config.h"
#include "startup/backup.h"
#include "startup/boardscreens.h"
#include "startup/videoupdate.h"

#include <climits>

namespace startup {

using settings::settingsProgram;

using database::Rs1;
using database::Rs3;
using database::Rs4;
using database::Exec_SQL;
using database::Repair_Table;
using database::Open_Rs1;
using database::Open_Rs3;
using database::Open_Rs4;

std::int16_t Stats_Awal = 0;
std::int16_t Auto_Update_Video = 0;

namespace {

void showBoard(const BoardCode& board, bool switchMode)
{
    // The run begins: from here on a lost or silent board connection is
    // opened again while the board goes on. Until now a failure of it ended
    // the start, so nothing opened it again meanwhile.
    if (database::Conn)
        database::Conn->setLifetime(platform::db::Connection::Lifetime::Lasting);
    if (switchMode)
        Ubah_Resolusi(static_cast<std::int16_t>(board.width), static_cast<std::int16_t>(board.height), 32);
    for (int c : unloadedBefore(board.code))
        boardScreens().unload(boardForCode(c)->form);
    boardScreens().showModal(board.form);
    for (int c : unloadedAfter(board.code))
        boardScreens().unload(boardForCode(c)->form);
}

// The codes of the table as ranges: "1 to 6, 8 to 12".
std::string codeRanges()
{
    std::string out;
    const auto& table = Kode_Display();
    for (std::size_t i = 0; i < table.size();) {
        std::size_t j = i;
        while (j + 1 < table.size() && table[j + 1].code == table[j].code + 1)
            ++j;
        out += (out.empty() ? "" : ", ") + std::to_string(table[i].code);
        if (j > i)
            out += " to " + std::to_string(table[j].code);
        i = j + 1;
    }
    return out.empty() ? "no board is built in" : "codes " + out;
}

} // namespace

const std::vector<BoardCode>& Kode_Display() { return boardScreens().codes(); }

void startSettingsProgram() { platform::os::startCommand(platform::os::Argv{settingsProgram()}, "settings program"); }

const BoardCode* boardForCode(int code) { return findCode(Kode_Display(), code); }

std::vector<int> unloadedBefore(int code)
{
    switch (code) {
    case 0: return {1};
    case 1:
    case 2: return {};
    default: break;
    }
    std::vector<int> out;
    for (const auto& b : Kode_Display()) {
        if (b.code == code)
            break;
        out.push_back(b.code);
    }
    return out;
}

std::vector<int> unloadedAfter(int code)
{
    if (code == 0)
        return {3, 4, 5, 6, 8, 9, 10, 11, 12};
    std::vector<int> out;
    bool after = false;
    for (const auto& b : Kode_Display()) {
        // Codes 1 and 2 are shown first in the table, so each sweeps the other.
        bool take = after || (code == 2 && b.code == 1);
        if (b.code == code)
            after = true;
        else if (take)
            out.push_back(b.code);
    }
    // After the show of codes 1 to 10 the sweep takes 12 before 11.
    if (code <= 10 && out.size() >= 2 && out[out.size() - 2] == 11 && out.back() == 12)
        std::swap(out[out.size() - 2], out.back());
    return out;
}

void Pilih_Display()
{
    // The start has repaired t_antri and tprint just before (entry.cpp).
    Exec_SQL("Update cek_error Set jmlh_error='1'");

    Open_Rs1("Select * From t_display");
    if (Rs1.eof()) {
        const BoardCode* fallback = boardForCode(kDefaultBoardCode);
        showBoard({0, fallback ? fallback->form : std::string(), 0, 0}, false);
        startSettingsProgram();
        return;
    }

    BackUp_Database();

    Open_Rs3("Select * From t_resolusi");
    const std::int16_t switchMode = Rs3.eof() ? 0 : database::toInt16(Rs3.field("otomatis"), database::Int16Rule::Overflow);

    Open_Rs3("Select * From t_autoupdate");
    if (!Rs3.eof())
        Auto_Update_Video = database::toInt16(Rs3.field("u_orqvision"), database::Int16Rule::Overflow);

    const QDateTime now = platform::os::clock().now();
    Open_Rs4("Select * From t_awalx");
    if (!Rs4.eof()) {
        Stats_Awal = database::toInt16(Rs4.field("stats"), database::Int16Rule::Overflow);
        if (Rs4.text("stats") == "0" && now.toString("HH").toInt() < 13)
            Exec_SQL("Update t_awalx SET stats='1'");
    }

    if (Auto_Update_Video == 1 && now.toString("dd").toInt() <= 10 && Stats_Awal == 0 && !Update_Video())
        platform::os::logLine(kNoSettingsRowLine);

    const auto bungax = Rs1.field("bungax");
    // Compared whole: a large code must not wrap onto a board.
    const double code = bungax ? platform::val(*bungax) : 0;
    const BoardCode* board = code >= 1 && code <= 12 ? boardForCode(static_cast<int>(code)) : nullptr;
    if (!board) {
        // Nothing is shown: the hall screen stays dark, so the administrator
        // and the service manager are told why, and the end counts as a
        // failure.
        platform::os::logLine("t_display.bungax = " + bungax.value_or("NULL") + " names no board (" +
                              codeRanges() + "); the program ends");
        platform::os::terminator().endProgram(kNoBoardExitCode);
    }

    showBoard(*board, switchMode == 1);
    startSettingsProgram();
}

void Ubah_Resolusi(std::int16_t width, std::int16_t height, std::int16_t bits)
{
    using platform::ui::Icon;
    for (const auto& mode : platform::os::displayModes().modes()) {
        if (mode.width != width || mode.height != height || mode.bitsPerPixel != bits)
            continue;
        const int result = platform::os::displayModes().change(mode);
        const char* text = nullptr;
        Icon icon = Icon::Critical;
        switch (result) {
        case platform::os::ModeNeedsRestart:
            text = "Komputer harus di-restart agar mode grafik dapat berfungsi!";
            icon = Icon::Question;
            break;
        case platform::os::ModeFailed: text = "Driver dari tampilan gagal memilih mode grafik!"; break;
        case platform::os::ModeBad: text = "Mode grafik tidak mendukung!"; break;
        case platform::os::ModeNotStored: text = "Tidak dapat menulis setting ke dalam registry"; break;
        case platform::os::ModeBadFlags: text = "Anda memasukkan data yang tidak valid!"; break;
        default: break;
        }
        if (text)
            platform::ui::messageBoxes().show(text, platform::ui::kApplicationTitle, icon);
        return;
    }
}

void FRepair_Command1_Click()
{
    Repair_Table("t_antri");
    platform::os::sleeper().sleep(2000);
    Repair_Table("tprint");
    Exec_SQL("Update cek_error Set jmlh_error='0'");
    platform::ui::messageBoxes().show("Database Sudah Di Repair", platform::ui::kApplicationTitle,
                                      platform::ui::Icon::Information);
}

} // namespace startup
