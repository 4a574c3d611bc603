#include "generate/run_files.h"

#include <algorithm>
#include <cstdint>

#include "format/pov_text.h"
#include "format/x_range.h"

namespace {

// The frame files of X from the start while X is short of the end, in 64
// bits as the run counts. A step that the run refuses (zero, or one that
// leads away from the end) gives none.
std::vector<std::string> FrameFiles(const CProjectSettings& settings) {
    const CXRange range = CXRange::Of(settings);
    std::vector<std::string> frames;
    for (std::uint64_t k = 0; k < range.Count(); ++k) {
        frames.push_back(BuildFrameFileName(settings.m_strOutputFile, range.XAt(k)));
    }
    return frames;
}

}  // namespace

CRunFiles ListRunFiles(const CProject& project, const CProjectSettings& settings) {
    return ListRunFiles(project, settings, FindFormatOfIndex(settings.m_nFormat));
}

CRunFiles ListRunFiles(const CProject& project, const CProjectSettings& settings,
                       const CFormatRow* pFormat) {
    CRunFiles files;
    if (pFormat != nullptr && pFormat->bFrames) {
        files.outputs = FrameFiles(settings);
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
