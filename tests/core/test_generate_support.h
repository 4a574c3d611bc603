// Shared by the generation tests: a temporary directory, whole-file reads and
// writes, and small projects built from stated formulae.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "support/temp_dir.h"

#include "model/formula.h"
#include "model/project.h"

// An expression formula numbered nId (the numbers rise along the list).
inline CFormula& AddExpression(CProject& project, std::string strName, std::string strExpression,
                               int nDataSize = 0, bool bIncluded = true) {
    auto pFormula = std::make_unique<CFormula>(project.m_nNextId++);
    pFormula->m_strName = std::move(strName);
    pFormula->m_strExpression = std::move(strExpression);
    pFormula->m_nDataSize = nDataSize;
    pFormula->m_bIncluded = bIncluded;
    project.m_formulas.push_back(std::move(pFormula));
    return *project.m_formulas.back();
}

// A file-input formula reading strPath.
inline CFormula& AddInput(CProject& project, std::string strName, std::string strPath,
                          int nDataSize, int nByteOrder, bool bIncluded = true) {
    CFormula& formula =
        AddExpression(project, std::move(strName), std::move(strPath), nDataSize, bIncluded);
    formula.m_bIsFormula = false;
    formula.m_nByteOrder = nByteOrder;
    return formula;
}
