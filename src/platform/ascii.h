// Letter case by ASCII rules, the same under every locale. Names (of files
// and folders, fields, media commands, control properties) match without
// regard to case, and the C library's tolower and toupper cannot serve: they
// follow the process's locale, which Qt sets from the environment, and under
// tr_TR.UTF-8 tolower('I') is 'I' (its lower case is the dotless i, which is
// no single byte). Only A-Z and a-z change; every other byte, UTF-8 included,
// stays as it is. Header-only: the LED marquee, which links no library of
// the board, uses it too.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `c` in lower or upper case when it is an ASCII letter, else `c` itself.
// Any character type: char, char16_t (a QChar's unicode()), ...
template <class Char>
constexpr Char asciiLower(Char c)
{
    return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

template <class Char>
constexpr Char asciiUpper(Char c)
{
    return c >= Char('a') && c <= Char('z') ? static_cast<Char>(c - Char('a') + Char('A')) : c;
}

inline std::string asciiLowered(std::string text)
{
    for (char& c : text)
        c = asciiLower(c);
    return text;
}

// Whether two names are the same but for the case of their ASCII letters.
constexpr bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

} // namespace platform
