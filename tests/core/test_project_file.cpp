// Loading and saving whole project files: the exact bytes of the current
// version, the version-1.0 import, the version notices, damaged input, and
// saves that fail part-way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "model/project.h"
#include "projectfile/project_file.h"
#include "support/failing_write.h"
#include "support/formulae.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Hand-made input, written from the layout rather than through the archive.
class CBytes {
public:
    // Writes the low byte first, so 110 becomes 6E 00 00 00. The cast to unsigned comes before the
    // shift so that a negative number gives its two's complement bytes: -1 becomes four bytes of
    // 0xFF, the marker that opens a current-version file.
    CBytes& I32(std::int32_t n) {
        for (int i = 0; i < 4; ++i) {
            m_bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(n) >> (8 * i)));
        }
        return *this;
    }
    // Low byte first as well: the tag 0x8001 goes out as 01 80.
    CBytes& U16(std::uint16_t n) {
        m_bytes.push_back(static_cast<std::uint8_t>(n));
        m_bytes.push_back(static_cast<std::uint8_t>(n >> 8));
        return *this;
    }
    CBytes& Raw(const Bytes& bytes) {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // Appends the characters with no length. A class record needs this because its name has a
    // 16-bit length in front, not the single length byte that Str writes.
    CBytes& Text(const std::string& str) {
        m_bytes.insert(m_bytes.end(), str.begin(), str.end());
        return *this;
    }
    // A string of fewer than 255 characters: one length byte, then the text.
    CBytes& Str(const std::string& str) {
        // The cast keeps only the low eight bits of the size. A length of 255 would give the byte
        // 0xFF, which starts the longer prefixes used in WithHugeExpression and WithWideString,
        // and 256 would wrap to 0, so longer texts have to be built with Raw.
        m_bytes.push_back(static_cast<std::uint8_t>(str.size()));
        return Text(str);
    }
    CBytes& ClassRecord() { return Raw(kClassRecord); }
    // The seven fields both versions share.
    CBytes& Head(std::int32_t nIncluded, std::int32_t nSize, std::int32_t nOrder, std::uint32_t nId,
                 const std::string& strExpression, const std::string& strComments,
                 std::int32_t nIsFormula) {
        // With both strings empty this is 4 * 4 + 1 + 1 + 4 = 22 bytes. The two-byte tag makes
        // that the 24 bytes of the smallest version-1.0 record, and the two further strings of the
        // current version make it 26. Both smallest-file constants rest on these numbers.
        return I32(nIncluded)
            .I32(nSize)
            .I32(nOrder)
            .I32(static_cast<std::int32_t>(nId))
            .Str(strExpression)
            .Str(strComments)
            .I32(nIsFormula);
    }
    // A current-version record's fields for formula nId.
    CBytes& Fields(std::uint32_t nId) {
        // Adds the name and the POV string, which only the current version stores. For a one-digit
        // number the result is 23 + 3 + 1 = 27 bytes, a figure the damaged-file messages depend
        // on.
        return Head(1, 1, 1, nId, "0", "", 1).Str("F" + std::to_string(nId)).Str("");
    }
    // Format, Overwrite, output file, then range start, end and step. These texts take 4 + 4 + 8 +
    // 2 + 3 + 2 = 23 bytes; changing one alters the byte counts expected in the damaged-file
    // cases.
    CBytes& Settings(std::int32_t nFormat = 1) {
        return I32(nFormat).I32(1).Str("out.inc").Str("0").Str("10").Str("1");
    }
    const Bytes& Get() const { return m_bytes; }

    // The tag 0xFFFF announces a new class, followed by the schema number 1, the name length 8 and
    // the name CFormula: 14 bytes in all. Later objects of the class refer back to it with the tag
    // 0x8001 instead of repeating it.
    static inline const Bytes kClassRecord = {0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00, 0x43,
                                              0x46, 0x6F, 0x72, 0x6D, 0x75, 0x6C, 0x61};

private:
    Bytes m_bytes;
};

// The marker -1, the version 110 and the count take 12 bytes, so the first object tag lies at byte
// 12. That is the position the tag and class record errors name.
CBytes MarkedHeader(std::int32_t nCount) {
    CBytes bytes;
    bytes.I32(-1).I32(110).I32(nCount);
    return bytes;
}

// The start-up project of the core saved, byte by byte (the window puts the
// output file into the user's documents folder).
Bytes StartUpProjectBytes() {
    // Written as literal bytes, not with I32 and Str, so that the expected result does not depend
    // on the helpers either. The length bytes must match the texts after them: 0x09 for Formula_1,
    // 0x16 (22) for the declaration, 0x08 for Data.inc. The whole project is 107 bytes.
    CBytes bytes;
    bytes.Raw({0xFF, 0xFF, 0xFF, 0xFF})
        .Raw({0x6E, 0x00, 0x00, 0x00})
        .Raw({0x01, 0x00, 0x00, 0x00})
        .Raw({0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00})
        .Text("CFormula")
        .Raw({0x01, 0x00, 0x00, 0x00})
        .Raw({0x01, 0x00, 0x00, 0x00})
        .Raw({0x01, 0x00, 0x00, 0x00})
        .Raw({0x01, 0x00, 0x00, 0x00})
        .Raw({0x01, 0x30})
        .Raw({0x00})
        .Raw({0x01, 0x00, 0x00, 0x00})
        .Raw({0x09})
        .Text("Formula_1")
        .Raw({0x16})
        .Text("#declare %NAME=%VALUE;")
        .Raw({0x01, 0x00, 0x00, 0x00})
        .Raw({0x01, 0x00, 0x00, 0x00})
        .Raw({0x08})
        .Text("Data.inc")
        .Raw({0x01, 0x30})
        .Raw({0x03, 0x32, 0x35, 0x36})
        .Raw({0x01, 0x31});
    return bytes.Get();
}

// Each test gets a directory of its own.
class ProjectFile : public testing::Test {
protected:
    std::string PathOf(const std::string& strName) const { return m_dir.Path(strName); }

    // Truncates an existing file, so a test may write one name again and again with different
    // lengths, as the cutting test does. The stream closes on return, which puts all the bytes in
    // the file before the caller loads it.
    std::string WriteFile(const std::string& strName, const Bytes& bytes) const {
        const std::string strPath = PathOf(strName);
        std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // be used in a function that returns a string.
        EXPECT_TRUE(out.good());
        return strPath;
    }

    // Turns the characters into unsigned bytes, so that a byte such as 0xFF compares equal to the
    // expected 0xFF even where char is signed.
    static Bytes ReadFile(const std::string& strPath) {
        const std::string bytes = ReadBytes(strPath);
        return Bytes(bytes.begin(), bytes.end());
    }

    CTempDir m_dir;
};

// ---- The current version ----

TEST_F(ProjectFile, TheStartUpProjectSavesAsTheWorkedExample) {
    const CProjectSettings settings;
    // The default output file must be the bare name Data.inc, 8 characters, for the expected bytes
    // to apply. Stopping here gives a clearer failure than a mismatch somewhere in the byte
    // comparison.
    ASSERT_EQ(settings.m_strOutputFile.size(), 8u);
    EXPECT_EQ(StoreProjectBytes(CProject(), settings), StartUpProjectBytes());

    const std::string strPath = PathOf("start.svx");
    const CSaveResult saved = SaveProjectFile(strPath, CProject(), settings);
    ASSERT_TRUE(saved.bSaved) << saved.error->strText;
    EXPECT_FALSE(saved.error.has_value());
    EXPECT_EQ(ReadFile(strPath), StartUpProjectBytes());
    // The saved file must be the only entry, which shows that a successful save leaves no
    // temporary file beside it.
    EXPECT_EQ(DirectoryEntries(m_dir.Path()), std::set<std::string>{"start.svx"});
}

TEST_F(ProjectFile, TheWorkedExampleLoadsAsTheStartUpProject) {
    const CLoadResult loaded = LoadProjectFile(WriteFile("start.svx", StartUpProjectBytes()));
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded) << loaded.error->strText;
    EXPECT_TRUE(loaded.notices.empty());
    EXPECT_FALSE(loaded.error.has_value());
    ASSERT_TRUE(loaded.project.has_value());
    ASSERT_EQ(loaded.project->GetCount(), 1);
    ExpectSameFormula(*loaded.project->GetFormula(0), CFormula(1u));
    // The next number is not stored in the file. It is worked out on loading as the largest
    // formula number plus one, here 1 + 1.
    EXPECT_EQ(loaded.project->m_nNextId, 2u);
    EXPECT_EQ(loaded.settings, CProjectSettings());
}

TEST_F(ProjectFile, ASavedProjectLoadsBackWithEveryStoredField) {
    CProject project;
    project.AddNewFormula();
    project.AddNewFormula();
    CFormula& second = *project.GetFormula(1);
    second.m_strExpression = "input.bin";
    // The values from here on are set away from those of a new formula where it matters, so that a
    // field which was skipped or swapped while storing or loading shows up in the comparison.
    second.m_bIsFormula = false;
    second.m_bIncluded = false;
    second.m_nDataSize = kDataSizeDoubleWord;
    second.m_nByteOrder = kByteOrderMostSignificantFirst;
    // 300 + 6 = 306 characters, too many for a one-byte length, so this also takes the longer
    // string prefix through a save and a load. The line break and tab must survive unchanged.
    second.m_strComments = std::string(300, 'c') + "\n\ttail";
    second.m_strName = "";
    second.m_strPovString = "#declare V%NAME=<%VALUE>;";
    project.GetFormula(2)->m_nDataSize = 7;  // out of range codes are kept
    CProjectSettings settings;
    settings.m_nFormat = 3;
    settings.m_bOverwrite = false;
    settings.m_strOutputFile = "/tmp/frames/f.pov";
    // The range fields are texts, not numbers. Surrounding blanks, letters and an empty string
    // must come back exactly as typed, so nothing may parse or trim them on the way.
    settings.m_strRangeStart = " -5 ";
    settings.m_strRangeEnd = "abc";
    settings.m_strRangeStep = "";

    const std::string strPath = PathOf("round.svx");
    ASSERT_TRUE(SaveProjectFile(strPath, project, settings).bSaved);
    const CLoadResult loaded = LoadProjectFile(strPath);
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded) << loaded.error->strText;
    ASSERT_EQ(loaded.project->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        ExpectSameFormula(*loaded.project->GetFormula(i), *project.GetFormula(i));
    }
    // The three formulae are numbered 1, 2 and 3, so the next one is 4.
    EXPECT_EQ(loaded.project->m_nNextId, 4u);
    EXPECT_EQ(loaded.settings, settings);
    // Saving what was loaded gives the same bytes again.
    EXPECT_EQ(StoreProjectBytes(*loaded.project, loaded.settings), ReadFile(strPath));
}

// The numbers 1, 4, 2 tell the possible rules apart: the last number plus one would give 3 and the
// count plus one would give 4, while the largest plus one gives 5. The order in the file is kept,
// not sorted by number.
TEST(ProjectBytes, FormulaeNumbered142KeepTheirOrderAndTheNextNumberIs5) {
    CProject project;
    project.AddNewFormula();
    project.AddNewFormula();
    project.GetFormula(1)->m_nId = 4;
    project.GetFormula(2)->m_nId = 2;
    const CLoadResult loaded =
        LoadProjectBytes(StoreProjectBytes(project, CProjectSettings()), "numbers.svx");
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
    EXPECT_EQ(Numbers(*loaded.project), (std::vector<std::uint32_t>{1, 4, 2}));
    EXPECT_EQ(loaded.project->m_nNextId, 5u);
}

// Read as a signed number, 0x80000000 would be negative and 5 would win, giving 6 as the next
// number. Compared as unsigned it is the larger one, and the next is 0x80000001.
TEST(ProjectBytes, TheLargestNumberIsFoundByUnsignedComparison) {
    CBytes bytes = MarkedHeader(2);
    // The first record brings the class record; the second only refers to it with 0x8001, the
    // reference bit 0x8000 plus class record 1.
    bytes.ClassRecord().Fields(0x80000000u).U16(0x8001).Fields(5).Settings();
    const CLoadResult loaded = LoadProjectBytes(bytes.Get(), "big.svx");
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
    EXPECT_EQ(Numbers(*loaded.project), (std::vector<std::uint32_t>{0x80000000u, 5}));
    EXPECT_EQ(loaded.project->m_nNextId, 0x80000001u);
}

TEST(ProjectBytes, StoredSettingsAreTakenAsTheyAre) {
    // An odd format index is kept for the window to deal with; any non-zero
    // Overwrite value means checked; bytes after the last text are ignored.
    CBytes bytes = MarkedHeader(1);
    bytes.ClassRecord().Fields(1).I32(7).I32(2).Str("a.raw").Str("x").Str("").Str("-3");
    bytes.Raw({0xDE, 0xAD, 0xBE, 0xEF});
    const CLoadResult loaded = LoadProjectBytes(bytes.Get(), "odd.svx");
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
    EXPECT_EQ(loaded.settings.m_nFormat, 7);
    EXPECT_TRUE(loaded.settings.m_bOverwrite);
    EXPECT_EQ(loaded.settings.m_strOutputFile, "a.raw");
    EXPECT_EQ(loaded.settings.m_strRangeStart, "x");
    EXPECT_EQ(loaded.settings.m_strRangeEnd, "");
    EXPECT_EQ(loaded.settings.m_strRangeStep, "-3");
}

TEST(ProjectBytes, AFlagStoredAs2ReadsAsTrue) {
    CBytes bytes = MarkedHeader(1);
    // The first 2 is the included flag and the last 2 the formula flag. Both must be tested
    // against zero; a comparison with 1 would read them as false.
    bytes.ClassRecord().Head(2, 0, 0, 1, "0", "", 2).Str("n").Str("").Settings();
    const CLoadResult loaded = LoadProjectBytes(bytes.Get(), "flags.svx");
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
    EXPECT_TRUE(loaded.project->GetFormula(0)->m_bIncluded);
    EXPECT_TRUE(loaded.project->GetFormula(0)->m_bIsFormula);
}

class ProjectWithoutFormulae : public testing::TestWithParam<std::int32_t> {};

// With no records to read, the loader must go straight from the count to the settings and then
// supply formula 1 itself, since a loaded project has at least one formula. The settings differ
// from those the other tests write, so they can only have come from this file.
TEST_P(ProjectWithoutFormulae, GivesTheStartUpFormulaWithTheFilesSettings) {
    CBytes bytes = MarkedHeader(GetParam());
    bytes.I32(3).I32(0).Str("frame.pov").Str("2").Str("9").Str("3");
    const CLoadResult loaded = LoadProjectBytes(bytes.Get(), "empty.svx");
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded) << loaded.error->strText;
    ASSERT_EQ(loaded.project->GetCount(), 1);
    ExpectSameFormula(*loaded.project->GetFormula(0), CFormula(1u));
    EXPECT_EQ(loaded.project->m_nNextId, 2u);
    EXPECT_EQ(loaded.settings.m_nFormat, 3);
    EXPECT_FALSE(loaded.settings.m_bOverwrite);
    EXPECT_EQ(loaded.settings.m_strOutputFile, "frame.pov");
    EXPECT_EQ(loaded.settings.m_strRangeStart, "2");
    EXPECT_EQ(loaded.settings.m_strRangeEnd, "9");
    EXPECT_EQ(loaded.settings.m_strRangeStep, "3");
}

// INT32_MIN is the extreme case for any arithmetic on the count: negating it overflows, and
// converted to unsigned it becomes 2147483648.
INSTANTIATE_TEST_SUITE_P(Counts, ProjectWithoutFormulae, testing::Values(0, -3, INT32_MIN));

// As a writer makes a file without formulae: the tail follows the count, with
// no class record, here in 23 bytes. It loads; cut short, it ends early, and
// a count of 0 or less is never called too many.
TEST(ProjectBytes, ACountOfZeroWithAShortTailLoadsAndIsNeverTooMany) {
    // The tail of 23 bytes is one byte less than a class record without its tag and the smallest
    // tail, 12 + 12 = 24. A size check that asked for the class record even when no formula is
    // counted would turn this file away.
    for (const std::int32_t nCount : {0, -1}) {
        SCOPED_TRACE(nCount);
        CBytes bytes = MarkedHeader(nCount);
        bytes.I32(0).I32(1).Str("Data.inc").Str("0").Str("1").Str("1");
        const Bytes full = bytes.Get();
        ASSERT_EQ(full.size(), 12u + 23u);
        const CLoadResult loaded = LoadProjectBytes(full, "empty.svx");
        ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded) << loaded.error->strText;
        ASSERT_EQ(loaded.project->GetCount(), 1);
        ExpectSameFormula(*loaded.project->GetFormula(0), CFormula(1u));
        EXPECT_EQ(loaded.settings, (CProjectSettings{kFormatRaw, true, "Data.inc", "0", "1", "1"}));
        // Starts at 12 so that the marker, version and count are whole and only the tail is cut.
        // The full length is left out because that file loads.
        for (std::size_t nLength = 12; nLength < full.size(); ++nLength) {
            const CLoadResult cut = LoadProjectBytes(
                Bytes(full.begin(), full.begin() + static_cast<long>(nLength)), "cut.svx");
            ASSERT_TRUE(cut.error.has_value());
            EXPECT_NE(cut.error->strText.find("The file ends early in "), std::string::npos)
                << cut.error->strText;
        }
    }
}

// ---- Other versions ----

struct VersionCase {
    // The version in hundredths, as the file stores it: 120 stands for v1.20.
    std::int32_t nVersion;
    std::vector<CNotice> notices;
};

class ProjectOfAnotherVersion : public testing::TestWithParam<VersionCase> {};

// The input ends right after the version. If the loader went on to the count, it would run out of
// bytes and report Damaged with an error; Refused with notices alone shows that it stopped in
// time.
TEST_P(ProjectOfAnotherVersion, IsRefusedWithItsNoticesAndNothingMoreIsRead) {
    const VersionCase& c = GetParam();
    CBytes bytes;
    bytes.I32(-1).I32(c.nVersion);  // nothing follows: nothing more is read
    const CLoadResult loaded = LoadProjectBytes(bytes.Get(), "other.svx");
    EXPECT_EQ(loaded.status, CLoadResult::Status::Refused);
    EXPECT_FALSE(loaded.project.has_value());
    EXPECT_FALSE(loaded.error.has_value());
    EXPECT_EQ(loaded.notices, c.notices);
}

// Versions below 110 get two notices in a fixed order, the import information and then the
// warning; one above 110 gets a single warning. The value 109 tests the number just below the
// current version. Captions, texts and order are all compared.
INSTANTIATE_TEST_SUITE_P(
    Versions, ProjectOfAnotherVersion,
    testing::Values(
        VersionCase{100,
                    {{CNotice::Kind::Information, "Importing...",
                      "This file is from Serivox v1.00!\n\nAttempting to import..."},
                     {CNotice::Kind::Warning, "Cannot open file...",
                      "Hold on, there isn't a Serivox v1.00!\nanThis isn't really a Serivox "
                      "file, is it?"}}},
        VersionCase{120,
                    {{CNotice::Kind::Warning, "Cannot open file...",
                      "This file is from Serivox v1.20!\n\nThis is a later version that this "
                      "version of Serivox!\nTry downloading a newer version from:\n     "
                      "https://serivox.example.org/download"}}},
        VersionCase{109,
                    {{CNotice::Kind::Information, "Importing...",
                      "This file is from Serivox v1.09!\n\nAttempting to import..."},
                     {CNotice::Kind::Warning, "Cannot open file...",
                      "Hold on, there isn't a Serivox v1.09!\nanThis isn't really a Serivox "
                      "file, is it?"}}}));

struct VersionTextCase {
    std::int32_t nVersion;
    const char* pszText;
};

class ProjectVersionText : public testing::TestWithParam<VersionTextCase> {};

// The small and negative values are where a split into whole part and remainder needs care: 5 must
// be padded to 0.05, and -2 has the whole part 0, which carries no sign, yet must give -0.02.
TEST_P(ProjectVersionText, IsTheVersionTimesOneHundredthWithTwoDecimals) {
    EXPECT_EQ(FormatProjectVersion(GetParam().nVersion), GetParam().pszText);
}

INSTANTIATE_TEST_SUITE_P(Versions, ProjectVersionText,
                         testing::Values(VersionTextCase{110, "1.10"}, VersionTextCase{120, "1.20"},
                                         VersionTextCase{100, "1.00"}, VersionTextCase{5, "0.05"},
                                         VersionTextCase{0, "0.00"}, VersionTextCase{-2, "-0.02"},
                                         VersionTextCase{12345, "123.45"},
                                         VersionTextCase{INT32_MAX, "21474836.47"}));

// ---- The version-1.0 import ----

// A version-1.0 file with formulae 1 and 2 and the given tail; the skipped
// bytes are the class record and tag they stand for.
Bytes Version10File(std::int32_t nA, std::int32_t nB, std::int32_t nC) {
    // After the count come 12 bytes and then two more, 14 in all, where the class record stands.
    // The split follows the way the import skips them: a fixed block of 12, then two bytes before
    // each record. The records have no name or POV string, and the tail has three integers where
    // the current version has one format. The whole file is 119 bytes.
    CBytes bytes;
    bytes.I32(2)
        .Raw(Bytes(CBytes::kClassRecord.begin(), CBytes::kClassRecord.begin() + 12))
        .Raw(Bytes(CBytes::kClassRecord.begin() + 12, CBytes::kClassRecord.end()))
        .Head(1, 0, 1, 1, "sin(%x)", "first", 1)
        .U16(0x8001)
        .Head(0, 2, 0, 2, "+(%1, 1)", "", 3)
        .I32(nA)
        .I32(nB)
        .I32(nC)
        .I32(0)
        .Str("C:\\old.inc")
        .Str("1")
        .Str("100")
        .Str("5");
    return bytes.Get();
}

TEST(ProjectVersion10, ImportsTwoFormulaeNamedByTheirNumbers) {
    // The middle tail number is an arbitrary 12345, to show that it has no effect on the format or
    // on what is read after it.
    const CLoadResult loaded = LoadProjectBytes(Version10File(1, 12345, 1), "old.svx");
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded) << loaded.error->strText;
    EXPECT_TRUE(loaded.bImported);
    EXPECT_EQ(
        loaded.notices,
        (std::vector<CNotice>{{CNotice::Kind::Information, "Importing...",
                               "This file is from Serivox v1.0!\n\nAttempting to import..."}}));
    ASSERT_EQ(loaded.project->GetCount(), 2);
    const CFormula& first = *loaded.project->GetFormula(0);
    // Version 1.0 stores no names, so the import uses the formula number as text and leaves the
    // POV string empty instead of filling in the default declaration.
    EXPECT_EQ(first.m_strName, "1");
    EXPECT_EQ(first.m_strPovString, "");
    EXPECT_EQ(first.m_strExpression, "sin(%x)");
    EXPECT_EQ(first.m_strComments, "first");
    EXPECT_TRUE(first.m_bIncluded);
    EXPECT_TRUE(first.m_bIsFormula);
    EXPECT_EQ(first.m_nDataSize, kDataSizeByte);
    EXPECT_EQ(first.m_nByteOrder, kByteOrderLeastSignificantFirst);
    const CFormula& second = *loaded.project->GetFormula(1);
    EXPECT_EQ(second.m_strName, "2");
    EXPECT_EQ(second.m_strPovString, "");
    EXPECT_EQ(second.m_strExpression, "+(%1, 1)");
    EXPECT_FALSE(second.m_bIncluded);
    EXPECT_TRUE(second.m_bIsFormula);  // stored as 3
    EXPECT_EQ(second.m_nDataSize, kDataSizeDoubleWord);
    EXPECT_EQ(second.m_nByteOrder, kByteOrderMostSignificantFirst);
    EXPECT_EQ(loaded.project->m_nNextId, 3u);
    EXPECT_EQ(loaded.settings.m_nFormat, kFormatAsmLf);
    EXPECT_FALSE(loaded.settings.m_bOverwrite);
    EXPECT_EQ(loaded.settings.m_strOutputFile, "C:\\old.inc");
    EXPECT_EQ(loaded.settings.m_strRangeStart, "1");
    EXPECT_EQ(loaded.settings.m_strRangeEnd, "100");
    EXPECT_EQ(loaded.settings.m_strRangeStep, "5");
}

TEST(ProjectVersion10, SkippedBytesAreNotLookedAt) {
    Bytes bytes = Version10File(1, 0, 0);
    // Bytes 4 to 17: 12 of the class record and the two in the place of the first tag. The current
    // version would refuse such values, so the import must not check them.
    std::fill(bytes.begin() + 4, bytes.begin() + 18, 0xAB);  // class record and first tag
    const CLoadResult loaded = LoadProjectBytes(bytes, "old.svx");
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
    EXPECT_EQ(Numbers(*loaded.project), (std::vector<std::uint32_t>{1, 2}));
}

struct TailCase {
    // nA chooses between raw and assembler output, nC between the two assembler formats, and nB is
    // ignored.
    std::int32_t nA, nB, nC;
    int nFormat;
};

class ProjectVersion10Tail : public testing::TestWithParam<TailCase> {};

// The expected format depends on whether nA and nC are zero, not on their values: -7 and 2 count
// the same as 1 and 1. The output file check matters most when nA is 0, since nB and nC must then
// still be read although they decide nothing; otherwise the texts would start 8 bytes too early.
TEST_P(ProjectVersion10Tail, SelectsTheFormat) {
    const TailCase& c = GetParam();
    const CLoadResult loaded = LoadProjectBytes(Version10File(c.nA, c.nB, c.nC), "old.svx");
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
    EXPECT_EQ(loaded.settings.m_nFormat, c.nFormat);
    EXPECT_EQ(loaded.settings.m_strOutputFile, "C:\\old.inc");  // the tail is always 12 bytes
}

INSTANTIATE_TEST_SUITE_P(Tails, ProjectVersion10Tail,
                         testing::Values(TailCase{0, 0, 0, kFormatRaw},
                                         TailCase{0, 9, 1, kFormatRaw},
                                         TailCase{1, 9, 0, kFormatAsm},
                                         TailCase{1, 9, 1, kFormatAsmLf},
                                         TailCase{-7, 0, 2, kFormatAsmLf}));

// Unlike the current version, the import skips the 12 bytes of the class record even with a count
// of 0, so the tail starts at byte 16. No two-byte tag is skipped, because there is no record for
// it to precede.
TEST(ProjectVersion10, ACountOfZeroGivesTheStartUpFormula) {
    CBytes bytes;
    bytes.I32(0)
        .Raw(Bytes(12, 0))
        .I32(0)
        .I32(0)
        .I32(0)
        .I32(1)
        .Str("r.bin")
        .Str("0")
        .Str("4")
        .Str("1");
    const CLoadResult loaded = LoadProjectBytes(bytes.Get(), "old.svx");
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
    ASSERT_EQ(loaded.project->GetCount(), 1);
    ExpectSameFormula(*loaded.project->GetFormula(0), CFormula(1u));
    EXPECT_EQ(loaded.project->m_nNextId, 2u);
    EXPECT_EQ(loaded.settings.m_nFormat, kFormatRaw);
    EXPECT_EQ(loaded.settings.m_strOutputFile, "r.bin");
}

// The smallest version-1.0 file with two formulae: the count and class
// record (16 bytes), two records of 24 bytes and a tail of 20.
constexpr std::size_t kSmallestTwoFormulaImport = 16 + 2 * 24 + 20;

// At 84 bytes the file just passes the size check, so the import begins and gives its notice. The
// cut falls exactly after the second record (18 + 34 + 2 + 30 = 84), and the first tail integer is
// missing. The notice must stay in the result, apart from the error, so that both can be shown in
// order.
TEST(ProjectVersion10, ADamagedImportKeepsItsNoticeBeforeTheError) {
    Bytes bytes = Version10File(1, 0, 1);
    bytes.resize(kSmallestTwoFormulaImport);
    const CLoadResult loaded = LoadProjectBytes(bytes, "old.svx");
    EXPECT_EQ(loaded.status, CLoadResult::Status::Damaged);
    EXPECT_FALSE(loaded.project.has_value());
    ASSERT_EQ(loaded.notices.size(), 1u);
    EXPECT_EQ(loaded.notices[0].strCaption, "Importing...");
    ASSERT_TRUE(loaded.error.has_value());
    EXPECT_EQ(loaded.error->strCaption, "File Error...");
}

// ---- Damaged files ----

// The smallest version-1.10 file with two formulae: the header (12 bytes),
// the class record, two records of 26 bytes with their tags, and the tail.
constexpr std::size_t kSmallestTwoFormulaFile = 12 + 12 + 2 * 26 + 12;

TEST_F(ProjectFile, EveryCutOfAValidFileFailsCleanlyAndGivesNoProject) {
    // The open project of the window: LoadProjectFile never sees it, and a
    // failed load gives nothing to replace it with.
    CProject open;
    open.AddNewFormula();
    open.GetFormula(1)->m_strExpression = "cos(%x)";
    // A snapshot for the comparison after all the failed loads, which would reveal any state
    // shared between projects.
    const Bytes openBytes = StoreProjectBytes(open, CProjectSettings());

    CProject saved;
    saved.AddNewFormula();
    saved.GetFormula(0)->m_strComments = std::string(300, 'k');  // a three-byte prefix
    const Bytes full = StoreProjectBytes(saved, CProjectSettings());
    for (std::size_t nLength = 0; nLength < full.size(); ++nLength) {
        SCOPED_TRACE("cut at " + std::to_string(nLength));
        const Bytes cut(full.begin(), full.begin() + static_cast<long>(nLength));
        const std::string strPath = WriteFile("cut.svx", cut);
        // Both ways of loading must agree. LoadProjectBytes takes the path only to name the file
        // in its messages, so with the same path the two error texts have the same beginning.
        for (const CLoadResult& loaded :
             {LoadProjectFile(strPath), LoadProjectBytes(cut, strPath)}) {
            EXPECT_EQ(loaded.status, CLoadResult::Status::Damaged);
            EXPECT_FALSE(loaded.project.has_value());
            EXPECT_TRUE(loaded.notices.empty());
            ASSERT_TRUE(loaded.error.has_value());
            EXPECT_EQ(loaded.error->kind, CNotice::Kind::Warning);
            EXPECT_EQ(loaded.error->strCaption, "File Error...");
            // Up to the smallest file that can hold two formulae, the count
            // is refused at once; beyond it, the records end early.
            const std::string strReason = nLength >= 12 && nLength < kSmallestTwoFormulaFile
                                              ? "It counts 2 formulae, more than the " +
                                                    std::to_string(nLength - 12) +
                                                    " bytes after the count could hold."
                                              : "The file ends early in ";
            // rfind with position 0 is a test for the beginning of the text. The field and byte
            // where the file ends differ from cut to cut, so the rest is left open.
            EXPECT_EQ(loaded.error->strText.rfind(
                          "Couldn't read the following file:\n" + strPath + "\n\n" + strReason, 0),
                      0u)
                << loaded.error->strText;
        }
    }
    EXPECT_EQ(StoreProjectBytes(open, CProjectSettings()), openBytes);
    // The uncut bytes must load; otherwise the failures above could come from the file and not
    // from the cuts.
    EXPECT_EQ(LoadProjectBytes(full, "full.svx").status, CLoadResult::Status::Loaded);
}

// The import has three ranges too. Below 4 bytes the first number is incomplete, so the version is
// unknown and there is no notice. From 4 to 83 the count of 2 cannot fit and the file is called no
// project file. From 84 the import starts, gives its notice and then runs out of bytes.
TEST(ProjectVersion10, EveryCutOfAnImportFailsCleanly) {
    const Bytes full = Version10File(1, 0, 1);
    for (std::size_t nLength = 0; nLength < full.size(); ++nLength) {
        SCOPED_TRACE("cut at " + std::to_string(nLength));
        const CLoadResult loaded =
            LoadProjectBytes(Bytes(full.begin(), full.begin() + static_cast<long>(nLength)), "o");
        EXPECT_EQ(loaded.status, CLoadResult::Status::Damaged);
        EXPECT_FALSE(loaded.project.has_value());
        ASSERT_TRUE(loaded.error.has_value());
        // The notice comes once the first integer has told the version, and
        // only when the file can hold the records it counts.
        if (nLength < 4 || nLength >= kSmallestTwoFormulaImport) {
            EXPECT_EQ(loaded.notices.size(), nLength < 4 ? 0u : 1u);
            EXPECT_NE(loaded.error->strText.find("The file ends early in "), std::string::npos);
        } else {
            EXPECT_TRUE(loaded.notices.empty());
            EXPECT_NE(loaded.error->strText.find("It is not a Serivox project file."),
                      std::string::npos);
        }
    }
}

// Any first number but the marker is a version-1.0 count, so other files
// are read as imports; one whose count could never fit in it is refused as
// what it is, without the import notice.
struct NotAProjectCase {
    const char* pszName;
    Bytes bytes;
    // True when the size leaves room for the records counted, so that an import is attempted. It
    // does not promise that the file loads.
    bool bProjectFile;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failure would print the parameter as a dump of raw bytes.
void PrintTo(const NotAProjectCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

// Takes the parameter through WithParamInterface because the fixture already derives from
// testing::Test. TestWithParam would bring in that base a second time.
class ProjectVersion10Count : public ProjectFile,
                              public testing::WithParamInterface<NotAProjectCase> {};

TEST_P(ProjectVersion10Count, ThatCannotFitSaysTheFileIsNoProjectFile) {
    const NotAProjectCase& c = GetParam();
    const std::string strPath = WriteFile("input.svx", c.bytes);
    for (const CLoadResult& loaded :
         {LoadProjectFile(strPath), LoadProjectBytes(c.bytes, strPath)}) {
        if (c.bProjectFile) {
            // Read as an import: the notice, then whatever the bytes give.
            ASSERT_EQ(loaded.notices.size(), 1u);
            EXPECT_EQ(loaded.notices[0].strCaption, "Importing...");
            // Of the two accepted inputs, the one with a count of 0 can load completely while the
            // cut one ends early, so an error is allowed here but not required.
            if (loaded.error) {
                EXPECT_NE(loaded.error->strText.find("The file ends early in "), std::string::npos);
            }
        } else {
            ASSERT_TRUE(loaded.error.has_value());
            EXPECT_EQ(loaded.status, CLoadResult::Status::Damaged);
            EXPECT_FALSE(loaded.project.has_value());
            EXPECT_EQ(loaded.error->kind, CNotice::Kind::Warning);
            EXPECT_EQ(loaded.error->strCaption, "File Error...");
            EXPECT_TRUE(loaded.notices.empty());
            EXPECT_EQ(loaded.error->strText, "Couldn't read the following file:\n" + strPath +
                                                 "\n\nIt is not a Serivox project file.\n\nThe "
                                                 "open project has not been changed.");
        }
    }
}

Bytes TextBytes(const std::string& str) {
    return Bytes(str.begin(), str.end());
}

// A count of 0 and the class record, then nTail zero bytes.
Bytes ZeroCountFile(std::size_t nTail) {
    // A tail of 20 zero bytes is complete: four integers of 0 and four empty strings of one length
    // byte each. With 19 the last string has no length byte.
    CBytes bytes;
    bytes.I32(0).Raw(Bytes(12 + nTail, 0));
    return bytes.Get();
}

// Meant for lengths below the 119 bytes of the full file. A larger one would make resize append
// zero bytes and cut nothing.
Bytes Version10Cut(std::size_t nLength) {
    Bytes bytes = Version10File(1, 0, 1);
    bytes.resize(nLength);
    return bytes;
}

// The files come in pairs on either side of the limit: 35 and 36 bytes for a count of 0, 83 and 84
// bytes for a count of 2. The last argument makes the test names from pszName, which must
// therefore be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, ProjectVersion10Count,
    testing::Values(
        // "hell" is the count 1819043176.
        NotAProjectCase{"TextFile",
                        TextBytes("hello, this is a note and not a project\nsecond line\n"), false},
        NotAProjectCase{"CountOfZeroOneByteShortOfItsTail", ZeroCountFile(19), false},
        NotAProjectCase{"CountOfZeroWithRoomForItsTail", ZeroCountFile(20), true},
        NotAProjectCase{"OneByteShortOfTwoRecords", Version10Cut(kSmallestTwoFormulaImport - 1),
                        false},
        NotAProjectCase{"RoomForTwoRecords", Version10Cut(kSmallestTwoFormulaImport), true}),
    [](const testing::TestParamInfo<NotAProjectCase>& info) { return info.param.pszName; });

TEST(ProjectBytes, ChangedBytesNeverGiveAnEmptyProject) {
    // Every single byte of a valid file set to a few telling values: the
    // result is a whole project or a clean refusal.
    CProject project;
    project.AddNewFormula();
    const Bytes full = StoreProjectBytes(project, CProjectSettings());
    // One byte can change which path the loader takes. Byte 0 set to 0xFE makes the first number
    // -2, no longer the marker but a version-1.0 count. Byte 8 set to 0 makes the formula count 0,
    // and the class record is then read as settings.
    for (std::size_t i = 0; i < full.size(); ++i) {
        for (const std::uint8_t nValue : {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF}) {
            Bytes changed = full;
            changed[i] = nValue;
            const CLoadResult loaded = LoadProjectBytes(changed, "changed.svx");
            if (loaded.status == CLoadResult::Status::Loaded) {
                ASSERT_TRUE(loaded.project.has_value());
                // A count changed to 0 or below must still give the start-up formula, so a loaded
                // project never has zero formulae.
                EXPECT_GE(loaded.project->GetCount(), 1);
                EXPECT_FALSE(loaded.error.has_value());
            } else {
                EXPECT_FALSE(loaded.project.has_value());
                // A changed version number is refused with notices and no error, so an error is
                // expected exactly when the status is Damaged.
                EXPECT_EQ(loaded.error.has_value(), loaded.status == CLoadResult::Status::Damaged);
            }
        }
    }
}

struct DamagedCase {
    const char* pszName;
    Bytes bytes;
    const char* pszReason;  // the sentence between the path and the closing line
};

void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.pszName;
}

// Puts the bare tag at byte 12 with the fields straight after it. With 0x8001 this gives a
// reference to a class record that no earlier object has introduced.
Bytes WithTag(std::uint16_t nTag) {
    CBytes bytes = MarkedHeader(1);
    return bytes.U16(nTag).Fields(1).Settings().Get();
}

// Builds a class record with its parts open to change. Schema 1 and the name CFormula would give
// the same bytes as kClassRecord, so each case differs from a valid file in one part only.
Bytes WithClassRecord(std::uint16_t nSchema, const std::string& strName) {
    CBytes bytes = MarkedHeader(1);
    bytes.U16(0xFFFF).U16(nSchema).U16(static_cast<std::uint16_t>(strName.size())).Text(strName);
    return bytes.Fields(1).Settings().Get();
}

Bytes WithHugeExpression() {
    CBytes bytes = MarkedHeader(1);
    // The first 0xFF says that a 16-bit length follows, 0xFFFF there says that a 32-bit length
    // follows, and that length is 4294967295, with only 100 characters behind it. The prefix
    // starts at byte 12 + 14 + 16 = 42, which is the position the error gives: the start of the
    // string, not the end of the file.
    bytes.ClassRecord().I32(1).I32(1).I32(1).I32(1).Raw({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    return bytes.Raw(Bytes(100, 'e')).Get();
}

// One record and the settings, under a count of nCount.
Bytes WithCount(std::int32_t nCount) {
    // After the count come 14 bytes of class record, 27 of fields and 23 of settings, the 64 bytes
    // named in the messages. Two formulae need at least 12 + 2 * 26 + 12 = 76, so even a count of
    // 2 is refused.
    CBytes bytes = MarkedHeader(nCount);
    return bytes.ClassRecord().Fields(1).Settings().Get();
}

Bytes WithWideString() {
    CBytes bytes = MarkedHeader(1);
    // FF FE FF in place of a length marks a string of 16-bit characters; then come the length 1
    // and the letter n in two bytes. The name starts at byte 42 + 2 + 1 + 4 = 49, after the
    // expression, the empty comments and the formula flag.
    bytes.ClassRecord().Head(1, 1, 1, 1, "0", "", 1).Raw({0xFF, 0xFE, 0xFF, 0x01, 'n', 0x00});
    return bytes.Str("").Settings().Get();
}

class ProjectDamagedFile : public ProjectFile, public testing::WithParamInterface<DamagedCase> {};

// Compares the whole message, so the sentence, the byte position and the formula number are all
// fixed. The empty list of notices shows that a damaged current-version file is never announced as
// an import.
TEST_P(ProjectDamagedFile, IsRefusedWithAClearReason) {
    const DamagedCase& c = GetParam();
    const std::string strPath = WriteFile("damaged.svx", c.bytes);
    const CLoadResult loaded = LoadProjectFile(strPath);
    EXPECT_EQ(loaded.status, CLoadResult::Status::Damaged);
    EXPECT_FALSE(loaded.project.has_value());
    EXPECT_TRUE(loaded.notices.empty());
    ASSERT_TRUE(loaded.error.has_value());
    EXPECT_EQ(loaded.error->kind, CNotice::Kind::Warning);
    EXPECT_EQ(loaded.error->strCaption, "File Error...");
    EXPECT_EQ(loaded.error->strText, "Couldn't read the following file:\n" + strPath + "\n\n" +
                                         c.pszReason +
                                         "\n\nThe open project has not been changed.");
}

// Tag and class record errors all give byte 12, where the object begins, even when the wrong part
// lies further in. The two count errors give no position, because the count is judged against the
// file size before any record is read. The name of 64 bytes is reported by its length and not
// quoted.
INSTANTIATE_TEST_SUITE_P(
    Files, ProjectDamagedFile,
    testing::Values(
        DamagedCase{"Empty", {}, "The file ends early in the first number, at byte 0."},
        DamagedCase{"BadTag", WithTag(0x0001),
                    "The object tag is 0x0001 (a reference to an object already read), which a "
                    "project file never holds, at byte 12 (formula 1 of 1)."},
        DamagedCase{"NoObjectTag", WithTag(0x0000),
                    "The object tag is 0x0000 (no object), which a project file never holds, at "
                    "byte 12 (formula 1 of 1)."},
        DamagedCase{"WrongClassName", WithClassRecord(1, "CFormulX"),
                    "The class record does not name the class CFormula, at byte 12 (formula 1 "
                    "of 1)."},
        DamagedCase{"LongClassName", WithClassRecord(1, std::string(64, 'C')),
                    "The class record has a name of 64 bytes, at byte 12 (formula 1 of 1)."},
        DamagedCase{"Schema2", WithClassRecord(2, "CFormula"),
                    "The class record of CFormula has the schema number 2, at byte 12 (formula 1 "
                    "of 1)."},
        DamagedCase{"ReferenceToAnUnreadClass", WithTag(0x8001),
                    "The object tag 0x8001 refers to class record 1, which was not read before, "
                    "at byte 12 (formula 1 of 1)."},
        DamagedCase{"HugeStringLength", WithHugeExpression(),
                    "The file ends early in the expression, at byte 42 (formula 1 of 1)."},
        DamagedCase{"ACountThatCannotFit", WithCount(2147483647),
                    "It counts 2147483647 formulae, more than the 64 bytes after the count could "
                    "hold."},
        DamagedCase{"TwoRecordsCountedWhereOneFits", WithCount(2),
                    "It counts 2 formulae, more than the 64 bytes after the count could hold."},
        DamagedCase{"SixteenBitName", WithWideString(),
                    "The name is stored as 16-bit characters, which a project file never holds, "
                    "at byte 49 (formula 1 of 1)."}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return info.param.pszName; });

TEST_F(ProjectFile, AFileThatCannotBeOpenedSaysSo) {
    const std::string strPipe = PathOf("pipe.svx");
    // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does
    // here, so a loader that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(strPipe.c_str(), 0600), 0);
    // A directory and a pipe exist, but neither is a file to load. They must count as files that
    // cannot be opened, with EISDIR and EINVAL, and not as damaged projects.
    const std::pair<std::string, int> cases[] = {
        {PathOf("missing.svx"), ENOENT}, {m_dir.Path().string(), EISDIR}, {strPipe, EINVAL}};
    for (const auto& [strPath, nErrno] : cases) {
        const CLoadResult loaded = LoadProjectFile(strPath);  // a pipe does not block it
        EXPECT_EQ(loaded.status, CLoadResult::Status::OpenFailed);
        EXPECT_EQ(loaded.nOpenErrno, nErrno);
        EXPECT_FALSE(loaded.project.has_value());
        EXPECT_TRUE(loaded.notices.empty());
        ASSERT_TRUE(loaded.error.has_value());
        EXPECT_EQ(*loaded.error, (CNotice{CNotice::Kind::Warning, "File Error...",
                                          "Couldn't open the following file:\n" + strPath}));
    }
}

// ---- Saving safely ----

class ProjectFailedSave : public ProjectFile, public testing::WithParamInterface<int> {};

// The parameter is the number of writes that succeed before the disk is full, so the failure comes
// at the very start or with part of the new file already written. In each case the old bytes, its
// mode and the directory must be as they were.
TEST_P(ProjectFailedSave, LeavesTheOldFileAsItWasAndNoTemporaryFile) {
    const Bytes old = StartUpProjectBytes();
    const std::string strPath = WriteFile("work.svx", old);
    // A mode that the common umask of 022 would not give to a new file, so a replaced file would
    // show in the check below.
    ASSERT_EQ(::chmod(strPath.c_str(), 0640), 0);

    // The simulated full disk ends with the lambda, before the checks read the file and the
    // directory. The project must be large enough to need more than two writes, or the last
    // parameter would let the save finish.
    const CSaveResult saved = [&] {
        const CFullDiskWrites fullDisk(GetParam());
        return SaveProjectFile(strPath, LargeProject(), CProjectSettings());
    }();

    EXPECT_FALSE(saved.bSaved);
    ASSERT_TRUE(saved.error.has_value());
    EXPECT_EQ(saved.error->kind, CNotice::Kind::Warning);
    EXPECT_EQ(saved.error->strCaption, "File Error...");
    EXPECT_EQ(saved.error->strText,
              "Couldn't save the following file:\n" + strPath +
                  "\n\nWriting the file failed: No space left on device.\n\nThe file that was "
                  "there has been left as it was.");
    EXPECT_EQ(ReadFile(strPath), old);
    EXPECT_EQ(ModeOf(strPath), 0640u);
    EXPECT_EQ(DirectoryEntries(m_dir.Path()), std::set<std::string>{"work.svx"});
}

INSTANTIATE_TEST_SUITE_P(WritesBeforeTheFailure, ProjectFailedSave, testing::Values(0, 1, 2));

TEST_F(ProjectFile, AFailedSaveOfANewFileLeavesNothingBehind) {
    const CSaveResult saved = [&] {
        // One write succeeds first, so there is a partly written file to clean up when the next
        // one fails.
        const CFullDiskWrites fullDisk(1);
        return SaveProjectFile(PathOf("new.svx"), LargeProject(), CProjectSettings());
    }();
    EXPECT_FALSE(saved.bSaved);
    ASSERT_TRUE(saved.error.has_value());
    // The sentence about the old file being left as it was is missing here, since there was none.
    // The save has to know whether the target existed before it words the error.
    EXPECT_EQ(saved.error->strText, "Couldn't save the following file:\n" + PathOf("new.svx") +
                                        "\n\nWriting the file failed: No space left on device.");
    EXPECT_TRUE(DirectoryEntries(m_dir.Path()).empty());
}

TEST_F(ProjectFile, ASaveIntoAMissingFolderNamesTheFileAndTheReason) {
    const std::string strPath = PathOf("no/such/folder/p.svx");
    const CSaveResult saved = SaveProjectFile(strPath, CProject(), CProjectSettings());
    EXPECT_FALSE(saved.bSaved);
    ASSERT_TRUE(saved.error.has_value());
    // Names the path the caller asked for, not that of any temporary file, and adds the system's
    // reason. The message for a failed load has the same first line but gives no reason.
    EXPECT_EQ(*saved.error, (CNotice{CNotice::Kind::Warning, "File Error...",
                                     "Couldn't open the following file:\n" + strPath +
                                         "\n\nNo such file or directory."}));
    EXPECT_TRUE(DirectoryEntries(m_dir.Path()).empty());
}

TEST_F(ProjectFile, ASavedFileReplacesTheOldOneAndKeepsItsPermissions) {
    // 50000 bytes against the 107 of the new project: if the save wrote over the old file without
    // shortening it, old bytes would remain after the new ones and the comparison would fail.
    const std::string strPath = WriteFile("work.svx", Bytes(50000, 0x55));
    // 0604 lets others read but not the group, which neither a usual umask nor a private temporary
    // file would produce. It can only be there afterwards if the save carried it over.
    ASSERT_EQ(::chmod(strPath.c_str(), 0604), 0);
    ASSERT_TRUE(SaveProjectFile(strPath, CProject(), CProjectSettings()).bSaved);
    EXPECT_EQ(ReadFile(strPath), StartUpProjectBytes());
    EXPECT_EQ(ModeOf(strPath), 0604u);
    EXPECT_EQ(DirectoryEntries(m_dir.Path()), std::set<std::string>{"work.svx"});
}

TEST_F(ProjectFile, ANewFileHasThePermissionsOfANormalNewFile) {
    // The expected modes are 0666 & ~022 = 0644 and 0666 & ~077 = 0600. The first matters if the
    // save goes through a temporary file of mode 0600, as mkstemp makes it: that mode must then be
    // widened according to the umask.
    for (const mode_t nMask : {mode_t{022}, mode_t{077}}) {
        const mode_t nPrevious = ::umask(nMask);
        // The mask is written in decimal, giving mask18.svx and mask63.svx. The names must differ,
        // because a second save to the same file would keep the permissions of the first.
        const std::string strPath = PathOf("mask" + std::to_string(nMask) + ".svx");
        // The result is only stored here and asserted after the umask is restored. The umask
        // belongs to the whole process, and an ASSERT that returned earlier would leave it changed
        // for the tests that follow.
        const bool bSaved = SaveProjectFile(strPath, CProject(), CProjectSettings()).bSaved;
        ::umask(nPrevious);
        ASSERT_TRUE(bSaved);
        EXPECT_EQ(ModeOf(strPath), 0666u & ~nMask);
    }
}

TEST_F(ProjectFile, SavingThroughASymbolicLinkReplacesTheFileItPointsTo) {
    const std::string strTarget = WriteFile("real.svx", Bytes{1, 2, 3});
    const std::string strLink = PathOf("link.svx");
    // The target is relative and is resolved from the folder of the link, not from the working
    // directory, so the save must follow the link the same way.
    ASSERT_EQ(::symlink("real.svx", strLink.c_str()), 0);
    ASSERT_TRUE(SaveProjectFile(strLink, CProject(), CProjectSettings()).bSaved);
    // Renaming a new file onto the path of the link would replace the link itself and leave
    // real.svx with its old three bytes. This check and the next one together rule that out.
    EXPECT_TRUE(std::filesystem::is_symlink(strLink));
    EXPECT_EQ(ReadFile(strTarget), StartUpProjectBytes());
    EXPECT_EQ(DirectoryEntries(m_dir.Path()), (std::set<std::string>{"link.svx", "real.svx"}));
}

}  // namespace
