// The bytes of every encoding step: raw values, assembly literals and rows,
// POV-Ray lines, banners and frame file names.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "format/asm_text.h"
#include "format/pov_text.h"
#include "format/raw_values.h"
#include "generate/input_files.h"
#include "model/formula.h"
#include "support/formulae.h"

namespace {

// The bytes WriteRawValue writes for one value.
std::string RawBytes(double value, int nSize, int nOrder) {
    // Four bytes hold the largest size, the double word. They are not set beforehand, so only the
    // first nCount of them may be read.
    unsigned char bytes[4];
    const int nCount = WriteRawValue(bytes, value, nSize, nOrder);
    // The length is passed because a value may hold zero bytes, at which a plain C string would
    // end. A count of 0 gives an empty string.
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(nCount));
}

// 2 to the power of 32, the smallest positive value whose low 32 bits are all zero while it is not
// zero itself. With 255 added, only the lowest byte is set.
constexpr double kTwo32 = 4294967296.0;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ValueToInteger, TruncatesTowardZeroAndMapsTheUnrepresentableToTheMinimum) {
    // Its low 32 bits are all zero. That is why 1e30 and NaN come out as zero bytes or zero digits
    // in the raw and assembly tests further down.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // The rows close in on both ends of the 64-bit range. Doubles just below 2^63 lie 1024 apart,
    // so the largest one that fits is 9223372036854774784, while 2^63 itself no longer does. At
    // the lower end -2^63 fits exactly, and the next double below it is already out of range.
    const struct {
        double value;
        std::int64_t expected;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.5, 0},
        {kTwo32 + 255, 4294967551LL},
        {-9223372036854775808.0, kMin},
        {std::nextafter(9223372036854775808.0, 0.0), 9223372036854774784LL},
        {9223372036854775808.0, kMin},
        {std::nextafter(-9223372036854775808.0, -1e300), kMin},
        {1e30, kMin},
        {-1e30, kMin},
        {std::numeric_limits<double>::infinity(), kMin},
        {kNaN, kMin},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValueToInteger(c.value), c.expected) << c.value;
    }
}

TEST(WriteRawValue, WritesTheLowBytesInTheOrderOfTheCode) {
    // The four bytes of 0x01234567 all differ, so a wrong order or the wrong half shows at once. A
    // smaller size keeps the low end: as a word it is 45 67, not 01 23. Truncation comes before
    // the cut, so -2.9 becomes -2 and then FF FE. Expected zero bytes are built with a length,
    // since a literal made of them would count as empty.
    const struct {
        double value;
        int nSize;
        int nOrder;
        std::string expected;
    } cases[] = {
        {0x01234567, kDataSizeDoubleWord, kByteOrderMostSignificantFirst, "\x01\x23\x45\x67"},
        {0x01234567, kDataSizeDoubleWord, kByteOrderLeastSignificantFirst, "\x67\x45\x23\x01"},
        {0x01234567, kDataSizeWord, kByteOrderMostSignificantFirst, "\x45\x67"},
        {0x01234567, kDataSizeWord, kByteOrderLeastSignificantFirst, "\x67\x45"},
        {0x01234567, kDataSizeByte, kByteOrderMostSignificantFirst, "\x67"},
        {0x01234567, kDataSizeByte, kByteOrderLeastSignificantFirst, "\x67"},
        {-1, kDataSizeWord, kByteOrderMostSignificantFirst, "\xFF\xFF"},
        {-1, kDataSizeDoubleWord, kByteOrderLeastSignificantFirst, "\xFF\xFF\xFF\xFF"},
        {-1, kDataSizeDoubleWord, kByteOrderMostSignificantFirst, "\xFF\xFF\xFF\xFF"},
        {2.9, kDataSizeByte, kByteOrderMostSignificantFirst, "\x02"},
        {-2.9, kDataSizeWord, kByteOrderMostSignificantFirst, "\xFF\xFE"},
        {kTwo32, kDataSizeDoubleWord, kByteOrderMostSignificantFirst, std::string(4, '\0')},
        {kTwo32 + 255, kDataSizeByte, kByteOrderLeastSignificantFirst, "\xFF"},
        {1e30, kDataSizeWord, kByteOrderLeastSignificantFirst, std::string(2, '\0')},
        {kNaN, kDataSizeDoubleWord, kByteOrderLeastSignificantFirst, std::string(4, '\0')},
        // A code that names no size writes nothing.
        {0x01234567, 3, kByteOrderMostSignificantFirst, ""},
        {0x01234567, -1, kByteOrderLeastSignificantFirst, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RawBytes(c.value, c.nSize, c.nOrder), c.expected)
            << c.value << " size " << c.nSize << " order " << c.nOrder;
    }
}

// A block of values is converted a piece at a time, the pieces whose values
// all fit 32 bits by a loop of their own, two values at a time where it can:
// the bytes of every column, alone in an X (one after the other) or beside
// another (strided), are those of WriteRawValue, in pieces with and without
// a value outside 32 bits (among the pairs and the odd last value), at the
// edges of the range and in a last piece that is short. A column whose
// values are given as items of a file writes those, in its own byte order.
TEST(CRawLayout, WritesEveryColumnOfABlockAsWriteRawValueDoes) {
    // The last values inside 32 bits, alone and with one just outside, first
    // or last.
    std::vector<double> inside = {-2147483648.9, -2147483648.0, 2147483647.9, -0.5, 65535, 40000.7};
    // The new value stands first, so it falls into a pair with one that fits. The values of the
    // list above do fit once truncated: -2147483648.9 becomes -2147483648, and 2147483647.9
    // becomes 2147483647.
    std::vector<double> belowInside = inside;
    belowInside.insert(belowInside.begin(), -2147483649.0);
    std::vector<double> aboveInside = inside;
    // Makes seven values, so the one that does not fit is the odd last one, without a partner.
    aboveInside.push_back(2147483648.0);
    std::vector<double> beyond = {
        2.9, -2.9, kTwo32 + 255, 1e30, -1e30, std::numeric_limits<double>::infinity(), kNaN};
    // An odd count again, and long enough to be split into pieces.
    std::vector<double> sines(301);
    for (std::size_t i = 0; i < sines.size(); ++i) {
        // Every fifth value is up to 127 million: still inside 32 bits, but far beyond a byte or a
        // word, so the cut to the low bytes is tested as well.
        sines[i] = 127.0 * std::sin(static_cast<double>(i) / 7.0) * (i % 5 == 0 ? 1e6 : 1.0);
    }
    std::vector<double> mixed = sines;
    mixed[150] = 1e30;  // one value beyond 32 bits in the first piece
    mixed[300] = kNaN;  // and one as the odd last value of the last, short one
    // Room for the largest item, four bytes, for each value of the longest list. Smaller items and
    // shorter lists use only the front of it.
    std::vector<unsigned char> items(4 * mixed.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A pattern that starts 0B, 30, 55 and wraps at 256. Neighbouring bytes differ, so swapped
        // or shifted bytes are noticed.
        items[i] = static_cast<unsigned char>(i * 37 + 11);
    }
    for (const std::vector<double>* pValues :
         {&inside, &belowInside, &aboveInside, &beyond, &sines, &mixed}) {
        for (const int nSize : {kDataSizeByte, kDataSizeWord, kDataSizeDoubleWord}) {
            for (const int nOrder :
                 {kByteOrderMostSignificantFirst, kByteOrderLeastSignificantFirst}) {
                // Six lists, three sizes, two orders, with and without a neighbour and with and
                // without items make 144 rounds.
                for (const bool bBeside : {false, true}) {
                    for (const bool bItems : {false, true}) {
                        const std::vector<double>& values = *pValues;
                        CProject project = CProject::MakeEmpty();
                        // The expression is never the source of the bytes. Append gets its values
                        // through the columns or the items below, so the formula only gives size
                        // and byte order.
                        AddExpression(project, "a", "0", nSize, nOrder);
                        if (bBeside) {
                            // A byte beside the first column makes the rows uneven: a word and a
                            // byte give three bytes per X, with the second column at offset 2.
                            AddExpression(project, "b", "0", kDataSizeByte, nOrder);
                        }
                        const int nItemSize = DataSizeBytes(nSize);
                        // The items are read in the other byte order.
                        const bool bItemsMostSignificantFirst =
                            nOrder != kByteOrderMostSignificantFirst;
                        std::vector<double> itemValues(values.size());
                        for (std::size_t i = 0; i < values.size(); ++i) {
                            // The items are decoded here to get the value that the reference must
                            // write. Take a word with the most significant byte first in the
                            // output: the items are then read the other way round, so the bytes 0B
                            // 30 mean 0x300B and must be written as 30 0B. Copying the items
                            // unchanged would fail.
                            itemValues[i] = bItems
                                                ? ReadInputValue(&items[i * nItemSize], nItemSize,
                                                                 bItemsMostSignificantFirst)
                                                : values[i];
                        }
                        // With items the first column has no values, so its bytes can only come
                        // from the items. The second column has its values in every round.
                        const double* columns[] = {bItems ? nullptr : values.data(), values.data()};
                        // One lane per column: where the items start, how far apart they are and
                        // which byte order they have. The empty second lane leaves that column to
                        // its values, which the expected bytes rely on.
                        const CItemLane itemLanes[] = {
                            {items.data(), static_cast<std::size_t>(nItemSize),
                             bItemsMostSignificantFirst},
                            {}};
                        CEncodedX out;
                        CRawLayout(project).Append(
                            {columns, values.size(), 0, bItems ? itemLanes : nullptr}, false, out);
                        // The reference is built slowly, one X after another and one value at a
                        // time with WriteRawValue, the first column before the second.
                        std::string expected;
                        for (std::size_t i = 0; i < values.size(); ++i) {
                            expected += RawBytes(itemValues[i], nSize, nOrder);
                            if (bBeside) {
                                expected += RawBytes(values[i], kDataSizeByte, nOrder);
                            }
                        }
                        // Stops at the first mismatch, as one fault in the layout would fail many
                        // of the rounds. The message names the round but not the list of values.
                        ASSERT_EQ(out.bytes, expected) << "size " << nSize << " order " << nOrder
                                                       << (bBeside ? ", beside another" : "")
                                                       << (bItems ? ", from items" : "");
                    }
                }
            }
        }
    }
}

TEST(FormatAsmLiteral, CutsTheHexDigitsToTheSizeAndGuardsALeadingLetter) {
    // The digits are cut first and the zero is put in front afterwards. 300 is 12C in hexadecimal,
    // keeps 2C and needs no zero, while 255 gives FF and becomes 0FFh, since an assembler would
    // read FFh as a name. A guarded literal is therefore one digit longer than its size asks for.
    // A code that names no size gives an empty text.
    const struct {
        double value;
        int nSize;
        const char* expected;
    } cases[] = {
        {18, kDataSizeByte, "12h"},
        {255, kDataSizeByte, "0FFh"},
        {300, kDataSizeByte, "2Ch"},
        {-1, kDataSizeWord, "0FFFFh"},
        {4660, kDataSizeDoubleWord, "00001234h"},
        {0, kDataSizeDoubleWord, "00000000h"},
        {-1, kDataSizeDoubleWord, "0FFFFFFFFh"},
        {0xA000, kDataSizeWord, "0A000h"},
        {0x9000, kDataSizeWord, "9000h"},
        {2.9, kDataSizeByte, "02h"},
        {-2.9, kDataSizeByte, "0FEh"},
        {kTwo32, kDataSizeByte, "00h"},
        {kTwo32, kDataSizeWord, "0000h"},
        {kTwo32, kDataSizeDoubleWord, "00000000h"},
        {kTwo32 + 255, kDataSizeByte, "0FFh"},
        {1e30, kDataSizeDoubleWord, "00000000h"},
        {kNaN, kDataSizeWord, "0000h"},
        {255, 3, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatAsmLiteral(c.value, c.nSize), c.expected) << c.value << " size " << c.nSize;
    }
}

TEST(AsmRows, ShareALineWhileTheSizeStaysAndStartAfreshEachX) {
    struct CValue {
        int nSize;
        double value;
    };
    // The expected text shows that a row opens with a line feed and its directive, and that values
    // of the same size follow after a comma. Nothing closes the last row.
    const struct {
        std::vector<std::vector<CValue>> xs;  // values written, per X
        std::string expected;
    } cases[] = {
        {{{{kDataSizeByte, 0}, {kDataSizeByte, 0}, {kDataSizeWord, 0}},
          {{kDataSizeByte, 1}, {kDataSizeByte, 1}, {kDataSizeWord, 1}}},
         "\n\tDB\t00h, 00h\n\tDW\t0000h\n\tDB\t01h, 01h\n\tDW\t0001h"},
        // The same size at the end of one X and the start of the next.
        {{{{kDataSizeDoubleWord, 1}}, {{kDataSizeDoubleWord, 2}}},
         "\n\tDD\t00000001h\n\tDD\t00000002h"},
        // Another size between two of one size splits the row in three.
        {{{{kDataSizeByte, 1}, {kDataSizeWord, 2}, {kDataSizeByte, 3}}},
         "\n\tDB\t01h\n\tDW\t0002h\n\tDB\t03h"},
        // A code that names no size leaves no trace and keeps the row going.
        {{{{kDataSizeByte, 1}, {5, 2}, {kDataSizeByte, 3}}}, "\n\tDB\t01h, 03h"},
    };
    for (const auto& c : cases) {
        std::string bytes;
        // One writer serves all X of a case, because it must remember the size of the row that is
        // open.
        CAsmRowWriter rows;
        for (const auto& x : c.xs) {
            // Ends the row of the X before. Without this call the two double words of the second
            // case would share one line, as their size does not change.
            rows.StartX();
            for (const CValue& v : x) {
                // Next gives only what stands before the value: a new row, a comma, or nothing for
                // a code without a size. The literal is empty for such a code too, so 5 between
                // two bytes leaves "01h, 03h" with a single comma.
                bytes += rows.Next(v.nSize) + FormatAsmLiteral(v.value, v.nSize);
            }
        }
        EXPECT_EQ(bytes, c.expected);
    }
}

TEST(ExpandPovString, ReplacesTheMarkersInAnyCaseAndCopiesTheRest) {
    // A marker is found wherever its letters stand, without a word end: %NAMES is %NAME followed
    // by an S. One cut short, such as %VAL, is copied as text. In "%%VALUE%" the first percent
    // sign stays, the marker after it is replaced, and the last sign stays too. Even an empty
    // string gives a line feed, because the feed comes before the line.
    const struct {
        const char* pov;
        double value;
        const char* expected;
    } cases[] = {
        {"#declare %NAME=%VALUE", 2, "\n#declare Height=2.000000"},
        {"", 2, "\n"},
        {"%NAMES", 2, "\nHeightS"},
        {"%VAL", 2, "\n%VAL"},
        {"%name=%value", 1.5, "\nHeight=1.500000"},
        {"%VALUE", 3, "\n3.000000"},
        {"%NaMe%VaLuE;", -0.25, "\nHeight-0.250000;"},
        {"100% %NAM %NAME%NAME", 0, "\n100% %NAM HeightHeight"},
        {"%%VALUE%", 0, "\n%0.000000%"},
    };
    for (const auto& c : cases) {
        CFormula formula(1u);
        formula.m_strName = "Height";
        formula.m_strPovString = c.pov;
        formula.m_dValue = c.value;
        EXPECT_EQ(formula.ExpandPovString(), c.expected) << c.pov;
    }
}

TEST(ExpandPovString, WritesAPointWhateverTheLocale) {
    // German writes a decimal comma, so a conversion that follows the locale would give 2,000000.
    // Where the system lacks this locale the test has nothing to show and is skipped.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no de_DE.UTF-8 locale installed";
    }
    // Name and POV string are left at their defaults, so the expected line also fixes those:
    // Formula_1 comes from the number passed here.
    CFormula formula(1u);
    formula.m_dValue = 2;
    const std::string line = formula.ExpandPovString();
    // The locale belongs to the whole process. It is set back before the comparison so that later
    // tests run under "C" again.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(line, "\n#declare Formula_1=2.000000;");
}

TEST(FrameFileName, KeepsAKnownExtensionAfterTheNumber) {
    // The number is padded to five digits but never cut, so 123456 keeps all six. It is written as
    // unsigned, which turns -1 into 4294967295. An extension that is known in any letter case
    // moves behind the number with its spelling kept. Another one, such as .txt or .data, counts
    // as part of the name, and .pov is added.
    const struct {
        const char* text;
        std::int32_t x;
        const char* expected;
    } cases[] = {
        {"frames.pov", 12, "frames00012.pov"},
        {"Scene.Inc", 12, "Scene00012.Inc"},
        {"out.txt", 12, "out.txt00012.pov"},
        {"out", 12, "out00012.pov"},
        {"", 12, "00012.pov"},
        {".pov", 3, "00003.pov"},
        {"a.Dat", 7, "a00007.Dat"},
        {"a.data", 7, "a.data00007.pov"},
        {"f.pov", 123456, "f123456.pov"},
        {"f.pov", -1, "f4294967295.pov"},
        {"ab", 0, "ab00000.pov"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BuildFrameFileName(c.text, c.x), c.expected) << c.text << " " << c.x;
    }
    // The label shows the number as unsigned too, but without padding. It brings its own leading
    // spaces, so it can be put straight after a file name.
    EXPECT_EQ(BuildFrameLabel(12), "   (frame 12)");
    EXPECT_EQ(BuildFrameLabel(-1), "   (frame 4294967295)");
}

const std::string kRule(78, '-');

TEST(Banners, OpenAssemblyAndFrameFilesWithSixAndFiveLines) {
    EXPECT_EQ(BuildAsmBanner("C:\\Temp\\Data.inc"),
              ";" + kRule + "\n;  C:\\Temp\\Data.inc\n;" + kRule +
                  "\n;\n;\t\t\t- Automagicly generated datafile, by Serivox v1.1\n"
                  ";\t\t\t- Serivox for Linux, lookup tables from formulae\n");
    // The label is joined to the title without anything between them. Apart from that the two
    // banners differ only in the comment sign that starts each line.
    EXPECT_EQ(BuildFrameBanner("frames00002.pov", BuildFrameLabel(2)),
              "//" + kRule + "\n//  frames00002.pov   (frame 2)\n//" + kRule +
                  "\n//\n//\t\t\t- Automagicly generated datafile, by Serivox v1.1\n"
                  "//\t\t\t- Serivox for Linux, lookup tables from formulae\n");
}

// Project text in a banner stays on its line: a line feed in the output file
// text would otherwise give the assembler or POV-Ray a line of code.
TEST(Banners, WriteControlCharactersOfTheirTitleAsQuestionMarks) {
    // Each control character becomes exactly one question mark. Some literals are split because a
    // hex escape takes in all hex digits that follow: "\x1bde" would be read as one character. The
    // title with a zero byte needs its length of 8, or it would end after "nul".
    const struct {
        std::string title;
        std::string shown;
    } cases[] = {
        {"a\ntimes 1000 db 0x90\n;.inc", "a?times 1000 db 0x90?;.inc"},
        {"cr\rtab\tesc\x1b"
         "del\x7f.inc",
         "cr?tab?esc?del?.inc"},
        {std::string("nul\0.inc", 8), "nul?.inc"},
        {"Donn\xc3\xa9"
         "es.inc",
         "Donn\xc3\xa9"
         "es.inc"},  // bytes beyond ASCII stay
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(BuildAsmBanner(c.title), ";" + kRule + "\n;  " + c.shown + "\n;" + kRule +
                                               "\n;\n;\t\t\t- Automagicly generated datafile, "
                                               "by Serivox v1.1\n"
                                               ";\t\t\t- Serivox for Linux, lookup tables from "
                                               "formulae\n");
        // The frame file name is built from the raw title, so its control characters reach the
        // banner and must be replaced there.
        const std::string frame =
            BuildFrameBanner(BuildFrameFileName(c.title, 3), BuildFrameLabel(3));
        // Compares only the part before the label. Were the label missing, find would return npos,
        // the whole banner would be compared, and the check would fail.
        EXPECT_EQ(frame.substr(0, frame.find("   (frame 3)\n")),
                  "//" + kRule + "\n//  " + BuildFrameFileName(c.shown, 3));
        // A line feed that got through from the title would raise the count: the first title holds
        // two and would give 8.
        EXPECT_EQ(std::count(frame.begin(), frame.end(), '\n'), 6) << "the lines of every banner";
    }
}

}  // namespace
