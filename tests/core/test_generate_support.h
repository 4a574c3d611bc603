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

#include "model/formula.h"
#include "model/project.h"

// A fresh directory for one test, removed with everything in it afterwards.
class CTempDir {
public:
    CTempDir() {
        std::string strTemplate = ::testing::TempDir() + "serivox-gen-XXXXXX";
        if (::mkdtemp(strTemplate.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed for " << strTemplate;
        }
        m_path = strTemplate;
    }
    ~CTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    std::string Path(const std::string& strName) const { return (m_path / strName).string(); }

private:
    std::filesystem::path m_path;
};

inline std::string ReadBytes(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& strPath, const std::string& bytes) {
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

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
