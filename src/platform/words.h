// Splitting a text into lines, and a line into words, as command settings
// and layout files write them: blanks separate words, double quotes keep
// blanks inside one. And trimming the blanks off its ends.
#pragma once

#include <string>
#include <vector>

namespace platform {

// `text` without the characters of `blanks` at its ends; by default the
// blanks a line of a settings or registry file may carry.
inline std::string trimmed(const std::string& text, const char* blanks = " \t\r\n")
{
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The text's lines without their ends: a line ends at LF, CRLF, or a CR
// alone (as older Mac editors save). A last line without an end counts.
inline std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        out.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        out.push_back(text.substr(start));
    return out;
}

template <class String> struct Words {
    std::vector<String> words;
    bool unterminated = false; // the text ended inside double quotes
};

// Splits `text` at the characters `isBlank` accepts. A double quote opens or
// closes a quoted stretch anywhere in a word (key="a b" is the one word
// key=a b, and "" an empty word). With `escapes`, a backslash inside quotes
// takes the next character as it is (\" and \\); without, it is an ordinary
// character. At an unterminated quote the rest of the text belongs to the last
// word: the caller decides whether that is an error.
template <class String, class IsBlank> Words<String> splitWords(const String& text, IsBlank isBlank, bool escapes)
{
    Words<String> out;
    String word;
    bool inQuotes = false;
    bool have = false;
    for (decltype(text.size()) i = 0; i < text.size(); ++i) {
        const auto c = text[i];
        if (inQuotes && escapes && c == '\\' && i + 1 < text.size()) {
            word += text[++i];
        } else if (c == '"') {
            inQuotes = !inQuotes;
            have = true;
        } else if (!inQuotes && isBlank(c)) {
            if (have)
                out.words.push_back(word);
            word.clear();
            have = false;
        } else {
            word += c;
            have = true;
        }
    }
    if (have)
        out.words.push_back(word);
    out.unterminated = inQuotes;
    return out;
}

} // namespace platform
