// The integer settings of the formulae after the last text of a project
// file: written only when some formula has any, read back exactly, and a
// block that cannot be read loads the formulae with the defaults and a
// notice, never a failed load.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/integer_settings.h"
#include "model/project.h"
#include "projectfile/integer_block.h"
#include "projectfile/project_file.h"
#include "support/formulae.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Two formulae; the second has every setting changed when bSet.
CProject TwoFormulae(bool bSet) {
    CProject project;
    project.AddNewFormula();
    if (bSet) {
        // Only the second formula changes; the first keeps the defaults and still gets its four
        // bytes in the block.
        CFormula& second = *project.m_formulas[1];
        second.m_bSigned = false;
        second.m_nBits = 12;
        second.m_eOverflow = EOverflow::Saturate;
        second.m_eRounding = ERounding::Down;
    }
    return project;
}

// The block of TwoFormulae(true), as its layout describes it.
const Bytes kBlockOfTwo = {
    0x89, 'S', 'V', 'X', 'I', 'N', 'T', '\n',  // marker
    1,    0,   0,   0,                         // version
    12,   0,   0,   0,                         // length: 4 + 4 * 2
    2,    0,   0,   0,                         // formulae
    1,    0,   0,   0,                         // signed, all bits, wrap, toward zero
    0,    12,  1,   2,                         // unsigned, 12 bits, saturate, down
};

// Takes a by value, so the caller's bytes stay unchanged and can be joined with another tail.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void ExpectDefaults(const CProject& project) {
    for (const auto& pFormula : project.m_formulas) {
        EXPECT_TRUE(HasDefaultIntegerSettings(*pFormula));
    }
}

// Settings add bytes only at the end: the file with them is the file without them followed by the
// block, and with defaults throughout no block is written.
TEST(ProjectIntegerBlock, AProjectWithoutSettingsIsTheFileOfTheEarlierVersion) {
    const Bytes plain = StoreProjectBytes(TwoFormulae(false), CProjectSettings());
    const Bytes withBlock = StoreProjectBytes(TwoFormulae(true), CProjectSettings());
    // The file of the earlier version ends with the step text "1".
    ASSERT_GE(plain.size(), 2u);
    EXPECT_EQ(plain[plain.size() - 2], 0x01);
    EXPECT_EQ(plain.back(), '1');
    EXPECT_EQ(withBlock, Concat(plain, kBlockOfTwo));
}

TEST(ProjectIntegerBlock, SettingsLoadBackAndSaveToTheSameBytes) {
    const CProject saved = TwoFormulae(true);
    const Bytes bytes = StoreProjectBytes(saved, CProjectSettings());
    const CLoadResult loaded = LoadProjectBytes(bytes, "t.svx");
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
    EXPECT_TRUE(loaded.notices.empty());
    ASSERT_EQ(loaded.project->GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        ExpectSameFormula(*loaded.project->GetFormula(i), *saved.GetFormula(i));
    }
    // Saving with the loaded settings, not with fresh ones, brings the project part of the file
    // into the comparison as well.
    EXPECT_EQ(StoreProjectBytes(*loaded.project, loaded.settings), bytes);
}

TEST(ProjectIntegerBlock, EveryChoiceOfEverySettingRoundTrips) {
    CProject project;
    // The widths take in kAllBits, both ends of the range 1 to 32 and values between.
    AddEveryIntegerChoice(project, {kAllBits, 1, 12, 31, 32});
    const CLoadResult loaded =
        LoadProjectBytes(StoreProjectBytes(project, CProjectSettings()), "all.svx");
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
    EXPECT_TRUE(loaded.notices.empty());
    // The counts must agree before the loop indexes both projects by the same i.
    ASSERT_EQ(loaded.project->GetCount(), project.GetCount());
    for (int i = 0; i < project.GetCount(); ++i) {
        SCOPED_TRACE(i);
        ExpectSameFormula(*loaded.project->GetFormula(i), *project.GetFormula(i));
    }
}

TEST(ProjectIntegerBlock, ABlockCutAtEveryLengthLoadsTheDefaultsWithANotice) {
    const Bytes plain = StoreProjectBytes(TwoFormulae(false), CProjectSettings());
    // The cuts run from 1 to 27 bytes of the 28-byte block. Length 0 would be the plain file and
    // 28 the whole block, and neither brings a notice. Even the first marker byte alone counts as
    // a block that was cut.
    for (std::size_t nLength = 1; nLength < kBlockOfTwo.size(); ++nLength) {
        SCOPED_TRACE("block cut at " + std::to_string(nLength));
        const Bytes cut = Concat(
            plain, Bytes(kBlockOfTwo.begin(), kBlockOfTwo.begin() + static_cast<long>(nLength)));
        const CLoadResult loaded = LoadProjectBytes(cut, "cut.svx");
        ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
        ASSERT_EQ(loaded.project->GetCount(), 2);
        ExpectDefaults(*loaded.project);
        ASSERT_EQ(loaded.notices.size(), 1u);
        EXPECT_EQ(loaded.notices[0].kind, CNotice::Kind::Information);
        EXPECT_EQ(loaded.notices[0].strCaption, kIntegerSettingsCaption);
        EXPECT_NE(loaded.notices[0].strText.find("cut.svx"), std::string::npos);
    }
}

TEST(ProjectIntegerBlock, AnyValueOutOfItsRangeLoadsTheDefaultsWithANoticeThatSaysWhich) {
    struct CCase {
        std::size_t nAt;  // in kBlockOfTwo
        std::uint8_t nByte;
        const char* pszReason;
    };
    // nAt counts from the marker: the version starts at 8, the length at 12, the number of
    // formulae at 16, formula 1 at 20 and formula 2 at 24. So {25, 33} puts 33 into the bits of
    // formula 2. The length has to be 4 + 4 * 2 = 12, which is why 8 and 13 are both refused.
    const CCase cases[] = {
        {8, 2, "version 2"},
        {12, 8, "length is 8 bytes"},
        {12, 13, "length is 13 bytes"},
        {16, 3, "for 3 formulae"},
        {24, 2, "formula 2 has the signedness code 2"},
        {25, 33, "formula 2 has 33 bits"},
        {25, 255, "formula 2 has 255 bits"},
        {26, 2, "formula 2 has the overflow code 2"},
        {27, 3, "formula 2 has the rounding code 3"},
        {20, 7, "formula 1 has the signedness code 7"},
    };
    const Bytes plain = StoreProjectBytes(TwoFormulae(false), CProjectSettings());
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszReason);
        Bytes block = kBlockOfTwo;
        block[c.nAt] = c.nByte;
        const CLoadResult loaded = LoadProjectBytes(Concat(plain, block), "bad.svx");
        ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
        // One bad value drops the whole block: when the signedness code of formula 1 is 7, the
        // valid settings of formula 2 are not applied either.
        ExpectDefaults(*loaded.project);
        ASSERT_EQ(loaded.notices.size(), 1u);
        EXPECT_NE(loaded.notices[0].strText.find(c.pszReason), std::string::npos)
            << loaded.notices[0].strText;
    }
}

TEST(ProjectIntegerBlock, BytesThatAreNoBlockAreNotLookedAtAsBefore) {
    const Bytes plain = StoreProjectBytes(TwoFormulae(false), CProjectSettings());
    // None of these tails is the start of the marker: two differ in the first byte and the last
    // one in its fourth, Y for X. A tail that agrees with the marker as far as it goes is taken
    // for a cut block instead and brings a notice, as the byte 0x89 alone does.
    for (const Bytes& tail :
         {Bytes{0x00}, Bytes{'S', 'V', 'X'}, Bytes{0x89, 'S', 'V', 'Y', 0, 0, 0, 0, 0}}) {
        const CLoadResult loaded = LoadProjectBytes(Concat(plain, tail), "tail.svx");
        ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
        EXPECT_TRUE(loaded.notices.empty());
        ExpectDefaults(*loaded.project);
    }
}

}  // namespace
