// One formula of a project and every setting that belongs to it.
#pragma once

#include <cstdint>
#include <string>

#include "archive/object.h"

class CFormula : public CObject {
public:
    // Blank record, filled by the project file reader: empty strings, no open
    // input file, every number, flag and code zero.
    CFormula();
    // New formula number nId: the expression "0", included, a word, byte
    // order 1, named Formula_<nId>, with the default POV-Ray line.
    explicit CFormula(std::uint32_t nId);

    const CRuntimeClass* GetRuntimeClass() const override;
    // Writes or reads the nine stored fields in file order (formula_serialize.cpp).
    void Serialize(CArchive& ar) override;

    // The formula's POV-Ray line: "\n" and m_strPovString with %NAME and
    // %VALUE replaced.
    std::string ExpandPovString() const;

    // The class record written to and checked in project files; its name and
    // schema number must never change.
    static const CRuntimeClass classCFormula;

    // Declaration order is part of the record's description; the file order
    // is the one of Serialize.
    std::string m_strPovString;
    std::string m_strName;
    bool m_bIsFormula = false;
    std::int32_t m_nInputFile = 0;  // descriptor during a run; 0 when none
    std::string m_strComments;
    double m_dValue = 0.0;
    std::uint32_t m_nId = 0;
    bool m_bIncluded = false;
    std::int32_t m_nByteOrder = 0;  // 0 most significant byte first, 1 least
    std::int32_t m_nDataSize = 0;   // 0 byte, 1 word, 2 double word
    std::string m_strExpression;
};
