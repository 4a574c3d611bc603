#include "generate/run_summary.h"

#include <filesystem>
#include <system_error>

#include "generate/encoders.h"
#include "generate/value_series.h"
#include "model/text.h"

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

std::string AbsoluteOutputPath(const std::string& strPath) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(strPath, error);
    return error ? strPath : absolute.lexically_normal().string();
}

std::string FormatRunSummary(const CProject& project, const CProjectSettings& settings,
                             std::optional<std::uint64_t> nFileBytes) {
    if (settings.m_nFormat == kFormatPov) {
        // The first and the last frame are named, not the many between.
        const std::uint64_t nFrames = CountRangeX(settings);
        if (nFrames == 0) {
            return "Wrote no frame";
        }
        const std::int64_t nStart = ConvertRangeText(settings.m_strRangeStart);
        const std::int64_t nStep = ConvertRangeText(settings.m_strRangeStep);
        const auto frameAt = [&](std::uint64_t k) {
            // k * step stays within the range, which 32-bit X bound.
            const std::int64_t x = nStart + static_cast<std::int64_t>(k) * nStep;
            return BuildFrameFileName(settings.m_strOutputFile, static_cast<std::int32_t>(x));
        };
        const std::filesystem::path first = AbsoluteOutputPath(frameAt(0));
        std::string strFrames = first.filename().string();
        if (nFrames > 1) {
            strFrames += " to " + std::filesystem::path(frameAt(nFrames - 1)).filename().string();
        }
        return "Wrote " + Counted(nFrames, "frame", "frames") + ", " + strFrames + ", in " +
               first.parent_path().string();
    }
    if (settings.m_nFormat < kFormatRaw || settings.m_nFormat > kFormatPov) {
        return "Wrote nothing: no output format is chosen";
    }
    std::string strLine =
        "Wrote " +
        Counted(static_cast<std::uint64_t>(CountRunValues(project, settings)), "value", "values");
    if (nFileBytes) {
        strLine += " (" + Counted(*nFileBytes, "byte", "bytes") + ")";
    }
    return strLine + " to " + AbsoluteOutputPath(settings.m_strOutputFile);
}
