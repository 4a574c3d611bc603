// The example projects: made by serivox-make-examples, and doing what the
// README says when run with serivox-gen.
#include <gtest/gtest.h>

#include <sstream>

#include "support/temp_dir.h"
#include "tool_runner.h"

namespace fs = std::filesystem;

#ifndef SERIVOX_EXAMPLES_DIR
#error "SERIVOX_EXAMPLES_DIR must name the examples directory"
#endif
#ifndef SERIVOX_MAKE_EXAMPLES_PATH
#error "SERIVOX_MAKE_EXAMPLES_PATH must name the example generator"
#endif

namespace {

// Runs the example generator and serivox-gen and checks the files they leave. Before each test the
// fixture copies the examples directory into a temporary one. The tool then runs with a project's
// folder in that copy as its current directory, so its output lands there and not in the source
// tree. Only the generator's test compares with the source directory itself, through this list of
// paths.
const char* const kGeneratedFiles[] = {
    "sine/sine.svx",           "sine/sine.serivox.toml",
    "byteorder/byteorder.svx", "byteorder/byteorder.serivox.toml",
    "byteorder/input.raw",     "pov/anim.svx",
    "pov/anim.serivox.toml",   "cmake/wave.svx",
    "cmake/wave.serivox.toml", "cmake/amplitude.raw"};

// getline drops the line feeds and adds no empty item for one that ends the text, so two ended
// lines give two items. The exact row count of the sine table relies on this.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class ExamplesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The projects sit in subfolders, which a copy without the recursive option would leave
        // out.
        fs::copy(SERIVOX_EXAMPLES_DIR, m_dir.Path() / "examples", fs::copy_options::recursive);
    }
    fs::path Example(const char* strName) const { return m_dir.Path() / "examples" / strName; }

    CTempDir m_dir;
};

TEST_F(ExamplesTest, TheCommittedProjectsAreWhatTheGeneratorMakes) {
    const CToolResult result =
        RunProgram(SERIVOX_MAKE_EXAMPLES_PATH, {(m_dir.Path() / "made").string()}, m_dir.Path());
    ASSERT_EQ(result.nExit, 0) << result.strErr;
    for (const char* strFile : kGeneratedFiles) {
        SCOPED_TRACE(strFile);
        const std::string strMade = ReadBytes(m_dir.Path() / "made" / strFile);
        // Two empty strings would pass the comparison below, so emptiness is a failure of its own.
        EXPECT_FALSE(strMade.empty());
        EXPECT_EQ(strMade, ReadBytes(fs::path(SERIVOX_EXAMPLES_DIR) / strFile));
    }
}

TEST_F(ExamplesTest, SineTableIsSignedWordsOverOnePeriod) {
    const CToolResult result = RunTool({"sine.svx"}, Example("sine"));
    ASSERT_EQ(result.nExit, 0) << result.strErr;
    const std::vector<std::string> lines = Lines(ReadBytes(Example("sine") / "sine.inc"));
    // Six banner lines, an empty one, then one row per X.
    ASSERT_EQ(lines.size(), 6u + 1 + 256);
    EXPECT_EQ(lines[1], ";  sine.inc");
    // Row X is lines[7 + X]. With 256 steps to the period, X = 64 is a quarter turn, where the
    // sine peaks. X = 192 gives -127, which as a 16-bit word is 65536 - 127 = 0FF81h.
    EXPECT_EQ(lines[7 + 0], "\tDW\t0000h");
    EXPECT_EQ(lines[7 + 64], "\tDW\t007Fh");    // 127
    EXPECT_EQ(lines[7 + 128], "\tDW\t0000h");   // sin(pi) is a hair above 0
    EXPECT_EQ(lines[7 + 192], "\tDW\t0FF81h");  // -127
}

TEST_F(ExamplesTest, ByteOrderConversionSwapsEveryWord) {
    const CToolResult result = RunTool({"byteorder.svx"}, Example("byteorder"));
    ASSERT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(ReadBytes(Example("byteorder") / "input.raw"),
              "\x01\x23\x45\x67\x89\xAB\xCD\xEF\xFE\xDC\xBA\x98\x76\x54\x32\x10");
    EXPECT_EQ(ReadBytes(Example("byteorder") / "swapped.raw"),
              "\x23\x01\x67\x45\xAB\x89\xEF\xCD\xDC\xFE\x98\xBA\x54\x76\x10\x32");
}

TEST_F(ExamplesTest, PovAnimationHasThirtyFramesThatPovRayParses) {
    const CToolResult result = RunTool({"anim.svx"}, Example("pov"));
    ASSERT_EQ(result.nExit, 0) << result.strErr;
    for (int i = 0; i < 30; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame%05d.pov", i);
        ASSERT_TRUE(fs::exists(Example("pov") / name)) << name;
    }
    // Numbering starts at 0, so thirty frames end at 29.
    EXPECT_FALSE(fs::exists(Example("pov") / "frame00030.pov"));
    const std::string strFrame = ReadBytes(Example("pov") / "frame00015.pov");
    EXPECT_NE(strFrame.find("\n#declare Spin=180.000000;\n#declare Bounce=2.500000;\n"
                            "#declare Hue=0.500000;\n\n#include"),
              std::string::npos)
        << strFrame;

    // 127 is the shell's status for a command it cannot find. The skip leaves the test here, after
    // the checks that need no renderer.
    if (RunProgram("povray", {"--version"}, m_dir.Path()).nExit == 127) {
        GTEST_SKIP() << "povray is not installed; the frames were not rendered";
    }
    const std::string strImage = (m_dir.Path() / "frame15.png").string();
    const CToolResult render = RunProgram(
        "povray", {"-D", "+W32", "+H24", "+Iframe00015.pov", "+O" + strImage}, Example("pov"));
    EXPECT_EQ(render.nExit, 0) << render.strErr;
    EXPECT_TRUE(fs::exists(strImage)) << render.strErr;
}

}  // namespace
