/*
 * Makes deep copies: CopyProject has CopyFormula build a new record for each formula, and that
 * relies on CopyStoredFields, so the copy shares no record with the original.
 */
#include "model/project_copy.h"

#include <memory>

#include "model/integer_settings.h"

CProject CopyProject(const CProject& project) {
    CProject copy = CProject::MakeEmpty(project.m_nNextId);
    copy.m_formulas.reserve(project.m_formulas.size());
    for (const auto& pFormula : project.m_formulas) {
        // Keeps the list order, so an index means the same formula in both projects. Every entry
        // must be non-null.
        copy.m_formulas.push_back(CopyFormula(*pFormula));
    }
    return copy;
}

std::unique_ptr<CFormula> CopyFormula(const CFormula& formula) {
    auto pCopy = std::make_unique<CFormula>();
    CopyStoredFields(formula, *pCopy);
    // CopyStoredFields leaves m_dValue out, so it is carried over separately here.
    pCopy->m_dValue = formula.m_dValue;
    return pCopy;
}

// A new stored field must be added both here and in HaveSameStoredFields.
void CopyStoredFields(const CFormula& from, CFormula& to) {
    to.m_strPovString = from.m_strPovString;
    to.m_strName = from.m_strName;
    to.m_bIsFormula = from.m_bIsFormula;
    to.m_strComments = from.m_strComments;
    to.m_nId = from.m_nId;
    to.m_bIncluded = from.m_bIncluded;
    to.m_nByteOrder = from.m_nByteOrder;
    to.m_nDataSize = from.m_nDataSize;
    to.m_strExpression = from.m_strExpression;
    CopyIntegerSettings(from, to);
}

bool HaveSameStoredFields(const CFormula& a, const CFormula& b) {
    // Formulae that differ only in m_dValue or m_nInputFile count as the same.
    return a.m_strPovString == b.m_strPovString && a.m_strName == b.m_strName &&
           a.m_bIsFormula == b.m_bIsFormula && a.m_strComments == b.m_strComments &&
           a.m_nId == b.m_nId && a.m_bIncluded == b.m_bIncluded &&
           a.m_nByteOrder == b.m_nByteOrder && a.m_nDataSize == b.m_nDataSize &&
           a.m_strExpression == b.m_strExpression && HaveSameIntegerSettings(a, b);
}
