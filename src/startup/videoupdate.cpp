#include "startup/videoupdate.h"

#include "database/shared.h"
#include "platform/os/clock.h"
#include "platform/os/log.h"
#include "platform/os/os.h"
#include "platform/os/process.h"
#include "settings/config.h"
#include "startup/clearing.h"
#include "startup/selector.h"

namespace startup {

using settings::programFolder;
using settings::downloadScript;

using database::Rs2;
using database::Rs4;
using database::Rs5;
using database::Exec_SQL;
using database::Open_Rs2;
using database::Open_Rs4;
using database::Open_Rs5;
namespace {

std::string downloadScript(const std::string& typeUker)
{
    return settings::downloadScript(typeUker == "Mikro");
}

// The first t_os row says 64 (on Rs4).
bool os64()
{
    Open_Rs4("Select * From t_os");
    return !Rs4.eof() && Rs4.text("os") == "64";
}

// The four windows in which the stored flag goes back to 0: the time as the
// number HHMMSS strictly between the two bounds, so hh:00:02 to hh:00:09.
bool inResetWindow(const QTime& time)
{
    const int hhmmss = time.hour() * 10000 + time.minute() * 100 + time.second();
    for (const int hour : {13, 14, 15, 3})
        if (hhmmss > hour * 10000 + 1 && hhmmss < hour * 10000 + 10)
            return true;
    return false;
}

// The flag of the monthly check (t_awalx.stats, written 1 before the script
// starts) and the request of another program (t_data.update_orqvision 1,
// cleared to 0 before the script starts).
WriteThenAct monthlyWrite("1");
WriteThenAct requestClear("0");

constexpr const char* kRequest = "the video download's request (t_data.update_orqvision = 1)";

} // namespace

const char* const kNoSettingsRowLine =
    "video update: t_autoupdate, t_data or t_awalx has no row; no download";

std::string monthVideoName() { return platform::os::clock().now().toString("MMyyyy").toStdString() + ".mp4"; }

bool Cek_Update_Video()
{
    Open_Rs5("Select * From t_autoupdate");
    if (Rs5.eof())
        return true;
    if (Rs5.text("u_orqvision") == "1")
        return Update_Video();
    return true;
}

bool Update_Video()
{
    const std::string month = monthVideoName();
    const QTime time = platform::os::clock().now().time();
    Open_Rs5("Select * From t_autoupdate");
    Open_Rs2("Select * From t_data");
    Open_Rs4("Select * From t_awalx");

    if (!platform::os::findIgnoringCase(programFolder(), "Video/" + month).empty()) {
        Exec_SQL("Update t_awalx SET stats='1'");
        return true;
    }
    if (Rs5.eof() || Rs2.eof() || Rs4.eof())
        return false;

    const bool beforeThree = time.toString("HHmmss").toInt() < 150000;
    const std::string stats = Rs4.text("stats");
    bool monthly = beforeThree && (stats == "0" || Stats_Awal == 0) && Rs5.text("u_orqvision") == "1";
    const bool requested = Rs2.text("update_orqvision") == "1";

    // Writes of an earlier check that met a lost connection or a silent
    // server, settled by what their rows read now.
    bool settled = false;
    if (monthlyWrite.pending()) {
        switch (monthlyWrite.settle(Rs4.field("stats"))) {
        case WriteThenAct::Outcome::WrittenLate:
            platform::os::logLine("the monthly video check's flag (t_awalx.stats = 1), whose write met the database "
                                  "outage, was written by the server after all; the download script is started now");
            Stats_Awal = 1;
            monthly = false;
            settled = true;
            break;
        case WriteThenAct::Outcome::NotWritten: break; // the month's rule decides again
        case WriteThenAct::Outcome::Unknown:
            platform::os::logLine("whether the monthly video check's flag (t_awalx.stats = 1) was written when its "
                                  "write met the database outage cannot be known (t_awalx.stats now holds " +
                                  Rs4.field("stats").value_or("NULL") + "); no download is started for it");
            break;
        }
    }
    bool requestSettling = false;
    if (requestClear.pending()) {
        switch (requestClear.settle(Rs2.field("update_orqvision"))) {
        case WriteThenAct::Outcome::WrittenLate:
            platform::os::logLine(std::string(kRequest) +
                                  ", whose clear met the database outage, is taken as cleared by the server after all "
                                  "(t_data.update_orqvision reads 0, as after its clear or after another program's "
                                  "cancel); the download script is started now");
            settled = true;
            break;
        case WriteThenAct::Outcome::NotWritten: requestSettling = true; break;
        case WriteThenAct::Outcome::Unknown:
            platform::os::logLine(std::string("whether ") + kRequest +
                                  " was cleared when its clear met the database outage cannot be known "
                                  "(t_data.update_orqvision now holds " +
                                  Rs2.field("update_orqvision").value_or("NULL") + "); no download is started for it");
            break;
        }
    }
    if (!monthly && !requested && !settled)
        return true;

    // The flags are written before the script starts, so a failed write never
    // leaves a running download unrecorded for the next check to start again;
    // and one run starts the script once, however many reasons it has.
    const std::string script = downloadScript(Rs2.text("type_uker"));
    if (monthly) {
        monthlyWrite.write(stats, [] { return Exec_SQL("Update t_awalx SET stats='1'"); });
        Stats_Awal = 1;
    }
    if (requested) {
        requestClear.write("1", [] { return Exec_SQL("Update t_data SET update_orqvision='0'"); });
        if (requestSettling)
            platform::os::logLine(std::string(kRequest) +
                                  ", whose clear met the database outage, was not cleared then; it is cleared and the "
                                  "download script started now");
    }
    // One that cannot start is said; the flags stay written, so no download
    // this time.
    platform::os::startCommand(platform::os::Argv{script}, "video update's download script");
    return true;
}

bool videoUpdateTick()
{
    if (!os64())
        return true;
    const bool rowsThere = Cek_Update_Video();
    if (inResetWindow(platform::os::clock().now().time())) {
        // Cek_Update_Video has reopened Rs4.
        Open_Rs4("Select * From t_awalx");
        if (!Rs4.eof() && Rs4.text("stats") == "1")
            Exec_SQL("Update t_awalx SET stats='0'");
    }
    return rowsThere;
}

void resetVideoUpdateState()
{
    monthlyWrite.forget();
    requestClear.forget();
}

void Proses_Download2()
{
    if (!os64())
        return;
    Open_Rs5("Select * From t_data WHERE update_orqvision='1' or update_simpanan='1'");
    if (!Rs5.eof() && Rs5.text("update_orqvision") == "1" && !Update_Video())
        platform::os::logLine(kNoSettingsRowLine);
}

} // namespace startup
