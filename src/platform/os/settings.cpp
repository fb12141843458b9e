#include "platform/os/settings.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace platform::os {
namespace {

std::string trim(std::string s)
{
    const char* ws = " \t\r\n";
    auto b = s.find_first_not_of(ws);
    if (b == std::string::npos)
        return {};
    auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// The value without its comment: an unquoted ';' or '#' starts one.
std::string withoutComment(const std::string& value)
{
    bool quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '"')
            quoted = !quoted;
        else if (!quoted && (value[i] == ';' || value[i] == '#'))
            return value.substr(0, i);
    }
    return value;
}

} // namespace

SettingsFile SettingsFile::load(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return {};
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str());
}

SettingsFile SettingsFile::parse(const std::string& text)
{
    SettingsFile f;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = trim(line.substr(1, line.size() - 2));
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        auto key = trim(line.substr(0, eq));
        auto value = trim(withoutComment(line.substr(eq + 1)));
        // A value in double quotes keeps its blanks and may hold ';' or '#'.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        f.values_[section.empty() ? key : section + "." + key] = value;
    }
    return f;
}

std::optional<std::string> SettingsFile::find(const std::string& key) const
{
    auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

std::string SettingsFile::get(const std::string& key, const std::string& fallback) const
{
    // A key written without a value keeps its default, as a missing one does.
    auto v = find(key);
    return v && !v->empty() ? *v : fallback;
}

std::vector<std::string> SettingsFile::keys() const
{
    std::vector<std::string> out;
    for (const auto& [key, value] : values_)
        out.push_back(key);
    return out;
}

int SettingsFile::getInt(const std::string& key, int fallback) const
{
    auto v = find(key);
    if (!v)
        return fallback;
    int out = 0;
    auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
    return (ec == std::errc() && p == v->data() + v->size()) ? out : fallback;
}

} // namespace platform::os
