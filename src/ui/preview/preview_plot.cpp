/*
 * Turns one formula's column of values into the points of a curve, and picks the formula's colour.
 * BuildPlotPoints chooses the view once and hands over to a template compiled for it, which either
 * walks the values or, given a matching summary with buckets, merges those instead. Both ways
 * yield the same kind of envelope, a low and a high point for each pixel column, and skip a column
 * with nothing to draw. A short series walked value by value keeps its single points. Values that
 * do not fit the rule are collected apart from the line, at the height at which they are drawn.
 */
#include "ui/preview/preview_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "generate/value_fit.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The value drawn, by the view; a template so that each loop below is
// compiled for one view, without a branch per value.
template <EPreviewView kView>
double ValueToDraw(double value, const CSizeView& size) {
    // Infinities become NaN here, so the loops below have a single mark for "not drawn" to test.
    // In the written view an invalid size turns every value into NaN, and the whole curve is left
    // out.
    if constexpr (kView == EPreviewView::Computed) {
        return std::isfinite(value) ? value : kNaN;
    } else {
        return size.IsValid() ? static_cast<double>(size.Written(value)) : kNaN;
    }
}

template <EPreviewView kView>
CPlotPoints BuildPoints(const CValueSeries& series, const std::vector<double>& values,
                        const CSizeView& size, std::size_t nWidth) {
    CPlotPoints points;
    const std::size_t nCount = values.size();
    const auto x = [&series](std::size_t i) { return static_cast<double>(series.XAt(i)); };

    // An envelope takes two points a column, so up to that number the values themselves cost no
    // more to draw. With 800 columns, 1600 values are drawn one by one and 1601 become an
    // envelope.
    if (nCount <= 2 * nWidth) {
        points.line.reserve(static_cast<qsizetype>(nCount));
        for (std::size_t i = 0; i < nCount; ++i) {
            const double y = ValueToDraw<kView>(values[i], size);
            if (std::isnan(y)) {
                continue;
            }
            points.line.append(QPointF(x(i), y));
            // The fit is judged on the computed value, whichever view is drawn; only the height of
            // the mark follows the view.
            if (!size.Fits(values[i])) {
                points.misfits.append(QPointF(x(i), y));
            }
        }
        return points;
    }

    // One vertical stroke a column, from its smallest to its largest value;
    // alternating the direction makes the strokes one line without crossings.
    points.bEnvelope = true;
    points.line.reserve(static_cast<qsizetype>(2 * nWidth));
    for (std::size_t c = 0; c < nWidth; ++c) {
        // Each column ends where the next begins, so every value falls in exactly one. 10 values
        // over 3 columns give the ranges 0 to 3, 3 to 6 and 6 to 10, the end excluded. No range is
        // empty, since there are more than two values a column here.
        const std::size_t nBegin = c * nCount / nWidth;
        const std::size_t nEnd = (c + 1) * nCount / nWidth;
        // Starting from the infinities the wrong way round leaves dMin above dMax when no value of
        // the column can be drawn, which is the test after the loop.
        double dMin = std::numeric_limits<double>::infinity();
        double dMax = -dMin;
        // nEnd lies outside the column and so stands for "no misfit yet".
        std::size_t nMisfit = nEnd;
        for (std::size_t i = nBegin; i < nEnd; ++i) {
            const double y = ValueToDraw<kView>(values[i], size);
            // NaN fails both comparisons and changes neither.
            dMin = y < dMin ? y : dMin;
            dMax = y > dMax ? y : dMax;
            // Only the first misfit of the column is kept, and one that cannot be drawn is passed
            // over, as it has no height to be marked at.
            if (nMisfit == nEnd && !size.Fits(values[i]) && !std::isnan(y)) {
                nMisfit = i;
            }
        }
        if (dMin > dMax) {
            continue;  // nothing to draw in this column
        }
        // The stroke stands at the X of the column's middle value: for the range 6 to 10 that is
        // index 7.
        const double dX = x((nBegin + nEnd - 1) / 2);
        const bool bUpward = c % 2 == 0;
        points.line.append(QPointF(dX, bUpward ? dMin : dMax));
        points.line.append(QPointF(dX, bUpward ? dMax : dMin));
        if (nMisfit != nEnd) {
            points.misfits.append(QPointF(x(nMisfit), ValueToDraw<kView>(values[nMisfit], size)));
        }
    }
    return points;
}

// The same envelope from the buckets of the summary: each column takes the
// smallest and largest of its buckets and the first misfit among them.
template <EPreviewView kView>
CPlotPoints BuildPointsFromBuckets(const CValueSeries& series, const std::vector<double>& values,
                                   const CSizeView& size, const CPreviewSummary& summary,
                                   const std::vector<CPlotBucket>& buckets, std::size_t nWidth) {
    constexpr std::size_t nKind = kView == EPreviewView::Computed ? kPlotComputed : kPlotWritten;
    constexpr std::size_t nBuckets = CPreviewSummary::kBuckets;
    // More columns than buckets would leave some columns without a bucket, so the envelope has at
    // most one column a bucket.
    nWidth = std::min(nWidth, nBuckets);
    CPlotPoints points;
    points.bEnvelope = true;
    points.line.reserve(static_cast<qsizetype>(2 * nWidth));
    for (std::size_t c = 0; c < nWidth; ++c) {
        const std::size_t nFirstBucket = c * nBuckets / nWidth;
        const std::size_t nEndBucket = (c + 1) * nBuckets / nWidth;
        double dMin = std::numeric_limits<double>::infinity();
        double dMax = -dMin;
        std::size_t nMisfit = CPreviewSummary::kNone;
        for (std::size_t b = nFirstBucket; b < nEndBucket; ++b) {
            dMin = std::min(dMin, buckets[b].dMin[nKind]);
            dMax = std::max(dMax, buckets[b].dMax[nKind]);
            // Taking the minimum finds the earliest misfit only because kNone compares above any
            // real index.
            nMisfit = std::min(nMisfit, buckets[b].nFirstMisfit[nKind]);
        }
        if (dMin > dMax) {
            continue;  // nothing to draw in this column
        }
        const std::size_t nBegin = summary.BucketBegin(nFirstBucket);
        // For the last column nEndBucket equals kBuckets, so BucketBegin must also accept one past
        // the last bucket and give the end of the values there.
        const std::size_t nEnd = summary.BucketBegin(nEndBucket);
        const auto dX = static_cast<double>(series.XAt((nBegin + nEnd - 1) / 2));
        const bool bUpward = c % 2 == 0;
        points.line.append(QPointF(dX, bUpward ? dMin : dMax));
        points.line.append(QPointF(dX, bUpward ? dMax : dMin));
        if (nMisfit != CPreviewSummary::kNone) {
            // The only place where this path reads the values themselves: the buckets keep the
            // misfit's index, not its height.
            points.misfits.append(QPointF(static_cast<double>(series.XAt(nMisfit)),
                                          ValueToDraw<kView>(values[nMisfit], size)));
        }
    }
    return points;
}

}  // namespace

CPlotPoints BuildPlotPoints(const CValueSeries& series, std::size_t nFormula, const CSizeView& rule,
                            EPreviewView view, int nColumns, const CPreviewSummary* pSummary) {
    const std::vector<double>& values = series.columns.at(nFormula);
    // At least one column, since the width is a divisor in the loops above.
    const auto nWidth = static_cast<std::size_t>(std::max(nColumns, 1));
    // Buckets counted over another number of values would give wrong indexes into this column, so
    // such a summary is ignored and the values are walked.
    if (pSummary != nullptr && pSummary->HasBuckets() && pSummary->nCount == values.size()) {
        const std::vector<CPlotBucket>& buckets = pSummary->formulae.at(nFormula).buckets;
        if (view == EPreviewView::Written) {
            return BuildPointsFromBuckets<EPreviewView::Written>(series, values, rule, *pSummary,
                                                                 buckets, nWidth);
        }
        return BuildPointsFromBuckets<EPreviewView::Computed>(series, values, rule, *pSummary,
                                                              buckets, nWidth);
    }
    if (view == EPreviewView::Written) {
        return BuildPoints<EPreviewView::Written>(series, values, rule, nWidth);
    }
    return BuildPoints<EPreviewView::Computed>(series, values, rule, nWidth);
}

QColor FormulaColour(std::uint32_t nId) {
    // Distinct on a white ground and for the common colour blindnesses.
    static const QColor kPalette[] = {
        QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
        QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2),
        QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22), QColor(0x17, 0xbe, 0xcf),
    };
    constexpr std::uint32_t nColours = sizeof kPalette / sizeof kPalette[0];
    // Numbers from 1 take the colours in turn and start again after nine: 1 and 10 share the
    // first. 0 gets the first too, as subtracting 1 from it would wrap round to a huge number.
    return kPalette[(nId == 0 ? 0 : nId - 1) % nColours];
}
