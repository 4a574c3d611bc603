/*
 * Reports mouse and keys of a chart as signals, draws text cut to a number of lines, and wraps a
 * row of items. The text widget takes its painted lines, its height (unless fixed) and the
 * decision to show a tip from LayOut, which runs anew each time, so no stored lines can go stale
 * when text, font or width change. The flow layout likewise measures and places through Arrange
 * alone, so the height it reports for a width is the height its rows then take.
 */
#include "ui/preview/preview_widgets.h"

#include "ui/framework/controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace {

// Screen readers are told the plot is a chart, with the name and the
// description the window gives it.
QAccessibleInterface* ChartViewAccessibleFactory(const QString& strClass, QObject* pObject) {
    // Qt may ask a factory about any class; a null answer leaves the object to other factories.
    if (strClass == QLatin1String(CPreviewChartView::staticMetaObject.className())) {
        if (auto* pView = qobject_cast<CPreviewChartView*>(pObject)) {
            return new QAccessibleWidget(pView, QAccessible::Chart);
        }
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------

CPreviewChartView::CPreviewChartView(QChart* pChart, QWidget* pParent)
    : QChartView(pChart, pParent) {
    // Run once, by the first view made; further views would otherwise install the same factory
    // again.
    static const bool bFactoryInstalled = [] {
        QAccessible::installFactory(&ChartViewAccessibleFactory);
        return true;
    }();
    (void)bFactoryInstalled;
    // Without tracking, move events would come only while a button is held down.
    setMouseTracking(true);
    setRenderHint(QPainter::Antialiasing);
    setFocusPolicy(Qt::StrongFocus);
}

void CPreviewChartView::mouseMoveEvent(QMouseEvent* pEvent) {
    // mapToValue without a series argument converts by the chart's first series, so an empty chart
    // has no value to report.
    if (!chart()->series().isEmpty()) {
        const QPointF scene = mapToScene(pEvent->position().toPoint());
        emit Hovered(chart()->mapToValue(chart()->mapFromScene(scene)));
    }
    QChartView::mouseMoveEvent(pEvent);
}

void CPreviewChartView::keyPressEvent(QKeyEvent* pEvent) {
    switch (pEvent->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // With any modifier held the key goes on to the base class and no signal is sent.
            if (pEvent->modifiers() == Qt::NoModifier) {
                emit ReadoutKey(pEvent->key());
                pEvent->accept();
                return;
            }
            break;
        default:
            break;
    }
    QChartView::keyPressEvent(pEvent);
}

void CPreviewChartView::focusInEvent(QFocusEvent* pEvent) {
    chart()->setBackgroundPen(QPen(palette().color(QPalette::Highlight), 2));
    QChartView::focusInEvent(pEvent);
}

void CPreviewChartView::focusOutEvent(QFocusEvent* pEvent) {
    chart()->setBackgroundPen(Qt::NoPen);
    QChartView::focusOutEvent(pEvent);
}

// ---------------------------------------------------------------------------

CBoundedText::CBoundedText(int nMaxLines, bool bFixedHeight, QWidget* pParent)
    : QLabel(pParent), m_nMaxLines(std::max(1, nMaxLines)), m_bFixedHeight(bFixedHeight) {
    // Keeps text that looks like markup from being read as rich text.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Ignored makes the layout disregard the hinted width, so long text cannot widen the window.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setHeightForWidth(!bFixedHeight);
    setSizePolicy(policy);
}

void CBoundedText::SetMaxLines(int nMaxLines) {
    nMaxLines = std::max(1, nMaxLines);
    if (nMaxLines != m_nMaxLines) {
        m_nMaxLines = nMaxLines;
        // The parent layout has to ask for the height again, as the limit enters into it; update
        // alone would only repaint.
        updateGeometry();
        update();
    }
}

int CBoundedText::TextWidth() const {
    return std::max(1, contentsRect().width() - 2 * margin());
}

int CBoundedText::HeightFor(int nLines) const {
    const QMargins margins = contentsMargins();
    return nLines * fontMetrics().lineSpacing() + margins.top() + margins.bottom() + 2 * margin();
}

// Wraps each paragraph by itself and stops at the last line there is room for. With room for two,
// "a\nb\nc" gives "a" and "b" with an ellipsis, and bCut set. With exactly as many lines as there
// is room for, nothing is cut.
CBoundedText::CLines CBoundedText::LayOut(int nWidth) const {
    CLines out;
    const QFontMetrics metrics = fontMetrics();
    const QStringList paragraphs = text().split(QLatin1Char('\n'));
    QTextOption option;
    // A long word, such as a formula without blanks, breaks anywhere.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString& paragraph = paragraphs[p];
        QTextLayout layout(paragraph, font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text the line takes, so it must be set before textStart
            // and textLength are used below.
            line.setLineWidth(nWidth);
            const bool bLastRoom = out.lines.size() + 1 == m_nMaxLines;
            const bool bMoreAfter = line.textStart() + line.textLength() < paragraph.size() ||
                                    p + 1 < paragraphs.size();
            if (bLastRoom && bMoreAfter) {
                // The rest of the text on this one line, cut with an ellipsis.
                const QString rest = paragraph.mid(line.textStart());
                QString shown = metrics.elidedText(rest, Qt::ElideRight, nWidth);
                if (shown == rest) {  // this paragraph ends here, another follows
                    // The paragraph fitted whole, so eliding left no sign of what follows. The
                    // added ellipsis is that sign, and the second eliding keeps the longer text
                    // within the width.
                    shown = metrics.elidedText(rest + QStringLiteral(" \u2026"), Qt::ElideRight,
                                               nWidth);
                }
                out.lines.append(shown);
                out.bCut = true;
                layout.endLayout();
                return out;
            }
            out.lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    return out;
}

QStringList CBoundedText::DrawnLines() const {
    // LayOut would give one empty line for empty text; here nothing is drawn, though
    // heightForWidth still reserves one line.
    return text().isEmpty() ? QStringList() : LayOut(TextWidth()).lines;
}

bool CBoundedText::IsCut() const {
    return !text().isEmpty() && LayOut(TextWidth()).bCut;
}

int CBoundedText::heightForWidth(int nWidth) const {
    if (m_bFixedHeight) {
        return HeightFor(m_nMaxLines);
    }
    const QMargins margins = contentsMargins();
    // Takes off the same margins as TextWidth, so that the lines counted here are those drawn at
    // this width.
    const int nText = std::max(1, nWidth - margins.left() - margins.right() - 2 * margin());
    const auto nLines = text().isEmpty() ? 1 : LayOut(nText).lines.size();
    return HeightFor(static_cast<int>(std::max<qsizetype>(1, nLines)));
}

QSize CBoundedText::sizeHint() const {
    // Narrow: the window gives the width, the text never asks for more.
    const int nWidth = 20 * fontMetrics().averageCharWidth();
    return {nWidth, m_bFixedHeight ? HeightFor(m_nMaxLines) : heightForWidth(width())};
}

QSize CBoundedText::minimumSizeHint() const {
    return {4 * fontMetrics().averageCharWidth(), sizeHint().height()};
}

void CBoundedText::paintEvent(QPaintEvent* pEvent) {
    // Calls QFrame and not QLabel, which would paint the uncut text beneath these lines.
    QFrame::paintEvent(pEvent);
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QRect rect = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int nSpacing = fontMetrics().lineSpacing();
    int y = rect.top();
    for (const QString& line : DrawnLines()) {
        painter.drawText(QRect(rect.left(), y, rect.width(), nSpacing),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += nSpacing;
    }
}

bool CBoundedText::event(QEvent* pEvent) {
    // The type is tested first, so that the text is laid out for tooltip events alone. When no tip
    // of cut text is shown, QLabel handles the event and can show the ordinary tooltip.
    if (pEvent->type() == QEvent::ToolTip && ShowTipOfCutText(pEvent, this, IsCut(), WholeText())) {
        return true;
    }
    return QLabel::event(pEvent);
}

// ---------------------------------------------------------------------------

CFlowLayout::CFlowLayout(QWidget* pParent) : QLayout(pParent) {}

// The layout owns its items but not their widgets, which belong to their parent widget. takeAt
// returns null once the list is empty, which ends the loop.
CFlowLayout::~CFlowLayout() {
    while (QLayoutItem* pItem = takeAt(0)) {
        delete pItem;
    }
}

void CFlowLayout::addItem(QLayoutItem* pItem) {
    m_items.append(pItem);
}

QLayoutItem* CFlowLayout::itemAt(int nIndex) const {
    // Qt walks a layout by raising the index until it gets null, so an index past the end is a
    // normal call.
    return nIndex >= 0 && nIndex < m_items.size() ? m_items[nIndex] : nullptr;
}

QLayoutItem* CFlowLayout::takeAt(int nIndex) {
    return nIndex >= 0 && nIndex < m_items.size() ? m_items.takeAt(nIndex) : nullptr;
}

int CFlowLayout::heightForWidth(int nWidth) const {
    // The height of 0 does no harm: Arrange never reads the height of its rectangle.
    return Arrange(QRect(0, 0, nWidth, 0), false);
}

QSize CFlowLayout::minimumSize() const {
    // As wide as its widest item: anything else can go onto a row of its own.
    QSize size;
    for (const QLayoutItem* pItem : m_items) {
        size = size.expandedTo(pItem->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size.grownBy(margins);
}

QSize CFlowLayout::sizeHint() const {
    // All on one row.
    int nWidth = 0;
    int nHeight = 0;
    for (const QLayoutItem* pItem : m_items) {
        if (pItem->isEmpty()) {
            continue;
        }
        nWidth += pItem->sizeHint().width() + (nWidth > 0 ? spacing() : 0);
        nHeight = std::max(nHeight, pItem->sizeHint().height());
    }
    return QSize(nWidth, nHeight).grownBy(contentsMargins());
}

void CFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

int CFlowLayout::Arrange(const QRect& rect, bool bPlace) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int nSpacing = std::max(0, spacing());
    struct CPlaced {
        QLayoutItem* pItem;
        QRect rect;
    };
    // Items wait here until their row is complete, since centring needs the height of the tallest.
    QList<CPlaced> row;
    int x = area.x();
    int y = area.y();
    int nRowHeight = 0;
    // Each item centred on its row's middle, as in a row of a box layout.
    const auto endRow = [&] {
        if (bPlace) {
            for (const CPlaced& placed : row) {
                QRect itemRect = placed.rect;
                // In a row 30 high, an item 24 high is moved down by 3.
                itemRect.moveTop(y + (nRowHeight - itemRect.height()) / 2);
                placed.pItem->setGeometry(itemRect);
            }
        }
        row.clear();
    };
    for (QLayoutItem* pItem : m_items) {
        if (pItem->isEmpty()) {
            continue;
        }
        // An item wider than the area is narrowed to it instead of running past the edge.
        const QSize size = pItem->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        // The first item of a row always stays, so no row is empty. QRect's right() is one less
        // than the true edge, hence the 1. In an area 200 wide with spacing 6, widths 90, 90 and
        // 60 start at 0, 96 and 192; the third would end at 252 and wraps.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            // Must come before y and nRowHeight change, because it places the finished row by
            // both.
            endRow();
            x = area.x();
            y += nRowHeight + nSpacing;
            nRowHeight = 0;
        }
        nRowHeight = std::max(nRowHeight, size.height());
        row.append({pItem, QRect(QPoint(x, y), size)});
        x += size.width() + nSpacing;
    }
    // The last row meets no item that would wrap, so it is placed here.
    endRow();
    // y already includes the top margin. With margins of 4, two rows of 24 and spacing 6, y is 34
    // and the height 34 + 24 + 4 = 62.
    return y + nRowHeight - rect.y() + contentsMargins().bottom();
}
