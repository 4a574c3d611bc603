#include "project_builder.h"

#include <gtest/gtest.h>

#include "projectfile/project_file.h"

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
