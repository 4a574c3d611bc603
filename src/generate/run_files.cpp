#include "generate/run_files.h"

#include <algorithm>
#include <cstdint>

#include "generate/encoders.h"
#include "model/text.h"

namespace {

// The frame files of X from the start while X is short of the end, in 64
// bits as the run counts. A step that the run refuses (zero, or one that
// leads away from the end) gives none.
std::vector<std::string> FrameFiles(const CProjectSettings& settings) {
    const std::int64_t nStart = ConvertRangeText(settings.m_strRangeStart);
    const std::int64_t nEnd = ConvertRangeText(settings.m_strRangeEnd);
    const std::int64_t nStep = ConvertRangeText(settings.m_strRangeStep);
    std::vector<std::string> frames;
    if (nStep == 0 || (nStart < nEnd) != (nStep > 0)) {
        return frames;
    }
    for (std::int64_t x = nStart; nStep > 0 ? x < nEnd : x > nEnd; x += nStep) {
        frames.push_back(
            BuildFrameFileName(settings.m_strOutputFile, static_cast<std::int32_t>(x)));
    }
    return frames;
}

}  // namespace

CRunFiles ListRunFiles(const CProject& project, const CProjectSettings& settings) {
    CRunFiles files;
    if (settings.m_nFormat == kFormatPov) {
        files.outputs = FrameFiles(settings);
    } else if (settings.m_nFormat >= kFormatRaw && settings.m_nFormat <= kFormatAsmLf) {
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
