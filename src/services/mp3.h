// The board's MP3 player: one sound file at a time, played in the background
// through the media command interface (platform/media/mediacommands.h). It
// plays the scheduled jingle, anthem and greetings; the spoken calls use the
// synchronous WAV player instead.
//
// Every member addresses the device by the quoted path of MP3File. Failures
// of the commands are not reported (a missing file simply stays silent);
// a reply that cannot be read, or a play list that cannot be read or
// written, shows a message box titled " Error" and gives the member's
// default result.
#pragma once

#include <QVariant>

#include <cstdint>
#include <optional>
#include <string>

class QListWidget;

namespace services {

class MP3Class {
public:
    // The sound file's path; set it before MP3Play.
    std::string MP3File;

    // The part of `text` after its last backslash; all of it when it holds
    // none; empty when it ends with one.
    std::string GetLastBackSlash(const std::string& text);
    // True while the device last addressed plays.
    bool MP3Playing();
    // Moves to `Second` seconds, playing on from there when playing. The
    // caller's variable is left holding milliseconds.
    void MP3ChangePositionTo(double& Second);
    // Whole seconds played: the text "00" to "09" below 10, else the number;
    // invalid after a failure.
    QVariant MP3PositionInSec();
    // Milliseconds played (0 when the device gives none).
    double MP3PositionInMS();
    // The length as "[h:]mm:ss" ("00:00" when the device gives none).
    std::string MP3Duration();
    // The length in whole seconds; no value after a failure.
    std::optional<double> MP3DurationInSec();
    // The position as "0:ss" below a minute, else "mm:ss"; "" after a failure.
    std::string MP3Position();
    // Adds the lines of a text file to the end of the list (trailing blanks
    // removed); an empty file name does nothing.
    void MP3OpenPlayList(const std::string& TheFile, QListWidget& TheListBox);
    // Writes the list's entries to a file, one per line, CR LF after each.
    void MP3SavePlayList(const std::string& TheFile, QListWidget& TheListBox);
    // Closes the previous device, opens MP3File and starts it; returns at
    // once while the sound plays on.
    void MP3Play();
    // Closes the current device: it falls silent.
    void MP3Stop();
    void MP3Resume();
    // Stops where it is; the device stays open for MP3Resume.
    void MP3Pause();

private:
    void recompute();
    // "[h:]mm:ss" of a length in milliseconds.
    std::string MP3TimeString(std::int32_t milliseconds);
    // The three commands of the two length queries; the reply of the length.
    std::string lengthReply();
    // The two commands of the position queries, the reply into `buffer`.
    void positionReply(std::string& buffer);

    std::string MP3Alias;
    // Reply buffers of 30 characters; they keep their text between calls.
    std::string mode_;
    std::string positionInSec_;
    std::string positionInMS_;
    std::string position_;
};

// The program's one player, created by its first use and kept for the rest
// of the run.
MP3Class& MP3();
// Puts a new player in its place (tests start each case from a fresh one).
void resetMP3();

} // namespace services
