// What the exports refuse before anything is written: formulae of several
// sizes for the memory formats, names that the language of the file does not
// take, and an output that is a file the run reads.
#include <gtest/gtest.h>

#include <string>

#include "support/file_bytes.h"
#include "support/format_run.h"
#include "support/formulae.h"
#include "support/temp_dir.h"

namespace {

// One row of the refusal table: the formulae to put into an empty project, the format to export
// them in, and the whole text of the box that must come back.
struct CRefusalCase {
    const char* pszFormat;
    std::vector<const char*> names;  // included words, except where sizes differ
    // Set for the memory formats. The loop below then makes the second formula a byte while the
    // others stay words.
    bool bMixedSizes = false;
    std::string expected;  // the refusal's text
};

// The name goes into the message as it stands, so for "\tcmd" the expected text holds a real tab
// between the quotes.
std::string CsvRefusal(const std::string& strName) {
    return "The formula name '" + strName +
           "' starts with a character that makes a spreadsheet take the cell for a "
           "formula.\nRename the formula to export it as CSV.";
}

TEST(FormatRefusals, FormulaeTheFormatCannotHoldAreRefusedBeforeAnythingIsWritten) {
    // Starts with a space because each row puts "The mem", "The coe" or "The mif" in front. The
    // text names 'a' as the word and 'b' as the byte, so it depends on the names in those rows and
    // on how the loop deals out the sizes.
    const std::string kMixed =
        " format writes each value as one word of a memory, so its included formulae must share "
        "one data size, but 'a' is a word and 'b' a byte.\nGive them one size, or export them one "
        "at a time.";
    const std::string kVhdlName =
        "a VHDL name starts with a letter and holds only letters, digits and single underscores "
        "between them.\nRename the formula to export it.";
    // The three rows with kVhdlName each break the rule in another place: a digit first, two
    // underscores in a row, an underscore last. 'Signal', 'T_Pkg' and 'Wave' beside 'wave' show
    // that VHDL names are compared without regard to letter case. In "a", "b", "a" the two equal
    // names are not neighbours, so comparing each name with the one before it would not be enough.
    const CRefusalCase cases[] = {
        {"mem", {"a", "b"}, true, "The mem" + kMixed},
        {"coe", {"a", "b"}, true, "The coe" + kMixed},
        {"mif", {"a", "b"}, true, "The mif" + kMixed},
        {"vhdl", {"1st"}, false, "The formula name '1st' cannot name a VHDL array: " + kVhdlName},
        {"vhdl", {"a__b"}, false, "The formula name 'a__b' cannot name a VHDL array: " + kVhdlName},
        {"vhdl",
         {"tail_"},
         false,
         "The formula name 'tail_' cannot name a VHDL array: " + kVhdlName},
        {"vhdl",
         {"Signal"},
         false,
         "The formula name 'Signal' cannot name a VHDL array: VHDL reserves it, or the package "
         "uses it.\nRename the formula to export it."},
        {"vhdl",
         {"T_Pkg"},
         false,
         "The formula name 'T_Pkg' cannot name a VHDL array: it is the package's name.\nRename "
         "the formula to export it."},
        {"vhdl",
         {"Wave", "wave"},
         false,
         "Two included formulae are named 'Wave' and 'wave', which differ only in letter case; a "
         "VHDL package cannot hold two arrays of one name.\nRename one of them to export it."},
        {"vhdl",
         {"a", "b", "a"},
         false,
         "Two included formulae are named 'a'; a VHDL package cannot hold two arrays of one "
         "name.\nRename one of them to export it."},
        {"rust",
         {"fn"},
         false,
         "The formula name 'fn' cannot name a Rust static: it is a keyword of Rust.\nRename the "
         "formula to export it."},
        {"rust",
         {"a-b"},
         false,
         "The formula name 'a-b' cannot name a Rust static: a Rust name starts with a letter or "
         "an underscore and holds only letters, digits and underscores.\nRename the formula to "
         "export it."},
        {"rust",
         {"x", "x"},
         false,
         "Two included formulae are named 'x'; a Rust file cannot hold two arrays of one "
         "name.\nRename one of them to export it."},
        // A spreadsheet would compute a header cell that starts so (only a
        // project file made by hand can name a formula so).
        {"csv", {"=HYPERLINK(\"x\")"}, false, CsvRefusal("=HYPERLINK(\"x\")")},
        {"csv", {"ok", "+1"}, false, CsvRefusal("+1")},
        {"csv", {"-2"}, false, CsvRefusal("-2")},
        {"csv", {"@SUM(A1)"}, false, CsvRefusal("@SUM(A1)")},
        {"csv", {"\tcmd"}, false, CsvRefusal("\tcmd")},
    };
    for (const CRefusalCase& c : cases) {
        // Takes the first name, so a row needs at least one.
        SCOPED_TRACE(std::string(c.pszFormat) + " " + c.names.front());
        // A new directory for each row. The check for an empty directory at the end would
        // otherwise also see what an earlier row left.
        CTempDir dir;
        CProject project = CProject::MakeEmpty();
        for (const char* pszName : c.names) {
            // The size is read before the formula is added. With "a", "b" it is 0 for 'a', which
            // becomes a word, and 1 for 'b', which becomes a byte.
            const bool bByte = c.bMixedSizes && project.m_formulas.size() == 1;
            AddExpression(project, pszName, "%x", bByte ? kDataSizeByte : kDataSizeWord);
        }
        const std::string strPath = dir.Path("t.out");
        EXPECT_EQ(RunFormat(project, MakeSettings(kFormatRaw, "", "0", "4"), c.pszFormat,
                            {strPath, "", true}),
                  MakeWarning("Export Error...", c.expected));
        // A refusal must leave nothing at all, not even an empty or half-written output.
        EXPECT_TRUE(DirectoryEntries(dir.Path()).empty());
    }
}

// A name that the language takes, once its export is named after the file.
TEST(FormatRefusals, NamesThatTheLanguageTakesAreWritten) {
    for (const char* pszFormat : {"vhdl", "rust", "csv"}) {
        CTempDir dir;
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "Sine_2", "%x");
        // Included for Rust alone, as a VHDL name may not start with an underscore. In the VHDL
        // round the formula stays in the project but is left out of the export, and its name must
        // then not stop the run.
        AddExpression(project, "_rust_only", "%x", kDataSizeWord, kByteOrderLeastSignificantFirst,
                      std::string(pszFormat) == "rust");
        EXPECT_EQ(RunFormat(project, MakeSettings(kFormatRaw, "", "0", "4"), pszFormat,
                            {dir.Path("t.out"), "", true}),
                  std::nullopt)
            << pszFormat;
    }
}

// Every format that writes one file: its output is never the project's file
// or an input file, which stay as they were.
TEST(FormatRefusals, AnOutputThatIsAFileTheRunReadsIsRefusedInEveryFormat) {
    // Walks the program's own list of formats, so a format added there is tested here without a
    // change.
    for (const CFormatRow* pFormat : ExportFormats()) {
        SCOPED_TRACE(pFormat->name);
        CTempDir dir;
        WriteBytes(dir.Path("in.bin"), "input");
        WriteBytes(dir.Path("p.svx"), "project");
        CProject project = CProject::MakeEmpty();
        // Both formulae are bytes. With different sizes the memory formats would refuse the
        // project for that reason, and the box compared below would be another one.
        AddExpression(project, "a", "%x", kDataSizeByte);
        // Added second, which is why the box speaks of "formula 2": it counts from 1. The five
        // bytes of "input" are enough for the four X from 0 to 3.
        AddFileInput(project, "b", dir.Path("in.bin"), kDataSizeByte);
        const struct {
            std::string strOutput;
            std::string strRole;
        } outputs[] = {
            {dir.Path("in.bin"), "the input file of formula 2"},
            {dir.Path("p.svx"), "the project file"},
        };
        for (const auto& output : outputs) {
            // The output path is expected twice, once for the file that is read and once for the
            // output, because both are given by the same path here.
            EXPECT_EQ(RunFormat(project, MakeSettings(kFormatRaw, "", "0", "4"), pFormat->name,
                                {output.strOutput, dir.Path("p.svx"), true}),
                      MakeWarning("File Error...", "The output file is the same file as " +
                                                       output.strRole + ":\n" + output.strOutput +
                                                       "\n" + output.strOutput));
        }
        // Read after both refusals, so neither of them may have emptied or rewritten a file.
        EXPECT_EQ(ReadBytes(dir.Path("in.bin")), "input");
        EXPECT_EQ(ReadBytes(dir.Path("p.svx")), "project");
        // Nothing may have been added beside the two files either, such as a temporary file.
        EXPECT_EQ(DirectoryEntries(dir.Path()), (std::set<std::string>{"in.bin", "p.svx"}));
    }
}

}  // namespace
