#include "platform/os/settings.h"

#include "platform/os/log.h"
#include "platform/words.h"

#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// What is said after a file the board does not use: it runs as without one.
constexpr const char* kDefaultsUsed = "; every setting keeps its built-in default";

// The file's text in UTF-8, without a byte-order mark; or, when the board
// cannot read it, what the file holds and the line where that shows (0: the
// file as a whole).
struct Decoded {
    std::string text;
    std::string problem;
    int line = 0;
};

// The line that the end of `text` lies on, counted as splitLines counts.
int lineAtEnd(const std::string& text)
{
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++line;
    return line;
}

// The place of the first half of a character pair that stands alone in
// `text`, or -1. Qt's decoder passes such halves through, and
// QString::isValidUtf16 tells only whether there is one, not where: the line
// that holds it, and whether it is the cut-off end of the file, need its place.
qsizetype loneSurrogateAt(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return i;
    }
    return -1;
}

// UTF-16 in the given byte order, with its mark. A file whose last character
// is cut in half (a copy that stopped, a full disk) or that holds half of a
// character pair alone is not whole: its values cannot be trusted to be the
// ones written, so none of them is used. Qt's decoder drops a last odd byte
// without a word, so the count is looked at first.
Decoded fromUtf16(std::string_view bytes, bool bigEndian)
{
    const std::string cut = "UTF-16 cut off in the middle of a character at its end";
    if (bytes.size() % 2 != 0)
        return {{}, cut + " (an odd number of bytes)"};
    // The decoder takes the byte-order mark off.
    QStringDecoder decode(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
    const QString text = decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const qsizetype lone = text.isValidUtf16() ? -1 : loneSurrogateAt(text);
    if (lone < 0)
        return {text.toStdString(), {}};
    if (lone == text.size() - 1 && text[lone].isHighSurrogate())
        return {{}, cut + " (the first half of a character pair)"};
    return {{},
            "UTF-16 with half of a character pair alone (a lone surrogate), so the file is not whole",
            lineAtEnd(text.first(lone).toStdString())};
}

// Windows editors save "Unicode" as UTF-16 (little-endian, or big-endian)
// with a byte-order mark, "UTF-8" with one too; a file without a mark is
// taken as UTF-8. UTF-32 is named and not read; so is a file without a mark
// whose bytes are largely NULs (at least one in four: UTF-16 or UTF-32 saved
// without its mark, whose ASCII letters would each come with NULs). The
// board command's scripts/database-settings.sh draws the same line.
Decoded utf8Text(const std::string& bytes)
{
    const auto startsWith = [&bytes](std::string_view mark) { return bytes.starts_with(mark); };
    using namespace std::string_view_literals; // the marks hold NULs
    if (startsWith("\xFF\xFE\0\0"sv) || startsWith("\0\0\xFE\xFF"sv))
        return {{}, "UTF-32, which the board does not read"};
    const bool little = startsWith("\xFF\xFE"), big = startsWith("\xFE\xFF");
    if (little || big)
        return fromUtf16(bytes, big);
    const auto nuls = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\0'));
    if (nuls > 0 && nuls * 4 >= bytes.size())
        return {{}, "UTF-16 or UTF-32 without a byte-order mark (its bytes are largely NULs), which the board does "
                    "not read"};
    if (startsWith("\xEF\xBB\xBF"))
        return {bytes.substr(3), {}};
    return {bytes, {}};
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
        f.report(0, "cannot be read (" + file.failure + ")" + kDefaultsUsed);
    return f;
}

SettingsFile SettingsFile::parse(const std::string& text, const std::string& origin)
{
    SettingsFile f;
    f.origin_ = origin;
    const Decoded decoded = utf8Text(text);
    if (!decoded.problem.empty()) {
        f.report(decoded.line, decoded.problem + kDefaultsUsed);
        return f;
    }
    std::string section;
    int number = 0;
    for (const std::string& written : splitLines(decoded.text)) {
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
