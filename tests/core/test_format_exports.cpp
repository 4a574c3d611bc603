// The exports of the format table, byte for byte, for small projects:
// negative values and every data size, the options of the values, records
// past 64 KiB; and what they refuse before anything is written.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "format/srecord_count.h"
#include "support/file_bytes.h"
#include "support/format_run.h"
#include "support/formulae.h"
#include "support/temp_dir.h"

namespace {

// lo, mid and hi over X 0 to 2: -2 -1 0 as big-endian bytes, 0 1000 2000 as
// little-endian words, 0 -100000 -200000 as big-endian double words.
CProject MixedSizes() {
    // At X 1 the included formulae give FF, then E8 03 for 1000 with its low byte first, then FF
    // FE 79 60 for -100000 with its high byte first: seven bytes an X, in the order the formulae
    // are added.
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "lo", "-(%x, 2)", kDataSizeByte, kByteOrderMostSignificantFirst);
    AddExpression(project, "mid", "*(%x, 1000)", kDataSizeWord, kByteOrderLeastSignificantFirst);
    // Added with a last argument of false, this formula appears in none of the expected texts, so
    // a format that forgets to leave it out fails in its columns, arrays or bytes.
    AddExpression(project, "skipped", "%x", kDataSizeWord, kByteOrderLeastSignificantFirst, false);
    AddExpression(project, "hi", "-(0, *(%x, 100000))", kDataSizeDoubleWord,
                  kByteOrderMostSignificantFirst);
    return project;
}

// w and v over X 0 to 2, words: -1 0 1 and 0 300 600.
CProject Words() {
    // Both formulae are words because the memory formats that use this project write each value as
    // one word of a memory. The values of one X stand together there: FFFF 0000, then 0000 012C,
    // then 0001 0258.
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "w", "-(%x, 1)", kDataSizeWord);
    AddExpression(project, "v", "*(%x, 300)", kDataSizeWord);
    return project;
}

// d over X 0 to 2, double words: 0 -1 -2.
CProject DoubleWords() {
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "d", "-(0, %x)", kDataSizeDoubleWord);
    return project;
}

struct CExactCase {
    const char* pszFormat;
    // A function and not a project, so that the run and the recipe each get a fresh one and no
    // case sees what another did to it.
    CProject (*project)();
    // Not just a place to write to: the S-record header spells this name in hex, the recipe quotes
    // it and the VHDL package is named after it, so a new name changes the expected text.
    const char* pszFile;
    CFormatOptions options;
    // The file's text; "RECIPE(m)" stands for the recipe in comment marker m,
    // whose lines are the same for every case (below).
    std::string expected;
};

// The recipe's lines for the case, as serivox-gen would make the file again.
std::string Recipe(const std::string& strMarker, const CExactCase& c, const std::string& strPath,
                   const CProject& project) {
    std::string text = strMarker + " " + c.pszFile + ": made by Serivox v1.1 from p.svx\n";
    // The stored data size and byte order index these arrays directly, so the names must stay in
    // the order of the values of those constants.
    const char* const kSizes[] = {"byte", "word", "double word"};
    const char* const kOrders[] = {"big-endian", "little-endian"};
    for (const auto& pFormula : project.m_formulas) {
        if (pFormula->m_bIncluded) {
            text += strMarker + " " + pFormula->m_strName + " = " + pFormula->m_strExpression +
                    ": " + kSizes[pFormula->m_nDataSize] +
                    (c.options.bUnsigned ? ", unsigned, " : ", signed, ") +
                    kOrders[pFormula->m_nByteOrder] + "\n";
        }
    }
    // The range is fixed text here and in the command below. A case over another range than 0 to 3
    // needs both lines changed along with the settings of the run.
    text += strMarker + " X from 0 up to, not including, 3, in steps of 1: 3 X\n";
    text += strMarker +
            (c.options.bSaturate
                 ? " Values are truncated toward zero and clamped to the limits of their size.\n"
                 : " Values are truncated toward zero; beyond their size they wrap (the low bits "
                   "are written).\n");
    text += strMarker + " Made again by: serivox-gen -f " + c.pszFormat + " -o '" + strPath +
            "' -r 0:3:1 --overwrite" + (c.options.bUnsigned ? " --unsigned" : "") +
            (c.options.bSaturate ? " --saturate" : "") + " 'p.svx'\n";
    return text;
}

// Each case runs its project into a folder of its own and compares the whole file, so line ends,
// blank lines and checksums count as much as the values do.
TEST(FormatExports, WriteTheExactBytesOfEachFormat) {
    const CFormatOptions kSigned;
    CFormatOptions kUnsigned;
    kUnsigned.bUnsigned = true;
    // Copied from the unsigned options, so these clamp to unsigned limits: -2 and -100000 both
    // become 0, where wrapping gives 254 and 4294867296.
    CFormatOptions kClamped = kUnsigned;
    kClamped.bSaturate = true;
    // In the two record formats the 21 bytes of MixedSizes split into 16 and 5. The cut falls
    // inside the word 2000, whose D0 ends the first data record and whose 07 starts the second, so
    // records follow the byte stream and not the values.
    const CExactCase cases[] = {
        {"ihex", &MixedSizes, "t.hex", kSigned,
         ":10000000FE000000000000FFE803FFFE796000D062\n"
         ":0500100007FFFCF2C037\n"
         ":00000001FF\n"},
        {"srec", &MixedSizes, "t.srec", kSigned,
         "S0090000742E73726563A7\n"
         "S1130000FE000000000000FFE803FFFE796000D05E\n"
         "S108001007FFFCF2C033\n"
         "S5030002FA\n"
         "S9030000FC\n"},
        {"csv", &MixedSizes, "t.csv", kSigned,
         "x,lo,mid,hi\n0,-2,0,0\n1,-1,1000,-100000\n2,0,2000,-200000\n"},
        {"csv", &MixedSizes, "t.csv", kUnsigned,
         "x,lo,mid,hi\n0,254,0,0\n1,255,1000,4294867296\n2,0,2000,4294767296\n"},
        {"csv", &MixedSizes, "t.csv", kClamped, "x,lo,mid,hi\n0,0,0,0\n1,0,1000,0\n2,0,2000,0\n"},
        {"rust", &MixedSizes, "t.rs", kSigned,
         "RECIPE(//)\n"
         "#[allow(non_upper_case_globals)]\npub static lo: [i8; 3] = [\n    -2, -1, 0\n];\n\n"
         "#[allow(non_upper_case_globals)]\npub static mid: [i16; 3] = [\n    0, 1000, 2000\n];\n\n"
         "#[allow(non_upper_case_globals)]\npub static hi: [i32; 3] = [\n    0, -100000, "
         "-200000\n];\n"},
        {"rust", &MixedSizes, "t.rs", kUnsigned,
         "RECIPE(//)\n"
         "#[allow(non_upper_case_globals)]\npub static lo: [u8; 3] = [\n    254, 255, 0\n];\n\n"
         "#[allow(non_upper_case_globals)]\npub static mid: [u16; 3] = [\n    0, 1000, 2000\n];\n\n"
         "#[allow(non_upper_case_globals)]\npub static hi: [u32; 3] = [\n    0, 4294867296, "
         "4294767296\n];\n"},
        {"vhdl", &MixedSizes, "t.vhd", kSigned,
         "RECIPE(--)\n"
         "library ieee;\nuse ieee.std_logic_1164.all;\nuse ieee.numeric_std.all;\n\n"
         "package t_pkg is\n"
         "    type serivox_s8_table is array (natural range <>) of signed(7 downto 0);\n"
         "    type serivox_s16_table is array (natural range <>) of signed(15 downto 0);\n"
         "    type serivox_s32_table is array (natural range <>) of signed(31 downto 0);\n\n"
         "    constant lo : serivox_s8_table(0 to 2) := (\n        x\"FE\", x\"FF\", x\"00\"\n    "
         ");\n\n"
         "    constant mid : serivox_s16_table(0 to 2) := (\n        x\"0000\", x\"03E8\", "
         "x\"07D0\"\n    );\n\n"
         "    constant hi : serivox_s32_table(0 to 2) := (\n        x\"00000000\", x\"FFFE7960\", "
         "x\"FFFCF2C0\"\n    );\n"
         "end package t_pkg;\n"},
        {"mem", &Words, "t.mem", kSigned, "RECIPE(//)FFFF\n0000\n0000\n012C\n0001\n0258\n"},
        {"coe", &Words, "t.coe", kSigned,
         "RECIPE(;)memory_initialization_radix=16;\nmemory_initialization_vector=\n"
         "FFFF,\n0000,\n0000,\n012C,\n0001,\n0258;\n"},
        {"mif", &DoubleWords, "t.mif", kSigned,
         "RECIPE(--)WIDTH=32;\nDEPTH=3;\n\nADDRESS_RADIX=UNS;\nDATA_RADIX=HEX;\n\nCONTENT BEGIN\n"
         "    0 : 00000000;\n    1 : FFFFFFFF;\n    2 : FFFFFFFE;\nEND;\n"},
        {"mem", &DoubleWords, "t.mem", kClamped, "RECIPE(//)00000000\n00000000\n00000000\n"},
    };
    for (const CExactCase& c : cases) {
        SCOPED_TRACE(std::string(c.pszFormat) + (c.options.bUnsigned ? " unsigned" : "") +
                     (c.options.bSaturate ? " saturated" : ""));
        CTempDir dir;
        const std::string strPath = dir.Path(c.pszFile);
        CProject project = c.project();
        ASSERT_EQ(RunFormat(project, MakeSettings(kFormatRaw, "", "0", "3"), c.pszFormat,
                            {strPath, "p.svx", true}, c.options),
                  std::nullopt);
        std::string expected = c.expected;
        // The recipe can be filled in only now, since it names the path in this case's temporary
        // folder. A case holds at most one of the three markers, and the texts for ihex, srec and
        // csv hold none and are compared as they stand.
        for (const std::string strMarker : {"//", "--", ";"}) {
            const std::string strToken = "RECIPE(" + strMarker + ")";
            if (const std::size_t nAt = expected.find(strToken); nAt != std::string::npos) {
                CProject shown = c.project();
                expected.replace(nAt, strToken.size(), Recipe(strMarker, c, strPath, shown));
            }
        }
        EXPECT_EQ(ReadBytes(strPath), expected);
    }
}

// The count record says how many data records came before it, as long as
// one can: 16 bits for S5, 24 for S6, and past that none (a count modulo
// 2^24 would be false).
TEST(FormatExports, TheSRecordCountIsLeftOutWhereNoCountRecordHoldsIt) {
    // The last byte of a record is the ones' complement of the low byte of the sum of the others.
    // For a count of 2, 03 + 00 + 02 is 05, which gives FA; for 65536 in the longer record, 04 +
    // 01 + 00 + 00 is 05 and gives FA again.
    const struct {
        // Needs 64 bits for the last case: 2^32 cut to 32 bits would be 0 and would ask for the
        // record of an empty file.
        std::uint64_t nRecords;
        const char* pszRecord;
    } cases[] = {
        {0, "S5030000FC\n"},
        {2, "S5030002FA\n"},
        {kMaxS5Count, "S503FFFFFE\n"},
        {kMaxS5Count + 1, "S604010000FA\n"},
        {kMaxS6Count, "S604FFFFFFFE\n"},
        {kMaxS6Count + 1, ""},
        {kMaxS6Count + 2, ""},
        {std::uint64_t{1} << 32, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BuildSRecordCount(c.nRecords), c.pszRecord) << c.nRecords;
    }
}

// Sets the flag at the block of the range's last X: the run has computed
// every X, and what remains is the end of the file (the whole text of the
// arrays of c, vhdl and rust).
class CCancelAtLastX : public CBlockObserver {
public:
    CCancelAtLastX(std::atomic<bool>& bCancel, std::uint64_t nCount)
        : CBlockObserver(nullptr), m_bCancel(bCancel), m_nCount(nCount) {}
    std::optional<std::size_t> OnValues(const CValueBlock& block) override {
        // nCount must be the number of X in the run, or the flag is set too early or not at all.
        // With 100000, only the block that ends after X 99999 matches, whatever the size of the
        // blocks.
        if (block.nFirst + block.nCount == m_nCount) {
            m_bCancel = true;
        }
        // Empty for every block, the last one included, so the request to cancel travels through
        // the flag alone.
        return std::nullopt;
    }

private:
    // The same flag that the run is given with SetCancelFlag; it is held by reference and must
    // outlive this observer.
    std::atomic<bool>& m_bCancel;
    const std::uint64_t m_nCount;
};

TEST(FormatExports, ARunCancelledWhileTheFileIsFinishedKeepsThePreviousFile) {
    for (const char* pszFormat : {"c", "vhdl", "rust", "ihex", "csv"}) {
        SCOPED_TRACE(pszFormat);
        CTempDir dir;
        const std::string strPath = dir.Path("t.out");
        // Known contents at the output path make it visible whether the run replaced, cut short or
        // removed the file.
        WriteBytes(strPath, "previous");
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "w", "%x", kDataSizeWord);
        const CProjectSettings settings = MakeSettings(kFormatRaw, strPath, "0", "100000");
        std::atomic<bool> bCancel = false;
        CCancelAtLastX canceller(bCancel, 100000);
        CGenerationRun run(project, settings, &canceller);
        run.SetFormat(MakeOutputFormat(*FindFormat(pszFormat), {project, settings}));
        run.SetCancelFlag(&bCancel);
        // A cancelled run reports no error, so this result alone can't tell it from a finished
        // one; the checks below do.
        EXPECT_EQ(run.Run(), std::nullopt);
        EXPECT_TRUE(bCancel);
        EXPECT_TRUE(run.WasCancelled());
        EXPECT_EQ(run.GetCancelledX(), 0) << "nothing of the run is kept";
        EXPECT_EQ(ReadBytes(strPath), "previous");
        // The output is the only entry left, so a cancelled run leaves no partial or temporary
        // file beside it.
        EXPECT_EQ(DirectoryEntries(dir.Path()), (std::set<std::string>{"t.out"}));
    }
}

// One byte a X, 70000 of them, from 0xFFF8: the records cross 64 KiB.
TEST(FormatExports, RecordsPast64KiBTakeTheUpperAddressOrTheLongerRecords) {
    CTempDir dir;
    CFormatOptions options;
    options.nAddress = 0xFFF8;
    // Makes the same 70000 bytes in the given format and returns the file's lines without their
    // line ends. The extension is the format's name, which is why the S-record header below spells
    // big.srec.
    const auto lines = [&](const char* pszFormat) {
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "a", "%x", kDataSizeByte);
        const std::string strPath = dir.Path(std::string("big.") + pszFormat);
        EXPECT_EQ(RunFormat(project, MakeSettings(kFormatRaw, "", "0", "70000"), pszFormat,
                            {strPath, "", true}, options),
                  std::nullopt);
        std::vector<std::string> result;
        const std::string text = ReadBytes(strPath);
        for (std::size_t nAt = 0; nAt < text.size();) {
            const std::size_t nEnd = text.find('\n', nAt);
            result.push_back(text.substr(nAt, nEnd - nAt));
            nAt = nEnd + 1;
        }
        return result;
    };
    const std::vector<std::string> hex = lines("ihex");
    // Eight bytes reach 0x10000 and the other 69992 take 4375 records, the last of them half full.
    // Two upper address records, for 0x10000 and 0x20000, and the end record make 4379.
    ASSERT_EQ(hex.size(), 4379u);
    EXPECT_EQ(hex[0], ":08FFF8000001020304050607E5") << "up to the boundary of 64 KiB";
    EXPECT_EQ(hex[1], ":020000040001F9");
    // The address field starts again at 0000 after the upper address record, while the data goes
    // on with 08.
    EXPECT_EQ(hex[2], ":1000000008090A0B0C0D0E0F1011121314151617F8");
    EXPECT_EQ(hex[4376], ":1011500058595A5B5C5D5E5F606162636465666797");
    EXPECT_EQ(hex[4377], ":0811600068696A6B6C6D6E6F2B");
    EXPECT_EQ(hex[4378], ":00000001FF");

    const std::vector<std::string> srec = lines("srec");
    // 70000 bytes are exactly 4375 records of 16; the header, the count and the end record make
    // 4378.
    ASSERT_EQ(srec.size(), 4378u);
    EXPECT_EQ(srec[0], "S00B00006269672E73726563E7") << "the header: the file name";
    // The 24-bit address lets one record run across 0x10000, so the data isn't cut there as it is
    // in ihex, and the next record starts at 010008.
    EXPECT_EQ(srec[1], "S21400FFF8000102030405060708090A0B0C0D0E0F7C");
    EXPECT_EQ(srec[2], "S214010008101112131415161718191A1B1C1D1E1F6A");
    EXPECT_EQ(srec[4375], "S214021158606162636465666768696A6B6C6D6E6F08");
    // 0x1117 is 4375, the data records alone, without the header.
    EXPECT_EQ(srec[4376], "S5031117D4");
    // The end record has a 24-bit address like the data records, and it carries the start address
    // 0xFFF8.
    EXPECT_EQ(srec[4377], "S80400FFF804");
}

}  // namespace
