// The formula field's kept check over a project and keys read from the
// input: a few formulae (texts from the input, numbers in order or not, a
// name that starts with a digit), a range of up to some hundreds of X, a
// format; then keys, each a formula and the text typed into it, now and then
// with a commit of that text (a new project), a change of the range or of
// the formula's width. Property: every key's note is the note that a whole
// check of the project as shown gives.
#include <memory>
#include <string>

#include "fuzz_check.h"
#include "fuzz_time_limit.h"
#include "generate/formula_check_cache.h"
#include "model/project_copy.h"

namespace {

constexpr const char* kNames[] = {"a", "b", "c", "4d", "e", "B"};
constexpr std::size_t kMaxText = 200;

CFormulaNote WholeNote(const CProject& project, const CFormula& typed, std::size_t nFormula,
                       const CProjectSettings& settings, const std::atomic<bool>* pCancel) {
    CProject run = CopyProject(project);
    run.m_formulas[nFormula] = CopyFormula(typed);
    const CFormulaCheck check = CheckOwnFormulae(run, settings, {}, pCancel, nFormula);
    return DescribeFormulaCheck(check, run, nFormula);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    CFuzzBytes bytes(pData, nSize);
    CProjectSettings settings;
    settings.m_nFormat = static_cast<int>(bytes.Next() % 5) - 1;  // none to frames
    const int nStart = static_cast<std::int8_t>(bytes.Next());
    const unsigned nCountByte = bytes.Next();
    // Past one block of the kept evaluation now and then.
    const int nCount = static_cast<int>(nCountByte % 40) * (nCountByte & 0x80 ? 20 : 1);
    const unsigned nStepByte = bytes.Next();
    const int nStep = static_cast<int>(nStepByte % 3 + 1) * (nStepByte & 0x80 ? -1 : 1);
    settings.m_strRangeStart = std::to_string(nStart);
    settings.m_strRangeEnd = std::to_string(nStart + nCount * nStep);
    settings.m_strRangeStep = std::to_string(nStep);

    auto pProject = std::make_shared<CProject>(CProject::MakeEmpty());
    const unsigned nFormulae = bytes.Next() % 5 + 1;
    for (unsigned k = 0; k < nFormulae; ++k) {
        const unsigned nLook = bytes.Next();
        CFormula& formula =
            *pProject->m_formulas[static_cast<std::size_t>(pProject->AddNewFormula())];
        formula.m_strName = kNames[nLook % std::size(kNames)];
        formula.m_nDataSize = static_cast<std::int32_t>(nLook / 8 % 3);
        formula.m_strExpression = bytes.Line(kMaxText);
        if ((nLook & 0x80) != 0 && k > 0) {
            // Numbers out of list order: a formula reads the value of the X
            // before of one after it.
            std::swap(formula.m_nId, pProject->m_formulas[k - 1]->m_nId);
        }
    }
    std::shared_ptr<const CProject> pShown = pProject;

    const CInputTimeLimit limit;
    CFormulaCheckCache cache;
    const unsigned nKeys = bytes.Next() % 8 + 1;
    for (unsigned nKey = 0; nKey < nKeys; ++nKey) {
        const std::size_t nFormula = bytes.Next() % nFormulae;
        const unsigned nAction = bytes.Next();
        std::unique_ptr<CFormula> pTyped = CopyFormula(*pShown->m_formulas[nFormula]);
        pTyped->m_strExpression = bytes.Line(kMaxText);
        if ((nAction & 1) != 0) {
            auto pNext = std::make_shared<CProject>(CopyProject(*pShown));
            pNext->m_formulas[nFormula]->m_strExpression = pTyped->m_strExpression;
            pShown = pNext;
        }
        if ((nAction & 2) != 0) {
            settings.m_strRangeEnd = std::to_string(std::stoi(settings.m_strRangeEnd) + nStep);
        }
        if ((nAction & 4) != 0) {
            pTyped->m_nBits = 4;
        }
        const CFormulaCheckCache::CResult result =
            cache.Check(pShown, *pTyped, nFormula, settings, {}, limit.Flag());
        const CFormulaNote whole = WholeNote(*pShown, *pTyped, nFormula, settings, limit.Flag());
        if (limit.Expired()) {
            return 0;  // cut short: nothing to compare
        }
        FUZZ_CHECK(!result.bCancelled);
        FUZZ_CHECK(result.note.strText == whole.strText);
        FUZZ_CHECK(result.note.span == whole.span);
        FUZZ_CHECK(result.note.bracket == whole.bracket);
        FUZZ_CHECK(result.note.bBeyondSize == whole.bBeyondSize);
    }
    return 0;
}
