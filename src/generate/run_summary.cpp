/*
 * Words what a run wrote or left behind, from the project, the settings and the misfit counts
 * handed in. FormatRunSummaryParts builds the line around its path and FormatRunSummary joins it,
 * so both give the same text. DescribeMisfits supplies the warning for the summary and for
 * DescribeMisfitsInFile. DescribeOutputAfterFailure stands apart: it looks at the disk to tell
 * whether an output file is there.
 */
#include "generate/run_summary.h"

#include <filesystem>
#include <system_error>

#include "archive/path_parts.h"
#include "format/pov_text.h"
#include "format/x_range.h"
#include "model/data_sizes.h"
#include "model/integer_settings.h"
#include "model/text.h"

namespace {

// 2416 as "2,416".
std::string WithThousands(std::uint64_t n) {
    std::string digits = std::to_string(n);
    // Commas go in from the right, so the positions still to come don't shift: 1234567 becomes
    // "1234,567", then "1,234,567". Stopping at 3 keeps a comma from leading "123,456".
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
    // Widened before the multiplication, so the product is formed in 64 bits.
    return static_cast<std::int64_t>(CountRangeX(settings)) * project.GetIncludedCount();
}

std::string DescribeMisfits(const CProject& project, const CProjectSettings& settings,
                            const std::vector<CFormulaMisfits>& misfits) {
    // With a falling step the run meets larger X first, which reverses what "first" means below.
    const bool bRising = ConvertRangeText(settings.m_strRangeStep) > 0;
    std::uint64_t nCount = 0;
    std::int32_t nFirstX = 0;
    std::optional<std::string> strType;
    bool bTypesDiffer = false;
    // Whether every formula with values that do not fit is of one
    // signedness, and would hold them all with the other.
    bool bOtherHoldsAll = true;
    std::optional<bool> bUnsigned;
    for (const CFormulaMisfits& formula : misfits) {
        if (formula.nCount == 0) {
            continue;
        }
        // The index counts all formulae of the project, not just the included ones; at() throws
        // for one out of range.
        const CFormula& f = *project.m_formulas.at(formula.nFormula);
        const std::string strFormulaType =
            DescribeIntegerType(f.m_nDataSize, WrittenBits(f), !formula.bUnsigned);
        // A count still at 0 marks the first formula with misfits, whose X is taken as it is.
        // After that, first X of 5 and -3 give -3 for a rising range and 5 for a falling one.
        if (nCount == 0 || (bRising ? formula.nFirstX < nFirstX : formula.nFirstX > nFirstX)) {
            nFirstX = formula.nFirstX;
        }
        // Comparing with the previous type is enough, since one difference sticks. This must come
        // before strType is replaced.
        bTypesDiffer = bTypesDiffer || (strType && *strType != strFormulaType);
        strType = strFormulaType;
        // Signedness is compared apart from size: a signed byte and a signed type of another size
        // can still share the hint, though the text then says "their integer types".
        bOtherHoldsAll = bOtherHoldsAll && formula.nOtherCount == 0 &&
                         (!bUnsigned || *bUnsigned == formula.bUnsigned);
        bUnsigned = formula.bUnsigned;
        nCount += formula.nCount;
    }
    // Past this point at least one formula had misfits, so strType and bUnsigned hold values and
    // can be dereferenced.
    if (nCount == 0) {
        return {};
    }
    std::string text = WithThousands(nCount) + (nCount == 1 ? " does not fit " : " do not fit ") +
                       (bTypesDiffer ? std::string("their integer types") : *strType) +
                       " (first at X = " + std::to_string(nFirstX) + ")";
    if (bOtherHoldsAll) {
        text += *bUnsigned ? (nCount == 1 ? "; it fits signed: set Signed"
                                          : "; they all fit signed: set Signed")
                           : (nCount == 1 ? "; it fits unsigned: set Unsigned"
                                          : "; they all fit unsigned: set Unsigned");
    }
    return text;
}

std::string DescribeMisfitsInFile(const CProject& project, const CProjectSettings& settings,
                                  const std::vector<CFormulaMisfits>& misfits) {
    const std::string strMisfits = DescribeMisfits(project, settings, misfits);
    if (strMisfits.empty()) {
        return {};
    }
    // Counts every value of the run, those that fit included, so the misfits read as a part of
    // this total.
    const auto nValues = static_cast<std::uint64_t>(CountRunValues(project, settings));
    return settings.m_strOutputFile + " holds " + Counted(nValues, "value", "values") + "; " +
           strMisfits;
}

std::string DescribeOutputAfterFailure(const CProjectSettings& settings, bool bIncomplete) {
    const CFormatRow* pFormat = FindFormatOfIndex(settings.m_nFormat);
    if (pFormat == nullptr || pFormat->WritesFrames()) {
        return {};
    }
    const std::string strName = FileNameOf(settings.m_strOutputFile);
    const std::string strFile = strName.empty() ? "the output file" : strName;
    // Comes before the look at the disk, where a file written in part would be found and reported
    // as left as it was.
    if (bIncomplete) {
        return strFile + " is incomplete (it could only be written in place)";
    }
    std::error_code error;
    // symlink_status doesn't follow a link, so one that leads nowhere still counts as there. With
    // the error argument it doesn't throw, and a failure other than "not found" also reads as
    // there.
    const bool bThere =
        std::filesystem::symlink_status(AbsolutePath(settings.m_strOutputFile), error).type() !=
        std::filesystem::file_type::not_found;
    if (bThere) {
        return strFile + " left as it was";
    }
    return strName.empty() ? "no output file written" : "no " + strName + " written";
}

std::string FormatRunSummary(const CProject& project, const CProjectSettings& settings,
                             std::optional<std::uint64_t> nFileBytes,
                             const std::vector<CFormulaMisfits>& misfits) {
    return FormatRunSummaryParts(project, settings, nFileBytes, misfits).Joined();
}

CRunLineParts FormatRunSummaryParts(const CProject& project, const CProjectSettings& settings,
                                    std::optional<std::uint64_t> nFileBytes,
                                    const std::vector<CFormulaMisfits>& misfits) {
    const CFormatRow* pFormat = FindFormatOfIndex(settings.m_nFormat);
    if (pFormat == nullptr) {
        return {"Wrote nothing: no output format is chosen", "", ""};
    }
    if (pFormat->WritesFrames()) {
        // The first and the last frame are named, not the many between.
        const CXRange range = CXRange::Of(settings);
        const std::uint64_t nFrames = range.Count();
        // Without this return, nFrames - 1 would wrap around and a frame would be named for an X
        // the range doesn't have.
        if (nFrames == 0) {
            return {"Wrote no frame", "", ""};
        }
        // k counts in run order, so a falling range names its highest X first.
        const auto frameAt = [&](std::uint64_t k) {
            return BuildFrameFileName(settings.m_strOutputFile, range.XAt(k));
        };
        // Made absolute before the folder is taken from it, so the line names the full folder even
        // when the setting is a relative path.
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
        // The folder takes the path's place, so FitRunLine shortens it and leaves the frame names
        // whole.
        return {"Wrote " + Counted(nFrames, "frame", "frames") + ", " + strFrames + ", in ",
                strFolder, ""};
    }
    std::string strLine =
        "Wrote " +
        Counted(static_cast<std::uint64_t>(CountRunValues(project, settings)), "value", "values");
    if (nFileBytes) {
        strLine += " (" + Counted(*nFileBytes, "byte", "bytes") + ")";
    }
    strLine += " to ";
    std::string strAfter;
    if (const std::string strMisfits = DescribeMisfits(project, settings, misfits);
        !strMisfits.empty()) {
        // FitRunLine strips this "; " when the warning moves to a line of its own.
        strAfter = "; " + strMisfits;
    }
    return {std::move(strLine), AbsolutePath(settings.m_strOutputFile), std::move(strAfter)};
}
