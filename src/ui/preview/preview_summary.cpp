/*
 * Condenses evaluated values into one fit tally per formula and, for long series, buckets with
 * their extremes and first misfits. SummariseValues builds the views and the result at full size
 * first, then splits the buckets into slices and runs SummariseSlice for every formula in each
 * slice. The threads share the series and the views for reading and write to their own tallies and
 * buckets, so they need no lock. The tallies of the slices are joined after all threads have
 * ended.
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

// The inverted infinities are a neutral start: the first finite number that AddToBucket gets
// replaces both.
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

// Values nBegin to nEnd of formula f into its fit, and, when the summary
// has buckets, the buckets nFirstBucket to nEndBucket that they make up.
void SummariseSlice(const CPreviewSummary& summary, const CValueSeries& series, std::size_t f,
                    const CSizeView& view, std::size_t nFirstBucket, std::size_t nEndBucket,
                    CFitTally& fit, std::vector<CPlotBucket>& buckets) {
    const std::vector<double>& values = series.columns[f];
    const auto addToFit = [&](std::size_t nBegin, std::size_t nEnd) {
        fit.AddValues(values.data() + nBegin, nEnd - nBegin, series.XAt(nBegin), series.nStep);
    };
    if (!summary.HasBuckets()) {
        // Without buckets both bucket bounds are 0, so the single slice takes the whole series
        // here.
        addToFit(0, summary.nCount);
        return;
    }
    const bool bSize = view.IsValid();
    for (std::size_t b = nFirstBucket; b < nEndBucket; ++b) {
        CPlotBucket& bucket = buckets[b];
        // The vector made its buckets all zero, which would pass for a drawn value of 0 and a
        // misfit at index 0.
        bucket = EmptyBucket();
        // With 20000 values, buckets 0 to 3 begin at 0, 2, 4 and 7: sizes vary by one, and each
        // end is the next beginning, so no value is missed or counted twice.
        const std::size_t nBegin = summary.BucketBegin(b);
        const std::size_t nEnd = summary.BucketBegin(b + 1);
        addToFit(nBegin, nEnd);
        for (std::size_t i = nBegin; i < nEnd; ++i) {
            const double value = values[i];
            const bool bFinite = std::isfinite(value);
            // An infinity would stretch the plot's range without end, so it goes in as NaN, which
            // changes nothing.
            AddToBucket(bucket, kPlotComputed, bFinite ? value : kNaN);
            if (bSize) {
                AddToBucket(bucket, kPlotWritten, static_cast<double>(view.Written(value)));
            }
            // Marked where it is drawn: in the computed view when it is
            // finite, in the written view when the code names a size.
            if (!view.Fits(value)) {
                std::size_t& nComputed = bucket.nFirstMisfit[kPlotComputed];
                std::size_t& nWritten = bucket.nFirstMisfit[kPlotWritten];
                nComputed = nComputed == CPreviewSummary::kNone && bFinite ? i : nComputed;
                nWritten = nWritten == CPreviewSummary::kNone && bSize ? i : nWritten;
            }
        }
    }
}

}  // namespace

CPreviewSummary SummariseValues(const CProject& project, const CValueSeries& series) {
    CPreviewSummary summary;
    summary.nCount = series.GetCount();
    const std::size_t nFormulae = project.m_formulas.size();
    const std::size_t nBuckets = summary.HasBuckets() ? CPreviewSummary::kBuckets : 0;
    // Each formula's values are told by its own rule.
    std::vector<CSizeView> views;
    for (const auto& pFormula : project.m_formulas) {
        views.push_back(CValueRule{}.ViewOf(*pFormula));
        summary.formulae.push_back({CFitTally(views.back()), std::vector<CPlotBucket>(nBuckets)});
    }
    // Each formula already has its entry, with an untouched tally, so the result can be indexed by
    // formula even without values.
    if (nFormulae == 0 || summary.nCount == 0) {
        return summary;
    }

    // Slices of whole buckets, one a thread; few values make one slice.
    const std::size_t nSlices =
        nBuckets == 0 ? 1 : std::clamp<std::size_t>(AvailableProcessors(), 1, 64);
    // Sized before a thread starts, so the outer vector never moves while each slice appends to
    // its own element.
    std::vector<std::vector<CFitTally>> fits(nSlices);
    const auto summariseSlice = [&](std::size_t s) {
        for (std::size_t f = 0; f < nFormulae; ++f) {
            fits[s].emplace_back(views[f]);
            // With 6 slices, slice 0 takes buckets 0 to 1365 and slice 1 those from 1365 to 2730,
            // ends excluded; the last ends at 8192.
            SummariseSlice(summary, series, f, views[f], s * nBuckets / nSlices,
                           (s + 1) * nBuckets / nSlices, fits[s].back(),
                           summary.formulae[f].buckets);
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t s = 1; s < nSlices; ++s) {
        threads.emplace_back(summariseSlice, s);
    }
    summariseSlice(0);
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (std::size_t f = 0; f < nFormulae; ++f) {
        // Slices are appended in the order of the series, and slice[f] exists because each slice
        // made one tally per formula, in list order.
        for (const std::vector<CFitTally>& slice : fits) {
            summary.formulae[f].fit.Append(slice[f]);
        }
    }
    return summary;
}
