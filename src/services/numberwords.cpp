/*
 * Spells a currency amount in Indonesian words. Terbilang takes the sign off and hands the size in
 * ten-thousandths to words(), which splits it into groups of three digits and a count of
 * hundredths. Each group that is not zero goes through Terbilang_Ratusan, which looks up its
 * digits with Terbilang_Satuan, and gets its scale word. The pieces end in a blank so that they
 * can be joined, and the finished text keeps the last one.
 */
#include "services/numberwords.h"

#include "platform/ascii.h"

#include <array>
#include <utility>

namespace services {

namespace {

constexpr std::int64_t kPerUnit = 10000; // ten-thousandths in one unit

// The groups of a size, exactly in integers: floating point cannot hold the
// largest amounts to the last digit (922,337,203,685,477.5807 would lose its
// decimals).
struct Groups {
    std::uint64_t trillions, billions, millions, thousands, units, hundredths;
};

Groups split(std::uint64_t tenThousandths)
{
    const std::uint64_t whole = tenThousandths / kPerUnit;
    // Each group is below 1000; the trillions reach at most 922 for a 64-bit amount. Hundredths
    // are cut, not rounded: 1.2399 gives 23.
    return {whole / 1'000'000'000'000,  whole / 1'000'000'000 % 1000, whole / 1'000'000 % 1000,
            whole / 1000 % 1000,        whole % 1000,                 tenThousandths % kPerUnit / 100};
}

std::string group(std::uint64_t n, std::int16_t scale)
{
    return Terbilang_Ratusan(Currency::fromWhole(static_cast<std::int64_t>(n)), scale);
}

// The words of a size, before the letter case is set.
std::string words(std::uint64_t tenThousandths)
{
    const Groups g = split(tenThousandths);
    std::string text;
    if (g.trillions > 0)
        text += group(g.trillions, 5) + "triliun ";
    if (g.billions > 0)
        text += group(g.billions, 4) + "milyar ";
    if (g.millions > 0)
        text += group(g.millions, 3) + "juta ";
    // One thousand has its own word, so 1500 reads "Seribu Lima ratus " and not "Satu ribu".
    if (g.thousands == 1)
        text += "Seribu ";
    else if (g.thousands > 0)
        text += group(g.thousands, 2) + "ribu ";
    if (g.units > 0)
        text += group(g.units, 1);
    // With no whole units the text starts here: 0.25 gives "koma Dua puluh Lima per seratus ".
    if (g.hundredths > 0)
        text += "koma " + group(g.hundredths, 0) + "per seratus ";
    return text;
}

std::string sentenceCase(std::string text)
{
    // The pieces carry their own capitals, so all are lowered before the first letter is raised.
    text = platform::asciiLowered(std::move(text));
    if (!text.empty())
        text[0] = platform::asciiUpper(text[0]);
    return text;
}

} // namespace

// The value is the index into the table; outside 0 to 19 the result is empty. "Nol" alone has no
// blank after it, as it stands by itself.
std::string_view Terbilang_Satuan(std::int16_t value, std::int16_t /*scale*/)
{
    static constexpr std::array<std::string_view, 20> kWords = {
        "Nol",         "Satu ",      "Dua ",        "Tiga ",        "Empat ",      "Lima ",       "Enam ",
        "Tujuh ",      "Delapan ",   "Sembilan ",   "Sepuluh ",     "Sebelas ",    "Duabelas ",   "Tigabelas ",
        "Empatbelas ", "Limabelas ", "Enambelas ",  "Tujuhbelas ",  "Delapanbelas ", "Sembilanbelas ",
    };
    if (value < 0 || value >= static_cast<std::int16_t>(kWords.size()))
        return {};
    return kWords[static_cast<std::size_t>(value)];
}

// Expects 0 to 999 and drops any fraction; 0 gives an empty text. 345 gives "Tiga ratus Empat
// puluh Lima ".
std::string Terbilang_Ratusan(const Currency& group, std::int16_t scale)
{
    const auto n = static_cast<std::int16_t>(group.tenThousandths / kPerUnit);
    const auto h = static_cast<std::int16_t>(n / 100);
    const auto t = static_cast<std::int16_t>(n / 10 % 10);
    const auto u = static_cast<std::int16_t>(n % 10);
    std::string text;
    if (h == 1)
        text = "Seratus ";
    else if (h > 1)
        text = std::string(Terbilang_Satuan(h, scale)) + "ratus ";
    // 10 to 19 are single words in the table: 215 gives "Dua ratus " and then entry 15, "Limabelas
    // ".
    if (t == 1)
        return text += Terbilang_Satuan(static_cast<std::int16_t>(10 + u), scale);
    if (t > 1)
        text += std::string(Terbilang_Satuan(t, scale)) + "puluh ";
    if (u > 0)
        text += Terbilang_Satuan(u, scale);
    return text;
}

std::string Terbilang(const Currency& amount)
{
    // Zero has no group to spell, so words() would return nothing for it.
    if (amount.tenThousandths == 0)
        return std::string(Terbilang_Satuan(0, 1));
    // The size in unsigned arithmetic, so that the most negative amount has
    // one too.
    const bool negative = amount.tenThousandths < 0;
    const std::uint64_t size = negative ? 0 - static_cast<std::uint64_t>(amount.tenThousandths)
                                        : static_cast<std::uint64_t>(amount.tenThousandths);
    const std::string text = words(size);
    // A size below one hundredth, such as 0.0050, has no words; returning here keeps a negative
    // one from reading just "Minus".
    if (text.empty())
        return text;
    // The sign is added before the case is set, so -1500 gives "Minus seribu lima ratus ".
    return sentenceCase(negative ? "Minus " + text : text);
}

} // namespace services
