#include "ui/preview/preview_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGraphicsLineItem>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

#include "format/format_table.h"
#include "format/raw_values.h"
#include "generate/value_fit.h"
#include "model/text.h"
#include "ui/framework/qt_bytes.h"

namespace {

// The number of the formula whose box it is, on each box of an excluded
// formula.
constexpr const char* kFormulaIdProperty = "serivoxFormulaId";

// The caption and the first lines of a report, on one line: a calculation
// error up to its "X = " line (the values of the lower formulae left out),
// a file error without the output file line that the run adds to it.
std::string SummariseNotice(const CNotice& notice) {
    std::vector<std::string> lines;
    std::size_t nBegin = 0;
    while (nBegin <= notice.strText.size()) {
        const std::size_t nEnd = std::min(notice.strText.find('\n', nBegin), notice.strText.size());
        lines.push_back(notice.strText.substr(nBegin, nEnd - nBegin));
        nBegin = nEnd + 1;
    }
    if (notice.strCaption == kFileErrorCaption && lines.size() > 1) {
        lines.pop_back();
    }
    std::string text = notice.strCaption;
    for (const std::string& line : lines) {
        if (!line.empty()) {
            text += "  " + line;
        }
        if (line.rfind("X = ", 0) == 0) {
            break;
        }
    }
    return text;
}

// The smallest of 1, 2, 2.5 and 5 times a power of ten that divides the span
// into at most nTicks parts.
double RoundInterval(double dSpan, int nTicks) {
    const double dRough = dSpan / nTicks;
    const double dMagnitude = std::pow(10.0, std::floor(std::log10(dRough)));
    for (const double dFactor : {1.0, 2.0, 2.5, 5.0}) {
        if (dFactor * dMagnitude >= dRough) {
            return dFactor * dMagnitude;
        }
    }
    return 10 * dMagnitude;
}

}  // namespace

CPreviewWindow::CPreviewWindow(IProfile& profile, IFileDialogs& fileDialogs,
                               CProjectDocument& document, CSnapshot snapshot, QWidget* pParent)
    : QWidget(pParent, Qt::Window),
      m_profile(profile),
      m_fileDialogs(fileDialogs),
      m_document(document),
      m_snapshot(std::move(snapshot)) {
    setWindowTitle(QStringLiteral("Preview - Serivox"));
    BuildLayout();
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &CPreviewWindow::UpdateNow);
    m_redraw.setSingleShot(true);
    m_redraw.setInterval(30);
    connect(&m_redraw, &QTimer::timeout, this, &CPreviewWindow::Redraw);
    connect(&m_evaluator, &CPreviewEvaluator::Finished, this, &CPreviewWindow::OnFinished);
    connect(&m_evaluator, &CPreviewEvaluator::Progress, this, &CPreviewWindow::OnProgress);
    // The boxes follow the current formula's settings however they change.
    connect(&m_document, &CProjectDocument::FormulaChanged, this,
            &CPreviewWindow::ShowCurrentSettings);
    connect(&m_document, &CProjectDocument::CurrentChanged, this,
            &CPreviewWindow::ShowCurrentSettings);
    connect(&m_document, &CProjectDocument::ListChanged, this,
            &CPreviewWindow::ShowCurrentSettings);
    connect(&m_document, &CProjectDocument::ProjectReplaced, this,
            &CPreviewWindow::ShowCurrentSettings);
    ShowCurrentSettings();

    RestoreGeometry();
}

CPreviewWindow::~CPreviewWindow() {
    SaveGeometry();
}

void CPreviewWindow::BuildLayout() {
    // The controls wrap onto a second row when the window is narrow.
    auto* pTop = new CFlowLayout;
    pTop->setContentsMargins(0, 0, 0, 0);
    auto* pViewLabel = new QLabel(QStringLiteral("&View:"));
    m_pView = new QComboBox;
    m_pView->addItem(QStringLiteral("Computed"));
    m_pView->addItem(QStringLiteral("As written"));
    m_pView->setToolTip(
        QStringLiteral("Computed: the value each formula gives. As written: the integer that the "
                       "files hold for it, by the formula's own settings (signedness, bits, "
                       "overflow and rounding)."));
    m_pView->setAccessibleName(QStringLiteral("View"));
    pViewLabel->setBuddy(m_pView);
    m_pUnsigned = new QCheckBox(QStringLiteral("&Unsigned"));
    m_pSaveImage = new QPushButton(QStringLiteral("Save &image..."));
    m_pCopyValues = new QPushButton(QStringLiteral("&Copy values"));
    m_pExportFormat = new QComboBox;
    m_pExportFormat->setAccessibleName(QStringLiteral("Export format"));
    m_pExportFormat->setToolTip(QStringLiteral("The format that Export... writes"));
    for (const CFormatRow* pFormat : ExportFormats()) {
        m_pExportFormat->addItem(QString::fromStdString(std::string(pFormat->caption)));
    }
    m_pExport = new QPushButton(QStringLiteral("E&xport..."));
    m_pExport->setToolTip(QStringLiteral("Writes the values in the format chosen beside"));
    m_pSaturate = new QCheckBox(QStringLiteral("&Saturate instead of wrap"));
    // The two boxes of the current formula's settings side by side.
    for (QWidget* pWidget :
         std::initializer_list<QWidget*>{pViewLabel, m_pView, m_pUnsigned, m_pSaturate,
                                         m_pSaveImage, m_pCopyValues, m_pExportFormat, m_pExport}) {
        pTop->addWidget(pWidget);
    }

    m_pExcludedRow = new QWidget;
    m_pExcludedLayout = new CFlowLayout(m_pExcludedRow);
    m_pExcludedLayout->setContentsMargins(0, 0, 0, 0);
    m_pExcludedRow->hide();

    m_pChart = new QChart;
    m_pChart->legend()->setAlignment(Qt::AlignTop);
    m_pChart->setMargins(QMargins(4, 4, 4, 4));
    m_pAxisX = new QValueAxis;
    m_pAxisY = new QValueAxis;
    m_pAxisX->setLabelFormat(QStringLiteral("%.0f"));
    m_pAxisX->setTickAnchor(0);
    m_pAxisY->setLabelFormat(QStringLiteral("%g"));
    m_pChart->addAxis(m_pAxisX, Qt::AlignBottom);
    m_pChart->addAxis(m_pAxisY, Qt::AlignLeft);
    m_pAxisX->setVisible(false);
    m_pAxisY->setVisible(false);
    m_pChartView = new CPreviewChartView(m_pChart);
    // Small enough that the window, its buttons wrapped onto a second row,
    // fits below the main window's formula field on a small screen, and tall
    // enough for three labels of the value axis.
    m_pChartView->setMinimumSize(240, 115);
    m_pChartView->setAccessibleName(QStringLiteral("Plot"));
    m_pReadoutMark = new QGraphicsLineItem(m_pChart);
    m_pReadoutMark->setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DashLine));
    m_pReadoutMark->setZValue(10);
    m_pReadoutMark->hide();

    // None of the lines below the plot widens the window: the fit lines
    // and the status wrap, the readout keeps to two lines, and what does not
    // fit is cut with an ellipsis and shown whole when hovered.
    m_pFitLine = new CBoundedText(kMaxFitLines, false);
    m_pFitLine->setAccessibleName(QStringLiteral("Fit of the values"));
    m_pAccuracyLine = new CBoundedText(1, false);
    m_pAccuracyLine->setAccessibleName(QStringLiteral("Accuracy of the written integers"));
    m_pAccuracyLine->setToolTip(
        QStringLiteral("How far the current formula's written integers lie from its computed "
                       "values, in units of the last bit (LSB), and whether they keep their "
                       "order"));
    m_pAccuracyLine->hide();
    m_pReadout = new CBoundedText(2, true);
    m_pReadout->setText(QString::fromLatin1(kReadoutHint));
    m_pStatus = new CBoundedText(2, false);
    auto* pStatusBar = new QStatusBar;
    pStatusBar->setSizeGripEnabled(true);
    pStatusBar->addWidget(m_pStatus, 1);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pTop);
    pLayout->addWidget(m_pExcludedRow);
    pLayout->addWidget(m_pChartView, 1);
    // The accuracy line directly under the fit lines, as one more of them.
    auto* pFit = new QVBoxLayout;
    pFit->setSpacing(0);
    pFit->addWidget(m_pFitLine);
    pFit->addWidget(m_pAccuracyLine);
    pLayout->addLayout(pFit);
    pLayout->addWidget(m_pReadout);
    pLayout->addWidget(pStatusBar);

    connect(m_pView, &QComboBox::currentIndexChanged, this, [this] { Redraw(); });
    // Only a user's click changes the formula; the boxes set from the
    // document push nothing.
    connect(m_pUnsigned, &QCheckBox::clicked, this, &CPreviewWindow::OnUnsignedClicked);
    connect(m_pSaturate, &QCheckBox::clicked, this, &CPreviewWindow::OnSaturateClicked);
    connect(m_pSaveImage, &QPushButton::clicked, this, &CPreviewWindow::OnSaveImage);
    connect(m_pCopyValues, &QPushButton::clicked, this, &CPreviewWindow::OnCopyValues);
    connect(m_pExport, &QPushButton::clicked, this, &CPreviewWindow::OnExport);
    SelectExportFormat(FindExportFormat("c"));
    connect(m_pChartView, &CPreviewChartView::Hovered, this,
            [this](QPointF value) { ShowReadoutAt(value.x()); });
    connect(m_pChartView, &CPreviewChartView::ReadoutKey, this, &CPreviewWindow::MoveReadout);
    connect(m_pChart, &QChart::plotAreaChanged, this, [this] { UpdateReadoutMark(); });
}

// ---------------------------------------------------------------------------
// Updates

void CPreviewWindow::ScheduleUpdate() {
    m_debounce.start();
}

void CPreviewWindow::UpdateNow() {
    m_debounce.stop();
    m_nRequested = m_evaluator.Evaluate(m_snapshot());
}

bool CPreviewWindow::IsUpToDate() const {
    return !m_debounce.isActive() && m_nRequested != 0 && m_nShown == m_nRequested;
}

void CPreviewWindow::OnProgress(const QString& strText) {
    if (m_nShown != m_nRequested) {
        SetStatus("Computing... " + strText.toStdString());
    }
}

void CPreviewWindow::OnFinished(std::shared_ptr<const CPreviewResult> pResult) {
    m_pResult = std::move(pResult);
    m_nShown = m_pResult->nSerial;
    RebuildExcludedBoxes();
    // The accuracy first: it decides how many lines the fit may take.
    UpdateAccuracyLine();
    UpdateFitLine();
    Redraw();
    UpdateReadout();
    ShowResultStatus();
    emit Updated();
}

void CPreviewWindow::ShowResultStatus() {
    const CCollectResult& collected = m_pResult->collected;
    if (collected.bTooMany) {
        SetStatus("The range gives " + std::to_string(collected.nValuesNeeded) +
                  " values (X times formulae); the preview holds at most " +
                  std::to_string(CPreviewEvaluator::kMaxValues) + ". Narrow the range to see it.");
    } else if (collected.notice) {
        SetStatus(SummariseNotice(*collected.notice));
    } else {
        const CValueSeries& series = collected.series;
        const std::size_t nCount = series.GetCount();
        SetStatus(std::to_string(nCount) + (nCount == 1 ? " X" : " values of X") + ", from " +
                  std::to_string(series.XAt(0)) + " to " + std::to_string(series.XAt(nCount - 1)) +
                  " in steps of " + std::to_string(series.nStep));
    }
    m_pStatus->setToolTip(
        collected.notice ? ShownText(collected.notice->strText, EShownLines::Several) : QString());
}

void CPreviewWindow::SetStatus(const std::string& strText) {
    m_pStatus->setText(ShownText(strText, EShownLines::Several));
}

std::string CPreviewWindow::GetStatusText() const {
    return m_pStatus->text().toStdString();
}

std::string CPreviewWindow::GetFitText() const {
    return m_pFitLine->text().toStdString();
}

std::string CPreviewWindow::GetReadoutText() const {
    return m_pReadout->text().toStdString();
}

// ---------------------------------------------------------------------------
// What is shown

bool CPreviewWindow::IsShown(const CFormula& formula) const {
    return formula.m_bIncluded || m_shownExcluded.contains(formula.m_nId);
}

// "As written" shows what the files hold: each formula's integers by its
// own settings.
EPreviewView CPreviewWindow::GetView() const {
    return m_pView->currentIndex() == 1 ? EPreviewView::Written : EPreviewView::Computed;
}

void CPreviewWindow::SetView(EPreviewView view) {
    m_pView->setCurrentIndex(view == EPreviewView::Computed ? 0 : 1);
}

void CPreviewWindow::ShowExcluded(std::uint32_t nId, bool bShow) {
    if (bShow) {
        m_shownExcluded.insert(nId);
    } else {
        m_shownExcluded.erase(nId);
    }
    RebuildExcludedBoxes();
    // The accuracy first: it decides how many lines the fit may take.
    UpdateAccuracyLine();
    UpdateFitLine();
    Redraw();
    UpdateReadout();
}

// One check box for each formula that is not included.
void CPreviewWindow::RebuildExcludedBoxes() {
    // The box that has the focus gives it to its successor for the same
    // formula, so that the keyboard keeps its place.
    std::optional<std::uint32_t> focused;
    while (QLayoutItem* pItem = m_pExcludedLayout->takeAt(0)) {
        if (pItem->widget() && pItem->widget() == focusWidget()) {
            focused = pItem->widget()->property(kFormulaIdProperty).value<std::uint32_t>();
        }
        delete pItem->widget();
        delete pItem;
    }
    bool bAny = false;
    QCheckBox* pFocus = nullptr;
    for (const auto& pFormula : m_pResult->project.m_formulas) {
        if (pFormula->m_bIncluded) {
            continue;
        }
        bAny = true;
        auto* pBox = new QCheckBox(ShownText(pFormula->m_strName + " (not included)"));
        pBox->setChecked(m_shownExcluded.contains(pFormula->m_nId));
        const std::uint32_t nId = pFormula->m_nId;
        pBox->setProperty(kFormulaIdProperty, QVariant::fromValue(nId));
        connect(pBox, &QCheckBox::toggled, this, [this, nId](bool bOn) {
            // Changed after the signal returns: the box itself is rebuilt.
            QTimer::singleShot(0, this, [this, nId, bOn] { ShowExcluded(nId, bOn); });
        });
        m_pExcludedLayout->addWidget(pBox);
        if (focused == nId) {
            pFocus = pBox;
        }
    }
    m_pExcludedRow->setVisible(bAny);
    if (pFocus) {
        pFocus->show();  // the layout would show it later, and a hidden box takes no focus
        pFocus->setFocus(Qt::OtherFocusReason);
    }
}

// "Formula_1: 3 of 256 values do not fit a byte; first at X = 64", one line
// for each shown formula.
void CPreviewWindow::UpdateFitLine() {
    if (!m_pResult || m_pResult->collected.series.GetCount() == 0) {
        m_pFitLine->clear();
        UpdatePlotDescription();
        return;
    }
    QStringList lines;
    for (std::size_t i = 0; i < m_pResult->project.m_formulas.size(); ++i) {
        const CFormula& formula = *m_pResult->project.m_formulas[i];
        if (!IsShown(formula)) {
            continue;
        }
        const CFitTally& tally = m_pResult->summary.formulae.at(i).fit;
        lines.append(ShownText(DescribeFit(formula.m_strName, tally)));
    }
    m_pFitLine->setText(lines.join(QLatin1Char('\n')));
    UpdatePlotDescription();
}

void CPreviewWindow::resizeEvent(QResizeEvent* pEvent) {
    QWidget::resizeEvent(pEvent);
    if (isVisible()) {
        // Once the window system has placed the window.
        QTimer::singleShot(0, this, &CPreviewWindow::KeepInsideScreen);
    }
    if (m_pResult) {
        m_redraw.start();
    }
}

void CPreviewWindow::Redraw() {
    m_redraw.stop();
    m_pChart->removeAllSeries();
    m_pReadoutMark->hide();
    // The axes stay and are set anew: an axis put in the place of another
    // keeps the old one's labels on the screen until the chart is laid out
    // again.
    QValueAxis* const pX = m_pAxisX;
    QValueAxis* const pY = m_pAxisY;
    pX->setVisible(false);
    pY->setVisible(false);
    if (!m_pResult) {
        return;
    }
    const CValueSeries& series = m_pResult->collected.series;
    const std::uint64_t nRange = CountRangeX(m_pResult->settings);
    if (nRange == 0 || m_pResult->collected.bTooMany) {
        return;  // a refused range: an empty plot
    }
    pX->setVisible(true);
    pY->setVisible(true);

    const int nColumns = std::max(200, static_cast<int>(m_pChart->plotArea().width()));
    const EPreviewView view = GetView();
    double dMin = std::numeric_limits<double>::infinity();
    double dMax = -dMin;
    for (std::size_t i = 0; i < m_pResult->project.m_formulas.size(); ++i) {
        const CFormula& formula = *m_pResult->project.m_formulas[i];
        if (!IsShown(formula) || series.GetCount() == 0) {
            continue;
        }
        const CPlotPoints points = BuildPlotPoints(series, i, CValueRule{}.ViewOf(formula), view,
                                                   nColumns, &m_pResult->summary);
        for (const QPointF& point : points.line) {
            dMin = std::min(dMin, point.y());
            dMax = std::max(dMax, point.y());
        }
        auto* pLine = new QLineSeries;
        pLine->setName(ShownText(formula.m_strName));
        pLine->setPen(QPen(FormulaColour(formula.m_nId), points.bEnvelope ? 1.0 : 1.6));
        pLine->replace(points.line);
        m_pChart->addSeries(pLine);
        pLine->attachAxis(pX);
        pLine->attachAxis(pY);
        if (!points.misfits.isEmpty()) {
            auto* pMarks = new QScatterSeries;
            pMarks->setName(ShownText(formula.m_strName + " (does not fit)"));
            pMarks->setMarkerShape(QScatterSeries::MarkerShapeCircle);
            pMarks->setMarkerSize(7);
            pMarks->setBrush(Qt::NoBrush);
            pMarks->setPen(QPen(QColor(0xd6, 0x27, 0x28), 1.5));
            pMarks->replace(points.misfits);
            m_pChart->addSeries(pMarks);
            pMarks->attachAxis(pX);
            pMarks->attachAxis(pY);
            for (QLegendMarker* pMarker : m_pChart->legend()->markers(pMarks)) {
                pMarker->setVisible(false);
            }
        }
    }

    // X over the whole range, in the direction the run goes.
    const double dFirst = series.nStart;
    const double dLast = static_cast<double>(series.nStart) +
                         static_cast<double>(nRange - 1) * static_cast<double>(series.nStep);
    // Fixed ticks while the range changes: with the interval of the range
    // before, a far larger range would get a tick every few X.
    pX->setTickType(QValueAxis::TicksFixed);
    pX->setRange(std::min(dFirst, dLast), std::max(dFirst, dLast) + (nRange == 1 ? 1 : 0));
    pX->setReverse(series.nStep < 0);
    if (dMin > dMax) {
        dMin = -1;
        dMax = 1;
    } else if (dMin == dMax) {
        dMin -= 1;
        dMax += 1;
    } else {
        // A little room above and below, so that the rings of the highest
        // and lowest values are drawn whole.
        const double dMargin = (dMax - dMin) / 200;
        dMin -= dMargin;
        dMax += dMargin;
    }
    // Ticks at round values, about one for every 90 pixels across and 30
    // up; the values' axis ends at ticks.
    const int nRows = std::max(100, static_cast<int>(m_pChart->plotArea().height()));
    const double dYInterval = RoundInterval(dMax - dMin, std::max(2, nRows / 30));
    const double dLow = std::floor(dMin / dYInterval) * dYInterval;
    const double dHigh = std::ceil(dMax / dYInterval) * dYInterval;
    pY->setRange(dLow, dHigh);
    pY->setTickCount(static_cast<int>(std::lround((dHigh - dLow) / dYInterval)) + 1);
    const double dSpan = std::max(1.0, std::abs(dLast - dFirst));
    pX->setTickInterval(
        std::max(1.0, std::round(RoundInterval(dSpan, std::max(2, nColumns / 90)))));
    pX->setTickType(QValueAxis::TicksDynamic);
    UpdateReadoutMark();
}
