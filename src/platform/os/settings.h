// The settings file: "[section]" headers and "key = value" lines; keys are
// addressed as "section.key". Lines starting with ';' or '#' are comments, and
// so is the rest of a line from a ';' or '#' outside double quotes. A value
// wholly in double quotes loses them; quotes inside a value stay (a command's
// words). Editors on the branch PCs may save the file in UTF-8 or, as
// Windows editors save "Unicode", in UTF-16 (either byte order) with its
// byte-order mark, and end its lines with CRLF, LF or a CR alone: every such
// file reads as the same settings.
//
// What the file cannot give is said once on standard error: a file that
// cannot be read whole as text (unreadable, in UTF-32, in UTF-16 without its
// mark, in UTF-16 cut off in the middle of a character or with half of a
// character pair alone), after which every key keeps its default as without
// a file; a line that is neither a section nor a key; and a key set twice
// (the later value counts). Such lines name a key or a line's number, never
// a value: it may be a password.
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
    void set(const std::string& key, const std::string& value) { values_[key] = {value, 0}; }
    // Every key the file writes, in order of name.
    std::vector<std::string> keys() const;
    // Every section the file opens, in order of name.
    std::vector<std::string> sections() const;
    // The line that sets the key or opens the section (its first header); 0
    // when none does.
    int lineOf(const std::string& key) const;
    int lineOfSection(const std::string& section) const;

    // Writes one line about the file: "settings <origin>: line <n>: <text>"
    // (without the line when `line` is 0).
    void report(int line, const std::string& text) const;

private:
    struct Value {
        std::string text;
        int line;
    };
    std::map<std::string, Value> values_;
    std::map<std::string, int> sections_;
    std::string origin_;
};

} // namespace platform::os
