// The settings file: "[section]" headers and "key = value" lines; keys are
// addressed as "section.key". Lines starting with ';' or '#' are comments, and
// so is the rest of a line from a ';' or '#' outside double quotes. A value
// wholly in double quotes loses them; quotes inside a value stay (a command's
// words). Editors on the branch PCs may save the file in UTF-8 or, as
// Windows editors save "Unicode", in UTF-16 (either byte order) with its
// byte-order mark, and end its lines with CRLF, LF or a CR alone: every such
// file reads as the same settings. An older Windows editor saves it in the
// ANSI code page, Windows-1252: a file without a mark that is not UTF-8 is
// read as that. A power loss can leave the file's end filled with NUL bytes:
// they are cut off, and the text before them is read.
//
// What the file cannot give is said once: a file that cannot be read whole
// as text (unreadable, in UTF-32, in UTF-16 without its mark, in UTF-16 cut
// off in the middle of a character or with half of a character pair alone),
// after which every key keeps its default as without a file; a NUL-filled
// end; a file that is not UTF-8 (with the first line that is not); and a
// line that is neither a section nor a key. Such lines name a key or a
// line's number, never a value: it may be a password. The lines are gathered
// (the reader of the keys adds its own, see report) and written together in
// the order of the file's lines (writeNotes).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::os {

class SettingsFile {
public:
    SettingsFile() = default;
    // Reads the file; one that is missing, not a regular file or unreadable
    // is named with the reason and gives no values.
    static SettingsFile load(const std::string& path);
    // `text` is the file's bytes; `origin` names them in the lines about
    // them (the file's path).
    static SettingsFile parse(const std::string& text, const std::string& origin = {});

    std::optional<std::string> find(const std::string& key) const;
    std::string get(const std::string& key, const std::string& fallback) const;
    void set(const std::string& key, const std::string& value) { values_[key] = {value, {}}; }
    // Every key the file writes, in order of name.
    std::vector<std::string> keys() const;
    // Every section the file opens, in order of name.
    std::vector<std::string> sections() const;
    // The lines that set a key: the first, the one whose value is used (the
    // last) and how many; all 0 when none does. A key set on more than one
    // line is for its reader to name, once: it alone knows whether the key
    // is one of its own.
    struct KeyLines {
        int first = 0;
        int used = 0;
        int count = 0;
    };
    KeyLines linesOf(const std::string& key) const;
    // The line whose value the key has; 0 when no line sets it.
    int lineOf(const std::string& key) const { return linesOf(key).used; }
    // The line that opens the section (its first header); 0 when none does.
    int lineOfSection(const std::string& section) const;

    // Adds a line about the file: "settings <origin>: line <n>: <text>"
    // (without the line when `line` is 0, which says something of the whole
    // file). It is written by writeNotes.
    void report(int line, const std::string& text) const;
    // Writes every line added so far, those of the whole file first and the
    // others in the order of the lines they name, and forgets them.
    void writeNotes() const;

private:
    struct Value {
        std::string text;
        KeyLines lines;
    };
    struct Note {
        int line;
        std::string text;
    };
    std::map<std::string, Value> values_;
    std::map<std::string, int> sections_;
    std::string origin_;
    // What is said about the file, written at once so that the reader of the
    // keys can put its lines among the file's own in the order of the lines.
    mutable std::vector<Note> notes_;
};

} // namespace platform::os
