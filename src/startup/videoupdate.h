// The monthly video update: when this month's video is missing, start the
// installation's download script.
#pragma once

#include <string>

namespace startup {

void Cek_Update_Video();
void Update_Video();

// The program folder's Video/MMYYYY.mp4 of the current month.
std::string monthVideoName();

} // namespace startup
