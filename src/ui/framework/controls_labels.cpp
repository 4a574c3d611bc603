// Static texts: alignment, tab stops, lines cut with an ellipsis and their
// tooltips, and the access keys of labels.
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <QToolTip>

#include "ui/framework/accessible.h"
#include "ui/framework/controls.h"
#include "ui/framework/dialog_units.h"

CStaticText::CStaticText(QWidget* pParent) : QLabel(pParent) {
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
}

qreal CStaticText::TabStopDistance() const {
    return 8.0 * ComputeBaseUnits(font()).AverageWidth();
}

bool CStaticText::IsElided() const {
    return m_ellipsis != EEllipsis::None &&
           fontMetrics().horizontalAdvance(text()) > contentsRect().width() - 2 * margin();
}

QString CStaticText::DrawnText() const {
    if (!IsElided()) {
        return text();
    }
    const int nWidth = contentsRect().width() - 2 * margin();
    const QFontMetrics metrics = fontMetrics();
    if (m_ellipsis == EEllipsis::End) {
        return metrics.elidedText(text(), Qt::ElideRight, nWidth);
    }
    const qsizetype nSlash = text().lastIndexOf(QLatin1Char('/'));
    if (nSlash >= 0) {
        const QString strName = text().mid(nSlash);
        const int nHeadWidth = nWidth - metrics.horizontalAdvance(strName);
        // Room for the name and at least a few characters before it.
        if (nHeadWidth > 8 * metrics.averageCharWidth()) {
            return metrics.elidedText(text().left(nSlash), Qt::ElideRight, nHeadWidth) + strName;
        }
    }
    return metrics.elidedText(text(), Qt::ElideMiddle, nWidth);
}

bool ShowTipOfCutText(QEvent* pEvent, QWidget* pWidget, bool bCut, const QString& strWhole) {
    if (pEvent->type() != QEvent::ToolTip || !pWidget->toolTip().isEmpty()) {
        return false;
    }
    if (bCut) {
        QToolTip::showText(static_cast<QHelpEvent*>(pEvent)->globalPos(), strWhole, pWidget);
    } else {
        QToolTip::hideText();
    }
    return true;
}

void FocusForAccessKey(QWidget* pTarget) {
    if (auto* pRadio = qobject_cast<CRadioButton*>(pTarget)) {
        pTarget = pRadio->GroupTabStop();
    }
    if (pTarget == nullptr || !pTarget->isEnabled() || !pTarget->isVisible()) {
        return;
    }
    pTarget->setFocus(Qt::ShortcutFocusReason);
    pTarget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
}

// The toolkit's label would also press a button that it heads: a heading's
// key that chose a data size, or removed a formula, would change the project
// where the user only meant to go.
bool CStaticText::event(QEvent* pEvent) {
    if (pEvent->type() == QEvent::Shortcut && buddy() != nullptr) {
        FocusForAccessKey(buddy());
        return true;
    }
    if (m_ellipsis != EEllipsis::None && ShowTipOfCutText(pEvent, this, IsElided(), text())) {
        return true;
    }
    return QLabel::event(pEvent);
}

void CStaticText::paintEvent(QPaintEvent* pEvent) {
    if (IsElided()) {
        QFrame::paintEvent(pEvent);
        QPainter painter(this);
        painter.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        const QRect rect = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        painter.drawText(rect, static_cast<int>(alignment()) | Qt::TextSingleLine, DrawnText());
        return;
    }
    // QLabel draws tabs as blanks and spaces its lines by the font's line
    // spacing, which would let the last line of a text sized in dialog units
    // fall off the bottom. Text with tabs or several lines is laid out here:
    // tab stops set, and lines one font height apart, as dialog units
    // count them. The access key underline is QLabel's; text with tabs or
    // line feeds has none in this program.
    if (!text().contains(QLatin1Char('\t')) && !text().contains(QLatin1Char('\n'))) {
        QLabel::paintEvent(pEvent);
        return;
    }
    QFrame::paintEvent(pEvent);
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    option.setTabStopDistance(TabStopDistance());
    const QRect rect = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const qreal dLineHeight = QFontMetricsF(font()).height();
    const QString shown = buddy() ? StripAccessKeyMarks(text()) : text();
    qreal y = rect.top();
    for (const QString& paragraph : shown.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(rect.width());
            line.setPosition(QPointF(0, y - rect.top()));
            y += dLineHeight;
        }
        layout.endLayout();
        layout.draw(&painter, rect.topLeft());
    }
}

// ---------------------------------------------------------------------------

CGroupBox::CGroupBox(const QString& strTitle, QWidget* pParent) : QGroupBox(strTitle, pParent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The toolkit's group box would look for the focus among its children, and
// the controls it frames are none.
bool CGroupBox::event(QEvent* pEvent) {
    if (pEvent->type() == QEvent::Shortcut) {
        FocusForAccessKey(m_pKeyTarget);
        return true;
    }
    return QGroupBox::event(pEvent);
}
