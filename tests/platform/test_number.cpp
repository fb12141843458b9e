// Numbers read from text under a locale whose decimal separator is a comma,
// as on the branch PCs (id_ID.UTF-8): the same as under "C".
#include "platform/number.h"
#include "platform/val.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Fixture that runs each test body under the comma locale and puts the earlier locale back
// afterwards. The locale is state of the whole process, so without the restore it would leak into
// later tests in the same program.
class DecimalCommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied into a string at once, since a later setlocale call may overwrite the buffer it
        // returns. It is also taken before the asserts: when one fails, the test body is skipped
        // but TearDown still runs and needs the old name.
        before_ = std::setlocale(LC_ALL, nullptr);
        ASSERT_NE(std::setlocale(LC_ALL, "id_ID.UTF-8"), nullptr)
            << "the locale id_ID.UTF-8 is missing (scripts/setup.sh makes it)";
        // The locale bites: the C library itself now reads "12.75" as 12.
        ASSERT_EQ(std::strtod("12.75", nullptr), 12.0);
    }
    void TearDown() override { std::setlocale(LC_ALL, before_.c_str()); }

private:
    std::string before_;
};

} // namespace

// The whole text must be one finite number, with blanks allowed around it and at most one sign.
// "1.5x" is refused rather than read as 1.5, and "1e999" is refused because it overflows a double.
TEST_F(DecimalCommaLocale, ReadNumberReadsAPointAndNothingElse)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"12.75", 12.75}, {" 0.5 ", 0.5}, {"-3", -3.0}, {"+2.5", 2.5}, {".5", 0.5}, {"1e3", 1000.0},
        {"12,75", std::nullopt}, {"", std::nullopt}, {"  ", std::nullopt}, {"abc", std::nullopt},
        {"1.5x", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"-inf", std::nullopt},
        {"1e999", std::nullopt}, {"+-1", std::nullopt}, {"++1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::readNumber<double>(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(DecimalCommaLocale, WholeNumbersKeepToTheirType)
{
    EXPECT_EQ(platform::readNumber<int>(" 3307 "), 3307);
    EXPECT_EQ(platform::readNumber<int>("+7"), 7);
    EXPECT_EQ(platform::readNumber<int>("-1"), -1);
    EXPECT_EQ(platform::readNumber<int>("3307.5"), std::nullopt);
    EXPECT_EQ(platform::readNumber<int>("99999999999"), std::nullopt);
    // One past the largest 16-bit value, 32767: out of range gives no value instead of wrapping to
    // -32768.
    EXPECT_EQ(platform::readNumber<std::int16_t>("32768"), std::nullopt);
    EXPECT_EQ(platform::readNumber<long long>("99999999999"), 99999999999LL);
    EXPECT_EQ(platform::readNumber<unsigned>("-1"), std::nullopt);
}

// Here trailing text is allowed, but a digit must follow the optional sign directly, so "- 5"
// gives nothing. "0x10" gives 0, as base 10 stops at the x.
TEST_F(DecimalCommaLocale, LeadingWholeNumberReadsAsStrtolUnderC)
{
    struct Case {
        const char* text;
        std::optional<long> value;
    } cases[] = {
        {"12.75", 12}, {" \t\n7 days", 7}, {"+5", 5}, {"-32768x", -32768}, {"0x10", 0}, {"007", 7},
        {"- 5", std::nullopt}, {"+-1", std::nullopt}, {"-", std::nullopt}, {"", std::nullopt},
        {".5", std::nullopt}, {"abc", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::readLeadingWholeNumber<long>(c.text), c.value) << '"' << c.text << '"';
        // The C library reads whole numbers alike under every locale.
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would
        // make a good case look out of range.
        errno = 0;
        const long n = std::strtol(c.text, &end, 10);
        EXPECT_EQ(end != c.text && errno != ERANGE ? std::optional<long>(n) : std::nullopt, c.value)
            << "strtol: \"" << c.text << '"';
    }
    EXPECT_EQ(platform::readLeadingWholeNumber<std::int16_t>("40000"), std::nullopt);
}

// Blanks between digits are skipped, so "1 2.5" gives 12.5, while a second point ends the number.
// Text with no number gives 0, not an empty result.
TEST_F(DecimalCommaLocale, ValReadsTheNumberATextStartsWith)
{
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"12.75", 12.75}, {"0.5", 0.5}, {"  -1.25abc", -1.25}, {"1 2.5", 12.5}, {"abc", 0.0}, {"", 0.0},
        {"1.2.3", 1.2}, {"-", 0.0}, {".", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(platform::val(c.text), c.value) << '"' << c.text << '"';
    // Too large for a double stays too large, so a range check still fails;
    // too small is 0.
    EXPECT_GT(platform::val(std::string(400, '9')), 1e300);
    EXPECT_LT(platform::val("-" + std::string(400, '9')), -1e300);
    EXPECT_EQ(platform::val("0." + std::string(400, '0') + "1"), 0.0);
    // -0.0 compares equal to 0.0, so this holds whichever sign the zero carries.
    EXPECT_EQ(platform::val("-0." + std::string(400, '0') + "1"), 0.0);
}
