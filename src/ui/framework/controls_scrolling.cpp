// The scrolling controls: the field of several lines and the report list,
// and the frame drawn over them.
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/framework/controls.h"
#include "ui/framework/qt_bytes.h"

// Sets up a text field and a list of rows on Qt's widgets, and paints their frames a second time
// on top. Each control creates its overlay in its constructor and passes a callback to its own
// drawFrame; the overlay then filters the control's events to keep its place, and calls back when
// it paints. The list treats rows as top-level items. Its input handlers let Qt act first and emit
// Clicked afterwards, so a receiver reads the new selection.
CFrameOverlay::CFrameOverlay(QWidget* pControl, std::function<void(QPainter&)> paint)
    : QFocusFrame(pControl), m_paint(std::move(paint)) {
    setWidget(pControl);
    clearMask();
    raise();
}

bool CFrameOverlay::eventFilter(QObject* pWatched, QEvent* pEvent) {
    // A focus frame is masked to the ring around its control, and goes
    // beneath the control whenever the control moves in the stacking order
    // or shows; this one covers the control and goes back above it.
    const bool bFiltered = QFocusFrame::eventFilter(pWatched, pEvent);
    // This must follow the base filter, which would otherwise set the mask and the stacking order
    // again afterwards.
    if (pWatched == widget()) {
        clearMask();
        if (pEvent->type() == QEvent::ZOrderChange || pEvent->type() == QEvent::Show ||
            pEvent->type() == QEvent::ParentChange) {
            raise();
        }
    }
    return bFiltered;
}

void CFrameOverlay::paintEvent(QPaintEvent*) {
    if (widget() == nullptr) {
        return;
    }
    QPainter painter(this);
    // Both geometries are in the parent's coordinates. With the control at (10, 20) and the
    // overlay at (7, 17), the painter moves by (3, 3), and the callback's origin falls on the
    // control's corner.
    painter.translate(widget()->geometry().topLeft() - geometry().topLeft());
    m_paint(painter);
}

// ---------------------------------------------------------------------------

CMultiLineEdit::CMultiLineEdit(QWidget* pParent) : QPlainTextEdit(pParent) {
    setTabChangesFocus(true);
    // A bar that is always there keeps the wrapping width the same as the text grows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // drawFrame is protected, so the overlay can reach it only through this lambda.
    new CFrameOverlay(this, [this](QPainter& painter) { drawFrame(&painter); });
}

void CMultiLineEdit::keyPressEvent(QKeyEvent* pEvent) {
    const bool bEnter = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
    // Tested before plain Enter, because Ctrl+Enter sets bEnter too and would otherwise be left to
    // the dialog.
    if (bEnter && (pEvent->modifiers() & Qt::ControlModifier)) {
        insertPlainText(QStringLiteral("\n"));
        pEvent->accept();
        return;
    }
    if (bEnter) {
        pEvent->ignore();  // the dialog presses its default button
        return;
    }
    QPlainTextEdit::keyPressEvent(pEvent);
}

// ---------------------------------------------------------------------------

CReportList::CReportList(QWidget* pParent) : QTreeWidget(pParent) {
    setFocusPolicy(Qt::StrongFocus);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets the view measure one row for all of them, so every row must have the same height.
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    // A new QTreeWidget has one column; without this it would remain beside the inserted ones.
    setColumnCount(0);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    // The selection shows in the same colours with and without the focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
    new CFrameOverlay(this, [this](QPainter& painter) { drawFrame(&painter); });
}

// Rebuilds all headings and widths around the new column. Cell texts keep their column numbers, so
// insert columns before filling rows.
void CReportList::InsertColumn(int nColumn, const std::string& strHeading, int nWidthPx) {
    QStringList labels;
    for (int i = 0; i < columnCount(); ++i) {
        labels.append(headerItem()->text(i));
    }
    const int nAt = std::clamp(nColumn, 0, static_cast<int>(labels.size()));
    labels.insert(nAt, ShownText(strHeading));
    std::vector<int> widths;
    for (int i = 0; i < columnCount(); ++i) {
        widths.push_back(columnWidth(i));
    }
    // Widths 100 and 50 with a 70 inserted at 1 become 100, 70, 50, and each is then set again by
    // its new index.
    widths.insert(widths.begin() + nAt, nWidthPx);
    setColumnCount(static_cast<int>(labels.size()));
    setHeaderLabels(labels);
    for (int i = 0; i < static_cast<int>(widths.size()); ++i) {
        setColumnWidth(i, widths[static_cast<std::size_t>(i)]);
    }
}

int CReportList::InsertItem(int nRow, const std::string& strText) {
    const int nAt = std::clamp(nRow, 0, topLevelItemCount());
    auto* pItem = new QTreeWidgetItem();
    pItem->setText(0, ShownText(strText));
    insertTopLevelItem(nAt, pItem);
    return nAt;
}

void CReportList::DeleteItem(int nRow) {
    // Taking an item hands its ownership to the caller, hence the delete. A row outside the list
    // gives null, and deleting null does nothing.
    delete takeTopLevelItem(nRow);
}

void CReportList::SetItems(const std::vector<std::vector<std::string>>& rows) {
    // Removes the rows only; the headings and columns stay.
    clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const std::vector<std::string>& row : rows) {
        auto* pItem = new QTreeWidgetItem();
        for (std::size_t nColumn = 0; nColumn < row.size(); ++nColumn) {
            pItem->setText(static_cast<int>(nColumn), ShownText(row[nColumn]));
        }
        items.append(pItem);
    }
    // One call for all rows, so the view handles a single insertion; the tree owns the items from
    // here on.
    addTopLevelItems(items);
}

void CReportList::SetItemText(int nRow, int nColumn, const std::string& strText) {
    if (QTreeWidgetItem* pItem = topLevelItem(nRow)) {
        pItem->setText(nColumn, ShownText(strText));
    }
}

std::string CReportList::GetItemText(int nRow, int nColumn) const {
    const QTreeWidgetItem* pItem = topLevelItem(nRow);
    // A missing row reads as an empty string, just like an empty cell.
    return pItem ? BytesOfShownText(pItem->text(nColumn)) : std::string();
}

void CReportList::DeleteAllItems() {
    clear();
}

void CReportList::SelectItem(int nRow) {
    QTreeWidgetItem* pItem = topLevelItem(nRow);
    if (!pItem) {
        return;
    }
    // Also makes the row current, so the arrow keys go on from it.
    setCurrentItem(pItem, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollToItem(pItem, QAbstractItemView::EnsureVisible);
}

int CReportList::GetSelectedItem() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Single selection allows one row at most, so the first item is the whole answer.
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.front());
}

void CReportList::mouseReleaseEvent(QMouseEvent* pEvent) {
    QTreeWidget::mouseReleaseEvent(pEvent);
    // The position is not tested: a release over empty space emits too, so receivers must allow
    // for -1 from GetSelectedItem.
    if (pEvent->button() == Qt::LeftButton) {
        emit Clicked();
    }
}

void CReportList::keyPressEvent(QKeyEvent* pEvent) {
    const int nBefore = GetSelectedItem();
    QTreeWidget::keyPressEvent(pEvent);
    // Down from row 2 to row 3 emits; Down on the last row changes nothing and stays silent.
    if (GetSelectedItem() != nBefore) {
        emit Clicked();
    }
}
