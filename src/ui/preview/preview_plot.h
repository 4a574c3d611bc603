// The points the preview draws for one formula: every value while there are
// few enough, and otherwise the smallest and the largest value of each pixel
// column, so that ten million X cost as much to draw as a few thousand.
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <cstddef>
#include <cstdint>

#include "generate/value_series.h"
#include "ui/preview/preview_summary.h"

enum class EPreviewView {
    Computed,  // the double the formula gives
    Written,   // the integer the file holds for it, by the formula's rule
};

struct CPlotPoints {
    QList<QPointF> line;     // the curve, or the envelope as a zigzag
    QList<QPointF> misfits;  // values that do not fit, at most one a column
    bool bEnvelope = false;
};

// Points for column nFormula of the series over nColumns pixel columns: the
// value itself or the integer that the file holds for it by rule (the
// formula's own, with its width, signedness, overflow and rounding); the
// values that do not fit rule are marked.
// Values that cannot be drawn (NaN, infinities, a data size code that names
// no size in the written view) leave a gap. With the summary of the series,
// an envelope of many values is built from its buckets, without going over
// the values.
CPlotPoints BuildPlotPoints(const CValueSeries& series, std::size_t nFormula, const CSizeView& rule,
                            EPreviewView view, int nColumns,
                            const CPreviewSummary* pSummary = nullptr);

// The colour of a formula, by its number, so that it keeps it while the
// project is edited.
QColor FormulaColour(std::uint32_t nId);
