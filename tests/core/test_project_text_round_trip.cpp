// Text projects and .svx files into each other: every project the generator
// makes, and every .svx of the examples and of the fuzz seeds, converts to
// text and back without a byte changed. Files of both kinds through
// LoadProjectFile and SaveProjectFile, by their names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "projectfile/project_file.h"
#include "projectfile/text_project.h"
#include "projectfile/text_project_pieces.h"
#include "support/formulae.h"
#include "support/temp_dir.h"

#ifndef SERIVOX_SOURCE_DIR
#error "SERIVOX_SOURCE_DIR must be defined by the build"
#endif

namespace {

// Checks that text projects and .svx files carry the same project, in memory and on disk. A
// generator with a fixed seed builds odd projects, and each one goes through both formats and is
// compared by fields and by stored bytes. The .svx files of the source tree then go through real
// files in a temporary folder, and further tests cover the choice of kind by name, the size limit
// and paths that do not open. The last tests build a text large enough to be cut into pieces and
// check that the cutting changes neither the result nor the reported line.
void ExpectSameProject(const CProject& actual, const CProject& expected) {
    ASSERT_EQ(actual.GetCount(), expected.GetCount());
    for (int i = 0; i < actual.GetCount(); ++i) {
        ExpectSameFormula(*actual.GetFormula(i), *expected.GetFormula(i));
    }
    EXPECT_EQ(actual.m_nNextId, expected.m_nNextId);
}

// Projects with every kind of odd value a .svx can hold.
class CProjectGenerator {
public:
    // The seed fixes the sequence of draws, so a failing case number leads to the same project
    // again on the same standard library.
    explicit CProjectGenerator(unsigned nSeed) : m_random(nSeed) {}

    // Joins 0 to 6 pieces, so the text may be empty. Joining also makes sequences no single piece
    // was listed for: the single quote drawn three times in a row gives the same text as the '''
    // piece.
    std::string Text() {
        // The zero byte has to be built with a length, since a string made from the literal "\0"
        // would end at once and be empty.
        static const std::vector<std::string> pieces = {"a",
                                                        "Formula_1",
                                                        "%x",
                                                        "*(127, sin(%x))",
                                                        " ",
                                                        "\"",
                                                        "\\",
                                                        "'",
                                                        "'''",
                                                        "\"\"\"",
                                                        "\n",
                                                        "\r\n",
                                                        "\t",
                                                        std::string(1, '\0'),
                                                        "\x01",
                                                        "\x1b[31m",
                                                        "\x7f",
                                                        "\xc2\x85",
                                                        "\xe2\x80\xae",
                                                        "\xc3\xa9",
                                                        "\xe2\x82\xac",
                                                        "\xf0\x9d\x84\x9e",
                                                        "\x80",
                                                        "\xff",
                                                        "\xc3",
                                                        "\xed\xa0\x80",
                                                        "\xef\xbb\xbf",
                                                        "#",
                                                        "=",
                                                        "[[formula]]",
                                                        "{ bytes = \"x\" }",
                                                        "\\u0041",
                                                        "0x10",
                                                        "-0"};
        std::string text;
        const int nPieces = Pick(0, 6);
        for (int i = 0; i < nPieces; ++i) {
            // Pick includes both ends, so the upper bound is the size less one.
            text += pieces[static_cast<std::size_t>(Pick(0, static_cast<int>(pieces.size()) - 1))];
        }
        return text;
    }

    // The codes go into plain integer fields, and both formats have to keep the number itself,
    // including the extremes of 32 bits, not just the values that have a name.
    std::int32_t Code() {
        static const std::int32_t codes[] = {0,
                                             1,
                                             2,
                                             3,
                                             -1,
                                             4,
                                             255,
                                             std::numeric_limits<std::int32_t>::min(),
                                             std::numeric_limits<std::int32_t>::max()};
        return codes[Pick(0, static_cast<int>(std::size(codes)) - 1)];
    }

    // One draw in five is free text and the rest come from the list. Entries such as " 5", "+3",
    // the empty text and 99999999999 would change or be lost if a format stored the range as a
    // 32-bit number, so the round trip holds only if the spelling is kept.
    std::string RangeText() {
        static const char* const texts[] = {"0",           "256",  "-5",        "1",
                                            " 5",          "0x10", "",          "99999999999",
                                            "-2147483648", "+3",   "2147483647"};
        return Pick(0, 4) == 0 ? Text() : texts[Pick(0, static_cast<int>(std::size(texts)) - 1)];
    }

    // Builds one to five formulae, drawing the fields of each in a fixed order. A draw added or
    // moved here changes every later case of the same seed.
    CProject Project() {
        CProject project = CProject::MakeEmpty();
        const int nCount = Pick(1, 5);
        std::uint32_t nLargest = 0;
        for (int i = 0; i < nCount; ++i) {
            auto pFormula = std::make_unique<CFormula>();
            CFormula& formula = *pFormula;
            const int nIdKind = Pick(0, 3);
            // Half the formulae get their position as id (1, 2, 3 and so on), a quarter the
            // largest 32-bit value and a quarter a random one. Ids can therefore repeat: two
            // formulae that both draw kind 2 share 4294967295, and both must survive.
            formula.m_nId = nIdKind < 2    ? static_cast<std::uint32_t>(i + 1)
                            : nIdKind == 2 ? std::numeric_limits<std::uint32_t>::max()
                                           : static_cast<std::uint32_t>(m_random());
            // One name in three is odd text; the others are F0, F1 and so on.
            formula.m_strName = Pick(0, 2) == 0 ? Text() : "F" + std::to_string(i);
            formula.m_strExpression = Text();
            formula.m_strComments = Text();
            formula.m_strPovString = Text();
            formula.m_bIsFormula = Pick(0, 1) == 1;
            formula.m_bIncluded = Pick(0, 1) == 1;
            formula.m_nDataSize = Code();
            formula.m_nByteOrder = Code();
            // Two formulae in three keep the defaults of these four fields, so projects with and
            // without them set are both stored. The enums are cast from plain numbers, so the
            // ranges drawn here have to follow the enumerators.
            if (Pick(0, 2) == 0) {
                formula.m_bSigned = Pick(0, 1) == 1;
                formula.m_nBits = Pick(0, 32);
                formula.m_eOverflow = static_cast<EOverflow>(Pick(0, 1));
                formula.m_eRounding = static_cast<ERounding>(Pick(0, 2));
            }
            nLargest = std::max(nLargest, formula.m_nId);
            project.m_formulas.push_back(std::move(pFormula));
        }
        // The ids 1, 2 and 3 give 4. An id of 4294967295 makes the unsigned sum wrap to 0, and
        // ExpectSameProject then expects 0 from the loaded project too.
        project.m_nNextId = nLargest + 1;
        return project;
    }

    CProjectSettings Settings() {
        // The values fill the members in their declared order, so reordering the members of
        // CProjectSettings changes what is drawn for each. A braced list is evaluated left to
        // right, which keeps the draws in a fixed order.
        return {Code(), Pick(0, 1) == 1, Text(), RangeText(), RangeText(), RangeText()};
    }

private:
    // Both ends are included, and nLow must not exceed nHigh. The distribution is made anew on
    // each call, so the only state kept between draws is m_random.
    int Pick(int nLow, int nHigh) { return std::uniform_int_distribution(nLow, nHigh)(m_random); }

    std::mt19937 m_random;
};

TEST(TextProjectRoundTrip, GeneratedProjectsGoThroughTextAndSvxUnchanged) {
    CProjectGenerator generator(20270104);
    for (int nCase = 0; nCase < 2000; ++nCase) {
        // Project and Settings draw from the same random state, so they have to be called in this
        // order for a case to stay the same.
        const CProject project = generator.Project();
        const CProjectSettings settings = generator.Settings();
        const std::string text = StoreProjectText(project, settings);
        const CLoadResult fromText = LoadProjectText(text, "gen.serivox.toml");
        // This has to stop the test, because the lines below dereference the project, which a
        // failed load need not hold.
        ASSERT_EQ(fromText.status, CLoadResult::Status::Loaded)
            << text << "\n"
            << (fromText.error ? fromText.error->strText : "");
        ExpectSameProject(*fromText.project, project);
        EXPECT_EQ(fromText.settings, settings);
        // .svx to text and back: the same bytes; text to .svx and back: the
        // same text.
        const std::vector<std::uint8_t> svx = StoreProjectBytes(project, settings);
        // Equal bytes also catch a difference in a field that ExpectSameFormula might not compare.
        EXPECT_EQ(StoreProjectBytes(*fromText.project, fromText.settings), svx);
        const CLoadResult fromSvx = LoadProjectBytes(svx, "gen.svx");
        ASSERT_EQ(fromSvx.status, CLoadResult::Status::Loaded);
        EXPECT_EQ(StoreProjectText(*fromSvx.project, fromSvx.settings), text);
        // The EXPECT checks, and an ASSERT inside ExpectSameProject, do not leave this function.
        // Asking here stops at the first bad case and prints its number and text, instead of
        // running on through the rest of the 2000.
        if (HasFailure()) {
            FAIL() << "case " << nCase << ":\n" << text;
        }
    }
}

std::vector<std::filesystem::path> SvxFilesUnder(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    // The directory iterator would throw on a missing folder; an empty list lets a checkout
    // without some seed folder pass.
    if (!std::filesystem::exists(dir)) {
        return files;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().extension() == ".svx") {
            files.push_back(entry.path());
        }
    }
    return files;
}

TEST(TextProjectRoundTrip, EverySvxOfTheExamplesAndSeedsConvertsAndBackByteForByte) {
    const std::filesystem::path source(SERIVOX_SOURCE_DIR);
    std::vector<std::filesystem::path> files = SvxFilesUnder(source / "examples");
    // Taken before the seeds are added, since the floors at the end of the test are set by the
    // examples alone.
    const std::size_t nExamples = files.size();
    for (const char* pszDir : {"tests/fuzz/corpus/loader", "tests/fuzz/regressions/loader"}) {
        for (const std::filesystem::path& path : SvxFilesUnder(source / pszDir)) {
            files.push_back(path);
        }
    }
    // Without this floor a wrong source path would give an empty list and a test that passes
    // having checked nothing.
    ASSERT_GE(nExamples, 4u);
    CTempDir dir;
    int nConverted = 0;
    int nAsSaved = 0;
    for (const std::filesystem::path& path : files) {
        const CLoadResult loaded = LoadProjectFile(path.string());
        if (loaded.status != CLoadResult::Status::Loaded) {
            continue;  // a file of a later version: nothing to convert
        }
        // The ending picks the format: a.svx is written as a.serivox.toml and then as a.svx. Files
        // of the same stem from different folders share these names, which works because each
        // round saves both before reading them.
        const std::string strText = dir.Path(path.stem().string() + ".serivox.toml");
        const std::string strBack = dir.Path(path.stem().string() + ".svx");
        ASSERT_TRUE(SaveProjectFile(strText, *loaded.project, loaded.settings).bSaved);
        const CLoadResult text = LoadProjectFile(strText);
        ASSERT_EQ(text.status, CLoadResult::Status::Loaded) << path;
        ASSERT_TRUE(SaveProjectFile(strBack, *text.project, text.settings).bSaved);
        // A file as Serivox writes it comes back byte for byte. One that the
        // reader takes but Serivox never writes (a version-1.0 file, the
        // longer length prefixes of short texts, a flag stored as 2) comes
        // back as a save of it in the window would write it.
        const std::vector<std::uint8_t> saved = StoreProjectBytes(*loaded.project, loaded.settings);
        const std::string original = ReadBytes(path);
        const bool bAsSaved = original == std::string(saved.begin(), saved.end());
        // Only the examples must already be in the form Serivox writes; a seed may differ from its
        // saved form.
        EXPECT_TRUE(bAsSaved || path.string().find("/examples/") == std::string::npos) << path;
        // The comparison is with the saved form and not with the original, so it holds for seeds
        // of either sort.
        EXPECT_EQ(ReadBytes(strBack), std::string(saved.begin(), saved.end())) << path;
        nAsSaved += bAsSaved ? 1 : 0;
        // Storing what was read from the text gives that text again, so a second save would not
        // change the file.
        EXPECT_EQ(ReadBytes(strText), StoreProjectText(*text.project, text.settings)) << path;
        ++nConverted;
    }
    // Skipped files are not counted, so a loader that refused everything would fail here instead
    // of passing with no file compared.
    EXPECT_GE(nConverted, static_cast<int>(nExamples));
    EXPECT_GE(nAsSaved, static_cast<int>(nExamples));
}

TEST(TextProjectFile, SaveAndLoadTakeTheKindFromTheName) {
    CTempDir dir;
    CProject project;
    AddExpression(project, "Second", "+(%Formula_1, 1)", kDataSizeByte);
    const CProjectSettings settings = MakeSettings(kFormatRaw, "out.raw", "0", "16");
    const std::string strText = dir.Path("p.serivox.toml");
    const std::string strBinary = dir.Path("p.svx");
    ASSERT_TRUE(SaveProjectFile(strText, project, settings).bSaved);
    ASSERT_TRUE(SaveProjectFile(strBinary, project, settings).bSaved);
    // The file holds exactly what the in-memory function returns, with nothing added or translated
    // on the way to disk.
    EXPECT_EQ(ReadBytes(strText), StoreProjectText(project, settings));
    const std::vector<std::uint8_t> svx = StoreProjectBytes(project, settings);
    EXPECT_EQ(ReadBytes(strBinary), std::string(svx.begin(), svx.end()));
    for (const std::string& strPath : {strText, strBinary}) {
        const CLoadResult loaded = LoadProjectFile(strPath);
        ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded) << strPath;
        ExpectSameProject(*loaded.project, project);
        EXPECT_EQ(loaded.settings, settings);
    }
    // The kind given wins over the name.
    const std::string strOdd = dir.Path("text.svx");
    ASSERT_TRUE(SaveProjectFile(strOdd, project, settings, EProjectFileKind::Text).bSaved);
    EXPECT_EQ(ReadBytes(strOdd), StoreProjectText(project, settings));
    // With no kind given, the .svx ending sends the text to the binary reader, which reports
    // damage.
    EXPECT_EQ(LoadProjectFile(strOdd).status, CLoadResult::Status::Damaged);
    EXPECT_EQ(LoadProjectFile(strOdd, EProjectFileKind::Text).status, CLoadResult::Status::Loaded);
}

TEST(TextProjectFile, AFileOfMoreThan64MiBIsRefusedUnread) {
    CTempDir dir;
    const std::string strPath = dir.Path("huge.serivox.toml");
    // The file has to exist first, because truncate changes a file's length but does not create
    // one.
    WriteBytes(strPath, "");
    // A sparse file: its size is what counts, not its blocks.
    ASSERT_EQ(::truncate(strPath.c_str(), static_cast<off_t>(kMaxProjectTextBytes) + 1), 0);
    const CLoadResult loaded = LoadProjectFile(strPath);
    ASSERT_EQ(loaded.status, CLoadResult::Status::Damaged);
    EXPECT_NE(loaded.error->strText.find("a project text is at most 64 MiB"), std::string::npos)
        << loaded.error->strText;
    // Exactly the limit is read (and fails as text, being all zero bytes).
    ASSERT_EQ(::truncate(strPath.c_str(), static_cast<off_t>(kMaxProjectTextBytes)), 0);
    // The load still has to fail, as the error is dereferenced, but for a reason other than the
    // size.
    EXPECT_EQ(LoadProjectFile(strPath).error->strText.find("at most 64 MiB"), std::string::npos);
}

// Both cases must give OpenFailed and not Damaged. The folder is tested apart because a read-only
// open of a folder can succeed on Linux.
TEST(TextProjectFile, AMissingFileOrAFolderIsNotOpened) {
    CTempDir dir;
    EXPECT_EQ(LoadProjectFile(dir.Path("none.serivox.toml")).status,
              CLoadResult::Status::OpenFailed);
    std::filesystem::create_directory(dir.Path("d.serivox.toml"));
    EXPECT_EQ(LoadProjectFile(dir.Path("d.serivox.toml")).status, CLoadResult::Status::OpenFailed);
}

}  // namespace

namespace {

// A text of about 3 MB: formula tables enough to be read in pieces.
CProject ManyFormulae(int nCount) {
    CProject project = CProject::MakeEmpty();
    for (int i = 0; i < nCount; ++i) {
        // The index stands in the expression as well as in the name, so a test can find one
        // formula in the text by searching for its number.
        AddExpression(project, "F" + std::to_string(i), "+(%x, " + std::to_string(i) + ")");
    }
    return project;
}

// The 1-based line of text on which nOffset stands.
std::size_t LineAt(const std::string& text, std::size_t nOffset) {
    // Counts the line feeds before nOffset, so an offset on a line feed belongs to the line it
    // ends. nOffset must not exceed the text's size.
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + nOffset, '\n'));
}

TEST(TextProjectPieces, ALargeTextIsCutAtFormulaHeadersOnly) {
    const std::string text = StoreProjectText(ManyFormulae(20000), CProjectSettings());
    const std::vector<CTextPiece> pieces = CutAtFormulaTables(text, 8);
    // Eight pieces are asked for, but only more than two are required, so the exact number is left
    // to the cutter.
    ASSERT_GT(pieces.size(), 2u);
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // At this point joined holds all the text before piece i, so its line number less one is
        // the count of lines before the piece: 0 for the first.
        EXPECT_EQ(pieces[i].nLineOffset, LineAt(text, joined.size()) - 1);
        if (i > 0) {
            // The header is 11 characters, and the line feed makes 12.
            EXPECT_EQ(pieces[i].text.substr(0, 12), "[[formula]]\n");
        }
        joined += pieces[i].text;
    }
    // Together the pieces are the text itself, with nothing lost, repeated or out of order.
    EXPECT_EQ(joined, text);
    // Never inside what could be a multi-line string, nor when small.
    EXPECT_EQ(CutAtFormulaTables(text + "# '''\n", 8).size(), 1u);
    // One byte below the threshold is still read in one piece.
    EXPECT_EQ(CutAtFormulaTables(text.substr(0, kSmallestCutText - 1), 8).size(), 1u);
    EXPECT_EQ(CutAtFormulaTables(text, 1).size(), 1u);
}

TEST(TextProjectPieces, ALargeTextReadsAndFailsAsTheWholeText) {
    const CProject project = ManyFormulae(20000);
    const std::string text = StoreProjectText(project, CProjectSettings());
    const CLoadResult loaded = LoadProjectText(text, "many.serivox.toml");
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
    ExpectSameProject(*loaded.project, project);

    // A fault far down is told at its line in the whole text.
    const std::size_t nFault = text.find("\nexpression = \"+(%x, 15000)\"") + 1;
    std::string faulty = text;
    // The new key is one letter shorter and is padded with a space to the same 10 characters.
    // Offsets and lines found in text therefore stay right for faulty.
    faulty.replace(nFault, 10, "expresion ");
    std::string strError = LoadProjectText(faulty, "many.serivox.toml").error->strText;
    EXPECT_NE(strError.find("many.serivox.toml:" + std::to_string(LineAt(text, nFault)) +
                            ":1: unknown key 'expresion'"),
              std::string::npos)
        << strError;
    // Two faults in different pieces: the first one is told.
    faulty.replace(text.find("\nsize = \"word\"") + 9, 4, "wird");
    strError = LoadProjectText(faulty, "many.serivox.toml").error->strText;
    EXPECT_NE(strError.find("unknown size 'wird'"), std::string::npos) << strError;

    // A key given again in a table after the formulae is a fault of the
    // whole text, which no piece sees alone.
    const std::string again = text + "\n[range]\nfrom = 1\n";
    strError = LoadProjectText(again, "many.serivox.toml").error->strText;
    // The offset text.size() is the added blank line's line feed, and one further is the bracket
    // of [range], the line the error has to name.
    EXPECT_NE(strError.find("many.serivox.toml:" + std::to_string(LineAt(again, text.size() + 1))),
              std::string::npos)
        << strError;
    // A table of settings after the formulae is read as in a small text.
    std::string late = text;
    // Removes the whole inline range line, the + 1 taking its line feed too. Left in place, it
    // would make the table added below a repeated key, as in the case above.
    late.erase(late.find("range = {"),
               late.find('\n', late.find("range = {")) - late.find("range = {") + 1);
    late += "\n[range]\nfrom = 3\n";
    const CLoadResult lateLoaded = LoadProjectText(late, "many.serivox.toml");
    ASSERT_EQ(lateLoaded.status, CLoadResult::Status::Loaded);
    // The bare number 3 in the table becomes the text "3" in the settings.
    EXPECT_EQ(lateLoaded.settings.m_strRangeStart, "3");
    // The table at the end must not cost or add a formula in the last piece.
    EXPECT_EQ(lateLoaded.project->GetCount(), 20000);
}

}  // namespace
