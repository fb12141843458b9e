// The monthly video update: when this month's video is missing, start the
// installation's download script.
#pragma once

#include <string>

namespace startup {

void Cek_Update_Video();
void Update_Video();

// One tick of the video-update timer of the boards whose row runs the monthly
// update, every 5 seconds, only where t_os.os is 64: runs
// Cek_Update_Video, and in the four windows of the day (13:00:02 to 13:00:09,
// the same at 14:00, 15:00 and 03:00) sets a t_awalx.stats of 1 back to 0, so
// that the next tick may start the download again. Failures go to the caller.
void videoUpdateTick();

// The two rate boards' method that nothing calls: where t_os.os is 64, runs
// Update_Video when t_data asks for a video download.
void Proses_Download2();

// The program folder's Video/MMYYYY.mp4 of the current month.
std::string monthVideoName();

} // namespace startup
