// GCC compiles the exported C header without a warning, as C99 and as C++17,
// and a program that includes it reads back exactly the values of the raw
// file of the same project.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "format/c_header.h"
#include "generate/generation_run.h"
#include "model/project.h"
#include "support/format_run.h"
#include "support/formulae.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace {

// All three sizes, values that wrap, the extremes of each type, and a
// formula left out of the output; each written least significant byte first.
CProject MakeProject() {
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "wave", "*(200, sin(*(%x, /(%pi, 64))))", kDataSizeByte);
    AddExpression(project, "hidden", "sqrt(*(%x, %x))", kDataSizeWord,
                  kByteOrderLeastSignificantFirst, false);
    AddExpression(project, "ramp", "*(%x, -517.7)", kDataSizeWord);
    AddExpression(project, "big", "*(%x, %x, %x, 99991)", kDataSizeDoubleWord);
    AddExpression(project, "edge", "-(*(%x, 2147483648), 1)", kDataSizeDoubleWord);
    return project;
}

// Prints every value of every array, one a line, as "name value".
constexpr const char* kReader = R"(#include "tables.h"
#include <stdio.h>

#define PRINT(name, fmt, cast) \
    for (i = 0; i < sizeof name / sizeof name[0]; ++i) printf(#name " " fmt "\n", (cast)name[i])

int main(void) {
    unsigned long i;
    PRINT(wave, "%ld", long);
    PRINT(ramp, "%ld", long);
    PRINT(big, "%ld", long);
    PRINT(edge, "%ld", long);
    return 0;
}
)";

// The same lines from the raw file: the items of the included formulae, X by
// X, least significant byte first, read signed or unsigned.
std::string LinesFromRaw(const std::string& raw, std::size_t nCount, bool bUnsigned) {
    const struct {
        const char* pszName;
        std::size_t nBytes;
    } arrays[] = {{"wave", 1}, {"ramp", 2}, {"big", 4}, {"edge", 4}};
    const std::size_t nStride = 1 + 2 + 4 + 4;
    std::string lines;
    std::size_t nOffset = 0;
    for (const auto& array : arrays) {
        for (std::size_t i = 0; i < nCount; ++i) {
            std::uint64_t nBits = 0;
            for (std::size_t b = 0; b < array.nBytes; ++b) {
                nBits |= std::uint64_t{static_cast<unsigned char>(raw[i * nStride + nOffset + b])}
                         << (8 * b);
            }
            std::int64_t nValue = static_cast<std::int64_t>(nBits);
            const std::uint64_t nSign = std::uint64_t{1} << (8 * array.nBytes - 1);
            if (!bUnsigned && (nBits & nSign) != 0) {
                nValue -= static_cast<std::int64_t>(nSign << 1);
            }
            lines += std::string(array.pszName) + " " + std::to_string(nValue) + "\n";
        }
        nOffset += array.nBytes;
    }
    return lines;
}

TEST(CHeaderInterop, CompilesWithoutWarningsAndHoldsTheRawFilesValues) {
    CTempDir dir;
    const CProjectSettings settings{kFormatRaw, true, dir.Path("tables.raw"), "-40", "300", "3"};
    CProject rawProject = MakeProject();
    ASSERT_FALSE(CGenerationRun(rawProject, settings, nullptr).Run().has_value());
    const std::string raw = ReadBytes(dir.Path("tables.raw"));
    const std::size_t nCount = 114;
    ASSERT_EQ(raw.size(), nCount * 11);

    const struct {
        CCHeaderOptions options;
        const char* pszLabel;
    } variants[] = {
        {{.bUnsigned = false, .bSaturate = false}, "signed"},
        {{.bUnsigned = true, .bSaturate = false}, "unsigned"},
        {{.bUnsigned = false, .bSaturate = true}, "saturated"},
    };
    for (const auto& variant : variants) {
        CProject project = MakeProject();
        const std::optional<CNotice> failure = ExportCHeader(
            project, settings, {dir.Path("tables.h"), "tables.svx", true}, variant.options);
        ASSERT_FALSE(failure.has_value()) << failure->strText;
        std::ofstream(dir.Path("reader.c")) << kReader;
        std::ofstream(dir.Path("reader.cpp")) << kReader;

        const struct {
            const char* pszCompiler;
            const char* pszSource;
        } builds[] = {
            {SERIVOX_CC " -std=c99 -Wall -Wextra -pedantic -Werror", "reader.c"},
            {SERIVOX_CXX " -std=c++17 -Wall -Wextra -pedantic -Werror", "reader.cpp"},
        };
        for (const auto& build : builds) {
            const std::string strCompile =
                std::string(build.pszCompiler) + " -o reader " + build.pszSource;
            const CCommandResult compiled = RunIn(dir.Path(""), strCompile);
            const std::string& diagnostics = compiled.strOutput;
            ASSERT_EQ(compiled.nStatus, 0) << variant.pszLabel << ": " << strCompile << "\n"
                                           << diagnostics;
            EXPECT_EQ(diagnostics, "") << variant.pszLabel << " " << build.pszSource;
            const CCommandResult read = RunIn(dir.Path(""), "./reader");
            const std::string& lines = read.strOutput;
            ASSERT_EQ(read.nStatus, 0);
            if (variant.options.bSaturate) {
                // Clamped, not wrapped: the extremes of int8_t where the wave
                // leaves the byte.
                EXPECT_NE(lines.find("wave 127\n"), std::string::npos);
                EXPECT_NE(lines.find("wave -128\n"), std::string::npos);
                EXPECT_EQ(lines.find("wave 200"), std::string::npos);
            } else {
                EXPECT_EQ(lines, LinesFromRaw(raw, nCount, variant.options.bUnsigned))
                    << variant.pszLabel << " " << build.pszSource;
            }
        }
    }
}

}  // namespace
