#include "project_builder.h"

#include <gtest/gtest.h>

#include "projectfile/project_file.h"

CFormula& AddExpression(CProject& project, const std::string& strName, const std::string& strText,
                        std::int32_t nDataSize, std::int32_t nByteOrder, bool bIncluded) {
    CFormula& formula = *project.m_formulas[static_cast<size_t>(project.AddNewFormula())];
    formula.m_strName = strName;
    formula.m_bIsFormula = true;
    formula.m_strExpression = strText;
    formula.m_nDataSize = nDataSize;
    formula.m_nByteOrder = nByteOrder;
    formula.m_bIncluded = bIncluded;
    return formula;
}

CFormula& AddFileInput(CProject& project, const std::string& strName, const std::string& strPath,
                       std::int32_t nDataSize, std::int32_t nByteOrder, bool bIncluded) {
    CFormula& formula = AddExpression(project, strName, strPath, nDataSize, nByteOrder, bIncluded);
    formula.m_bIsFormula = false;
    return formula;
}

CProjectSettings MakeSettings(int nFormat, const std::string& strOutput,
                              const std::string& strStart, const std::string& strEnd,
                              const std::string& strStep, bool bOverwrite) {
    CProjectSettings settings;
    settings.m_nFormat = nFormat;
    settings.m_strOutputFile = strOutput;
    settings.m_strRangeStart = strStart;
    settings.m_strRangeEnd = strEnd;
    settings.m_strRangeStep = strStep;
    settings.m_bOverwrite = bOverwrite;
    return settings;
}

void SaveProject(const std::filesystem::path& path, const CProject& project,
                 const CProjectSettings& settings) {
    const CSaveResult saved = SaveProjectFile(path.string(), project, settings);
    ASSERT_TRUE(saved.bSaved) << (saved.error ? saved.error->strText : "");
}
