// The integer settings of a formula in a text project: the keys signed,
// bits, overflow and rounding, each left out where it is the default, read
// back exactly, and refused with its place when it holds no setting.
#include <gtest/gtest.h>

#include <string>

#include "model/integer_settings.h"
#include "projectfile/project_file.h"
#include "projectfile/text_project.h"
#include "support/formulae.h"

namespace {

// The lines of the first formula's table, from "[[formula]]" on.
std::string FormulaTable(const std::string& text) {
    // The text runs to the end of the file, so it is the first table alone only when the project
    // has one formula. Without a table, find gives npos and substr throws std::out_of_range, which
    // fails the test.
    return text.substr(text.find("[[formula]]"));
}

TEST(TextProjectIntegers, TheKeysAreWrittenOnlyWhereTheSettingsAreNotTheDefaults) {
    CProject project;
    CFormula& formula = *project.m_formulas[0];
    formula.m_bSigned = false;
    formula.m_nBits = 12;
    formula.m_eOverflow = EOverflow::Saturate;
    formula.m_eRounding = ERounding::Nearest;
    // Comparing the whole table fixes the place of the four keys as well: after order and before
    // included, in the sequence signed, bits, overflow, rounding.
    EXPECT_EQ(FormulaTable(StoreProjectText(project, CProjectSettings())),
              "[[formula]]\n"
              "name = \"Formula_1\"\n"
              "expression = \"0\"\n"
              "size = \"word\"\n"
              "order = \"little-endian\"\n"
              "signed = false\n"
              "bits = 12\n"
              "overflow = \"saturate\"\n"
              "rounding = \"nearest\"\n"
              "included = true\n"
              "comment = \"\"\n"
              "pov = \"#declare %NAME=%VALUE;\"\n");
    // One of them alone: the others stay out.
    CProject down;
    down.m_formulas[0]->m_eRounding = ERounding::Down;
    const std::string text = StoreProjectText(down, CProjectSettings());
    // The search spans three lines, so it succeeds only if rounding directly follows order and
    // directly precedes included, with no signed, bits or overflow line between them.
    EXPECT_NE(text.find("order = \"little-endian\"\nrounding = \"down\"\nincluded = true\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(StoreProjectText(CProject(), CProjectSettings()).find("signed"), std::string::npos);
}

TEST(TextProjectIntegers, EveryChoiceReadsBackAndConvertsToTheSvxAndBack) {
    CProject project = CProject::MakeEmpty(1);
    // 1 and 32 are the smallest and largest widths the bits key takes; the fault test below has 0
    // and 33 refused.
    AddEveryIntegerChoice(project, {kAllBits, 1, 12, 32});
    const std::string text = StoreProjectText(project, CProjectSettings());
    const CLoadResult loaded = LoadProjectText(text, "all.serivox.toml");
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
    // The loop below indexes both projects by the same i, so a differing count has to end the test
    // here.
    ASSERT_EQ(loaded.project->GetCount(), project.GetCount());
    for (int i = 0; i < project.GetCount(); ++i) {
        SCOPED_TRACE(i);
        ExpectSameFormula(*loaded.project->GetFormula(i), *project.GetFormula(i));
    }
    const CLoadResult fromSvx =
        LoadProjectBytes(StoreProjectBytes(*loaded.project, loaded.settings), "all.svx");
    ASSERT_EQ(fromSvx.status, CLoadResult::Status::Loaded);
    // The project has now gone from text to .svx bytes and back. Comparing with the first text
    // shows any setting the binary form loses, because its line would be missing or different.
    EXPECT_EQ(StoreProjectText(*fromSvx.project, fromSvx.settings), text);
    // The commented form reads as the plain one and tells the choices.
    const std::string commented =
        StoreProjectText(project, CProjectSettings(), ETextStyle::Commented);
    EXPECT_NE(commented.find("\"wrap\" or \"saturate\""), std::string::npos);
    const CLoadResult fromCommented = LoadProjectText(commented, "all.serivox.toml");
    ASSERT_EQ(fromCommented.status, CLoadResult::Status::Loaded);
    EXPECT_EQ(StoreProjectText(*fromCommented.project, fromCommented.settings), text);
}

TEST(TextProjectIntegers, AValueThatIsNoSettingIsToldWithItsPlace) {
    const std::string head = "[[formula]]\nexpression = \"1\"\n";
    const struct {
        std::string line;
        std::string place;
        std::string message;
    } cases[] = {
        {"bits = 0\n", "3:8", "bits must be between 1 and 32"},
        {"bits = 33\n", "3:8", "bits must be between 1 and 32"},
        {"bits = \"12\"\n", "3:8", "'bits' must be an integer, not a string"},
        {"signed = \"yes\"\n", "3:10", "'signed' must be true or false, not a string"},
        {"overflow = \"clamp\"\n", "3:12", "overflow must be \"wrap\" or \"saturate\""},
        {"rounding = \"up\"\n", "3:12",
         "rounding must be \"toward-zero\", \"nearest\" or \"down\""},
        {"rounding = 1\n", "3:12", "'rounding' must be \"toward-zero\", \"nearest\" or \"down\""},
        {"bit = 8\n", "3:1", "unknown key 'bit'; did you mean 'bits'?"},
    };
    for (const auto& c : cases) {
        const CLoadResult loaded = LoadProjectText(head + c.line, "bad.serivox.toml");
        ASSERT_EQ(loaded.status, CLoadResult::Status::Damaged) << c.line;
        ASSERT_TRUE(loaded.error.has_value());
        // A word that is no choice and a value of the wrong type are told apart: "up" is answered
        // with the choices alone, the integer 1 with the key in quotes before them.
        EXPECT_NE(loaded.error->strText.find("\nbad.serivox.toml:" + c.place + ": " + c.message),
                  std::string::npos)
            << c.line << "--- gave ---\n"
            << loaded.error->strText;
    }
}

}  // namespace
