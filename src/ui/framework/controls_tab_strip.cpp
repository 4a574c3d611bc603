// The tab strip: tabs without pages, a run of them shown around the
// selected one, and scroll buttons as high as the row.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>

#include "ui/framework/controls.h"
#include "ui/framework/from_code.h"
#include "ui/framework/qt_bytes.h"

CTabStrip::CTabStrip(QWidget* pParent) : QTabBar(pParent) {
    setFocusPolicy(Qt::StrongFocus);
    setUsesScrollButtons(true);
    setExpanding(false);
    setElideMode(Qt::ElideNone);
    setDrawBase(false);  // the page frame below draws the base line
    connect(this, &QTabBar::currentChanged, this, [this](int nShown) {
        if (m_nFromCode != 0) {
            return;
        }
        emit SelChangedByUser();
        // Near an end of a run that can move, the run moves along once the
        // click or key is done, so that the neighbours can be reached.
        constexpr int kEdge = 8;
        const bool bMore = (nShown < kEdge && m_nFirst > 0) ||
                           (nShown >= count() - kEdge && m_nFirst + count() < GetItemCount());
        if (bMore) {
            QTimer::singleShot(0, this, [this] {
                if (GetCurSel() >= 0) {
                    ShowAround(GetCurSel());
                    ScrollCurrentIntoView();
                }
            });
        }
    });
}

int CTabStrip::InsertItem(int nIndex, const std::string& strText, void* pData) {
    const CFromCode guard(m_nFromCode);
    const int nAt = std::clamp(nIndex, 0, GetItemCount());
    m_items.insert(m_items.begin() + nAt, CItem{ShownText(strText), pData});
    if (nAt < m_nFirst || (nAt == m_nFirst && m_nFirst > 0 && count() >= kMaxShownTabs)) {
        ++m_nFirst;  // before the run: the run's items move on by one
    } else if (nAt <= m_nFirst + count()) {
        insertTab(nAt - m_nFirst, m_items[static_cast<std::size_t>(nAt)].strText);
    }
    FillShownRun();
    return nAt;
}

void CTabStrip::DeleteItem(int nIndex) {
    const CFromCode guard(m_nFromCode);
    if (nIndex < 0 || nIndex >= GetItemCount()) {
        return;
    }
    m_items.erase(m_items.begin() + nIndex);
    if (nIndex < m_nFirst) {
        --m_nFirst;
    } else if (nIndex < m_nFirst + count()) {
        removeTab(nIndex - m_nFirst);
    }
    FillShownRun();
}

// A run shorter than it can be takes the items after it, else those before.
// One longer than kMaxShownTabs gives up its last tab (or its first, when
// the last is the one selected).
void CTabStrip::FillShownRun() {
    while (count() > kMaxShownTabs) {
        if (currentIndex() != count() - 1) {
            removeTab(count() - 1);
        } else {
            removeTab(0);
            ++m_nFirst;
        }
    }
    while (count() < kMaxShownTabs && count() < GetItemCount()) {
        if (m_nFirst + count() < GetItemCount()) {
            insertTab(count(), m_items[static_cast<std::size_t>(m_nFirst + count())].strText);
        } else {
            --m_nFirst;
            insertTab(0, m_items[static_cast<std::size_t>(m_nFirst)].strText);
        }
    }
}

// A tab bar lays all its tabs out again after each tab added or removed; the
// sizes are measured once the run is in place.
void CTabStrip::ShowItemsFrom(int nFirst) {
    const CFromCode guard(m_nFromCode);
    m_bFilling = true;
    while (count() > 0) {
        removeTab(count() - 1);
    }
    m_nFirst = std::clamp(nFirst, 0, std::max(0, GetItemCount() - kMaxShownTabs));
    const int nEnd = std::min(GetItemCount(), m_nFirst + kMaxShownTabs);
    for (int n = m_nFirst; n < nEnd; ++n) {
        insertTab(count(), m_items[static_cast<std::size_t>(n)].strText);
    }
    m_bFilling = false;
    if (count() > 0) {
        setTabText(0, tabText(0));  // sets the layout going again
    }
}

void CTabStrip::ShowAround(int nIndex) {
    const CFromCode guard(m_nFromCode);
    const int nFirst =
        std::clamp(nIndex - kMaxShownTabs / 2, 0, std::max(0, GetItemCount() - kMaxShownTabs));
    if (nFirst != m_nFirst) {
        ShowItemsFrom(nFirst);
    }
    if (IsShown(nIndex)) {
        setCurrentIndex(nIndex - m_nFirst);
    }
}

void CTabStrip::SetItems(const std::vector<std::string>& texts) {
    const CFromCode guard(m_nFromCode);
    m_items.clear();
    m_items.reserve(texts.size());
    for (const std::string& strText : texts) {
        m_items.push_back(CItem{ShownText(strText), nullptr});
    }
    ShowItemsFrom(0);
}

void CTabStrip::DeleteAllItems() {
    const CFromCode guard(m_nFromCode);
    m_items.clear();
    m_nFirst = 0;
    while (count() > 0) {
        removeTab(count() - 1);
    }
}

void CTabStrip::SetCurSel(int nIndex) {
    const CFromCode guard(m_nFromCode);
    if (nIndex >= 0 && nIndex < GetItemCount()) {
        if (!IsShown(nIndex)) {
            ShowAround(nIndex);
        }
        setCurrentIndex(nIndex - m_nFirst);
        ScrollCurrentIntoView();
    }
}

void CTabStrip::ScrollCurrentIntoView() {
    // QTabBar scrolls a tab into view when it becomes the current one, but
    // not when it already was (a rebuild that selects the same index, or the
    // user having scrolled it away); its own resize handling lays the tabs
    // out again and scrolls the current tab into view.
    if (isVisible()) {
        QResizeEvent event(size(), size());
        QTabBar::resizeEvent(&event);
    }
}

void CTabStrip::showEvent(QShowEvent* pEvent) {
    QTabBar::showEvent(pEvent);
    ScrollCurrentIntoView();
}

void CTabStrip::tabLayoutChange() {
    QTabBar::tabLayoutChange();
    const int nRow = TabRowHeight();
    for (const char* pszName : {"ScrollLeftButton", "ScrollRightButton"}) {
        if (auto* pButton =
                findChild<QToolButton*>(QLatin1String(pszName), Qt::FindDirectChildrenOnly)) {
            QRect rect = pButton->geometry();
            rect.setTop(0);
            rect.setHeight(nRow);
            pButton->setGeometry(rect);
        }
    }
}

void* CTabStrip::GetItemData(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetItemCount()) {
        return nullptr;
    }
    return m_items[static_cast<std::size_t>(nIndex)].pData;
}

std::string CTabStrip::GetItemText(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetItemCount()) {
        return {};
    }
    return BytesOfShownText(m_items[static_cast<std::size_t>(nIndex)].strText);
}

void CTabStrip::SetItemText(int nIndex, const std::string& strText) {
    if (nIndex < 0 || nIndex >= GetItemCount()) {
        return;
    }
    QString strShown = ShownText(strText);
    QString& strItem = m_items[static_cast<std::size_t>(nIndex)].strText;
    if (strItem != strShown) {
        strItem = std::move(strShown);
        if (IsShown(nIndex)) {
            setTabText(nIndex - m_nFirst, strItem);
        }
    }
}

QSize CTabStrip::tabSizeHint(int nIndex) const {
    if (m_bFilling) {
        return {1, 1};
    }
    QSize size = QTabBar::tabSizeHint(nIndex);
    size.setHeight(std::min(size.height(), fontMetrics().height() + 7));
    return size;
}

void CTabStrip::wheelEvent(QWheelEvent* pEvent) {
    pEvent->ignore();
}

QSize CTabStrip::TabRowSize() const {
    return QTabBar::sizeHint();
}

void CTabStrip::paintEvent(QPaintEvent* pEvent) {
    QTabBar::paintEvent(pEvent);
    // The display area below the tabs gets the frame of a tab page: a light
    // ground with a border, open below the selected tab. It is drawn after
    // the tabs, because the style draws the selected tab a little into it.
    // The controls that lie over it are drawn above the strip.
    QPainter painter(this);
    const int nRow = TabRowHeight();
    const QRect pane(0, nRow, width(), height() - nRow);
    painter.fillRect(pane, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(pane.bottomLeft(), pane.bottomRight());
    painter.drawLine(pane.topLeft(), pane.bottomLeft());
    painter.drawLine(pane.topRight(), pane.bottomRight());
    const QRect selected = currentIndex() >= 0 ? tabRect(currentIndex()) : QRect();
    if (selected.isValid()) {
        painter.drawLine(QPoint(0, nRow - 1), QPoint(selected.left(), nRow - 1));
        painter.drawLine(QPoint(selected.right(), nRow - 1), QPoint(width() - 1, nRow - 1));
        painter.setPen(palette().color(QPalette::Base));
        painter.drawLine(QPoint(selected.left() + 1, nRow - 1),
                         QPoint(selected.right() - 1, nRow - 1));
    } else {
        painter.drawLine(QPoint(0, nRow - 1), QPoint(width() - 1, nRow - 1));
    }
}

int CTabStrip::TabRowHeight() const {
    int nHeight = 0;
    for (int i = 0; i < count(); ++i) {
        nHeight = std::max(nHeight, tabRect(i).bottom() + 1);
    }
    return nHeight > 0 ? nHeight : TabRowSize().height();
}

void CTabStrip::keyPressEvent(QKeyEvent* pEvent) {
    const int nKey = pEvent->key();
    if (m_bAwaitingConfirmation &&
        (nKey == Qt::Key_Return || nKey == Qt::Key_Enter || nKey == Qt::Key_Space)) {
        m_bAwaitingConfirmation = false;
        pEvent->accept();
        emit SelChangedByUser();
        return;
    }
    m_bChangingByKey = true;
    QTabBar::keyPressEvent(pEvent);
    m_bChangingByKey = false;
}

void CTabStrip::mousePressEvent(QMouseEvent* pEvent) {
    m_bAwaitingConfirmation = false;
    QTabBar::mousePressEvent(pEvent);
}
