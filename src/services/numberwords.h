// Amounts written out in Indonesian words ("Seratus limabelas "), for any
// caller that wants to spell a number out, for example a queue number
// converted to the currency type.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace services {

// The fixed-point currency type: a signed 64-bit count of ten-thousandths,
// four decimal places, -922,337,203,685,477.5808 to 922,337,203,685,477.5807.
struct Currency {
    std::int64_t tenThousandths = 0;

    static constexpr Currency fromWhole(std::int64_t units) { return {units * 10000}; }
    friend constexpr auto operator<=>(const Currency&, const Currency&) = default;
};

// The amount in words, every word followed by one blank, first letter upper
// case and the rest lower case: 115 is "Seratus limabelas ", 12.3456 is
// "Duabelas koma tiga puluh empat per seratus " (two decimals, cut off, not
// rounded), 0 is "Nol". An amount whose groups and two decimals are all 0
// (0.004) gives "". A negative amount is "Minus " and the words of its size.
std::string Terbilang(const Currency& amount);

// One group of three digits (the whole part of `group`, 0 to 999) in
// capitalised words; "" for 0. The scale index (5 trillions down to 1 units,
// 0 the decimals) only names the group and does not change the words.
std::string Terbilang_Ratusan(const Currency& group, std::int16_t scale);

// The word for 0 to 19 ("Nol", "Satu ", ..., "Sembilanbelas "); "" for any
// other value. The scale index does not change the word.
std::string_view Terbilang_Satuan(std::int16_t value, std::int16_t scale);

} // namespace services
