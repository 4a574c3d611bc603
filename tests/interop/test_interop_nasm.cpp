// NASM assembles the include files of both assembly formats into exactly the
// bytes of the raw file of the same project (least significant byte first).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "generate/generation_run.h"
#include "model/project.h"

namespace {

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void AddFormula(CProject& project, std::string strName, std::string strExpression, int nDataSize,
                bool bIncluded = true) {
    auto pFormula = std::make_unique<CFormula>(project.m_nNextId++);
    pFormula->m_strName = std::move(strName);
    pFormula->m_strExpression = std::move(strExpression);
    pFormula->m_nDataSize = nDataSize;
    pFormula->m_nByteOrder = 1;
    pFormula->m_bIncluded = bIncluded;
    project.m_formulas.push_back(std::move(pFormula));
}

void Generate(CProject& project, int nFormat, const std::filesystem::path& output) {
    const CProjectSettings settings{nFormat, false, output.string(), "-40", "300", "3"};
    const auto notice = CGenerationRun(project, settings, nullptr).Run();
    ASSERT_FALSE(notice.has_value()) << notice->strText;
}

TEST(NasmInterop, IncludeFilesAssembleToTheRawFile) {
    std::string strTemplate = ::testing::TempDir() + "serivox-nasm-XXXXXX";
    ASSERT_NE(::mkdtemp(strTemplate.data()), nullptr);
    const std::filesystem::path dir = strTemplate;

    // All three sizes, runs of one size, a change of size within an X,
    // negative and oversized values, and a formula left out of the output.
    CProject project = CProject::MakeEmpty();
    AddFormula(project, "b1", "%x", 0);
    AddFormula(project, "b2", "*(%x, 7)", 0);
    AddFormula(project, "w", "*(%x, -1234.9)", 1);
    AddFormula(project, "hidden", "sqrt(%pi)", 2, false);
    AddFormula(project, "d", "*(%x, %x, %x, 99991)", 2);
    AddFormula(project, "b3", "-(0, %x)", 0);
    AddFormula(project, "d2", "*(127, sin(*(%x, /(%pi, 128))))", 2);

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
    std::filesystem::remove_all(dir);
}

}  // namespace
