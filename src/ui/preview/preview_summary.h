// What the preview shows of one evaluation besides the values themselves,
// worked out on the evaluation's thread so that the window's thread never
// goes over every value: each formula's fit to its own rule, and, for many
// values, the smallest and largest value of each of a fixed number of
// buckets, from which a plot of any width takes its envelope.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "generate/value_fit.h"
#include "generate/value_series.h"
#include "model/project.h"

// What the plot draws of a value: the value itself, or the integer that the
// file holds for it by its formula's rule.
enum EPlotKind : std::size_t { kPlotComputed, kPlotWritten, kPlotKinds };

struct CPlotBucket {
    // By kind, over the values that can be drawn (finite computed values;
    // every written value of a size): min greater than max when none can.
    std::array<double, kPlotKinds> dMin;
    std::array<double, kPlotKinds> dMax;
    // By kind, the index of the first value that does not fit its rule and
    // is drawn; kNone when there is none.
    std::array<std::size_t, kPlotKinds> nFirstMisfit;
};

struct CFormulaSummary {
    // The fit of the formula's values to its own rule (width, signedness,
    // overflow, rounding), with its accuracy.
    CFitTally fit;
    // kBuckets of them when the summary has buckets, else none.
    std::vector<CPlotBucket> buckets;
};

struct CPreviewSummary {
    // Enough for a plot as wide as any screen, few enough to be drawn at
    // once.
    static constexpr std::size_t kBuckets = 8192;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    std::size_t nCount = 0;                 // values per formula
    std::vector<CFormulaSummary> formulae;  // by list index

    // Buckets are kept only where they save work: for more than two values
    // a bucket.
    bool HasBuckets() const { return nCount > 2 * kBuckets; }
    // The index of the first value of bucket b (b may be kBuckets).
    std::size_t BucketBegin(std::size_t b) const { return b * nCount / kBuckets; }
};

// Goes over every value of the series once, on several threads for many
// values.
CPreviewSummary SummariseValues(const CProject& project, const CValueSeries& series);
