/*
 * Turns an output file text into a folder, a name prefix and a suffix once, at construction, then
 * maps X to frame names and names back to X. Going back takes no list: the number is parsed out of
 * the name and tested against the range's arithmetic. Path lookup compares resolved folders first,
 * then hands the bare name to the name lookup.
 */
#include "format/frame_series.h"

#include <tuple>

#include "format/pov_text.h"
#include "format/read_files.h"

CFrameSeries::CFrameSeries(const CProjectSettings& settings)
    : CFrameSeries(settings.m_strOutputFile, CXRange::Of(settings)) {}

CFrameSeries::CFrameSeries(std::string strOutputText, CXRange range)
    : m_strOutputText(std::move(strOutputText)), m_range(range) {
    const CFrameNameParts parts = SplitFrameFileName(m_strOutputText);
    m_strSuffix = parts.strSuffix;
    // A character stands for the number, so that a prefix ending in '/'
    // still splits into the frames' folder and their names' beginning.
    std::tie(m_strFolder, m_strNamePrefix) = CReadFiles::SplitResolved(parts.strPrefix + "0");
    m_strNamePrefix.pop_back();
}

std::string CFrameSeries::NameOfX(std::int32_t x) const {
    return BuildFrameFileName(m_strOutputText, x);
}

std::optional<std::int32_t> CFrameSeries::FindX(const std::string& strName) const {
    // The length test keeps prefix and suffix from overlapping, so the subtraction below cannot
    // wrap, and leaves at least five characters for the number.
    if (strName.size() < m_strNamePrefix.size() + 5 + m_strSuffix.size() ||
        !strName.starts_with(m_strNamePrefix) || !strName.ends_with(m_strSuffix)) {
        return std::nullopt;
    }
    std::uint32_t nNumber = 0;
    const std::string_view digits = std::string_view(strName).substr(
        m_strNamePrefix.size(), strName.size() - m_strNamePrefix.size() - m_strSuffix.size());
    if (!ParseFrameNumber(digits, nNumber)) {
        return std::nullopt;
    }
    // Numbers from 2^31 up become negative X: 4294967295 gives -1.
    const auto x = static_cast<std::int32_t>(nNumber);
    const CXRange& r = m_range;
    // The end is exclusive and a step of 0 matches nothing. With start 10, end 0 and step -5, 10
    // and 5 match but 0 does not.
    const bool bOfRun =
        r.nStep > 0 ? x >= r.nStart && x < r.nEnd && (x - r.nStart) % r.nStep == 0
                    : r.nStep < 0 && x <= r.nStart && x > r.nEnd && (r.nStart - x) % -r.nStep == 0;
    return bOfRun ? std::optional<std::int32_t>(x) : std::nullopt;
}

std::optional<std::int32_t> CFrameSeries::FindPath(const std::string& strPath) const {
    const auto [strFolder, strName] = CReadFiles::SplitResolved(strPath);
    return strFolder == m_strFolder ? FindX(strName) : std::nullopt;
}
