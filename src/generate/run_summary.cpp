#include "generate/run_summary.h"

#include "archive/path_parts.h"
#include "format/pov_text.h"
#include "format/x_range.h"

namespace {

// 2416 as "2,416".
std::string WithThousands(std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t i = digits.size(); i > 3; i -= 3) {
        digits.insert(i - 3, ",");
    }
    return digits;
}

// "1 value", "2,416 values".
std::string Counted(std::uint64_t n, const char* pszOne, const char* pszMany) {
    return WithThousands(n) + " " + (n == 1 ? pszOne : pszMany);
}

}  // namespace

std::int64_t CountRunValues(const CProject& project, const CProjectSettings& settings) {
    return static_cast<std::int64_t>(CountRangeX(settings)) * project.GetIncludedCount();
}

std::string FormatRunSummary(const CProject& project, const CProjectSettings& settings,
                             std::optional<std::uint64_t> nFileBytes) {
    const CFormatRow* pFormat = FindFormatOfIndex(settings.m_nFormat);
    if (pFormat == nullptr) {
        return "Wrote nothing: no output format is chosen";
    }
    if (pFormat->bFrames) {
        // The first and the last frame are named, not the many between.
        const CXRange range = CXRange::Of(settings);
        const std::uint64_t nFrames = range.Count();
        if (nFrames == 0) {
            return "Wrote no frame";
        }
        const auto frameAt = [&](std::uint64_t k) {
            return BuildFrameFileName(settings.m_strOutputFile, range.XAt(k));
        };
        const std::string strFirst = AbsolutePath(frameAt(0));
        std::string strFrames = FileNameOf(strFirst);
        if (nFrames > 1) {
            strFrames += " to " + FileNameOf(frameAt(nFrames - 1));
        }
        // The folder without the separator that ends it ("/" stays).
        std::string strFolder = FolderPrefixOf(strFirst);
        if (strFolder.size() > 1) {
            strFolder.pop_back();
        }
        return "Wrote " + Counted(nFrames, "frame", "frames") + ", " + strFrames + ", in " +
               strFolder;
    }
    std::string strLine =
        "Wrote " +
        Counted(static_cast<std::uint64_t>(CountRunValues(project, settings)), "value", "values");
    if (nFileBytes) {
        strLine += " (" + Counted(*nFileBytes, "byte", "bytes") + ")";
    }
    return strLine + " to " + AbsolutePath(settings.m_strOutputFile);
}
