// Large text projects are parsed in pieces on several threads: whatever the
// pieces, the project read is the project of the whole text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "projectfile/text_project.h"
#include "projectfile/text_project_pieces.h"

namespace {

// Formula tables enough for a text of about 1.5 MB, which is cut.
constexpr int kCount = 40000;

// A text of kCount formula tables without names or numbers, so that each
// formula is named and numbered after its place in the list; the header of
// table nOdd is oddHeader.
std::string Unnamed(int nOdd = -1, const std::string& oddHeader = {}) {
    std::string text = "format = \"raw\"\n";
    for (int i = 0; i < kCount; ++i) {
        text += i == nOdd ? oddHeader : "[[formula]]";
        text += "\nexpression = \"+(%x, " + std::to_string(i) + ")\"\n";
    }
    return text;
}

// The first formula of a loaded Unnamed text that is not numbered, named and
// computed after its place, as "place: what it is"; empty when all are.
std::string FirstMisplaced(const CProject& project) {
    for (int i = 0; i < project.GetCount(); ++i) {
        const CFormula& formula = *project.GetFormula(i);
        const std::string strNumber = std::to_string(i + 1);
        if (formula.m_nId != static_cast<std::uint32_t>(i + 1) ||
            formula.m_strName != "Formula_" + strNumber ||
            formula.m_strExpression != "+(%x, " + std::to_string(i) + ")") {
            return strNumber + ": " + std::to_string(formula.m_nId) + " " + formula.m_strName +
                   " " + formula.m_strExpression;
        }
    }
    return {};
}

TEST(TextProjectPieces, FormulaeAreNumberedByTheirPlaceInTheWholeText) {
    ASSERT_GT(CutAtFormulaTables(Unnamed(), 64).size(), 2u);
    // The plain header the text is cut at, and headers that declare a
    // formula table as well but are not that line, far down the text.
    const std::vector<std::string> headers = {"[[formula]]",     "[[formula]]\r",
                                              "[[ formula ]]",   "[[formula]] # the middle",
                                              "[[\"formula\"]]", "  [[formula]]"};
    for (const std::string& header : headers) {
        SCOPED_TRACE(header);
        const CLoadResult loaded = LoadProjectText(Unnamed(kCount / 2, header), "u.serivox.toml");
        ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
        ASSERT_EQ(loaded.project->GetCount(), kCount);
        EXPECT_EQ(FirstMisplaced(*loaded.project), "");
        EXPECT_EQ(loaded.project->m_nNextId, static_cast<std::uint32_t>(kCount + 1));
    }
}

TEST(TextProjectPieces, ATextWithTripleQuotesAnywhereIsNotCut) {
    const std::string text = Unnamed();
    struct CCase {
        std::size_t nAt;  // where the text is put, npos for the end
        std::string strAdded;
        bool bCut;
    };
    const std::size_t nEnd = std::string::npos;
    const std::vector<CCase> cases = {
        {0, "# \"\"\"\n", false},
        {0, "# '''\n", false},
        {nEnd, "# \"\"\"", false},
        {nEnd, "'''", false},
        // Across the blocks in which the bytes are looked at.
        {4094, "'''", false},
        {4095, "\"\"\"", false},
        {nEnd, "# \"\" '' \"'\" '\"' ''\"\n", true},
        {4094, "\"\"'", true},
    };
    for (const CCase& row : cases) {
        SCOPED_TRACE(row.strAdded + " at " + std::to_string(row.nAt));
        std::string changed = text;
        changed.insert(row.nAt == nEnd ? changed.size() : row.nAt, row.strAdded);
        EXPECT_EQ(CutAtFormulaTables(changed, 64).size() > 1, row.bCut);
    }
}

TEST(TextProjectPieces, AHeaderLineInsideAMultiLineStringIsText) {
    std::string text = Unnamed();
    const std::string strComment = "comment = \"\"\"\n[[formula]]\nexpression = \"0\"\n\"\"\"\n";
    text.insert(text.find("\n[[formula]]", text.size() / 2) + 1, strComment);
    const CLoadResult loaded = LoadProjectText(text, "u.serivox.toml");
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
    ASSERT_EQ(loaded.project->GetCount(), kCount);
    EXPECT_EQ(FirstMisplaced(*loaded.project), "");
    int nWithComment = 0;
    for (int i = 0; i < kCount; ++i) {
        if (loaded.project->GetFormula(i)->m_strComments == "[[formula]]\nexpression = \"0\"\n") {
            ++nWithComment;
        }
    }
    EXPECT_EQ(nWithComment, 1);
}

}  // namespace
