// serivox-gen with text projects: they generate what the equal .svx
// generates in every format, a faulty one is refused with its place and exit
// status 2 before anything is written, and --convert and --new write them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "format/format_table.h"
#include "project_builder.h"
#include "projectfile/project_file.h"
#include "projectfile/text_project.h"
#include "support/formulae.h"
#include "support/temp_dir.h"
#include "tool_runner.h"

namespace fs = std::filesystem;

#ifndef SERIVOX_EXAMPLES_DIR
#error "SERIVOX_EXAMPLES_DIR must name the examples directory"
#endif

namespace {

// Root that README.md, examples/ and tests/ are read from. SERIVOX_EXAMPLES_DIR must not end in a
// slash, or parent_path() would strip just the slash and stay inside the examples directory.
const fs::path kSourceDir = fs::path(SERIVOX_EXAMPLES_DIR).parent_path();

// The first block of TOML in the README: the full project it shows.
std::string ReadmeProject() {
    const std::string readme = ReadBytes(kSourceDir / "README.md");
    const std::size_t nStart = readme.find("```toml\n");
    if (nStart == std::string::npos) {
        // The function returns a value, so a fatal ASSERT cannot be used here; the failure is
        // recorded and the caller goes on with an empty text.
        ADD_FAILURE() << "the README shows no text project";
        return {};
    }
    // The opening fence with its line feed is 8 characters: three backquotes, "toml" and "\n".
    const std::size_t nBody = nStart + 8;
    // The text ends just before the closing fence, keeping its last line feed. With no closing
    // fence the count is still larger than what remains, and substr gives the rest of the README.
    return readme.substr(nBody, readme.find("```", nBody) - nBody);
}

// The project the README's text describes, built field by field.
void SaveReadmeProjectAsSvx(const fs::path& path) {
    // The fields set here have to follow the README's block: a change to either one alone makes
    // the comparison of generated files fail.
    CProject project = CProject::MakeEmpty();
    // Operators come before their operands: this is 127 * sin(X * pi / 128). X = 64 gives sin(pi /
    // 2), so 127, and the range of 256 set below is one full period.
    CFormula& formula = AddExpression(project, "Sine", "*(127, sin(*(%x, /(%pi, 128))))",
                                      kDataSizeByte, kByteOrderMostSignificantFirst);
    formula.m_strPovString = "#declare %NAME=%VALUE;";
    SaveProject(path, project, MakeSettings(kFormatRaw, "sine.raw", "0", "256"));
}

// The project of the two-line text: the start-up settings and one new
// formula with that expression.
void SaveMinimalProjectAsSvx(const fs::path& path) {
    CProject project;
    // A default-constructed project already holds one formula, unlike MakeEmpty(), so the
    // expression is set on that one rather than added as a second.
    project.m_formulas[0]->m_strExpression = "*(127, sin(*(%x, /(%pi, 128))))";
    SaveProject(path, project, CProjectSettings());
}

// Neither format, output nor range is given, so those come from the start-up settings. The text
// opens with a table header, so top-level keys can be put before it but not after it.
constexpr const char* kMinimalText =
    "[[formula]]\nexpression = \"*(127, sin(*(%x, /(%pi, 128))))\"\n";

// Every file under dir, with the name of the text project put where the text
// exports name their project, so that only what the project holds differs.
std::map<std::string, std::string> WrittenFiles(const fs::path& dir, const std::string& strFrom,
                                                const std::string& strTo) {
    std::map<std::string, std::string> files = ReadTree(dir);
    // The project file itself is dropped: strFrom is both its name in the tree and the text
    // replaced in the other files.
    files.erase(strFrom);
    for (auto& [name, bytes] : files) {
        // The search resumes behind the inserted name, so a strTo that contained strFrom would not
        // be replaced again without end.
        for (std::size_t n = bytes.find(strFrom); n != std::string::npos;
             n = bytes.find(strFrom, n + strTo.size())) {
            bytes.replace(n, strFrom.size(), strTo);
        }
    }
    return files;
}

TEST(TextProjectTool, TheReadmeProjectAndATwoLineOneGenerateAsTheirSvxInEveryFormat) {
    struct CCase {
        const char* pszName;
        std::string text;
        void (*pfnSaveSvx)(const fs::path&);
    };
    const CCase cases[] = {
        {"README", ReadmeProject(), &SaveReadmeProjectAsSvx},
        {"two lines", kMinimalText, &SaveMinimalProjectAsSvx},
    };
    for (const CCase& c : cases) {
        // The cases run over the tool's own format table, so a format added there is tested here
        // without a change.
        for (const CFormatRow& row : OutputFormats()) {
            SCOPED_TRACE(std::string(c.pszName) + ", format " + std::string(row.name));
            // Both runs write the same relative names, so they need directories of their own to
            // keep one from overwriting the other's output.
            CTempDir text;
            CTempDir binary;
            WriteBytes(text.Path() / "p.serivox.toml", c.text);
            c.pfnSaveSvx(binary.Path() / "p.svx");
            // A format that writes frames gets a fixed .pov name; the others get "out" with the
            // extension from their table row.
            const std::string strOutput =
                row.bFrames ? "frame.pov" : "out" + std::string(row.extension);
            // The range and output given here override those of both projects: 16 values of X keep
            // the runs short, and equal output names keep texts that mention them equal.
            const std::vector<std::string> args = {
                "-f", std::string(row.name), "-r", "0:16", "-o", strOutput};
            std::vector<std::string> textArgs = args;
            textArgs.push_back("p.serivox.toml");
            std::vector<std::string> binaryArgs = args;
            binaryArgs.push_back("p.svx");
            const CToolResult fromText = RunTool(textArgs, text.Path());
            const CToolResult fromBinary = RunTool(binaryArgs, binary.Path());
            // The .svx run is the reference, so its failure ends the test at once instead of
            // comparing against output that is not there.
            ASSERT_EQ(fromBinary.nExit, 0) << fromBinary.strErr;
            EXPECT_EQ(fromText.nExit, 0) << fromText.strErr;
            EXPECT_EQ(fromText.strErr, fromBinary.strErr);
            const std::map<std::string, std::string> written =
                WrittenFiles(text.Path(), "p.serivox.toml", "p.svx");
            std::map<std::string, std::string> expected = ReadTree(binary.Path());
            expected.erase("p.svx");
            // Two empty maps would compare equal, so the reference run must have written
            // something.
            EXPECT_FALSE(expected.empty());
            EXPECT_EQ(written, expected);
        }
    }
}

TEST(TextProjectTool, AFaultyTextIsRefusedWithItsPlaceAndNothingIsWritten) {
    struct CCase {
        std::string text;
        std::string fault;
    };
    // A place is line:column, both counted from 1. A fault in a key points at the key and one in a
    // value at the value: in "size = 1.0" the value starts at column 8. A formula lacking both
    // keys is placed at its [[formula]] header. The syntax error pins the line alone.
    const CCase cases[] = {
        {"format = \"raw\"\noutput = \"t.raw\"\n[[formula]]\nexpresion = \"1\"\n",
         "bad.serivox.toml:4:1: unknown key 'expresion'; did you mean 'expression'?"},
        {"output = \"t.raw\"\nformat = = \"raw\"\n", "bad.serivox.toml:2:"},
        {"output = \"t.raw\"\n[[formula]]\nexpression = \"1\"\nsize = 1.0\n",
         "bad.serivox.toml:4:8: 'size' must be a string (byte, word or dword) or a code number, "
         "not a floating-point number"},
        {"output = \"t.raw\"\n[[formula]]\nexpression = \"1\"\ninput = \"t.raw\"\n",
         "bad.serivox.toml:4:1: a formula takes 'expression' or 'input', not both"},
        {"output = \"t.raw\"\n[[formula]]\ncomment = \"x\"\n",
         "bad.serivox.toml:2:1: this formula has neither 'expression' nor 'input'"},
        {"output = \"t.raw\"\n[[formula]]\nexpression = \"1\"\norder = \"middle\"\n",
         "bad.serivox.toml:4:9: unknown order 'middle'"},
    };
    // The same fault has to stop a plain run, one with a dependency file, another format, --values
    // and --convert alike, all with exit status 2.
    const std::vector<std::vector<std::string>> commands = {
        {"bad.serivox.toml"},
        {"--depfile", "t.d", "bad.serivox.toml"},
        {"-f", "c", "bad.serivox.toml"},
        {"--values", "bad.serivox.toml"},
        {"--convert", "bad.serivox.toml", "t.svx"},
    };
    for (const CCase& c : cases) {
        for (const std::vector<std::string>& args : commands) {
            SCOPED_TRACE(c.text + "with " + args[0]);
            CTempDir dir;
            WriteBytes(dir.Path() / "bad.serivox.toml", c.text);
            const CToolResult result = RunTool(args, dir.Path());
            EXPECT_EQ(result.nExit, 2);
            EXPECT_NE(result.strErr.find(c.fault), std::string::npos) << result.strErr;
            EXPECT_EQ(result.strOut, "");
            // The faulty text is the sole entry, which rules out t.raw, t.d and t.svx as well as
            // any temporary file.
            EXPECT_EQ(DirectoryEntries(dir.Path()), std::set<std::string>{"bad.serivox.toml"});
        }
    }
}

TEST(TextProjectTool, ConvertTurnsASvxIntoTextAndBackByteForByte) {
    CTempDir dir;
    fs::copy(kSourceDir / "examples/cmake/wave.svx", dir.Path() / "wave.svx");
    // OUT is replaced when it exists.
    WriteBytes(dir.Path() / "wave.serivox.toml", "old");
    CToolResult result = RunTool({"--convert", "wave.svx", "wave.serivox.toml"}, dir.Path());
    ASSERT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(result.strErr, "");
    // The example in the source tree is the expected text, so a change in how projects are written
    // as text needs that example updated too.
    EXPECT_EQ(ReadBytes(dir.Path() / "wave.serivox.toml"),
              ReadBytes(kSourceDir / "examples/cmake/wave.serivox.toml"));
    result = RunTool({"--convert", "wave.serivox.toml", "back.svx"}, dir.Path());
    ASSERT_EQ(result.nExit, 0) << result.strErr;
    // Equal bytes after the round trip show that the text form loses nothing this project stores.
    EXPECT_EQ(ReadBytes(dir.Path() / "back.svx"), ReadBytes(dir.Path() / "wave.svx"));
    EXPECT_EQ(DirectoryEntries(dir.Path()),
              (std::set<std::string>{"wave.svx", "wave.serivox.toml", "back.svx"}));
}

TEST(TextProjectTool, ConvertImportsAVersion10FileWithItsNotice) {
    CTempDir dir;
    fs::copy(kSourceDir / "tests/fuzz/corpus/loader/version10.svx", dir.Path() / "old.svx");
    const CToolResult result = RunTool({"--convert", "old.svx", "old.serivox.toml"}, dir.Path());
    ASSERT_EQ(result.nExit, 0) << result.strErr;
    // The notice goes to standard error although the conversion succeeds with status 0.
    EXPECT_NE(result.strErr.find("This file is from Serivox v1.0!"), std::string::npos)
        << result.strErr;
    // The expected text is made in this process from the same old file, so the tool must write
    // what the loader gives for it. The status is asserted before the project is dereferenced.
    const CLoadResult original = LoadProjectFile((dir.Path() / "old.svx").string());
    ASSERT_EQ(original.status, CLoadResult::Status::Loaded);
    EXPECT_EQ(ReadBytes(dir.Path() / "old.serivox.toml"),
              StoreProjectText(*original.project, original.settings));
}

TEST(TextProjectTool, ConvertOfAFileThatCannotBeReadWritesNothing) {
    CTempDir dir;
    // The length is passed because the bytes contain zeros: taken as a C string, the literal would
    // end after five of its eight bytes.
    WriteBytes(dir.Path() / "later.svx", std::string("\xff\xff\xff\xff\x78\x00\x00\x00", 8));
    struct CCase {
        const char* pszIn;
        const char* pszMessage;
    };
    const CCase cases[] = {
        {"missing.svx", "Couldn't open the following file:\nmissing.svx"},
        {"later.svx", "This file is from Serivox v1.20!"},
    };
    for (const CCase& c : cases) {
        const CToolResult result = RunTool({"--convert", c.pszIn, "out.serivox.toml"}, dir.Path());
        EXPECT_EQ(result.nExit, 2);
        EXPECT_NE(result.strErr.find(c.pszMessage), std::string::npos) << result.strErr;
        // Both cases share the directory, so out.serivox.toml must be absent after each.
        EXPECT_EQ(DirectoryEntries(dir.Path()), std::set<std::string>{"later.svx"});
    }
}

TEST(TextProjectTool, NewWritesTheCommentedStartUpProjectAndNeverReplacesAFile) {
    CTempDir dir;
    CToolResult result = RunTool({"--new", "start.serivox.toml"}, dir.Path());
    ASSERT_EQ(result.nExit, 0) << result.strErr;
    const std::string text = ReadBytes(dir.Path() / "start.serivox.toml");
    EXPECT_EQ(text, StoreProjectText(CProject(), CProjectSettings(), ETextStyle::Commented));
    // Listing the new file shows that the commented text loads again, with the one start-up
    // formula in it.
    result = RunTool({"--list", "start.serivox.toml"}, dir.Path());
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_NE(result.strOut.find("formula\t1\tFormula_1\texpression\tincluded\tword"),
              std::string::npos);

    WriteBytes(dir.Path() / "start.serivox.toml", "mine");
    result = RunTool({"--new", "start.serivox.toml"}, dir.Path());
    // Refusing to replace a file gives status 1, whereas wrong arguments to --new give 2, as the
    // next test checks.
    EXPECT_EQ(result.nExit, 1);
    EXPECT_NE(result.strErr.find("It exists already and is not replaced."), std::string::npos)
        << result.strErr;
    EXPECT_EQ(ReadBytes(dir.Path() / "start.serivox.toml"), "mine");
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::set<std::string>{"start.serivox.toml"});
}

TEST(TextProjectTool, ConvertAndNewTakeTheirFilesAndNothingElse) {
    struct CCase {
        std::vector<std::string> args;
        const char* pszError;
    };
    // None of the named files exists, yet the complaint is about the arguments: they are checked
    // before a file is opened. Some messages are given just by their beginning, since they are
    // searched for within the error text.
    const CCase cases[] = {
        {{"--convert", "a.svx"}, "--convert takes two project files: IN and OUT"},
        {{"--convert", "a.svx", "b.svx", "c.svx"}, "--convert takes two project files"},
        {{"--convert", "-o", "x", "a.svx", "b.svx"}, "--convert takes no other option"},
        {{"--new"}, "--new takes one file: NAME.serivox.toml"},
        {{"--new", "--list", "a.serivox.toml"}, "--new takes no other option"},
        {{"--new", "--convert", "a", "b"}, "--convert and --new cannot be used together"},
        {{"--new", "a.svx"}, "--new writes a text project: give it a name ending in .serivox.toml"},
    };
    for (const CCase& c : cases) {
        CTempDir dir;
        const CToolResult result = RunTool(c.args, dir.Path());
        EXPECT_EQ(result.nExit, 2) << c.pszError;
        EXPECT_NE(result.strErr.find(c.pszError), std::string::npos) << result.strErr;
        EXPECT_TRUE(DirectoryEntries(dir.Path()).empty());
    }
}

TEST(TextProjectTool, TheDependencyFileOfATextProjectNamesIt) {
    CTempDir dir;
    // The settings stand before the minimal text because TOML would read keys after [[formula]] as
    // belonging to that formula.
    WriteBytes(
        dir.Path() / "t.serivox.toml",
        "format = \"raw\"\noutput = \"t.raw\"\nrange = { to = 4 }\n" + std::string(kMinimalText));
    const CToolResult result = RunTool({"--depfile", "t.d", "t.serivox.toml"}, dir.Path());
    ASSERT_EQ(result.nExit, 0) << result.strErr;
    const std::string strProject = (dir.Path() / "t.serivox.toml").string();
    // The rule makes the output depend on the project by its full path. The second rule, with no
    // prerequisites, lets make carry on when the project file has since been removed or renamed.
    EXPECT_EQ(ReadBytes(dir.Path() / "t.d"),
              "t.raw: \\\n " + strProject + "\n\n" + strProject + ":\n");
    // The range ends before X = 4, so there are four values, and the start-up size of a word makes
    // them two bytes each: 8 bytes.
    EXPECT_EQ(ReadBytes(dir.Path() / "t.raw").size(), 8u);
}

}  // namespace
