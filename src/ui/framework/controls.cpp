// The picture and the drop-down list.
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "ui/framework/controls.h"
#include "ui/framework/qt_bytes.h"

// Shows a pixmap stretched over a widget, and cuts a combo box down to a fixed list. In the list,
// Qt's activated signal becomes SelChangedByUser; InsertString and SetCurSel do not raise
// activated, so changes from code stay silent.
CPicture::CPicture(QWidget* pParent) : QWidget(pParent) {
    setFocusPolicy(Qt::NoFocus);
}

void CPicture::SetPixmap(const QPixmap& pixmap) {
    m_pixmap = pixmap;
    update();
}

void CPicture::paintEvent(QPaintEvent*) {
    if (m_pixmap.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_pixmap);
}

void CPicture::changeEvent(QEvent* pEvent) {
    if (pEvent->type() == QEvent::EnabledChange) {
        // Qt also sends EnabledChange when a parent is disabled, so the attribute follows the
        // effective state.
        setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
    }
    QWidget::changeEvent(pEvent);
}

// ---------------------------------------------------------------------------

CDropDownList::CDropDownList(QWidget* pParent) : QComboBox(pParent) {
    setEditable(false);
    setFocusPolicy(Qt::StrongFocus);
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Qt raises activated even when the user picks the entry already selected.
    connect(this, &QComboBox::activated, this, [this](int) { emit SelChangedByUser(); });
}

int CDropDownList::InsertString(int nIndex, const std::string& strText) {
    // With 3 entries, 9 becomes 3 and appends, and -1 becomes 0.
    const int nAt = std::clamp(nIndex, 0, count());
    const int nKeep = currentIndex();
    insertItem(nAt, ShownText(strText));
    // Inserting into an empty list must not select the entry.
    if (nKeep < 0) {
        setCurrentIndex(-1);
    }
    return nAt;
}

void CDropDownList::SetCurSel(int nIndex) {
    // Any index outside the list clears the selection: with 3 entries, 3 gives -1.
    setCurrentIndex(nIndex >= 0 && nIndex < count() ? nIndex : -1);
}

void CDropDownList::wheelEvent(QWheelEvent* pEvent) {
    if (!hasFocus()) {
        pEvent->ignore();
        return;
    }
    QComboBox::wheelEvent(pEvent);
}

std::string CDropDownList::GetItemText(int nIndex) const {
    return BytesOfShownText(itemText(nIndex));
}
