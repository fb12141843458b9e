// The video playlist of the video-playing boards: the files of the program
// folder's "Video" folder played one after the other, from the last to the
// first, without end, at the volume of setvol, re-applied every five seconds.
// A file the player cannot play costs its own turn and no more.
#pragma once

#include <QString>

#include <string>

namespace boards {
class BoardForm;
class Forms;
} // namespace boards

namespace panels {

// Whether a file name joins the playlist: its last four characters are
// exactly ".dat", ".mov", ".mp4", "mpeg" or ".avi".
bool isVideoName(const QString& name);

// Rebuilds the playlist from the folder and starts its last entry. An empty
// folder (or none) gives an empty playlist: nothing plays, nothing fails,
// and the countdown lists the folder again each second.
void Load_Video(boards::BoardForm& form);
// Starts the entry at IndexVideo. A start that fails leaves the entry to the
// countdown, whose next tick goes on to the next one.
void Mainkan_Video(boards::BoardForm& form);

// Waits for the length of the entry. An entry that the player reports it
// cannot play, or whose length is still unknown after five seconds, is given
// up with one line on standard error and the countdown moves on.
void TimerVideox_Timer(boards::BoardForm& form);
// Counts the seconds left down and then starts the next entry.
void TimerVideo_Timer(boards::BoardForm& form);
void TimeVolume_Timer(boards::BoardForm& form);
// The monthly video-update trigger of the boards whose row runs it
// (startup::videoUpdateTick). A failure (a lost connection, a table that
// cannot be read) is logged and ends only this tick; the next one tries again.
// A failure, or a settings row of the update that is missing, is written once
// until a tick runs through.
void TimerUpdateVideo_Timer(boards::BoardForm& form);

// TimerVideox, TimerVideo and TimeVolume on the ten video-playing boards,
// TimerUpdateVideo on the two that have it.
void attachVideo(boards::Forms& forms);

} // namespace panels
