#include "ui/preview/preview_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "generate/value_fit.h"

double PlotValue(double value, EPreviewView view, int nDataSize, bool bUnsigned) {
    if (view == EPreviewView::Computed) {
        return std::isfinite(value) ? value : std::numeric_limits<double>::quiet_NaN();
    }
    const std::optional<std::int64_t> written = WrittenValue(value, nDataSize, bUnsigned);
    return written ? static_cast<double>(*written) : std::numeric_limits<double>::quiet_NaN();
}

CPlotPoints BuildPlotPoints(const CValueSeries& series, std::size_t nFormula, int nDataSize,
                            EPreviewView view, bool bUnsigned, int nColumns) {
    CPlotPoints points;
    const std::vector<double>& values = series.columns.at(nFormula);
    const std::size_t nCount = values.size();
    const std::size_t nWidth = static_cast<std::size_t>(std::max(nColumns, 1));
    const auto x = [&series](std::size_t i) { return static_cast<double>(series.XAt(i)); };

    if (nCount <= 2 * nWidth) {
        points.line.reserve(static_cast<qsizetype>(nCount));
        for (std::size_t i = 0; i < nCount; ++i) {
            const double y = PlotValue(values[i], view, nDataSize, bUnsigned);
            if (!std::isnan(y)) {
                points.line.append(QPointF(x(i), y));
            }
            if (!ValueFits(values[i], nDataSize, bUnsigned) && !std::isnan(y)) {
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
        const std::size_t nBegin = c * nCount / nWidth;
        const std::size_t nEnd = (c + 1) * nCount / nWidth;
        double dMin = std::numeric_limits<double>::infinity();
        double dMax = -dMin;
        std::optional<QPointF> misfit;
        for (std::size_t i = nBegin; i < nEnd; ++i) {
            const double y = PlotValue(values[i], view, nDataSize, bUnsigned);
            if (std::isnan(y)) {
                continue;
            }
            dMin = std::min(dMin, y);
            dMax = std::max(dMax, y);
            if (!misfit && !ValueFits(values[i], nDataSize, bUnsigned)) {
                misfit = QPointF(x(i), y);
            }
        }
        if (dMin > dMax) {
            continue;  // nothing to draw in this column
        }
        const double dX = x((nBegin + nEnd - 1) / 2);
        const bool bUpward = c % 2 == 0;
        points.line.append(QPointF(dX, bUpward ? dMin : dMax));
        points.line.append(QPointF(dX, bUpward ? dMax : dMin));
        if (misfit) {
            points.misfits.append(*misfit);
        }
    }
    return points;
}

QColor FormulaColour(std::uint32_t nId) {
    // Distinct on a white ground and for the common colour blindnesses.
    static const QColor kPalette[] = {
        QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
        QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2),
        QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22), QColor(0x17, 0xbe, 0xcf),
    };
    constexpr std::uint32_t nColours = sizeof kPalette / sizeof kPalette[0];
    return kPalette[(nId == 0 ? 0 : nId - 1) % nColours];
}
