// Amounts in Indonesian words: whole amounts across every group, the one-word
// forms, the two decimals cut off, the extremes of the currency type.
#include "services/numberwords.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using services::Currency;
using services::Terbilang;

// Currency counts ten-thousandths, so a whole amount has to be scaled: ofUnits(5) is five units,
// while a bare {5} would be 0.0005. The braced cases below give the raw count, as {125000} for
// 12.5.
constexpr Currency ofUnits(std::int64_t units) { return Currency::fromWhole(units); }

// 922,337,203,685,477.58 after its first two words.
const std::string kLargest = "dua puluh dua triliun "
                             "tiga ratus tiga puluh tujuh milyar "
                             "dua ratus tiga juta "
                             "enam ratus delapan puluh lima ribu "
                             "empat ratus tujuh puluh tujuh "
                             "koma lima puluh delapan per seratus ";

// The expected words end in a blank, except "Nol" and the empty text, so a comparison must not
// trim. The one-word "Seribu" stands only for a thousands group of exactly 1: 1001 is "Seribu satu
// ", but 101000 has the group 101 and reads "Seratus satu ribu ".
TEST(Terbilang, WritesTheAmountsOfTheTable)
{
    struct Case {
        Currency amount;
        const char* words;
    } cases[] = {
        {ofUnits(0), "Nol"},
        {ofUnits(5), "Lima "},
        {ofUnits(11), "Sebelas "},
        {ofUnits(21), "Dua puluh satu "},
        {ofUnits(100), "Seratus "},
        {ofUnits(115), "Seratus limabelas "},
        {ofUnits(1000), "Seribu "},
        {ofUnits(2005), "Dua ribu lima "},
        {ofUnits(101000), "Seratus satu ribu "},
        {ofUnits(1000000), "Satu juta "},
        {ofUnits(1001001), "Satu juta seribu satu "},
        {ofUnits(2000000000000), "Dua triliun "},
        {{125000}, "Duabelas koma lima puluh per seratus "},          // 12.5
        {{123456}, "Duabelas koma tiga puluh empat per seratus "},    // 12.3456: cut, not rounded
        {{700}, "Koma tujuh per seratus "},                           // 0.07
        {{40}, ""},                                                   // 0.004
        // More groups, so that each scale word and each place shows.
        {ofUnits(10), "Sepuluh "},
        {ofUnits(19), "Sembilanbelas "},
        {ofUnits(90), "Sembilan puluh "},
        {ofUnits(110), "Seratus sepuluh "},
        {ofUnits(999), "Sembilan ratus sembilan puluh sembilan "},
        {ofUnits(1001), "Seribu satu "},
        {ofUnits(11000), "Sebelas ribu "},
        {ofUnits(1000000000), "Satu milyar "},
        {ofUnits(1000000000000), "Satu triliun "},
        {ofUnits(1012000000), "Satu milyar duabelas juta "},
        {ofUnits(1000000000001), "Satu triliun satu "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Terbilang(c.amount), c.words) << c.amount.tenThousandths << " ten-thousandths";
}

TEST(Terbilang, TheLargestAmountIsWrittenToItsLastDecimal)
{
    // The raw count is 9223372036854775807. Its last four digits, 5807, are the decimals, and the
    // cut to two leaves 58.
    const Currency largest{std::numeric_limits<std::int64_t>::max()}; // 922,337,203,685,477.5807
    EXPECT_EQ(Terbilang(largest), "Sembilan ratus " + kLargest);
}

// Fewer than 100 ten-thousandths leave no whole unit and no decimal after the cut, which gives
// empty text; "Nol" is kept for an amount of exactly zero. The cut never carries either: 9999
// gives ninety-nine hundredths, and only 10000 gives "Satu ".
TEST(Terbilang, AmountsBetweenZeroAndOneStartWithKoma)
{
    EXPECT_EQ(Terbilang({1}), "");      // 0.0001
    EXPECT_EQ(Terbilang({99}), "");     // 0.0099
    EXPECT_EQ(Terbilang({100}), "Koma satu per seratus ");
    EXPECT_EQ(Terbilang({1500}), "Koma limabelas per seratus ");
    EXPECT_EQ(Terbilang({9999}), "Koma sembilan puluh sembilan per seratus ");
    EXPECT_EQ(Terbilang({10000}), "Satu ");
}

TEST(Terbilang, NegativeAmountsAreTheWordsOfTheirSizeAfterMinus)
{
    EXPECT_EQ(Terbilang(ofUnits(-115)), "Minus seratus limabelas ");
    EXPECT_EQ(Terbilang({-700}), "Minus koma tujuh per seratus ");
    // With no words left after the cut, "Minus" is dropped too.
    EXPECT_EQ(Terbilang({-40}), "");
    // The size of this amount is one more than the type's largest value, so negating it as a
    // 64-bit integer would overflow. Its decimals .5808 are cut to 58 as well, which is why
    // kLargest serves both ends.
    const Currency smallest{std::numeric_limits<std::int64_t>::min()}; // -922,337,203,685,477.5808
    EXPECT_EQ(Terbilang(smallest), "Minus sembilan ratus " + kLargest);
}

// The helpers begin each unit word with a capital, as in "Seratus Limabelas ", where Terbilang
// gives "Seratus limabelas ". A group of zero is empty, so that an amount such as 1000000 names no
// empty thousands.
TEST(Terbilang, GroupsAndUnitWordsKeepTheirCapitals)
{
    EXPECT_EQ(services::Terbilang_Ratusan(ofUnits(0), 1), "");
    EXPECT_EQ(services::Terbilang_Ratusan(ofUnits(7), 1), "Tujuh ");
    EXPECT_EQ(services::Terbilang_Ratusan(ofUnits(20), 1), "Dua puluh ");
    EXPECT_EQ(services::Terbilang_Ratusan(ofUnits(115), 1), "Seratus Limabelas ");
    EXPECT_EQ(services::Terbilang_Ratusan(ofUnits(999), 5), "Sembilan ratus Sembilan puluh Sembilan ");
    EXPECT_EQ(services::Terbilang_Satuan(0, 1), "Nol");
    EXPECT_EQ(services::Terbilang_Satuan(1, 0), "Satu ");
    EXPECT_EQ(services::Terbilang_Satuan(1, 5), "Satu ");
    EXPECT_EQ(services::Terbilang_Satuan(12, 1), "Duabelas ");
    // Numbers outside the words this helper knows give empty text, not an error.
    EXPECT_EQ(services::Terbilang_Satuan(20, 1), "");
    EXPECT_EQ(services::Terbilang_Satuan(-1, 1), "");
}

} // namespace
