/*
 * Reduces each formula's values to two fit tallies, one signed and one unsigned, and, for long
 * series, to buckets of smallest and largest values with their first misfits. SummariseValues cuts
 * the buckets into slices and gives each slice a thread, the calling thread taking the first. Each
 * slice writes to its own tallies and its own range of buckets, so no lock is needed. Once the
 * threads are joined, only the tallies need merging; the buckets are already in place.
 */
#include "ui/preview/preview_summary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "generate/processors.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One formula's part of one slice of the values: the fit of its values and
// the buckets that lie in it.
struct CSliceFit {
    CFitTally signedFit;
    CFitTally unsignedFit;
};

// The state a bucket needs before its first value. The zeros a new vector gives it would pass for
// a drawn value of 0 and a misfit at index 0.
CPlotBucket EmptyBucket() {
    CPlotBucket bucket;
    bucket.dMin.fill(kInf);
    bucket.dMax.fill(-kInf);
    bucket.nFirstMisfit.fill(CPreviewSummary::kNone);
    return bucket;
}

void AddToBucket(CPlotBucket& bucket, std::size_t nKind, double y) {
    // NaN fails both comparisons and changes neither.
    bucket.dMin[nKind] = y < bucket.dMin[nKind] ? y : bucket.dMin[nKind];
    bucket.dMax[nKind] = y > bucket.dMax[nKind] ? y : bucket.dMax[nKind];
}

// Values nBegin to nEnd (whole buckets nFirstBucket to nEndBucket when the
// summary has buckets) of formula f.
void SummariseSlice(const CPreviewSummary& summary, const CValueSeries& series, std::size_t f,
                    int nDataSize, std::size_t nFirstBucket, std::size_t nEndBucket, CSliceFit& fit,
                    std::vector<CPlotBucket>& buckets) {
    const std::vector<double>& values = series.columns[f];
    // Indexed by bUnsigned below; the signed one answers for both whether the code names a size.
    const CSizeView views[2] = {CSizeView(nDataSize, false), CSizeView(nDataSize, true)};
    const bool bSize = views[0].IsValid();
    const auto summariseValues = [&](std::size_t nBegin, std::size_t nEnd, CPlotBucket* pBucket) {
        for (std::size_t i = nBegin; i < nEnd; ++i) {
            const double value = values[i];
            const std::int32_t x = series.XAt(i);
            fit.signedFit.Add(x, value);
            fit.unsignedFit.Add(x, value);
            if (pBucket == nullptr) {
                continue;
            }
            const bool bFinite = std::isfinite(value);
            AddToBucket(*pBucket, kPlotComputed, bFinite ? value : kNaN);
            if (bSize) {
                AddToBucket(*pBucket, kPlotSigned, static_cast<double>(views[0].Written(value)));
                AddToBucket(*pBucket, kPlotUnsigned, static_cast<double>(views[1].Written(value)));
                AddToBucket(*pBucket, kPlotSaturatedSigned,
                            static_cast<double>(views[0].Saturated(value)));
                AddToBucket(*pBucket, kPlotSaturatedUnsigned,
                            static_cast<double>(views[1].Saturated(value)));
            }
            // Marked where it is drawn: in the computed view when it is
            // finite, in the written view when the code names a size.
            for (const bool bUnsigned : {false, true}) {
                if (views[bUnsigned ? 1 : 0].Fits(value)) {
                    continue;
                }
                for (const bool bWritten : {false, true}) {
                    std::size_t& nFirst = pBucket->nFirstMisfit[MisfitSlot(bWritten, bUnsigned)];
                    // Values come in rising index order, so the first to claim a slot keeps it. An
                    // infinite value that does not fit can claim a written slot while the computed
                    // slot waits for a later finite one.
                    if (nFirst == CPreviewSummary::kNone && (bWritten ? bSize : bFinite)) {
                        nFirst = i;
                    }
                }
            }
        }
    };
    // Without buckets there is one slice, so going over the whole series here counts each value
    // once.
    if (!summary.HasBuckets()) {
        summariseValues(0, summary.nCount, nullptr);
        return;
    }
    for (std::size_t b = nFirstBucket; b < nEndBucket; ++b) {
        buckets[b] = EmptyBucket();
        summariseValues(summary.BucketBegin(b), summary.BucketBegin(b + 1), &buckets[b]);
    }
}

}  // namespace

CPreviewSummary SummariseValues(const CProject& project, const CValueSeries& series) {
    CPreviewSummary summary;
    // Set first, since HasBuckets and BucketBegin work from it.
    summary.nCount = series.GetCount();
    const std::size_t nFormulae = project.m_formulas.size();
    const std::size_t nBuckets = summary.HasBuckets() ? CPreviewSummary::kBuckets : 0;
    for (const auto& pFormula : project.m_formulas) {
        const int nSize = pFormula->m_nDataSize;
        // Buckets get their full length before a thread starts, so no vector moves while threads
        // write to it.
        summary.formulae.push_back(
            {CFitTally(nSize, false), CFitTally(nSize, true), std::vector<CPlotBucket>(nBuckets)});
    }
    if (nFormulae == 0 || summary.nCount == 0) {
        return summary;
    }

    // Slices of whole buckets, one a thread; few values make one slice.
    const std::size_t nSlices =
        nBuckets == 0 ? 1 : std::clamp<std::size_t>(AvailableProcessors(), 1, 64);
    std::vector<std::vector<CSliceFit>> fits(nSlices);
    const auto summariseSlice = [&](std::size_t s) {
        for (std::size_t f = 0; f < nFormulae; ++f) {
            const int nSize = project.m_formulas[f]->m_nDataSize;
            fits[s].push_back({CFitTally(nSize, false), CFitTally(nSize, true)});
            // Each slice ends where the next begins: with 3 slices the bounds are buckets 0, 2730,
            // 5461 and 8192.
            SummariseSlice(summary, series, f, nSize, s * nBuckets / nSlices,
                           (s + 1) * nBuckets / nSlices, fits[s].back(),
                           summary.formulae[f].buckets);
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t s = 1; s < nSlices; ++s) {
        threads.emplace_back(summariseSlice, s);
    }
    summariseSlice(0);
    // Every thread must be joined before fits is read and before threads is destroyed; destroying
    // a std::thread that is still joinable ends the program.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (std::size_t f = 0; f < nFormulae; ++f) {
        // Slices are appended in the order of the values, whichever thread ended first.
        for (const std::vector<CSliceFit>& slice : fits) {
            summary.formulae[f].signedFit.Append(slice[f].signedFit);
            summary.formulae[f].unsignedFit.Append(slice[f].unsignedFit);
        }
    }
    return summary;
}
