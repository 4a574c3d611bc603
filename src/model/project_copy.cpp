#include "model/project_copy.h"

#include <memory>

CProject CopyProject(const CProject& project) {
    CProject copy = CProject::MakeEmpty(project.m_nNextId);
    copy.m_formulas.reserve(project.m_formulas.size());
    for (const auto& pFormula : project.m_formulas) {
        auto pCopy = std::make_unique<CFormula>();
        pCopy->m_strPovString = pFormula->m_strPovString;
        pCopy->m_strName = pFormula->m_strName;
        pCopy->m_bIsFormula = pFormula->m_bIsFormula;
        pCopy->m_nInputFile = 0;
        pCopy->m_strComments = pFormula->m_strComments;
        pCopy->m_dValue = pFormula->m_dValue;
        pCopy->m_nId = pFormula->m_nId;
        pCopy->m_bIncluded = pFormula->m_bIncluded;
        pCopy->m_nByteOrder = pFormula->m_nByteOrder;
        pCopy->m_nDataSize = pFormula->m_nDataSize;
        pCopy->m_strExpression = pFormula->m_strExpression;
        copy.m_formulas.push_back(std::move(pCopy));
    }
    return copy;
}
