// NASM assembles the include files of both assembly formats into exactly the
// bytes of the raw file of the same project (least significant byte first).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "generate/generation_run.h"
#include "model/project.h"
#include "support/formulae.h"
#include "support/temp_dir.h"

namespace {

void Generate(CProject& project, int nFormat, const std::filesystem::path& output) {
    const CProjectSettings settings{nFormat, false, output.string(), "-40", "300", "3"};
    const auto notice = CGenerationRun(project, settings, nullptr).Run();
    ASSERT_FALSE(notice.has_value()) << notice->strText;
}

TEST(NasmInterop, IncludeFilesAssembleToTheRawFile) {
    const CTempDir temp;
    const std::filesystem::path& dir = temp.Path();

    // All three sizes, runs of one size, a change of size within an X,
    // negative and oversized values, and a formula left out of the output.
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "b1", "%x", kDataSizeByte);
    AddExpression(project, "b2", "*(%x, 7)", kDataSizeByte);
    AddExpression(project, "w", "*(%x, -1234.9)", kDataSizeWord);
    AddExpression(project, "hidden", "sqrt(%pi)", kDataSizeDoubleWord,
                  kByteOrderLeastSignificantFirst, false);
    AddExpression(project, "d", "*(%x, %x, %x, 99991)", kDataSizeDoubleWord);
    AddExpression(project, "b3", "-(0, %x)", kDataSizeByte);
    AddExpression(project, "d2", "*(127, sin(*(%x, /(%pi, 128))))", kDataSizeDoubleWord);

    Generate(project, 0, dir / "data.raw");
    const std::string raw = ReadBytes(dir / "data.raw");
    ASSERT_EQ(raw.size(), 114u * (1 + 1 + 2 + 4 + 1 + 4));

    for (const int nFormat : {1, 2}) {
        const std::string strInclude = "data" + std::to_string(nFormat) + ".inc";
        Generate(project, nFormat, dir / strInclude);
        const std::filesystem::path source = dir / ("main" + std::to_string(nFormat) + ".asm");
        std::ofstream(source) << "; assembles one include file into a flat binary\n"
                              << "%include \"" << strInclude << "\"\n";
        const std::filesystem::path binary = dir / ("main" + std::to_string(nFormat) + ".bin");
        const std::string strCommand = std::string("cd '") + dir.string() + "' && '" +
                                       SERIVOX_NASM + "' -f bin -o '" + binary.string() + "' '" +
                                       source.string() + "'";
        ASSERT_EQ(std::system(strCommand.c_str()), 0) << strCommand;
        EXPECT_EQ(ReadBytes(binary), raw) << "format " << nFormat;
    }
}

// An output file text that holds line feeds lands in the banner: it must stay
// a comment there, or the include assembles to bytes the table never held.
TEST(NasmInterop, OutputFileTextWithLineFeedsStaysInTheBannersComment) {
    const CTempDir temp;
    const std::filesystem::path& dir = temp.Path();
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "b", "+(%x, 1)", kDataSizeByte);
    Generate(project, 0, dir / "table.raw");
    const std::string raw = ReadBytes(dir / "table.raw");
    ASSERT_EQ(raw.size(), 114u);

    const std::filesystem::path odd = dir / "a\ntimes 1000 db 0x90\n%include \"none\"\n;.inc";
    Generate(project, 1, odd);
    // Assembled under a plain name: the banner holds the text it was made under.
    std::filesystem::copy_file(odd, dir / "odd.inc");
    std::ofstream(dir / "main.asm") << "%include \"odd.inc\"\n";
    const std::string strCommand = std::string("cd '") + dir.string() + "' && '" + SERIVOX_NASM +
                                   "' -f bin -o odd.bin main.asm";
    ASSERT_EQ(std::system(strCommand.c_str()), 0) << ReadBytes(dir / "odd.inc");
    EXPECT_EQ(ReadBytes(dir / "odd.bin"), raw);
}

}  // namespace
