// How a formula's settings make its integers: the rounding, the width, the
// signedness and the overflow, value by value at the edges, and the very
// text or bytes of every format that writes integers, against tables written
// by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "format/raw_values.h"
#include "format/written_value.h"
#include "generate/value_series.h"
#include "support/file_bytes.h"
#include "support/format_run.h"
#include "support/formulae.h"
#include "support/temp_dir.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

constexpr EOverflow kWrap = EOverflow::Wrap;
constexpr EOverflow kClamp = EOverflow::Saturate;
constexpr ERounding kZero = ERounding::TowardZero;
constexpr ERounding kNearest = ERounding::Nearest;
constexpr ERounding kDown = ERounding::Down;

struct CRuleCase {
    CIntegerRule rule;
    double value;
    std::int64_t nWritten;
    std::uint32_t nLowBits;  // the bytes of the data size, as a number
    bool bFits;
};

std::string Describe(const CRuleCase& c) {
    return "size " + std::to_string(c.rule.nDataSize) + ", " + std::to_string(c.rule.nBits) +
           " bits, " + (c.rule.bSigned ? "signed" : "unsigned") +
           (c.rule.eOverflow == kClamp ? ", saturate" : ", wrap") + ", rounding " +
           std::to_string(static_cast<int>(c.rule.eRounding)) + ", value " +
           std::to_string(c.value);
}

void ExpectCases(const std::vector<CRuleCase>& cases) {
    for (const CRuleCase& c : cases) {
        const CSizeView view(c.rule);
        EXPECT_EQ(view.Written(c.value), c.nWritten) << Describe(c);
        EXPECT_EQ(view.LowBits(c.value), c.nLowBits) << Describe(c);
        EXPECT_EQ(view.Fits(c.value), c.bFits) << Describe(c);
        std::uint32_t bits = 0;
        view.ToLowBits(&c.value, 1, &bits);
        EXPECT_EQ(bits, c.nLowBits) << Describe(c);
    }
}

TEST(IntegerRule, WidthsAtTheirEdgesWrapOrClamp) {
    const CIntegerRule s12{kDataSizeWord, 12, true, kWrap, kZero};
    const CIntegerRule u12{kDataSizeWord, 12, false, kWrap, kZero};
    const CIntegerRule s12c{kDataSizeWord, 12, true, kClamp, kZero};
    const CIntegerRule u12c{kDataSizeWord, 12, false, kClamp, kZero};
    const CIntegerRule s1{kDataSizeByte, 1, true, kWrap, kZero};
    const CIntegerRule u1{kDataSizeByte, 1, false, kWrap, kZero};
    const CIntegerRule s1c{kDataSizeByte, 1, true, kClamp, kZero};
    const CIntegerRule u1c{kDataSizeByte, 1, false, kClamp, kZero};
    const CIntegerRule s31{kDataSizeDoubleWord, 31, true, kWrap, kZero};
    const CIntegerRule s31c{kDataSizeDoubleWord, 31, true, kClamp, kZero};
    const CIntegerRule u32{kDataSizeDoubleWord, 32, false, kWrap, kZero};
    const CIntegerRule s32{kDataSizeDoubleWord, 0, true, kWrap, kZero};
    const CIntegerRule u32c{kDataSizeDoubleWord, 0, false, kClamp, kZero};
    ExpectCases({
        // 12 of a word's bits, signed: -2048 to 2047, sign-extended in the
        // word's bytes.
        {s12, 2047, 2047, 0x07FF, true},
        {s12, 2048, -2048, 0xFFFFF800, false},
        {s12, -2048.9, -2048, 0xFFFFF800, true},
        {s12, -2049, 2047, 0x07FF, false},
        {s12, 4095.9, -1, 0xFFFFFFFF, false},
        {s12, kNaN, 0, 0, false},
        {s12, kInf, 0, 0, false},
        {s12, -kInf, 0, 0, false},
        // Unsigned: 0 to 4095, and nothing above the width.
        {u12, 4095.9, 4095, 0x0FFF, true},
        {u12, 4096, 0, 0, false},
        {u12, -1, 4095, 0x0FFF, false},
        {u12, -0.9, 0, 0, true},
        {s12c, 5000, 2047, 0x07FF, false},
        {s12c, -5000, -2048, 0xFFFFF800, false},
        {s12c, kNaN, 0, 0, false},
        {s12c, kInf, 2047, 0x07FF, false},
        {s12c, -kInf, -2048, 0xFFFFF800, false},
        {u12c, -1, 0, 0, false},
        {u12c, 5000, 4095, 0x0FFF, false},
        {u12c, kInf, 4095, 0x0FFF, false},
        {u12c, -kInf, 0, 0, false},
        // One bit: signed it holds -1 and 0, unsigned 0 and 1.
        {s1, 0, 0, 0, true},
        {s1, -1, -1, 0xFFFFFFFF, true},
        {s1, 1, -1, 0xFFFFFFFF, false},
        {s1, 2, 0, 0, false},
        {u1, 1, 1, 1, true},
        {u1, 2, 0, 0, false},
        {u1, -1, 1, 1, false},
        {s1c, 1, 0, 0, false},
        {s1c, -5, -1, 0xFFFFFFFF, false},
        {u1c, 2, 1, 1, false},
        {u1c, -1, 0, 0, false},
        // 31 bits of a double word.
        {s31, 1073741823, 1073741823, 0x3FFFFFFF, true},
        {s31, 1073741824, -1073741824, 0xC0000000, false},
        {s31c, 1e10, 1073741823, 0x3FFFFFFF, false},
        {s31c, -1e10, -1073741824, 0xC0000000, false},
        // All 32, unsigned and signed.
        {u32, 4294967295.5, 4294967295, 0xFFFFFFFF, true},
        {u32, 4294967296, 0, 0, false},
        {u32, -1, 4294967295, 0xFFFFFFFF, false},
        {s32, 2147483648, -2147483648, 0x80000000, false},
        {s32, -2147483648.5, -2147483648, 0x80000000, true},
        {u32c, 1e30, 4294967295, 0xFFFFFFFF, false},
        {u32c, -1e30, 0, 0, false},
    });
}

TEST(IntegerRule, EachRoundingOfHalvesAndOfWhatIsNoNumber) {
    const auto rule = [](ERounding eRounding, EOverflow eOverflow = kWrap) {
        return CIntegerRule{kDataSizeByte, 0, true, eOverflow, eRounding};
    };
    const struct {
        double value;
        std::int64_t nZero, nNearest, nDown;
    } cases[] = {
        {-0.5, 0, -1, -1},
        {0.5, 0, 1, 0},
        {2.5, 2, 3, 2},
        {-2.5, -2, -3, -3},
        {2.9, 2, 3, 2},
        {-2.9, -2, -3, -3},
        {0.49999999999999994, 0, 0, 0},
        {127.5, 127, -128, 127},  // nearest goes beyond the byte and wraps
        {-128.5, -128, 127, 127},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CSizeView(rule(kZero)).Written(c.value), c.nZero);
        EXPECT_EQ(CSizeView(rule(kNearest)).Written(c.value), c.nNearest);
        EXPECT_EQ(CSizeView(rule(kDown)).Written(c.value), c.nDown);
    }
    for (const ERounding eRounding : {kZero, kNearest, kDown}) {
        SCOPED_TRACE(static_cast<int>(eRounding));
        for (const double value : {kNaN, kInf, -kInf}) {
            EXPECT_EQ(CSizeView(rule(eRounding)).Written(value), 0);
            EXPECT_FALSE(CSizeView(rule(eRounding)).Fits(value));
        }
        EXPECT_EQ(CSizeView(rule(eRounding, kClamp)).Written(kNaN), 0);
        EXPECT_EQ(CSizeView(rule(eRounding, kClamp)).Written(kInf), 127);
        EXPECT_EQ(CSizeView(rule(eRounding, kClamp)).Written(-kInf), -128);
    }
    // A value fits when its rounding lies within the limits.
    const struct {
        ERounding eRounding;
        double dFitsBelow, dFitsAbove, dBelow, dAbove;
    } edges[] = {
        {kZero, -128.999, 127.999, -129, 128},
        {kNearest, -128.499, 127.499, -128.5, 127.5},
        {kDown, -128, 127.999, -128.0001, 128},
    };
    for (const auto& e : edges) {
        const CSizeView view(rule(e.eRounding));
        EXPECT_TRUE(view.Fits(e.dFitsBelow)) << static_cast<int>(e.eRounding);
        EXPECT_TRUE(view.Fits(e.dFitsAbove)) << static_cast<int>(e.eRounding);
        EXPECT_FALSE(view.Fits(e.dBelow)) << static_cast<int>(e.eRounding);
        EXPECT_FALSE(view.Fits(e.dAbove)) << static_cast<int>(e.eRounding);
    }
}

// The conversion of a block, several values at a time, gives what each value
// gives alone, and counts the values that do not fit, for every rule: the
// values around every limit, halves, what is no number, and large ones.
TEST(IntegerRule, ABlockConvertsAsEachValueAloneAndCountsTheMisfits) {
    std::vector<double> values = {kNaN,  kInf,   -kInf,  0.0,    -0.0,
                                  0.5,   -0.5,   1.5,    -1.5,   0.49999999999999994,
                                  1e300, -1e300, 9.3e18, -9.3e18};
    for (int nBits = 1; nBits <= 32; ++nBits) {
        for (const double dLimit : {std::ldexp(1.0, nBits - 1), std::ldexp(1.0, nBits)}) {
            for (const double dOffset : {-1.5, -1.0, -0.75, -0.5, -0.25, 0.0, 0.25, 0.5, 1.0}) {
                values.push_back(dLimit + dOffset);
                values.push_back(-dLimit + dOffset);
            }
        }
    }
    for (const std::int32_t nSize : {kDataSizeByte, kDataSizeWord, kDataSizeDoubleWord, 7}) {
        for (const int nBits : {0, 1, 5, 12, 16, 31, 32}) {
            for (const bool bSigned : {true, false}) {
                for (const EOverflow eOverflow : {kWrap, kClamp}) {
                    for (const ERounding eRounding : {kZero, kNearest, kDown}) {
                        const CSizeView view(
                            CIntegerRule{nSize, nBits, bSigned, eOverflow, eRounding});
                        const CSizeView other = view.WithOtherSignedness();
                        // Odd and even counts, so that the pairs and the last one meet.
                        for (const std::size_t n : {values.size(), values.size() - 1}) {
                            std::vector<std::uint32_t> bits(n, 0xDEADBEEF);
                            const CSizeView::CBlockMisfits misfits =
                                view.ToLowBits(values.data(), n, bits.data(), &other);
                            std::uint64_t nMisfits = 0;
                            std::uint64_t nOther = 0;
                            for (std::size_t i = 0; i < n; ++i) {
                                ASSERT_EQ(bits[i], view.LowBits(values[i]))
                                    << "size " << nSize << ", " << nBits << " bits, "
                                    << (bSigned ? "signed" : "unsigned") << ", overflow "
                                    << static_cast<int>(eOverflow) << ", rounding "
                                    << static_cast<int>(eRounding) << ", value " << values[i];
                                nMisfits += view.Fits(values[i]) ? 0 : 1;
                                nOther += other.Fits(values[i]) ? 0 : 1;
                            }
                            EXPECT_EQ(misfits.nMisfits, nMisfits);
                            EXPECT_EQ(misfits.nOutsideOther, nOther);
                        }
                    }
                }
            }
        }
    }
}

TEST(IntegerRule, AFormulaGivesItsRuleAndARunItsOverrides) {
    CFormula formula(1);
    formula.m_nBits = 12;
    formula.m_eRounding = kNearest;
    EXPECT_EQ(CIntegerRule::Of(formula), (CIntegerRule{kDataSizeWord, 12, true, kWrap, kNearest}));
    EXPECT_EQ(CIntegerRule::Of(formula, true, true),
              (CIntegerRule{kDataSizeWord, 12, false, kClamp, kNearest}));
    EXPECT_EQ(CIntegerRule::Of(CFormula(2)), CIntegerRule());
    // Only a rule of the whole size writes a file's items as they are.
    EXPECT_FALSE(CSizeView(CIntegerRule::Of(formula)).KeepsWholeSize());
    EXPECT_TRUE(CSizeView(CIntegerRule::Of(CFormula(2), true)).KeepsWholeSize());
    EXPECT_FALSE(CSizeView(CIntegerRule::Of(CFormula(2), false, true)).KeepsWholeSize());
}

// Over X 0 to 3: u12, an unsigned 12-bit word rounded to nearest, of -0.5,
// 2047.5, 4095.5 and 6143.5, is 4095, 2048, 0 and 2048 (wrapped); s5, a
// signed 5-bit byte rounded down and saturated, of -10.5, -0.5, 9.5 and
// 19.5, is -11, -1, 9 and 15 (clamped).
CProject TwoRules() {
    CProject project = CProject::MakeEmpty();
    CFormula& u12 = AddExpression(project, "u12", "-(*(%x, 2048), 0.5)", kDataSizeWord);
    u12.m_bSigned = false;
    u12.m_nBits = 12;
    u12.m_eRounding = kNearest;
    CFormula& s5 = AddExpression(project, "s5", "-(*(%x, 10), 10.5)", kDataSizeByte);
    s5.m_nBits = 5;
    s5.m_eOverflow = kClamp;
    s5.m_eRounding = kDown;
    return project;
}

CProject OneRule() {
    CProject project = TwoRules();
    project.m_formulas.pop_back();
    return project;
}

// The file of format pszFormat for the project over X 0 to 3, without the
// lines of the recipe (those that start with strMarker at its start).
std::string Written(CProject project, const char* pszFormat, const std::string& strMarker = "") {
    CTempDir dir;
    const std::string strPath = dir.Path("t.out");
    EXPECT_EQ(RunFormat(project, MakeSettings(kFormatRaw, "", "0", "4"), pszFormat,
                        {strPath, "p.svx", true}),
              std::nullopt);
    std::string text = ReadBytes(strPath);
    while (!strMarker.empty() && text.starts_with(strMarker)) {
        text.erase(0, text.find('\n') + 1);
    }
    return text;
}

TEST(IntegerRuleFormats, EveryFormatWritesTheIntegersOfTheRules) {
    const std::string strRaw("\xFF\x0F\xF5\x00\x08\xFF\x00\x00\x09\x00\x08\x0F", 12);
    EXPECT_EQ(Written(TwoRules(), "raw"), strRaw);
    EXPECT_EQ(Written(TwoRules(), "asm", ";"),
              "\n\tDW\t0FFFh\n\tDB\t0F5h\n\tDW\t0800h\n\tDB\t0FFh\n\tDW\t0000h\n\tDB\t09h\n\tDW\t"
              "0800h\n\tDB\t0Fh");
    // The records carry the raw bytes.
    EXPECT_EQ(Written(TwoRules(), "ihex"), ":0C000000FF0FF50008FF00000900080FCA\n:00000001FF\n");
    EXPECT_EQ(Written(TwoRules(), "csv"), "x,u12,s5\n0,4095,-11\n1,2048,-1\n2,0,9\n3,2048,15\n");
    EXPECT_EQ(Written(TwoRules(), "rust", "//"),
              "\n#[rustfmt::skip]\n#[allow(non_upper_case_globals)]\npub static u12: [u16; 4] = "
              "[\n    4095, 2048, 0, 2048\n];\n\n#[rustfmt::skip]\n#[allow(non_upper_case_globals)]"
              "\npub static s5: [i8; 4] = [\n    -11, -1, 9, 15\n];\n");
    EXPECT_EQ(Written(TwoRules(), "vhdl", "--"),
              "\nlibrary ieee;\nuse ieee.std_logic_1164.all;\nuse ieee.numeric_std.all;\n\n"
              "package t_pkg is\n"
              "    type serivox_u12_table is array (natural range <>) of unsigned(11 downto 0);\n"
              "    type serivox_s5_table is array (natural range <>) of signed(4 downto 0);\n\n"
              "    constant u12 : serivox_u12_table(0 to 3) := (\n        x\"FFF\", x\"800\", "
              "x\"000\", x\"800\"\n    );\n\n"
              "    constant s5 : serivox_s5_table(0 to 3) := (\n        b\"10101\", b\"11111\", "
              "b\"01001\", b\"01111\"\n    );\n"
              "end package t_pkg;\n");
    // A memory takes one width: its digits are a fourth of it, rounded up.
    EXPECT_EQ(Written(OneRule(), "mem", "//"), "FFF\n800\n000\n800\n");
    EXPECT_EQ(Written(OneRule(), "coe", ";"),
              "memory_initialization_radix=16;\nmemory_initialization_vector=\nFFF,\n800,\n000,\n"
              "800;\n");
    EXPECT_EQ(Written(OneRule(), "mif", "--"),
              "WIDTH=12;\nDEPTH=4;\n\nADDRESS_RADIX=UNS;\nDATA_RADIX=HEX;\n\nCONTENT BEGIN\n"
              "    0 : FFF;\n    1 : 800;\n    2 : 000;\n    3 : 800;\nEND;\n");
    const std::string strHeader = Written(TwoRules(), "c");
    EXPECT_NE(strHeader.find(" * u12 (uint16_t, 12 bits, rounded to nearest): "
                             "`-(*(%x, 2048), 0.5)`\n * s5 (int8_t, 5 bits, saturated, rounded "
                             "down): `-(*(%x, 10), 10.5)`\n"),
              std::string::npos)
        << strHeader;
    EXPECT_NE(strHeader.find("static const uint16_t u12[4] = {\n    4095, 2048,    0, 2048\n};\n"
                             "\nstatic const int8_t s5[4] = {\n    -11,  -1,   9,  15\n};\n"),
              std::string::npos)
        << strHeader;
}

TEST(IntegerRuleFormats, TheRecipeNamesEachFormulasRuleOrTheOneTheyShare) {
    CTempDir dir;
    const std::string strPath = dir.Path("t.mem");
    CProject one = OneRule();
    ASSERT_EQ(
        RunFormat(one, MakeSettings(kFormatRaw, "", "0", "4"), "mem", {strPath, "p.svx", true}),
        std::nullopt);
    EXPECT_EQ(ReadBytes(strPath).substr(0, ReadBytes(strPath).find("// Made again")),
              "// Generated by serivox-gen from p.svx; do not edit\n"
              "// t.mem: made by Serivox v1.1 from p.svx\n"
              "// u12 = -(*(%x, 2048), 0.5): word, unsigned, 12 bits, little-endian\n"
              "// X from 0 up to, not including, 4, in steps of 1: 4 X\n"
              "// Values are rounded to the nearest integer, halves away from zero; beyond their "
              "size they wrap (the low bits are written).\n");
    const std::string strRust = dir.Path("t.rs");
    CProject two = TwoRules();
    ASSERT_EQ(
        RunFormat(two, MakeSettings(kFormatRaw, "", "0", "4"), "rust", {strRust, "p.svx", true}),
        std::nullopt);
    EXPECT_EQ(ReadBytes(strRust).substr(0, ReadBytes(strRust).find("// Made again")),
              "// Generated by serivox-gen from p.svx; do not edit\n"
              "// t.rs: made by Serivox v1.1 from p.svx\n"
              "// u12 = -(*(%x, 2048), 0.5): word, unsigned, 12 bits, rounded to nearest, "
              "little-endian\n"
              "// s5 = -(*(%x, 10), 10.5): byte, signed, 5 bits, saturated, rounded down, "
              "little-endian\n"
              "// X from 0 up to, not including, 4, in steps of 1: 4 X\n"
              "// Values are rounded, and wrapped or clamped beyond their size, as the line of "
              "their formula says.\n");
}

TEST(IntegerRuleFormats, AMemoryRefusesFormulaeOfTwoWidths) {
    CProject project = TwoRules();
    project.m_formulas[1]->m_nDataSize = kDataSizeWord;
    project.m_formulas[1]->m_nBits = kAllBits;
    CTempDir dir;
    const std::optional<CNotice> refusal = RunFormat(
        project, MakeSettings(kFormatRaw, "", "0", "4"), "mem", {dir.Path("t.mem"), "", true});
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->strText,
              "The mem format writes each value as one word of a memory, so its included formulae "
              "must share one width, but 'u12' has 12 bits and 's5' 16.\nGive them one width, or "
              "export them one at a time.");
    // Two sizes of one width are one memory.
    project.m_formulas[1]->m_nBits = 12;
    EXPECT_EQ(RunFormat(project, MakeSettings(kFormatRaw, "", "0", "4"), "mem",
                        {dir.Path("t.mem"), "", true}),
              std::nullopt);
}

// A file's items are written as read only by a rule of the whole size;
// otherwise their values go through the rule.
TEST(IntegerRuleFormats, FileItemsGoThroughANarrowerRule) {
    CTempDir dir;
    WriteBytes(dir.Path("in.raw"), std::string("\x7F\xFF\x10", 3));
    CProject project = CProject::MakeEmpty();
    CFormula& whole = AddFileInput(project, "whole", dir.Path("in.raw"), kDataSizeByte);
    whole.m_bSigned = false;
    CFormula& narrow = AddFileInput(project, "narrow", dir.Path("in.raw"), kDataSizeByte);
    narrow.m_nBits = 4;
    narrow.m_eOverflow = kClamp;
    const std::string strPath = dir.Path("t.raw");
    CProjectSettings settings = MakeSettings(kFormatRaw, strPath, "0", "3");
    CGenerationRun run(project, settings, nullptr);
    ASSERT_EQ(run.Run(), std::nullopt);
    // 127, 255 and 16 clamped to -8 to 7.
    EXPECT_EQ(ReadBytes(strPath), std::string("\x7F\x07\xFF\x07\x10\x07", 6));
    ASSERT_EQ(run.GetMisfits().size(), 2u);
    EXPECT_EQ(run.GetMisfits()[0], (CFormulaMisfits{0, 0, 0, true, 1}));
    EXPECT_EQ(run.GetMisfits()[1], (CFormulaMisfits{1, 3, 0, false, 3}));
}

// The export of values computed already counts what a run in the format
// counts.
TEST(IntegerRuleFormats, AnExportOfComputedValuesCountsTheMisfitsAsTheRun) {
    CTempDir runDir;
    CTempDir exportDir;
    const CProjectSettings settings = MakeSettings(kFormatRaw, "", "0", "4");
    for (const char* pszFormat : {"c", "csv", "mem"}) {
        SCOPED_TRACE(pszFormat);
        CProject project = std::string(pszFormat) == "mem" ? OneRule() : TwoRules();
        CProjectSettings runSettings = settings;
        runSettings.m_strOutputFile = runDir.Path("t.out");
        CGenerationRun run(project, runSettings, nullptr);
        run.SetFormat(MakeOutputFormat(*FindFormat(pszFormat), {project, runSettings}));
        ASSERT_EQ(run.Run(), std::nullopt);

        const CCollectResult collected = CollectValues(project, settings, {});
        std::vector<CFormulaMisfits> misfits;
        ASSERT_EQ(ExportValues(project, settings, collected.series, *FindFormat(pszFormat),
                               {exportDir.Path("t.out"), "", true}, {}, &misfits),
                  std::nullopt);
        EXPECT_EQ(misfits, run.GetMisfits());
        const std::string strRun = ReadBytes(runDir.Path("t.out"));
        std::string strExport = ReadBytes(exportDir.Path("t.out"));
        // The recipe names the folder of each.
        for (std::size_t nAt; (nAt = strExport.find(exportDir.Path(""))) != std::string::npos;) {
            strExport.replace(nAt, exportDir.Path("").size(), runDir.Path(""));
        }
        EXPECT_EQ(strExport, strRun);
        // u12 goes beyond its limits at -1, 4096 and 6144, which its other
        // signedness does not hold either; s5 below -16 or above 15 once.
        ASSERT_GE(misfits.size(), 1u);
        EXPECT_EQ(misfits[0], (CFormulaMisfits{0, 3, 0, true, 3}));
    }
}

}  // namespace
