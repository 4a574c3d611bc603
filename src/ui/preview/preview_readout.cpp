// The Preview window's readout: the values at the X pointed at with the
// mouse or moved to with the keys, the line that marks that X on the plot,
// and what screen readers are told of the plot.
#include <QGraphicsLineItem>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "format/hex_digits.h"
#include "format/raw_values.h"
#include "generate/value_fit.h"
#include "model/text.h"
#include "ui/framework/qt_bytes.h"
#include "ui/preview/preview_window.h"

namespace {

// The bytes the raw format writes for value by rule, in file order.
std::string FormatHexBytes(double value, const CSizeView& rule, int nByteOrder) {
    // Room for an integer of up to 32 bits; only the nCount bytes that were written are shown,
    // with a space between them.
    unsigned char bytes[4];
    const int nCount = WriteRawValue(bytes, value, rule, nByteOrder);
    std::string text;
    for (int i = 0; i < nCount; ++i) {
        if (i > 0) {
            text += ' ';
        }
        char digits[2];
        WriteHexDigits(digits, bytes[i], 2);
        text.append(digits, 2);
    }
    return text;
}

}  // namespace

// Gives the index of the value nearest to the X pointed at. The callers must have made sure that
// there is an X, a result and at least one value: with a count of 0 the last index would wrap
// round.
std::size_t CPreviewWindow::ReadoutIndex() const {
    const CValueSeries& series = m_pResult->collected.series;
    // With a start of 10 and a step of 5, pointing at 23 gives 2.6 and so index 3. The clamp comes
    // before the cast, because a negative double has no defined value as an unsigned integer.
    const double dIndex = std::round((*m_readoutX - series.nStart) / series.nStep);
    const auto nLast = static_cast<double>(series.GetCount() - 1);
    return static_cast<std::size_t>(std::clamp(dIndex, 0.0, nLast));
}

void CPreviewWindow::ShowReadoutAt(double x) {
    // The X is kept as pointed at, not as an index, so that UpdateReadout can find the nearest
    // value again when a new result has another start, step or count.
    m_readoutX = x;
    UpdateReadout();
}

// The readout at the X last pointed at, for the values and the view shown
// now.
void CPreviewWindow::UpdateReadout() {
    // Without values the hint takes the place of the readout; the mark and the description are
    // still updated, or they would go on showing the old X.
    if (!m_readoutX || !m_pResult || m_pResult->collected.series.GetCount() == 0) {
        m_pReadout->setText(QString::fromLatin1(kReadoutHint));
        m_pReadout->SetWholeText(QString());
        UpdateReadoutMark();
        UpdatePlotDescription();
        return;
    }
    const CValueSeries& series = m_pResult->collected.series;
    const std::size_t nIndex = ReadoutIndex();
    std::string strX = "X = " + std::to_string(series.XAt(nIndex));
    // On one line, and for hovering one formula a line.
    std::string text = strX;
    std::string whole = strX;
    for (std::size_t i = 0; i < m_pResult->project.m_formulas.size(); ++i) {
        const CFormula& formula = *m_pResult->project.m_formulas[i];
        if (!IsShown(formula)) {
            continue;
        }
        // The columns of the series run parallel to the project's formulas, so i must count the
        // hidden formulas too.
        const double value = series.columns[i][nIndex];
        // By the formula's own settings, as the files hold it.
        const CSizeView rule = CValueRule{}.ViewOf(formula);
        std::string item = formula.m_strName + ": " + FormatShortest(value) + " computed, ";
        // A rule without a valid size has no integer to show, and the item then says "nothing
        // written".
        item += rule.IsValid() ? std::to_string(rule.Written(value)) : std::string("nothing");
        item += " written (" + FormatHexBytes(value, rule, formula.m_nByteOrder) + ")";
        if (!rule.Fits(value)) {
            item += ", does not fit";
        }
        text += "    " + item;
        whole += "\n" + item;
    }
    m_pReadout->setText(ShownText(text, EShownLines::Several));
    m_pReadout->SetWholeText(ShownText(whole, EShownLines::Several));
    UpdateReadoutMark();
    // Comes after SetWholeText, because the description copies that text.
    UpdatePlotDescription();
}

void CPreviewWindow::MoveReadout(int nKey) {
    if (!m_pResult || m_pResult->collected.series.GetCount() == 0) {
        return;
    }
    const CValueSeries& series = m_pResult->collected.series;
    // Signed, so that a step left from index 0 gives -1 for the clamp below to bring back, where
    // an unsigned index would wrap.
    const auto nCount = static_cast<std::int64_t>(series.GetCount());
    std::int64_t nIndex = 0;
    if (!m_readoutX) {
        // The first key only brings the readout up: End at the last value, any other key at the
        // first.
        nIndex = nKey == Qt::Key_End ? nCount - 1 : 0;
    } else {
        nIndex = static_cast<std::int64_t>(ReadoutIndex());
        // A page is a tenth of the values but at least one: 1000 values give 100, and 5 give 1
        // where the plain division would give 0 and the key would do nothing.
        const std::int64_t nPage = std::max<std::int64_t>(1, nCount / 10);
        switch (nKey) {
            case Qt::Key_Left:
                --nIndex;
                break;
            case Qt::Key_Right:
                ++nIndex;
                break;
            case Qt::Key_PageUp:
                nIndex -= nPage;
                break;
            case Qt::Key_PageDown:
                nIndex += nPage;
                break;
            case Qt::Key_Home:
                nIndex = 0;
                break;
            case Qt::Key_End:
                nIndex = nCount - 1;
                break;
            default:
                return;
        }
    }
    nIndex = std::clamp<std::int64_t>(nIndex, 0, nCount - 1);
    // Passed on as an X, the same way as one pointed at; ReadoutIndex rounds it back to this
    // index.
    ShowReadoutAt(static_cast<double>(series.XAt(static_cast<std::size_t>(nIndex))));
}

void CPreviewWindow::UpdateReadoutMark() {
    const QList<QAbstractSeries*> shown = m_pChart->series();
    // The mark is placed through a series and the Y axis, so it is hidden when the chart has no
    // series or the axis is not shown.
    if (!m_readoutX || !m_pResult || shown.isEmpty() || !m_pAxisY->isVisible()) {
        m_pReadoutMark->hide();
        return;
    }
    // The X of the nearest value, not the one pointed at, so the line stands where the values in
    // the readout belong.
    const auto x = static_cast<double>(m_pResult->collected.series.XAt(ReadoutIndex()));
    const QPointF top = m_pChart->mapToPosition(QPointF(x, m_pAxisY->max()), shown.front());
    const QPointF bottom = m_pChart->mapToPosition(QPointF(x, m_pAxisY->min()), shown.front());
    // The line is held in chart positions, not values, so it has to be set again whenever the
    // axes' ranges or the plot's size change.
    m_pReadoutMark->setLine(QLineF(top, bottom));
    m_pReadoutMark->show();
}

// Joins the texts already on show, so it has to run after any of them changes: the readout with
// one formula a line, the fit line, and the accuracy line when it has text.
void CPreviewWindow::UpdatePlotDescription() {
    QString description;
    if (m_readoutX) {
        description = m_pReadout->WholeText() + QLatin1Char('\n');
    }
    description += m_pFitLine->text();
    if (!m_pAccuracyLine->text().isEmpty()) {
        description += QLatin1Char('\n') + m_pAccuracyLine->text();
    }
    m_pChartView->setAccessibleDescription(description);
}
