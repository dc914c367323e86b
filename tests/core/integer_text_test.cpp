/*
 * Checks the reading and writing of 32-bit integers as text, and the message for a text that is no
 * integer. Reading takes leading spaces, then either a decimal number with an optional sign or a
 * hexadecimal one with a prefix and no sign; anything left over rejects the whole text. The last
 * test joins both directions by reading back what was written.
 */
#include "core/integer_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Accepted {
    const char* name;
    std::string text;
    // Hexadecimal digits give the 32-bit pattern, so $FFFFFFFF is -1, while decimal 2147483648 is
    // rejected as too large. Leading zeros do not count towards the size: $000000000064 is still
    // 100.
    std::int32_t value;
};

class IntegerTextAccepts : public testing::TestWithParam<Accepted> {};

TEST_P(IntegerTextAccepts, GivesTheValue)
{
    // The result is an optional compared with a plain number; an empty one equals no number, so a
    // wrongly rejected text fails here without being unwrapped.
    EXPECT_EQ(tolmi::parseInteger(GetParam().text), GetParam().value) << "text: [" << GetParam().text << "]";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Forms, IntegerTextAccepts,
                         testing::Values(Accepted{"plain", "100", 100}, Accepted{"leadingSpaces", "   100", 100},
                                         Accepted{"plusSign", "+100", 100}, Accepted{"leadingZero", "0100", 100},
                                         Accepted{"dollarHex", "$64", 100}, Accepted{"xHex", "x64", 100},
                                         Accepted{"upperXHex", "X64", 100}, Accepted{"zeroXHex", "0x64", 100},
                                         Accepted{"zeroUpperXHex", "0X64", 100},
                                         Accepted{"spacesBeforeHex", "  $64", 100},
                                         Accepted{"mixedCaseHexDigits", "$aBcD", 0xABCD},
                                         Accepted{"hexLeadingZeros", "$000000000064", 100},
                                         Accepted{"decimalManyZeros", "-00000000000000000012", -12},
                                         Accepted{"zero", "0", 0}, Accepted{"minusZero", "-0", 0},
                                         Accepted{"largest", "2147483647", 2147483647},
                                         Accepted{"smallest", "-2147483648", -2147483647 - 1},
                                         Accepted{"hexAllOnesIsMinusOne", "$FFFFFFFF", -1},
                                         Accepted{"hexSignBit", "$80000000", -2147483647 - 1},
                                         Accepted{"hexLargestPositive", "0x7FFFFFFF", 2147483647}),
                         [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct Rejected {
    const char* name;
    // A std::string and not a C string, because nulInside holds three bytes with a zero in the
    // middle. As a C string it would end after "1" and be a valid number.
    std::string text;
};

class IntegerTextRejects : public testing::TestWithParam<Rejected> {};

TEST_P(IntegerTextRejects, GivesNoValue)
{
    // An empty optional and not 0 marks the rejection, since 0 is itself a valid result.
    EXPECT_EQ(tolmi::parseInteger(GetParam().text), std::nullopt) << "text: [" << GetParam().text << "]";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, IntegerTextRejects,
    testing::Values(Rejected{"empty", ""}, Rejected{"spacesOnly", "   "}, Rejected{"letters", "abc"},
                    Rejected{"tab", "\t100"}, Rejected{"trailingSpace", "100 "}, Rejected{"signAlone", "-"},
                    Rejected{"plusAlone", "+"}, Rejected{"prefixAlone", "$"}, Rejected{"zeroXAlone", "0x"},
                    Rejected{"signBeforeHex", "-$64"}, Rejected{"plusBeforeHex", "+0x64"},
                    Rejected{"spaceAfterSign", "- 5"}, Rejected{"decimalPoint", "1.0"},
                    Rejected{"groupSeparator", "1,000"}, Rejected{"letterInDecimal", "12a"},
                    Rejected{"hexDigitInDecimal", "1F"}, Rejected{"secondPrefix", "$$10"},
                    Rejected{"prefixAfterZeros", "00x10"}, Rejected{"doubleSign", "--5"},
                    Rejected{"aboveLargest", "2147483648"}, Rejected{"belowSmallest", "-2147483649"},
                    Rejected{"hugeDecimal", "99999999999999999999999"}, Rejected{"hexAbove32Bits", "$100000000"},
                    Rejected{"nonBreakingSpace", "\xC2\xA0" "100"}, Rejected{"fullwidthDigit", "\xEF\xBC\x91"},
                    Rejected{"nulInside", std::string("1\0" "2", 3)}, Rejected{"newlineAfter", "100\n"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(IntegerTextMessage, QuotesTheWholeTextAsGiven)
{
    EXPECT_EQ(tolmi::invalidIntegerMessage("abc"), "'abc' is not a valid integer value");
    EXPECT_EQ(tolmi::invalidIntegerMessage(""), "'' is not a valid integer value");
    // The spaces stay inside the quotes: the message shows the text as it came, not as the reading
    // skipped over it.
    EXPECT_EQ(tolmi::invalidIntegerMessage("  1 "), "'  1 ' is not a valid integer value");
}

TEST(IntegerTextFormat, IsPlainDecimal)
{
    EXPECT_EQ(tolmi::formatInteger(0), "0");
    EXPECT_EQ(tolmi::formatInteger(-2), "-2");
    EXPECT_EQ(tolmi::formatInteger(1000000), "1000000");
    // Written as a subtraction because 2147483648 does not fit a 32-bit int. The value has no
    // positive counterpart either, so formatting cannot simply negate it in 32 bits.
    EXPECT_EQ(tolmi::formatInteger(-2147483647 - 1), "-2147483648");
}

TEST(IntegerTextFormat, ReadsBackEveryValueItWrites)
{
    // Takes in both ends of the range and the values around zero, where sign and digit count
    // change.
    for (const std::int32_t value : {-2147483647 - 1, -429496730, -1, 0, 1, 50, 2147483647})
        EXPECT_EQ(tolmi::parseInteger(tolmi::formatInteger(value)), value);
}

} // namespace
