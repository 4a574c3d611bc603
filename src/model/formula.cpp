#include "model/formula.h"

namespace {

CObject* CreateBlankFormula() { return new CFormula(); }

}  // namespace

const CRuntimeClass CFormula::classCFormula = {"CFormula", 1, &CreateBlankFormula};

CFormula::CFormula() = default;

CFormula::CFormula(std::uint32_t nId)
    : m_strPovString("#declare %NAME=%VALUE"),
      m_strName("Formula_" + std::to_string(nId)),
      m_bIsFormula(true),
      m_nId(nId),
      m_bIncluded(true),
      m_nByteOrder(1),
      m_nDataSize(1),
      m_strExpression("0") {}

const CRuntimeClass* CFormula::GetRuntimeClass() const { return &classCFormula; }
