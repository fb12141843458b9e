// The settings file: "[section]" headers and "key = value" lines; keys are
// addressed as "section.key". Lines starting with ';' or '#' are comments, and
// so is the rest of a line from a ';' or '#' outside double quotes. A value
// wholly in double quotes loses them; quotes inside a value stay (a command's
// words).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::os {

class SettingsFile {
public:
    SettingsFile() = default;
    // Reads the file; a missing file gives no values (every key its default).
    static SettingsFile load(const std::string& path);
    static SettingsFile parse(const std::string& text);

    std::optional<std::string> find(const std::string& key) const;
    std::string get(const std::string& key, const std::string& fallback) const;
    int getInt(const std::string& key, int fallback) const;
    void set(const std::string& key, const std::string& value) { values_[key] = value; }
    // Every key the file writes, in order of name.
    std::vector<std::string> keys() const;

private:
    std::map<std::string, std::string> values_;
};

} // namespace platform::os
