// The C header where builds want it: the split form gives a program of
// several files one copy of each table (GCC, size, and G++ for the C++ side),
// an ATmega328P program keeps its table in flash with PROGMEM and reads it
// with pgm_read_byte (avr-gcc, avr-size), and the header piped from
// serivox-gen -o - compiles as it comes.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "projectfile/project_file.h"
#include "support/file_bytes.h"
#include "support/format_run.h"
#include "support/formulae.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace {

// The size of a section of a program as `size -A` gives it; -1 when it has
// none.
long SectionSize(const std::string& sizeOutput, const std::string& strSection) {
    const std::size_t nAt = sizeOutput.find("\n" + strSection + " ");
    if (nAt == std::string::npos) {
        return -1;
    }
    return std::stol(
        sizeOutput.substr(sizeOutput.find_first_not_of(' ', nAt + strSection.size() + 1)));
}

class CPlacementInterop : public testing::Test {
protected:
    // The project's table: t, 1024 words (2048 bytes), -(*(%x, 7), 3000).
    void Export(const CCPlacement& placement, const std::string& strEnd = "1024",
                const char* pszFormula = "-(*(%x, 7), 3000)", std::int32_t nSize = kDataSizeWord) {
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "t", pszFormula, nSize);
        CFormatOptions options;
        options.c = placement;
        if (placement.IsSplit()) {
            options.c.strSourceFile = Path(placement.strSourceFile);
        }
        ASSERT_EQ(RunFormat(project, MakeSettings(kFormatRaw, "", "0", strEnd), "c",
                            {Path("tables.h"), "", true}, options),
                  std::nullopt);
    }
    std::string Path(const std::string& strFile) const { return m_dir.Path(strFile); }
    void Write(const std::string& strFile, const std::string& text) const {
        std::ofstream(Path(strFile)) << text;
    }
    CCommandResult Run(const std::string& strCommand) const {
        return RunIn(m_dir.Path(""), strCommand);
    }

    CTempDir m_dir;
};

TEST_F(CPlacementInterop, TheSplitFormGivesAProgramOfSeveralFilesOneCopyOfTheTable) {
    // Indices that the compiler cannot see, so that each file keeps what it
    // reads.
    Write("a.c", "#include \"tables.h\"\nint at_a(int i) { return t[i]; }\n");
    Write("b.c", "#include \"tables.h\"\nint at_b(int i) { return t[i]; }\n");
    // Includes the header and uses none of it.
    Write("unused.c", "#include \"tables.h\"\nint unused(void) { return 0; }\n");
    Write("main.c",
          "#include <stdio.h>\nint at_a(int i);\nint at_b(int i);\n"
          "int main(void) { printf(\"%d %d\\n\", at_a(1), at_b(1023)); return 0; }\n");
    const std::string strFlags = " -std=c99 -O2 -Wall -Wextra -pedantic -Wunused-const-variable=2";
    const std::string strSources = " main.c a.c b.c unused.c";

    // The one header: every file that includes it holds a copy, and the
    // file that uses none of it warns.
    Export({});
    const CCommandResult oneHeader = Run(SERIVOX_CC + strFlags + strSources + " -o one");
    ASSERT_EQ(oneHeader.nStatus, 0) << oneHeader.strOutput;
    EXPECT_NE(oneHeader.strOutput.find("unused.c"), std::string::npos) << oneHeader.strOutput;
    const CCommandResult oneSize = Run(SERIVOX_SIZE " -A one");
    ASSERT_EQ(oneSize.nStatus, 0) << oneSize.strOutput;
    EXPECT_GE(SectionSize(oneSize.strOutput, ".rodata"), 2 * 2048) << oneSize.strOutput;

    Export({"", {}, "tables.c"});
    const CCommandResult split =
        Run(SERIVOX_CC + strFlags + " -Werror" + strSources + " tables.c -o split");
    ASSERT_EQ(split.nStatus, 0) << split.strOutput;
    EXPECT_EQ(split.strOutput, "");
    const CCommandResult splitSize = Run(SERIVOX_SIZE " -A split");
    ASSERT_EQ(splitSize.nStatus, 0) << splitSize.strOutput;
    const long nRodata = SectionSize(splitSize.strOutput, ".rodata");
    EXPECT_GE(nRodata, 2048) << splitSize.strOutput;
    EXPECT_LT(nRodata, 2 * 2048) << splitSize.strOutput;
    const CCommandResult ran = Run("./split");
    EXPECT_EQ(ran.strOutput,
              std::to_string(7 - 3000) + " " + std::to_string(1023 * 7 - 3000) + "\n");

    // C++ files read the C definitions through the same header.
    for (const char* pszFile : {"a", "b", "main"}) {
        Run(std::string("cp ") + pszFile + ".c " + pszFile + ".cpp");
    }
    const CCommandResult mixed =
        Run(SERIVOX_CC " -std=c99 -c tables.c -o tables.o && " SERIVOX_CXX
                       " -std=c++17 -Wall -Wextra -pedantic -Werror "
                       "main.cpp a.cpp b.cpp tables.o -o mixed && ./mixed");
    ASSERT_EQ(mixed.nStatus, 0) << mixed.strOutput;
    EXPECT_EQ(mixed.strOutput, ran.strOutput);
}

// 3000 bytes do not fit the 2 KiB of an ATmega328P's RAM: with PROGMEM they
// stay in flash, where pgm_read_byte reads them.
TEST_F(CPlacementInterop, AnAtmegaKeepsItsTableInFlashAndReadsItWithPgmReadByte) {
    if (std::string(SERIVOX_AVR_GCC).empty() || std::string(SERIVOX_AVR_SIZE).empty() ||
        std::string(SERIVOX_AVR_OBJCOPY).empty()) {
        GTEST_SKIP() << "avr-gcc, avr-size or avr-objcopy is not installed (the Debian packages "
                        "gcc-avr, avr-libc and binutils-avr)";
    }
    Write("main.c",
          "#include <avr/io.h>\n#include <avr/pgmspace.h>\n#include \"tables.h\"\n"
          "int main(void) {\n    PORTB = pgm_read_byte(&t[sizeof t - 1]);\n    for (;;) {\n    "
          "}\n}\n");
    const std::string strBuild = std::string(SERIVOX_AVR_GCC) +
                                 " -mmcu=atmega328p -Os -std=c99 -Wall -Wextra -Werror main.c "
                                 "tables.c -o fw.elf";
    // X mod 256 in a byte: the last of the 3000 is 2999 mod 256 = 183.
    Export({"", {}, "tables.c"}, "3000", "%x", kDataSizeByte);
    const CCommandResult inRam = Run(strBuild);
    const CCommandResult inRamSize = Run(SERIVOX_AVR_SIZE " -A fw.elf");
    EXPECT_TRUE(inRam.nStatus != 0 || SectionSize(inRamSize.strOutput, ".data") >= 3000)
        << "without PROGMEM the table is in RAM:\n"
        << inRam.strOutput << inRamSize.strOutput;

    Export({"PROGMEM", {"avr/pgmspace.h"}, "tables.c"}, "3000", "%x", kDataSizeByte);
    const CCommandResult built = Run(strBuild);
    ASSERT_EQ(built.nStatus, 0) << built.strOutput;
    EXPECT_EQ(built.strOutput, "");
    const CCommandResult sized = Run(SERIVOX_AVR_SIZE " -A fw.elf");
    ASSERT_EQ(sized.nStatus, 0) << sized.strOutput;
    EXPECT_LT(SectionSize(sized.strOutput, ".data"), 3000) << sized.strOutput;
    EXPECT_GE(SectionSize(sized.strOutput, ".text"), 3000) << sized.strOutput;
    // The flash image holds the table at its symbol's address.
    const CCommandResult symbol = Run(std::string(SERIVOX_AVR_NM) + " fw.elf | grep ' t$'");
    ASSERT_EQ(symbol.nStatus, 0) << symbol.strOutput;
    const unsigned long nAddress = std::stoul(symbol.strOutput, nullptr, 16);
    ASSERT_EQ(Run(SERIVOX_AVR_OBJCOPY " -O binary -j .text fw.elf fw.bin").nStatus, 0);
    const std::string flash = ReadBytes(Path("fw.bin"));
    ASSERT_GT(flash.size(), nAddress + 2999);
    EXPECT_EQ(static_cast<unsigned char>(flash[nAddress + 2999]), 183);
    EXPECT_EQ(static_cast<unsigned char>(flash[nAddress + 1]), 1);
}

TEST_F(CPlacementInterop, TheHeaderPipedFromStandardOutputCompiles) {
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "t", "*(%x, 11)", kDataSizeByte);
    ASSERT_TRUE(
        SaveProjectFile(Path("p.svx"), project, MakeSettings(kFormatAsm, "p.inc", "0", "16"))
            .bSaved);
    // The program's exit status is t[3], 33; a failed export leaves gcc no
    // main.
    const CCommandResult built =
        Run("{ " SERIVOX_GEN_PATH
            " -f c -o - p.svx && echo 'int main(void) { return t[3]; }'; } "
            "| " SERIVOX_CC
            " -std=c99 -Wall -Wextra -pedantic -Werror "
            "-x c - -o prog");
    ASSERT_EQ(built.nStatus, 0) << built.strOutput;
    EXPECT_EQ(built.strOutput, "");
    const CCommandResult ran = Run("./prog");
    ASSERT_TRUE(WIFEXITED(ran.nStatus));
    EXPECT_EQ(WEXITSTATUS(ran.nStatus), 33);
    EXPECT_EQ(DirectoryEntries(m_dir.Path()), (std::set<std::string>{"p.svx", "prog"}));
}

}  // namespace
