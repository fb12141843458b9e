// Numbers read from text the same way under every locale. The branch PCs run
// id_ID.UTF-8, whose decimal separator is a comma, and Qt sets the process's
// locale from the environment at start-up: strtod, std::stod and streams would
// then read "12.75" as 12. Data, settings and layouts always write a point.
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace platform {

// The whole text as a number of type T: blanks around it are allowed, an
// optional sign, then digits (for floating-point types with a '.' decimal
// point and an optional exponent). Nothing when the text is not wholly a
// number, or when it lies outside what T can hold; never infinity or NaN.
template <class T>
std::optional<T> readNumber(std::string_view text)
{
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // from_chars takes a '-' but no '+'; a '+' before another sign stays an error.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    T value{};
    const char* last = text.data() + text.size();
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars also reads "inf" and "nan", which are no numbers here.
        const char c = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
        if (c != '.' && (c < '0' || c > '9'))
            return std::nullopt;
        r = std::from_chars(text.data(), last, value, std::chars_format::general);
        if (r.ec == std::errc() && !std::isfinite(value))
            return std::nullopt;
    } else {
        r = std::from_chars(text.data(), last, value);
    }
    if (r.ec != std::errc() || r.ptr != last)
        return std::nullopt;
    return value;
}

// The whole number a text starts with, as strtol reads it under "C": white
// space skipped, an optional sign, then decimal digits up to the first other
// character ("12.75" is 12, "7 days" is 7). Nothing when no digit comes, or
// when the number lies outside what T can hold.
template <class T>
std::optional<T> readLeadingWholeNumber(std::string_view text)
{
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t from = 0;
    while (from < text.size() && space(text[from]))
        ++from;
    std::size_t to = from;
    if (to < text.size() && (text[to] == '-' || text[to] == '+'))
        ++to;
    const std::size_t digits = to;
    while (to < text.size() && text[to] >= '0' && text[to] <= '9')
        ++to;
    if (to == digits)
        return std::nullopt;
    return readNumber<T>(text.substr(from, to - from));
}

} // namespace platform
