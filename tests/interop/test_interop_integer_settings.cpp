// Real readers of tables whose formulae say how their integers are written:
// Icarus Verilog loads a 12-bit ROM into 12-bit words without a warning,
// GHDL's test bench reads the package's unsigned(11 downto 0) words, and GCC
// compiles an unsigned byte table as uint8_t, whose top is 255.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "ghdl_bench.h"
#include "support/file_bytes.h"
#include "support/format_run.h"
#include "support/formulae.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace {

// The expected values are worked out in C++ doubles with this constant, while the exported
// formulae use %pi, so the two sides reach each word separately.
constexpr double kPi = 3.141592653589793;

// One period of a sine over 4096 words of 12 bits, unsigned, rounded to
// nearest: 2048 + 2047 sin(x pi / 2048).
CProject Rom12() {
    CProject project = CProject::MakeEmpty();
    CFormula& rom =
        AddExpression(project, "rom", "+(2048, *(2047, sin(*(%x, /(%pi, 2048)))))", kDataSizeWord);
    // The formula runs from 2048 - 2047 = 1 to 2048 + 2047 = 4095, which fits twelve unsigned bits
    // without wrapping; signed, twelve bits would end at 2047.
    rom.m_bSigned = false;
    rom.m_nBits = 12;
    // Needed to match std::round in Rom12Lines: at X = 4 the formula gives about 2060.56, so the
    // word is 2061, where cutting off the fraction would give 2060.
    rom.m_eRounding = ERounding::Nearest;
    return project;
}

// The words of Rom12, one a line, as the definition gives them.
std::string Rom12Lines(int nCount) {
    std::string lines;
    for (int x = 0; x < nCount; ++x) {
        // The rounding comes before the cast, which alone would drop the fraction. No X lands on a
        // half, so the rule for ties does not matter.
        lines +=
            std::to_string(static_cast<int>(std::round(2048 + 2047 * std::sin(x * kPi / 2048)))) +
            "\n";
    }
    return lines;
}

class IntegerSettingsInterop : public testing::Test {
protected:
    // Takes its own copy of the project, so a caller can pass a temporary or move one in. It
    // returns void because ASSERT_EQ needs that, and a failure there leaves only this helper.
    void Export(CProject project, const char* pszFormat, const std::string& strFile,
                const std::string& strEnd) {
        // X starts at 0 and stops before strEnd: "300" gives the 300 words of X = 0 to 299.
        const CProjectSettings settings = MakeSettings(kFormatRaw, "", "0", strEnd);
        ASSERT_EQ(RunFormat(project, settings, pszFormat, {m_dir.Path(strFile), "", true}),
                  std::nullopt);
    }
    CCommandResult Run(const std::string& strCommand) const {
        return RunIn(m_dir.Path(""), strCommand);
    }
    std::string Path(const std::string& strFile) const { return m_dir.Path(strFile); }

    CTempDir m_dir;
};

TEST_F(IntegerSettingsInterop, IcarusReadsTheTwelveBitRomWithoutAWarning) {
    Export(Rom12(), "mem", "rom.mem", "4096");
    // The array has exactly as many words as the export. The temporary stream closes at the end of
    // this statement, so the file is complete before iverilog reads it.
    std::ofstream(Path("tb.v")) << R"(module tb;
  reg [11:0] rom [0:4095];
  integer i;
  initial begin
    $readmemh("rom.mem", rom);
    for (i = 0; i < 4096; i = i + 1) $display("%0d", rom[i]);
    $finish;
  end
endmodule
)";
    const CCommandResult built = Run(SERIVOX_IVERILOG " -Wall -o tb tb.v");
    ASSERT_EQ(built.nStatus, 0) << built.strOutput;
    EXPECT_EQ(built.strOutput, "");
    const CCommandResult ran = Run(SERIVOX_VVP " -n tb");
    ASSERT_EQ(ran.nStatus, 0) << ran.strOutput;
    const std::string strExpected = Rom12Lines(4096);
    // Only the start is compared, since $finish may print a line of its own after the values.
    EXPECT_EQ(ran.strOutput.substr(0, strExpected.size()), strExpected);
    EXPECT_EQ(ran.strOutput.find("WARNING"), std::string::npos) << ran.strOutput.substr(0, 400);
    // Without its first letter the word is found whether or not it is capitalised.
    EXPECT_EQ(ran.strOutput.find("xcess"), std::string::npos) << ran.strOutput.substr(0, 400);
}

TEST_F(IntegerSettingsInterop, GhdlReadsTheUnsignedTwelveBitWords) {
    // Beside them, a signed 5-bit table clamped to -16 to 15, whose words
    // are binary literals: 3 X - 20.
    CProject project = Rom12();
    CFormula& small = AddExpression(project, "small", "-(*(%x, 3), 20)", kDataSizeByte);
    // X = 0 gives -20, stored as -16; X = 2 to 11 give -14 to 13 unchanged; from X = 12, which
    // gives 16, every word is 15.
    small.m_nBits = 5;
    small.m_eOverflow = EOverflow::Saturate;
    Export(std::move(project), "vhdl", "tables.vhd", "300");
    // The constant in the bench checks the width, which the printed integers cannot show: a wider
    // word would print the same number but not fit the constant.
    std::ofstream(Path("tb.vhd")) << kGhdlBenchHead << R"(architecture print of tb is
    -- The words are of exactly twelve bits.
    constant word : unsigned(11 downto 0) := rom(0);
begin
    process
        variable l : line;
    begin
        for i in rom'range loop
            write(l, to_integer(rom(i)));
            writeline(output, l);
        end loop;
        for i in small'range loop
            write(l, to_integer(small(i)));
            writeline(output, l);
        end loop;
        wait;
    end process;
end architecture print;
)";
    const CGhdlBench bench = BuildAndRunGhdlBench(Path(""));
    ASSERT_EQ(bench.built.nStatus, 0) << bench.built.strOutput;
    EXPECT_EQ(bench.built.strOutput, "");
    const CCommandResult& ran = bench.ran;
    ASSERT_EQ(ran.nStatus, 0) << ran.strOutput;
    std::string strSmall;
    for (int x = 0; x < 300; ++x) {
        strSmall += std::to_string(std::clamp(3 * x - 20, -16, 15)) + "\n";
    }
    // The bench prints all of rom before small, so the expected text joins them in that order;
    // comparing the whole output also checks both lengths.
    EXPECT_EQ(ran.strOutput, Rom12Lines(300) + strSmall);
}

TEST_F(IntegerSettingsInterop, AnUnsignedByteTableCompilesAsUint8AndReaches255) {
    CProject project = CProject::MakeEmpty();
    // The top is 128 + 127 = 255 at X = 64, where the sine is 1; a signed byte would read it as
    // -1.
    AddExpression(project, "sine_u8", "+(128, *(127, sin(*(%x, /(%pi, 128)))))", kDataSizeByte)
        .m_bSigned = false;
    Export(std::move(project), "c", "tables.h", "256");
    // Assigning the array to a const uint8_t* checks its type: with int8_t items the differing
    // signedness draws a warning, which -Werror turns into a failed build.
    std::ofstream(Path("reader.c")) << R"(#include "tables.h"
#include <stdio.h>

int main(void) {
    const uint8_t* p = sine_u8;
    unsigned i, top = 0;
    for (i = 0; i < sizeof sine_u8; ++i) {
        top = p[i] > top ? p[i] : top;
    }
    printf("%u %u\n", (unsigned)sizeof sine_u8[0], top);
    return 0;
}
)";
    const CCommandResult built =
        Run(SERIVOX_CC " -std=c99 -Wall -Wextra -pedantic -Werror -o reader reader.c");
    ASSERT_EQ(built.nStatus, 0) << built.strOutput;
    EXPECT_EQ(built.strOutput, "");
    const CCommandResult ran = Run("./reader");
    ASSERT_EQ(ran.nStatus, 0) << ran.strOutput;
    // The 1 is the size of an item in bytes, which also makes sizeof sine_u8 the right count for
    // the reader's loop.
    EXPECT_EQ(ran.strOutput, "1 255\n");
}

}  // namespace
