// The media command interface of the MP3 player: command strings such as
// "open "<path>"", "play "<path>" from 5000" or "status "<path>" mode",
// each addressed to a device named by the quoted path of its file. Playback
// runs in the background: "play" returns at once. The board's code sends
// the strings; tests install a double that records them and answers.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace platform::media {

// Error numbers of the interpreter (0 is success).
enum MediaError : int {
    kMediaOk = 0,
    kMediaUnknownCommand = 261,
    kMediaBadDevice = 263,     // no open device of that name, or an empty name
    kMediaBadArgument = 274,   // a missing or unreadable number or keyword
    kMediaFileNotFound = 275,
    kMediaCannotPlay = 277,    // the file is no sound that can be played
    kMediaAlreadyOpen = 289,
};

class MediaCommands {
public:
    virtual ~MediaCommands() = default;
    // Carries out one command. When `reply` is given the command's reply
    // replaces its text, cut to `capacity` - 1 characters (the room of a
    // C buffer of that size); a command that fails or has no reply leaves it
    // empty. Returns 0 or one of the error numbers above.
    virtual int send(const std::string& command, std::string* reply = nullptr, std::size_t capacity = 0) = 0;
};

MediaCommands& mediaCommands();
std::shared_ptr<MediaCommands> setMediaCommands(std::shared_ptr<MediaCommands> commands);

// The interpreter over GStreamer, one playbin per open device, its audio
// into `sink` (a GStreamer element description, "fakesink sync=true" in
// tests; empty: the system's output). Understood, case-insensitively:
//   open DEV                       prerolls the file: its length is known at once
//   close DEV
//   play DEV [from N]              returns at once; the sound plays on
//   stop DEV                       stops where it is; the device stays open
//   seek DEV to N                  moves there and stops
//   set DEV time format milliseconds|ms|frames
//   status DEV mode|position|length
// DEV is a double-quoted file path. The mode is "playing" or "stopped"; a
// sound that has played to its end is "stopped" at its length.
// Positions and lengths are whole milliseconds, or frames of 1/30 s.
std::shared_ptr<MediaCommands> makeGstMediaCommands(const std::string& sink);

// Loads the GStreamer plugins that opening an MP3 needs (the player, the tag
// reader, the MP3 parser and decoder, the conversions and the sink of
// `sink`) by opening and closing a moment of silence. GStreamer loads each
// plugin on its first use, on the thread that uses it: without this the
// first scheduled sound of a run holds the board's thread for the loading.
// Returns false when the silence could not be opened (reported on standard
// error); the plugins then load at the first real sound.
bool preloadMp3Plugins(const std::string& sink);

} // namespace platform::media
