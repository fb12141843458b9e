#include "platform/os/settings.h"

#include "platform/os/log.h"
#include "platform/utf8.h"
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

// The file's text in UTF-8, without a byte-order mark, and what is said of a
// file read all the same (a NUL-filled end, an encoding other than UTF-8); or,
// when the board cannot read it, what the file holds and the line where that
// shows (0: the file as a whole).
struct Decoded {
    std::string text;
    std::string problem;
    int line = 0;
    std::vector<std::string> notes;
};

Decoded notRead(std::string problem, int line = 0) { return {{}, std::move(problem), line, {}}; }

// The line that the end of `text` lies on, counted as splitLines counts.
int lineAtEnd(std::string_view text)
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
        return notRead(cut + " (an odd number of bytes)");
    // The decoder takes the byte-order mark off.
    QStringDecoder decode(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
    const QString text = decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const qsizetype lone = text.isValidUtf16() ? -1 : loneSurrogateAt(text);
    if (lone < 0)
        return {text.toStdString(), {}, 0, {}};
    if (lone == text.size() - 1 && text[lone].isHighSurrogate())
        return notRead(cut + " (the first half of a character pair)");
    return notRead("UTF-16 with half of a character pair alone (a lone surrogate), so the file is not whole",
                   lineAtEnd(text.first(lone).toStdString()));
}

// Windows-1252's characters for the bytes 80 to 9F; U+FFFD, the replacement
// character, for the five bytes it leaves without one. From A0 on its
// characters are Unicode's of the same number.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// The text of a file saved in the ANSI code page of the branch PCs' Windows,
// in UTF-8.
std::string fromWindows1252(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += QChar(byte >= 0x80 && byte < 0xA0 ? kWindows1252[byte - 0x80] : char16_t(byte));
    }
    return text.toStdString();
}

// Where the text ends before a NUL-filled end, which a power loss leaves in
// place of what was not yet written: the NUL units that the file ends in are
// no part of it. A unit is as wide as the encoding's (UTF-16: 2 bytes), and
// the last character's own NUL bytes stay.
std::size_t endBeforeNuls(std::string_view bytes, std::size_t unit)
{
    const std::size_t last = bytes.find_last_not_of('\0');
    if (last == std::string_view::npos)
        return 0;
    return std::min(bytes.size(), (last / unit + 1) * unit);
}

// Windows editors save "Unicode" as UTF-16 (little-endian, or big-endian)
// with a byte-order mark, "UTF-8" with one too; a file without a mark is
// taken as UTF-8, or as Windows-1252 when it is not UTF-8. UTF-32 is named
// and not read; so is a file without a mark whose bytes are largely NULs (at
// least one in four: UTF-16 or UTF-32 saved without its mark, whose ASCII
// letters would each come with NULs). A NUL-filled end is cut off first and
// said: the NULs of UTF-16 without its mark lie between its letters, the
// ones of a power loss after them. The board command's
// scripts/database-settings.sh draws the same lines.
Decoded decodedText(std::string_view bytes)
{
    using namespace std::string_view_literals; // the marks hold NULs
    if (bytes.starts_with("\xFF\xFE\0\0"sv) || bytes.starts_with("\0\0\xFE\xFF"sv))
        return notRead("UTF-32, which the board does not read");
    const bool little = bytes.starts_with("\xFF\xFE"sv), big = bytes.starts_with("\xFE\xFF"sv);
    // UTF-16 of an odd count is not whole: no end of it passes for NUL-filled.
    const std::size_t end = (little || big) && bytes.size() % 2 != 0 ? bytes.size()
                                                                      : endBeforeNuls(bytes, little || big ? 2 : 1);
    const std::string_view text = bytes.substr(0, end);
    std::vector<std::string> notes;
    if (end < bytes.size())
        notes.push_back("ends in " + std::to_string(bytes.size() - end) +
                        " NUL bytes, as a power loss leaves a file; they are cut off and the text before them is read");
    Decoded out;
    if (little || big) {
        out = fromUtf16(text, big);
    } else if (const auto count = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\0'));
               count > 0 && count * 4 >= text.size()) {
        return notRead("UTF-16 or UTF-32 without a byte-order mark (its bytes are largely NULs), which the board "
                       "does not read");
    } else {
        const bool marked = text.starts_with("\xEF\xBB\xBF"sv);
        const std::string_view body = text.substr(marked ? 3 : 0);
        const std::size_t bad = firstNonUtf8(body);
        if (bad == std::string_view::npos) {
            out.text = body;
        } else {
            const std::string where =
                "not UTF-8 (first on line " + std::to_string(lineAtEnd(body.substr(0, bad))) + ")";
            if (marked) {
                // The mark says UTF-8: what is not is damage, not another encoding.
                notes.push_back(where + " although it starts with UTF-8's byte-order mark; what is not UTF-8 is "
                                        "read as U+FFFD");
                out.text = QString::fromUtf8(QByteArrayView(body.data(), static_cast<qsizetype>(body.size())))
                               .toStdString();
            } else {
                notes.push_back(where + "; read as Windows-1252, as older Windows editors save it");
                out.text = fromWindows1252(body);
            }
        }
    }
    if (out.problem.empty())
        out.notes = std::move(notes);
    return out;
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
    const Decoded decoded = decodedText(text);
    if (!decoded.problem.empty()) {
        f.report(decoded.line, decoded.problem + kDefaultsUsed);
        return f;
    }
    for (const std::string& note : decoded.notes)
        f.report(0, note);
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
        Value& v = f.values_[section.empty() ? key : section + "." + key];
        v.text = value;
        if (v.lines.count++ == 0)
            v.lines.first = number;
        v.lines.used = number;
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

SettingsFile::KeyLines SettingsFile::linesOf(const std::string& key) const
{
    auto it = values_.find(key);
    return it == values_.end() ? KeyLines{} : it->second.lines;
}

int SettingsFile::lineOfSection(const std::string& section) const
{
    auto it = sections_.find(section);
    return it == sections_.end() ? 0 : it->second;
}

void SettingsFile::report(int line, const std::string& text) const { notes_.push_back({line, text}); }

void SettingsFile::writeNotes() const
{
    std::ranges::stable_sort(notes_, {}, &Note::line);
    const std::string file = origin_.empty() ? "settings" : "settings " + origin_;
    for (const Note& note : notes_)
        logLine(file + (note.line > 0 ? ": line " + std::to_string(note.line) : "") + ": " + note.text);
    notes_.clear();
}

} // namespace platform::os
