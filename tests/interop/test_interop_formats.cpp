// Real readers load the exports and get the values of the raw file of the
// same project: srec_cat turns the Intel HEX and S-record files back into the
// raw bytes and reads the MIF words, Python's intelhex reads the HEX,
// Icarus Verilog's $readmemh loads the .mem, GHDL analyses the VHDL package
// and a test bench prints its values, rustc compiles the Rust arrays and a
// program prints them (and rustfmt leaves them as they are), and Python's csv
// module reads the CSV.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ghdl_bench.h"
#include "support/file_bytes.h"
#include "support/format_run.h"
#include "support/formulae.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace {

// The sizes of the included formulae, in list order, all written most
// significant byte first unless bLittle.
struct CLayout {
    std::vector<int> sizes;  // bytes
    bool bLittle = false;
};

// The values of the raw file, X by X and formula by formula, read signed.
std::vector<std::int64_t> ValuesOfRaw(const std::string& raw, const CLayout& layout) {
    std::vector<std::int64_t> values;
    for (std::size_t nAt = 0; nAt < raw.size();) {
        for (const int nBytes : layout.sizes) {
            std::uint64_t nBits = 0;
            for (int b = 0; b < nBytes; ++b) {
                const int nByte = layout.bLittle ? nBytes - 1 - b : b;
                nBits = nBits << 8 |
                        static_cast<unsigned char>(raw[nAt + static_cast<std::size_t>(nByte)]);
            }
            const std::uint64_t nSign = std::uint64_t{1} << (8 * nBytes - 1);
            values.push_back(static_cast<std::int64_t>((nBits ^ nSign) - nSign));
            nAt += static_cast<std::size_t>(nBytes);
        }
    }
    return values;
}

std::string Lines(const std::vector<std::int64_t>& values) {
    std::string text;
    for (const std::int64_t nValue : values) {
        text += std::to_string(nValue) + "\n";
    }
    return text;
}

class FormatsInterop : public testing::Test {
protected:
    // Writes project in format (raw, or a name of the table) to strFile in
    // the test's folder; false after a box.
    void Write(CProject (*make)(), const char* pszFormat, const std::string& strFile,
               const std::string& strEnd, CFormatOptions options = {}) {
        CProject project = make();
        const CProjectSettings settings = MakeSettings(kFormatRaw, Path(strFile), "0", strEnd);
        const std::optional<CNotice> notice =
            std::string(pszFormat) == "raw"
                ? CGenerationRun(project, settings, nullptr).Run()
                : RunFormat(project, settings, pszFormat, {Path(strFile), "", true}, options);
        ASSERT_EQ(notice, std::nullopt) << pszFormat;
    }
    std::string Path(const std::string& strFile) const { return m_dir.Path(strFile); }
    CCommandResult Run(const std::string& strCommand) const {
        return RunIn(m_dir.Path(""), strCommand);
    }

    CTempDir m_dir;
};

// A byte, a word and a double word, negative and beyond their sizes: the
// bytes of the records and the values of the arrays.
CProject Mixed() {
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "wave", "*(150, sin(*(%x, 0.1)))", kDataSizeByte,
                  kByteOrderMostSignificantFirst);
    AddExpression(project, "ramp", "-(*(%x, 37), 5000)", kDataSizeWord,
                  kByteOrderMostSignificantFirst);
    AddExpression(project, "hidden", "%x", kDataSizeWord, kByteOrderMostSignificantFirst, false);
    AddExpression(project, "big", "-(0, *(%x, %x, 12345))", kDataSizeDoubleWord,
                  kByteOrderMostSignificantFirst);
    return project;
}
const CLayout kMixed = {{1, 2, 4}};

// Two words a X, for the memory formats; written least significant byte
// first, as srec_cat gives the words of a MIF file.
CProject Words() {
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "w1", "-(*(%x, 3), 200)", kDataSizeWord);
    AddExpression(project, "w2", "*(sin(%x), 30000)", kDataSizeWord);
    return project;
}
const CLayout kWords = {{2, 2}, true};

// 40000 X of 7 bytes: 280000 bytes, from an address past 64 KiB.
TEST_F(FormatsInterop, SrecCatTurnsTheRecordsBackIntoTheRawFile) {
    CFormatOptions options;
    options.nAddress = 0x1FFF8;
    Write(&Mixed, "raw", "t.raw", "40000");
    Write(&Mixed, "ihex", "t.hex", "40000", options);
    Write(&Mixed, "srec", "t.srec", "40000", options);
    const std::string raw = ReadBytes(Path("t.raw"));
    ASSERT_EQ(raw.size(), 280000u);
    for (const char* pszInput : {"t.hex -Intel", "t.srec -Motorola"}) {
        SCOPED_TRACE(pszInput);
        const CCommandResult result = Run(std::string(SERIVOX_SREC_CAT " ") + pszInput +
                                          " -offset -0x1FFF8 -o back.raw -Binary");
        ASSERT_EQ(result.nStatus, 0) << result.strOutput;
        EXPECT_EQ(result.strOutput, "");
        EXPECT_TRUE(ReadBytes(Path("back.raw")) == raw) << "not the raw file";
    }
}

TEST_F(FormatsInterop, PythonsIntelHexReadsTheRawBytesAtTheirAddresses) {
    CFormatOptions options;
    options.nAddress = 0x8000;
    Write(&Mixed, "raw", "t.raw", "12000");
    Write(&Mixed, "ihex", "t.hex", "12000", options);
    const std::string raw = ReadBytes(Path("t.raw"));
    const CCommandResult result =
        Run(SERIVOX_PYTHON3
            " -c 'import sys, intelhex; h = intelhex.IntelHex(\"t.hex\"); "
            "print(h.minaddr(), h.maxaddr()); open(\"back.raw\", \"wb\").write(h.tobinstr())'");
    ASSERT_EQ(result.nStatus, 0) << result.strOutput;
    EXPECT_EQ(result.strOutput,
              std::to_string(0x8000) + " " + std::to_string(0x8000 + raw.size() - 1) + "\n");
    EXPECT_TRUE(ReadBytes(Path("back.raw")) == raw) << "not the raw file";
}

TEST_F(FormatsInterop, SrecCatReadsTheWordsOfTheMifFile) {
    Write(&Words, "raw", "t.raw", "500");
    Write(&Words, "mif", "t.mif", "500");
    const CCommandResult result =
        Run(SERIVOX_SREC_CAT " t.mif -Memory_Initialization_File -o back.raw -Binary");
    ASSERT_EQ(result.nStatus, 0) << result.strOutput;
    EXPECT_EQ(result.strOutput, "");
    EXPECT_TRUE(ReadBytes(Path("back.raw")) == ReadBytes(Path("t.raw"))) << "other words";
}

TEST_F(FormatsInterop, IcarusVerilogLoadsTheMemFileWithoutAWarning) {
    Write(&Words, "raw", "t.raw", "500");
    Write(&Words, "mem", "t.mem", "500");
    std::ofstream(Path("tb.v")) << R"(module tb;
  reg [15:0] words [0:999];
  integer i;
  initial begin
    $readmemh("t.mem", words);
    for (i = 0; i < 1000; i = i + 1) $display("%0d", $signed(words[i]));
    $finish;
  end
endmodule
)";
    const CCommandResult built = Run(SERIVOX_IVERILOG " -Wall -o tb tb.v");
    ASSERT_EQ(built.nStatus, 0) << built.strOutput;
    EXPECT_EQ(built.strOutput, "");
    const CCommandResult ran = Run(SERIVOX_VVP " -n tb");
    ASSERT_EQ(ran.nStatus, 0) << ran.strOutput;
    // $finish tells where it was called; nothing else may be said.
    const std::string strExpected = Lines(ValuesOfRaw(ReadBytes(Path("t.raw")), kWords));
    EXPECT_EQ(ran.strOutput.substr(0, strExpected.size()), strExpected);
    EXPECT_EQ(ran.strOutput.find("WARNING"), std::string::npos) << ran.strOutput;
}

TEST_F(FormatsInterop, GhdlAnalysesThePackageAndATestBenchPrintsItsValues) {
    Write(&Mixed, "raw", "t.raw", "300");
    Write(&Mixed, "vhdl", "tables.vhd", "300");
    std::ofstream(Path("tb.vhd")) << kGhdlBenchHead << R"(architecture print of tb is
begin
    process
        variable l : line;
    begin
        for i in wave'range loop
            write(l, to_integer(wave(i)));
            writeline(output, l);
            write(l, to_integer(ramp(i)));
            writeline(output, l);
            write(l, to_integer(big(i)));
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
    EXPECT_EQ(ran.strOutput, Lines(ValuesOfRaw(ReadBytes(Path("t.raw")), kMixed)));
}

TEST_F(FormatsInterop, RustcCompilesTheArraysWithoutAWarning) {
    Write(&Mixed, "raw", "t.raw", "300");
    Write(&Mixed, "rust", "tables.rs", "300");
    std::ofstream(Path("main.rs")) << R"(mod tables;

fn main() {
    for i in 0..tables::wave.len() {
        println!("{}", tables::wave[i]);
        println!("{}", tables::ramp[i]);
        println!("{}", tables::big[i]);
    }
}
)";
    const CCommandResult built = Run(SERIVOX_RUSTC " --edition 2021 -D warnings -o main main.rs");
    ASSERT_EQ(built.nStatus, 0) << built.strOutput;
    EXPECT_EQ(built.strOutput, "");
    const CCommandResult ran = Run("./main");
    ASSERT_EQ(ran.nStatus, 0) << ran.strOutput;
    EXPECT_EQ(ran.strOutput, Lines(ValuesOfRaw(ReadBytes(Path("t.raw")), kMixed)));
}

// The file is left as it is by a formatter; without the skips rustfmt would
// rewrite the arrays, so the check has something to find.
TEST_F(FormatsInterop, RustfmtLeavesTheArraysAsTheyAre) {
    Write(&Mixed, "rust", "tables.rs", "300");
    const CCommandResult checked = Run(SERIVOX_RUSTFMT " --check --edition 2021 tables.rs");
    EXPECT_EQ(checked.nStatus, 0) << checked.strOutput;
    EXPECT_EQ(checked.strOutput, "");
    ASSERT_EQ(Run("grep -v '^#\\[rustfmt::skip\\]$' tables.rs > plain.rs").nStatus, 0);
    EXPECT_NE(Run(SERIVOX_RUSTFMT " --check --edition 2021 plain.rs").nStatus, 0);
}

TEST_F(FormatsInterop, PythonsCsvModuleReadsTheHeaderAndTheValues) {
    Write(&Mixed, "raw", "t.raw", "300");
    Write(&Mixed, "csv", "t.csv", "300");
    const CCommandResult result =
        Run(SERIVOX_PYTHON3
            " -c 'import csv; rows = list(csv.reader(open(\"t.csv\", newline=\"\")));"
            " print(rows[0]); [print(v) for row in rows[1:] for v in row[1:]]; "
            "print(len(rows) - 1)'");
    ASSERT_EQ(result.nStatus, 0) << result.strOutput;
    EXPECT_EQ(result.strOutput, "['x', 'wave', 'ramp', 'big']\n" +
                                    Lines(ValuesOfRaw(ReadBytes(Path("t.raw")), kMixed)) + "300\n");
}

}  // namespace
