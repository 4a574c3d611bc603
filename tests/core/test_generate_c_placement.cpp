// Where the C header export puts its arrays: the texts it takes after a
// declarator and as headers to include, the attribute and the includes in
// the one header, and the split form's header and source.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "format/c_placement.h"
#include "support/file_bytes.h"
#include "support/format_run.h"
#include "support/formulae.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(CPlacement, TextsThatCouldBreakTheFileAreRefused) {
    const struct {
        const char* pszText;
        bool bAttribute;  // taken after a declarator
    } attributes[] = {
        {"PROGMEM", true},
        {"__attribute__((section(\".rodata.tables\"), aligned(4)))", true},
        {"[[gnu::aligned(8)]]", true},
        {"__attribute__((section(\"{;}\")))", true},  // inside a string they end nothing
        {"", false},
        {"   ", false},
        {"PROGMEM\n", false},
        {"a\tb", false},
        {"\xC3\xA9", false},
        {"x;", false},
        {"{", false},
        {"}", false},
        {"= 0", false},
        {"#x", false},
        {"x \\", false},
        {"/* c */", false},
        {"x // y", false},
        {"x */", false},
        {"(a", false},
        {"a)", false},
        {"([)]", false},
        {"\"open", false},
        {"a, b", false},
    };
    for (const auto& c : attributes) {
        SCOPED_TRACE(c.pszText);
        EXPECT_EQ(WhyNotACAttribute(c.pszText).empty(), c.bAttribute)
            << WhyNotACAttribute(c.pszText);
    }
    const struct {
        const char* pszText;
        const char* pszLine;  // null: refused
    } includes[] = {
        {"avr/pgmspace.h", "#include <avr/pgmspace.h>\n"},
        {"<avr/pgmspace.h>", "#include <avr/pgmspace.h>\n"},
        {"\"local.h\"", "#include \"local.h\"\n"},
        {"my dir/x.h", "#include <my dir/x.h>\n"},
        {"", nullptr},
        {"<>", nullptr},
        {"\"\"", nullptr},
        {" x.h", nullptr},
        {"<a.h", nullptr},
        {"a>b.h", nullptr},
        {"a\"b.h", nullptr},
        {"a\\b.h", nullptr},
        {"x.h\n#define X", nullptr},
        {"a//b.h", nullptr},
    };
    for (const auto& c : includes) {
        SCOPED_TRACE(c.pszText);
        const std::string strWhy = WhyNotACInclude(c.pszText);
        EXPECT_EQ(strWhy.empty(), c.pszLine != nullptr) << strWhy;
        if (c.pszLine != nullptr) {
            EXPECT_EQ(CIncludeLine(c.pszText), c.pszLine);
        }
    }
}

class CPlacementExport : public testing::Test {
protected:
    CPlacementExport() : m_project(CProject::MakeEmpty()) {
        AddExpression(m_project, "wave", "-(%x, 1)", kDataSizeByte);
        AddExpression(m_project, "skipped", "%x", kDataSizeWord, kByteOrderLeastSignificantFirst,
                      false);
        AddExpression(m_project, "ramp", "*(%x, 300)", kDataSizeWord);
    }
    // Exports the project's three X as the header t.h (or strHeader) with
    // placement; the box, none on success.
    std::optional<CNotice> Export(const CCPlacement& placement,
                                  const std::string& strHeader = "t.h") {
        CFormatOptions options;
        options.c = placement;
        return RunFormat(m_project, MakeSettings(kFormatRaw, "", "0", "3"), "c",
                         {m_dir.Path(strHeader), m_dir.Path("t.svx"), true}, options);
    }
    // The text after the banner (the two comments that open the file).
    std::string Body(const std::string& strFile) const {
        const std::string text = ReadBytes(m_dir.Path(strFile));
        const std::size_t nEnd = text.find(" */\n", text.find("\n/*\n"));
        return nEnd == std::string::npos ? text : text.substr(nEnd + 4);
    }

    CTempDir m_dir;
    CProject m_project;
};

TEST_F(CPlacementExport, TheAttributeFollowsEachDeclaratorAndTheIncludesFollowStdint) {
    ASSERT_EQ(Export({"PROGMEM", {"avr/pgmspace.h", "\"board.h\""}, ""}), std::nullopt);
    EXPECT_EQ(Body("t.h"),
              "#ifndef T_H\n#define T_H\n\n#include <stdint.h>\n#include <avr/pgmspace.h>\n"
              "#include \"board.h\"\n\n"
              "static const int8_t wave[3] PROGMEM = {\n    -1,  0,  1\n};\n\n"
              "static const int16_t ramp[3] PROGMEM = {\n      0, 300, 600\n};\n\n"
              "#endif /* T_H */\n");
    // The recipe makes it again with the same placement.
    EXPECT_NE(ReadBytes(m_dir.Path("t.h"))
                  .find(" --c-include 'avr/pgmspace.h' --c-include '\"board.h\"' --c-attribute "
                        "'PROGMEM' "),
              std::string::npos)
        << ReadBytes(m_dir.Path("t.h"));
}

TEST_F(CPlacementExport, TheSplitHeaderDeclaresAndItsSourceDefinesOnce) {
    fs::create_directories(m_dir.Path() / "include");
    fs::create_directories(m_dir.Path() / "src");
    ASSERT_EQ(Export({"__attribute__((aligned(4)))", {}, m_dir.Path("src/t.c")}, "include/t.h"),
              std::nullopt);
    EXPECT_EQ(Body("include/t.h"),
              "#ifndef T_H\n#define T_H\n\n#include <stdint.h>\n\n"
              "#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n"
              "extern const int8_t wave[3] __attribute__((aligned(4)));\n"
              "extern const int16_t ramp[3] __attribute__((aligned(4)));\n\n"
              "#ifdef __cplusplus\n}\n#endif\n\n"
              "#endif /* T_H */\n");
    EXPECT_EQ(Body("src/t.c"),
              "\n#include \"../include/t.h\"\n\n"
              "const int8_t wave[3] __attribute__((aligned(4))) = {\n    -1,  0,  1\n};\n\n"
              "const int16_t ramp[3] __attribute__((aligned(4))) = {\n      0, 300, 600\n};\n");
    const std::string source = ReadBytes(m_dir.Path("src/t.c"));
    EXPECT_TRUE(
        source.starts_with("/* Generated by serivox-gen from t.svx; do not edit */\n/*\n"
                           " * t.c: lookup tables generated by Serivox v1.1 from t.svx\n"))
        << source;
}

// What the window or a damaged call could hand over is refused before any
// file is made, and the files that are there stay as they were.
TEST_F(CPlacementExport, PlacementsThatCannotBeWrittenLeaveTheFilesAsTheyWere) {
    WriteBytes(m_dir.Path("t.h"), "old header");
    WriteBytes(m_dir.Path("t.svx"), "project");
    const struct {
        CCPlacement placement;
        const char* pszHeader;
        const char* pszCaption;
        const char* pszText;  // the start of the box's text
    } cases[] = {
        {{"PROGMEM; int x", {}, ""},
         "t.h",
         "C Header Error...",
         "The text after each array cannot be written into a C file: it must not hold ';'"},
        {{"", {"x.h>\n#define"}, ""},
         "t.h",
         "C Header Error...",
         "The header to include cannot be written into a C file: it must be one line"},
        {{"", {}, "t.h"},
         "t.h",
         "C Header Error...",
         "The source file that defines the arrays is the header itself:"},
        {{"", {}, "t.c"},
         "q\"x.h",
         "C Header Error...",
         "The source file cannot include the header by its name:"},
        {{"", {}, "t.svx"}, "t.h", "File Error...", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        CCPlacement placement = c.placement;
        if (placement.IsSplit()) {
            placement.strSourceFile = m_dir.Path(placement.strSourceFile);
        }
        const std::optional<CNotice> box = Export(placement, c.pszHeader);
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->strCaption, c.pszCaption);
        EXPECT_TRUE(box->strText.starts_with(c.pszText)) << box->strText;
        EXPECT_EQ(ReadBytes(m_dir.Path("t.h")), "old header");
        EXPECT_EQ(ReadBytes(m_dir.Path("t.svx")), "project");
        EXPECT_EQ(DirectoryEntries(m_dir.Path()), (std::set<std::string>{"t.h", "t.svx"}));
    }
}

}  // namespace
