#include "generate/run_files.h"

#include <algorithm>

CRunFiles ListRunFiles(const CProject& project, const CProjectSettings& settings) {
    return ListRunFiles(project, settings, FindFormatOfIndex(settings.m_nFormat));
}

CRunFiles ListRunFiles(const CProject& project, const CProjectSettings& settings,
                       const CFormatRow* pFormat) {
    CRunFiles files;
    if (pFormat != nullptr && pFormat->bFrames) {
        files.frames.emplace(settings);
    } else if (pFormat != nullptr) {
        files.outputs.push_back(settings.m_strOutputFile);
    }
    for (const auto& pFormula : project.m_formulas) {
        const std::string& strPath = pFormula->m_strExpression;
        if (!pFormula->m_bIsFormula &&
            std::find(files.inputs.begin(), files.inputs.end(), strPath) == files.inputs.end()) {
            files.inputs.push_back(strPath);
        }
    }
    return files;
}
