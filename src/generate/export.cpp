/*
 * Passes columns of computed values through an output format object, block by block, and turns
 * what goes wrong into a notice. Both entry points turn down formats that write frames, put the
 * target's path and overwrite flag into a copy of the settings, and build the format object from
 * that copy. They share the same name and target checks, so the writing path repeats them even
 * after a separate check. Writing then goes through open, encode and take per block, and a finish
 * that keeps or discards the output.
 */
#include "generate/export.h"

#include <algorithm>
#include <vector>

#include "format/read_files.h"

namespace {

// X taken at once: the values of a block are laid out for the format as a
// run's chunk holds them.
constexpr std::size_t kBlockX = 4096;

std::optional<CNotice> FileError(const std::string& strText) {
    return MakeWarning(kFileErrorCaption, strText);
}

// Those of each formula that the format writes as integers, by its rule and
// by the rule with the other signedness.
std::vector<CFormulaMisfits> CountMisfits(const CValueSeries& series, const IOutputFormat& format) {
    std::vector<CFormulaMisfits> misfits;
    for (std::size_t f = 0; f < series.columns.size(); ++f) {
        const CSizeView* pView = format.WrittenIntegers(f);
        if (pView == nullptr) {
            continue;
        }
        const CSizeView other = pView->WithOtherSignedness();
        CFormulaMisfits formula{f, 0, 0, !pView->IsSigned()};
        for (std::size_t i = 0; i < series.GetCount(); ++i) {
            const double value = series.columns[f][i];
            // The post-increment tests the count before this misfit is added, so only the first
            // one sets nFirstX. With misfits at indices 3 and 7, nFirstX is the X at index 3 and
            // nCount ends at 2.
            if (!pView->Fits(value) && formula.nCount++ == 0) {
                formula.nFirstX = series.XAt(i);
            }
            formula.nOtherCount += other.Fits(value) ? 0 : 1;
        }
        // Added even when both counts are zero, so an entry alone does not mean that a value
        // failed to fit.
        misfits.push_back(formula);
    }
    return misfits;
}

}  // namespace

namespace {

CProjectSettings ExportedSettings(const CProjectSettings& settings, const CExportTarget& target) {
    CProjectSettings exported = settings;
    exported.m_strOutputFile = target.strPath;
    exported.m_bOverwrite = target.bOverwrite;
    return exported;
}

std::optional<CNotice> CheckFormat(const CProject& project, IOutputFormat& format,
                                   const CExportTarget& target) {
    // Names come first: a refusal here returns before the project's read files are gathered.
    if (std::optional<CNotice> refusal = format.CheckNames()) {
        return refusal;
    }
    const CReadFiles readFiles(project, target.strProjectFile);
    return format.CheckTargets(readFiles);
}

}  // namespace

std::optional<CNotice> CheckExport(const CProject& project, const CProjectSettings& settings,
                                   const CFormatRow& format, const CExportTarget& target) {
    if (format.WritesFrames()) {
        return MakeWarning(kFileErrorCaption, "Frames are written by Generate, not exported.");
    }
    const CProjectSettings exported = ExportedSettings(settings, target);
    CFormatOptions options;
    options.strProjectFile = target.strProjectFile;
    const std::unique_ptr<IOutputFormat> pFormat =
        MakeOutputFormat(format, {project, exported, options});
    return CheckFormat(project, *pFormat, target);
}

std::optional<CNotice> ExportValues(const CProject& project, const CProjectSettings& settings,
                                    const CValueSeries& series, const CFormatRow& format,
                                    const CExportTarget& target, CFormatOptions options,
                                    std::vector<CFormulaMisfits>* pMisfits) {
    if (format.WritesFrames()) {
        return MakeWarning(kFileErrorCaption, "Frames are written by Generate, not exported.");
    }
    const CProjectSettings exported = ExportedSettings(settings, target);
    options.strProjectFile = target.strProjectFile;
    const std::unique_ptr<IOutputFormat> pFormat =
        MakeOutputFormat(format, {project, exported, options});
    if (std::optional<CNotice> refusal = CheckFormat(project, *pFormat, target)) {
        return refusal;
    }
    std::string strFailure = pFormat->CheckOpen();
    // An empty string means success. Open runs only if CheckOpen passed, yet either failure ends
    // in the same Discard, so Finish must also cope with a format that was never opened.
    if (strFailure.empty()) {
        strFailure = pFormat->Open();
    }
    if (!strFailure.empty()) {
        pFormat->Finish(IOutputFormat::EFinish::Discard);
        return FileError(strFailure + "\n" + target.strPath);
    }
    const std::size_t nFormulas = series.columns.size();
    std::vector<const double*> lanes(nFormulas);
    std::vector<double> values;
    CEncodedX encoded;
    // The last block may be short: 10000 values go as 4096, 4096 and 1808. An empty series skips
    // the loop, and the output is still opened and finished.
    for (std::size_t nFirst = 0; nFirst < series.GetCount(); nFirst += kBlockX) {
        const std::size_t n = std::min(kBlockX, series.GetCount() - nFirst);
        values.resize(nFormulas * n);
        for (std::size_t f = 0; f < nFormulas; ++f) {
            lanes[f] = series.columns[f].data() + nFirst;
            // Columns are packed by n, not by kBlockX: in a block of 1808, formula 1 starts at
            // index 1808. Each column must hold at least GetCount() values, as nothing here checks
            // its length.
            std::copy_n(lanes[f], n, values.data() + f * n);
        }
        encoded.Clear();
        pFormat->Encode({lanes.data(), n, nFirst}, false, encoded);
        const CTaken taken = pFormat->Take({encoded, values.data(), n, nFirst, 0, n});
        if (taken.status != CTaken::EStatus::Taken) {
            pFormat->Finish(IOutputFormat::EFinish::Discard);
            return FileError(taken.strText);
        }
    }
    // Keeping can fail too, so success is reported only after this returns an empty text.
    strFailure = pFormat->Finish(IOutputFormat::EFinish::Keep);
    if (!strFailure.empty()) {
        return FileError(strFailure);
    }
    // Reached only once the output is kept; on every earlier return the caller's vector is left as
    // it was.
    if (pMisfits != nullptr) {
        *pMisfits = CountMisfits(series, *pFormat);
    }
    return std::nullopt;
}
