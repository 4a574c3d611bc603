/*
 * Keeps a tab strip, a report list and a counter in step with the formula list model by listening
 * to its signals. A model reset rebuilds everything, while changed, inserted and removed rows are
 * applied singly, followed by the counter and, after insertion or removal, the document's current
 * selection. A formula has the same index in the model, the list and the tabs; the extra tab comes
 * after them all.
 */
#include "ui/views/formula_list_views.h"

#include <QFontMetrics>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "ui/document/formula_list_model.h"
#include "ui/document/project_document.h"
#include "ui/framework/controls.h"
#include "ui/framework/dialog.h"
#include "ui/resources/resource.h"
#include "ui/views/panel_lock.h"

namespace {

std::string FormatCounter(int nIncluded, int nTotal) {
    // Two counts of at most ten digits take 23 characters with the brackets and the slash, so the
    // terminator fits as well.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "(%u/%u)", static_cast<unsigned>(nIncluded),
                  static_cast<unsigned>(nTotal));
    return buffer;
}

const char* InclusionText(bool bIncluded) {
    return bIncluded ? "Yes" : "No";
}

}  // namespace

CFormulaListViews::CFormulaListViews(CDialog& window, CProjectDocument& document,
                                     CFormulaListModel& model)
    : QObject(&window),
      m_window(window),
      m_document(document),
      m_model(model),
      m_pTabs(window.GetTabStrip(IDC_FORMULA_TABS)),
      m_pList(window.GetReportList(IDC_FORMULA_LIST)) {
    // The constructor only connects and fills nothing: the controls get their first contents from
    // a call of Rebuild or from a model signal.
    connect(&model, &QAbstractItemModel::modelReset, this, &CFormulaListViews::Rebuild);
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) {
                for (int nRow = first.row(); nRow <= last.row(); ++nRow) {
                    UpdateRow(nRow);
                }
                ShowCounter();
            });
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int nFirst, int nLast) {
                // Ascending, so that each new row goes in at its final index, after the new rows
                // before it.
                for (int nRow = nFirst; nRow <= nLast; ++nRow) {
                    const CFormula& formula = *m_model.FormulaAt(nRow);
                    m_pTabs->InsertItem(nRow, TabCaption(formula.m_strName));
                    m_pList->InsertItem(nRow, formula.m_strName);
                    m_pList->SetItemText(nRow, 1, InclusionText(formula.m_bIncluded));
                }
                ShowCounter();
                Select(m_document.GetCurrentIndex());
            });
    connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int nFirst, int nLast) {
                // Descending, so that no deletion shifts a row still to be deleted: rows 2 to 4 go
                // as 4, 3, 2.
                for (int nRow = nLast; nRow >= nFirst; --nRow) {
                    m_pTabs->DeleteItem(nRow);
                    m_pList->DeleteItem(nRow);
                }
                ShowCounter();
                Select(m_document.GetCurrentIndex());
            });
    connect(&document, &CProjectDocument::CurrentChanged, this, &CFormulaListViews::Select);
}

std::string CFormulaListViews::TabCaption(const std::string& strName) {
    if (strName.size() <= kMaxTabCaption) {
        return strName;
    }
    // A cut inside a UTF-8 sequence drops the sequence's partial bytes.
    std::size_t nLength = kMaxTabCaption;
    // Looks at the first byte that would be dropped; a continuation byte there means that the cut
    // splits a character. With a two-byte character at bytes 510 and 511, byte 511 is a
    // continuation, so the length falls to 510, where the lead byte ends the loop and the whole
    // character is left out.
    while (nLength > 0 && (static_cast<unsigned char>(strName[nLength]) & 0xC0) == 0x80) {
        --nLength;
    }
    return strName.substr(0, nLength);
}

void CFormulaListViews::Rebuild() {
    const int nCount = m_model.rowCount();
    std::vector<std::string> tabs;
    std::vector<std::vector<std::string>> rows;
    // One more than the formulae, for the "(New)" tab added after the loop.
    tabs.reserve(static_cast<std::size_t>(nCount) + 1);
    rows.reserve(static_cast<std::size_t>(nCount));
    for (int nRow = 0; nRow < nCount; ++nRow) {
        const CFormula& formula = *m_model.FormulaAt(nRow);
        tabs.push_back(TabCaption(formula.m_strName));
        rows.push_back({formula.m_strName, InclusionText(formula.m_bIncluded)});
    }
    tabs.emplace_back("(New)");
    m_pTabs->SetItems(tabs);
    m_pList->SetItems(rows);
    ShowCounter();
    Select(m_document.GetCurrentIndex());
}

void CFormulaListViews::UpdateRow(int nRow) {
    const CFormula* pFormula = m_model.FormulaAt(nRow);
    // A change can be signalled before the list has been filled, when there is no row to update.
    if (pFormula == nullptr || nRow >= m_pList->GetItemCount()) {
        return;
    }
    m_pTabs->SetItemText(nRow, TabCaption(pFormula->m_strName));
    m_pList->SetItemText(nRow, 0, pFormula->m_strName);
    m_pList->SetItemText(nRow, 1, InclusionText(pFormula->m_bIncluded));
}

// The counter keeps its place beside Down; a count too wide for it at the
// window's font is shown in a smaller one, so that every digit shows.
void CFormulaListViews::ShowCounter() {
    const std::string strCounter = FormatCounter(m_model.GetIncludedCount(), m_model.rowCount());
    m_window.SetDlgItemText(IDC_INCLUDED_COUNT, strCounter);
    QWidget* pCounter = m_window.GetDlgItem(IDC_INCLUDED_COUNT);
    QFont font = m_window.font();
    const QString strShown = QString::fromStdString(strCounter);
    const int nRoom = pCounter->contentsRect().width();
    // Measured in the window's font, not the counter's present one, so that a counter shrunk
    // earlier returns to full size once its text fits again.
    const int nWidth = QFontMetrics(font).horizontalAdvance(strShown);
    // Without any width yet there is nothing to fit to, and the scale below would come out as zero
    // or negative.
    if (nWidth <= nRoom || nRoom <= 0) {
        pCounter->setFont(QFont());  // the window's, as the other controls
        return;
    }
    // With room for 40 pixels and a text of 50 the scale is 0.8: a font of 8 points becomes 6.4,
    // then 6.15 if the text is still too wide.
    const qreal dScale = static_cast<qreal>(nRoom) / nWidth;
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * dScale);
        // Rounding may leave it a little wide: a step smaller until it fits.
        while (QFontMetrics(font).horizontalAdvance(strShown) > nRoom && font.pointSizeF() > 1) {
            font.setPointSizeF(font.pointSizeF() - 0.25);
        }
    } else {
        // A font set in pixels reports a point size of -1 and is scaled here instead. The cast
        // rounds down, and the size stays at 1 or more, as Qt requires.
        font.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * dScale)));
    }
    pCounter->setFont(font);
}

void CFormulaListViews::Select(int nIndex) {
    m_pList->SelectItem(nIndex);
    m_pTabs->SetCurSel(nIndex);
}

void CFormulaListViews::SetLocked(bool bLocked) {
    LockControls(
        m_window,
        {IDC_FORMULA_TABS, IDC_LIST_LABEL, IDC_FORMULA_LIST, IDC_UP, IDC_DOWN, IDC_INCLUDED_COUNT},
        bLocked);
}
