// The monthly video update: when this month's video is missing, start the
// installation's download script.
#pragma once

#include <string>

namespace startup {

// Both return false, and start nothing, when t_autoupdate, t_data or t_awalx
// has no row (the caller writes kNoSettingsRowLine); true otherwise.
bool Cek_Update_Video();
bool Update_Video();

// The line that says so (logged as "Display: <line>").
extern const char* const kNoSettingsRowLine;

// One tick of the video-update timer of the boards whose row runs the monthly
// update, every 5 seconds, only where t_os.os is 64: runs
// Cek_Update_Video, and in the four windows of the day (13:00:02 to 13:00:09,
// the same at 14:00, 15:00 and 03:00) sets a t_awalx.stats of 1 back to 0, so
// that the next tick may start the download again. Returns false when a
// settings row of the update is missing (the window's reset still runs).
// Failures go to the caller.
bool videoUpdateTick();

// The two rate boards' method that nothing calls: where t_os.os is 64, runs
// Update_Video when t_data asks for a video download.
void Proses_Download2();

// Forgets the writes of the update's flags that met an outage and wait to be
// settled (a new run; tests).
void resetVideoUpdateState();

// The program folder's Video/MMYYYY.mp4 of the current month.
std::string monthVideoName();

} // namespace startup
