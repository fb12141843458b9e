#include "platform/os/settings.h"

#include "platform/os/log.h"
#include "platform/words.h"

#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace platform::os {
namespace {

// The line without its comment: an unquoted ';' or '#' starts one.
std::string withoutComment(const std::string& line)
{
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (!quoted && (line[i] == ';' || line[i] == '#'))
            return line.substr(0, i);
    }
    return line;
}

// The file's text in UTF-8, without a byte-order mark. Windows editors save
// "Unicode" as UTF-16 (little-endian, or big-endian) with a byte-order mark,
// "UTF-8" with one too; a file without a mark is taken as UTF-8.
std::string utf8Text(const std::string& bytes)
{
    const auto startsWith = [&bytes](std::string_view mark) { return bytes.starts_with(mark); };
    if (startsWith("\xEF\xBB\xBF"))
        return bytes.substr(3);
    const bool little = startsWith("\xFF\xFE"), big = startsWith("\xFE\xFF");
    if (!little && !big)
        return bytes;
    QStringDecoder decode(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    const QString text = decode(QByteArrayView(bytes).sliced(2));
    return text.toStdString();
}

// The file's whole text, or why there is none.
struct FileText {
    std::string text;
    std::string failure;
};

FileText readWholeFile(const std::string& path)
{
    // Non-blocking, so that a named pipe in the file's place cannot hold the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {{}, std::strerror(errno)};
    FileText out;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        out.failure = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        out.failure = "it is a folder";
    else if (!S_ISREG(st.st_mode))
        out.failure = "it is not a regular file";
    char buffer[4096];
    while (out.failure.empty()) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            out.failure = std::strerror(errno);
        else if (n == 0)
            break;
        else
            out.text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!out.failure.empty())
        out.text.clear();
    return out;
}

} // namespace

SettingsFile SettingsFile::load(const std::string& path)
{
    const auto file = readWholeFile(path);
    auto f = parse(file.text, path);
    if (!file.failure.empty())
        f.report(0, "cannot be read (" + file.failure + "); every setting keeps its built-in default");
    return f;
}

SettingsFile SettingsFile::parse(const std::string& text, const std::string& origin)
{
    SettingsFile f;
    f.origin_ = origin;
    std::string section;
    int number = 0;
    for (const std::string& written : splitLines(utf8Text(text))) {
        ++number;
        const std::string line = trimmed(withoutComment(written));
        if (line.empty())
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = trimmed(line.substr(1, line.size() - 2));
            f.sections_.try_emplace(section, number);
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos || eq == 0) {
            f.report(number, "neither a [section] nor a key = value; ignored");
            continue;
        }
        auto key = trimmed(line.substr(0, eq));
        auto value = trimmed(line.substr(eq + 1));
        // A value in double quotes keeps its blanks and may hold ';' or '#'.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        const std::string name = section.empty() ? key : section + "." + key;
        if (auto earlier = f.values_.find(name); earlier != f.values_.end())
            f.report(number, name + " is set again (first on line " + std::to_string(earlier->second.line) +
                                 "); this later value is used");
        f.values_[name] = {value, number};
    }
    return f;
}

std::optional<std::string> SettingsFile::find(const std::string& key) const
{
    auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second.text;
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

std::vector<std::string> SettingsFile::sections() const
{
    std::vector<std::string> out;
    for (const auto& [section, line] : sections_)
        out.push_back(section);
    return out;
}

int SettingsFile::lineOf(const std::string& key) const
{
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second.line;
}

int SettingsFile::lineOfSection(const std::string& section) const
{
    auto it = sections_.find(section);
    return it == sections_.end() ? 0 : it->second;
}

void SettingsFile::report(int line, const std::string& text) const
{
    std::string where = origin_.empty() ? "settings" : "settings " + origin_;
    if (line > 0)
        where += ": line " + std::to_string(line);
    logLine(where + ": " + text);
}

} // namespace platform::os
