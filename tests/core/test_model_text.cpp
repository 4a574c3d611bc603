// The shared text helpers: the range conversion, fixed formatting and the
// decimal reading, all independent of the process locale.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "model/shown_text.h"
#include "model/text.h"

namespace {

TEST(RangeText, ConvertsLikeTheCLibraryClampsTo32BitsAndTellsATextWithoutNumber) {
    struct RangeCase {
        const char* pszText;
        std::int32_t nExpected;
        bool bNumber = true;  // whether the text holds a number at all
    };
    const RangeCase cases[] = {
        {"12abc", 12},
        {"  12", 12},
        {"\t\n\v\f\r 42", 42},
        {"-7", -7},
        {"+5", 5},
        {"3.9", 3},
        {"0", 0},
        {"-0x", 0},
        {"abc", 0, false},
        {"", 0, false},
        {"   ", 0, false},
        {"- 5", 0, false},
        {"+", 0, false},
        {".5", 0, false},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999", -2147483647 - 1},
        {"000000000000000000000000000000007", 7},
    };
    for (const RangeCase& c : cases) {
        EXPECT_EQ(ConvertRangeText(c.pszText), c.nExpected) << '"' << c.pszText << '"';
        EXPECT_EQ(RangeTextHoldsNumber(c.pszText), c.bNumber) << '"' << c.pszText << '"';
    }
}

TEST(Text, FormatFixedWritesLikePrintfInTheCLocale) {
    struct FormatCase {
        double dValue;
        int nDecimals;
        const char* pszExpected;
    };
    const FormatCase cases[] = {
        {2.0, 6, "2.000000"},
        {-0.5, 6, "-0.500000"},
        {-0.0, 6, "-0.000000"},
        {1.5, 0, "2"},
        {2.5, 0, "2"},
        {0.1, 20, "0.10000000000000000555"},
        {1e20, 6, "100000000000000000000.000000"},
        {std::numeric_limits<double>::infinity(), 6, "inf"},
        {-std::numeric_limits<double>::infinity(), 6, "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), 6, "nan"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(FormatFixed(c.dValue, c.nDecimals), c.pszExpected) << c.dValue;
    }
    // The largest double: all 309 digits before the point.
    const std::string strMax = FormatFixed(DBL_MAX, 0);
    EXPECT_EQ(strMax.size(), 309u);
    EXPECT_EQ(strMax.substr(0, 17), "17976931348623157");
}

TEST(Text, ParseDecimalPrefixReadsLikeStrtod) {
    struct ParseCase {
        std::string text;
        double dExpected;
    };
    const ParseCase cases[] = {
        {".5", 0.5},
        {"5.", 5.0},
        {"-", 0.0},
        {".", 0.0},
        {"-.", 0.0},
        {"-0", -0.0},
        {"-.25", -0.25},
        {"1.2.3", 1.2},  // stops at the second point
        {"12abc", 12.0},
        {"0.1", 0.1},
        {"", 0.0},
        {"1" + std::string(400, '0'), std::numeric_limits<double>::infinity()},
        {"0." + std::string(400, '0') + "1", 0.0},
        {"0." + std::string(320, '0') + "1", 9.98012604599318e-322},  // a subnormal
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        const double dValue = ParseDecimalPrefix(c.text);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(dValue), std::bit_cast<std::uint64_t>(c.dExpected))
            << dValue;
        // The same as the C library in the "C" locale that tests run in.
        const double dLibrary = std::strtod(c.text.c_str(), nullptr);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(dValue), std::bit_cast<std::uint64_t>(dLibrary))
            << dLibrary;
    }
}

TEST(Text, TrimsWhiteSpaceAndUppercasesAsciiOnly) {
    EXPECT_EQ(TrimWhiteSpace(" \t\n\v\f\ra b\r\n"), "a b");
    EXPECT_EQ(TrimWhiteSpace(" \t "), "");
    EXPECT_EQ(ToUpperAscii("aZ9_%\xe9"), "AZ9_%\xe9");
}

// Each line on its own: short ones whole, long ones cut with the count of
// what was left out.
TEST(Text, ShortenLongLinesCutsEachOverLongLine) {
    const struct {
        std::string strText;
        std::string strShown;
    } cases[] = {
        {"", ""},
        {"abcde", "abcde"},
        {"abcdef", "abcde... (1 more characters)"},
        {"ab\nabcdefgh\n\nxyz", "ab\nabcde... (3 more characters)\n\nxyz"},
        {"abcdefg\n", "abcde... (2 more characters)\n"},
        {"\n\n", "\n\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortenLongLines(c.strText, 5), c.strShown) << c.strText;
    }
    const std::string longLine(10000000, 'x');
    EXPECT_EQ(ShortenLongLines("Error:\n" + longLine),
              "Error:\n" + std::string(2000, 'x') + "... (9998000 more characters)");
}

// What a terminal or a window would act on or hide in a text, shown as an
// escape; everything else, well-formed UTF-8 of every length included, as
// it is.
TEST(ShownText, ControlCharactersAndMalformedBytesAreEscaped) {
    const struct {
        std::string strText;
        std::string strKeptLayout;  // line feeds and tabs kept
        std::string strEscaped;     // and escaped
    } cases[] = {
        {"plain \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "plain \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
         "plain \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"a\rb\nc\td", "a\\rb\nc\td", "a\\rb\\nc\\td"},
        {std::string("nul\0!", 5), "nul\\x00!", "nul\\x00!"},
        {"\x1b]0;t\x07\x7f", "\\x1b]0;t\\x07\\x7f", "\\x1b]0;t\\x07\\x7f"},
        {"c1 \xc2\x85\xc2\x9f \xc2\xa0", "c1 \\u0085\\u009f \xc2\xa0",
         "c1 \\u0085\\u009f \xc2\xa0"},
        {"bidi \xe2\x80\xae \xe2\x81\xa6 \xd8\x9c \xe2\x80\xa8",
         "bidi \\u202e \\u2066 \\u061c \\u2028", "bidi \\u202e \\u2066 \\u061c \\u2028"},
        // A lone continuation, an overlong form, a surrogate, beyond Unicode,
        // a sequence cut short at the end.
        {"\x80 \xc0\x80 \xed\xa0\x80 \xf4\x90\x80\x80 \xe2\x82",
         "\\x80 \\xc0\\x80 \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80 \\xe2\\x82",
         "\\x80 \\xc0\\x80 \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80 \\xe2\\x82"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeControlCharacters(c.strText), c.strKeptLayout) << c.strText;
        EXPECT_EQ(EscapeControlCharacters(c.strText, false), c.strEscaped) << c.strText;
        EXPECT_EQ(IsShownAsItIs(c.strText), c.strText == c.strKeptLayout) << c.strText;
    }
}

TEST(ShownText, PiecesCoverTheTextInOrder) {
    const std::string text = "ab\x1b\xff\xc2\x9b" "cd";
    std::string joined;
    std::vector<std::uint32_t> codes;
    ForEachShownPiece(text, [&](const CShownPiece& piece) {
        joined += piece.text;
        if (piece.kind != CShownPiece::EKind::Text) {
            codes.push_back(piece.nCode);
        }
    });
    EXPECT_EQ(joined, text);
    EXPECT_EQ(codes, (std::vector<std::uint32_t>{0x1b, 0xff, 0x9b}));
}

}  // namespace
