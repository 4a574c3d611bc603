/*
 * Turns the document's signals into the row notifications that Qt's views need, and keeps a flag
 * for each row with a count of the flags set. Names and inclusion are read from the document when
 * a view asks; the flags serve the count alone, because the former inclusion of a changed or
 * removed formula can no longer be read from the document. Each handler brings flags and count up
 * to date before it notifies the views of the finished change.
 */
#include "ui/document/formula_list_model.h"

#include "ui/document/project_document.h"

CFormulaListModel::CFormulaListModel(CProjectDocument& document, QObject* pParent)
    : QAbstractListModel(pParent), m_document(document) {
    connect(&document, &CProjectDocument::ProjectReplaced, this, &CFormulaListModel::Reset);
    // Qt wants the begin call while the model still has its old rows, hence the signal before the
    // change as well as the one after it.
    connect(&document, &CProjectDocument::FormulaAboutToBeInserted, this,
            [this](int nIndex) { beginInsertRows({}, nIndex, nIndex); });
    connect(&document, &CProjectDocument::FormulaInserted, this, [this](int nIndex) {
        const bool bIncluded = m_document.GetFormula(nIndex)->m_bIncluded;
        m_included.insert(m_included.begin() + nIndex, bIncluded ? 1 : 0);
        m_nIncluded += bIncluded ? 1 : 0;
        endInsertRows();
    });
    connect(&document, &CProjectDocument::FormulaAboutToBeRemoved, this,
            [this](int nIndex) { beginRemoveRows({}, nIndex, nIndex); });
    connect(&document, &CProjectDocument::FormulaRemoved, this, [this](int nIndex) {
        // The formula has left the document by now, so its inclusion comes from the flag, which
        // must be read before it is erased.
        m_nIncluded -= m_included[static_cast<std::size_t>(nIndex)];
        m_included.erase(m_included.begin() + nIndex);
        endRemoveRows();
    });
    // The two rows show each other's formula now; the count stays.
    connect(&document, &CProjectDocument::FormulasSwapped, this, [this](int nFirst) {
        std::swap(m_included[static_cast<std::size_t>(nFirst)],
                  m_included[static_cast<std::size_t>(nFirst) + 1]);
        emit dataChanged(index(nFirst), index(nFirst + 1));
    });
    connect(&document, &CProjectDocument::FormulaChanged, this,
            &CFormulaListModel::OnFormulaChanged);
    Recount();
}

int CFormulaListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row of this list, and rows have no children.
    return parent.isValid() ? 0 : m_document.GetCount();
}

QVariant CFormulaListModel::data(const QModelIndex& index, int nRole) const {
    const CFormula* pFormula = FormulaAt(index.row());
    // An invalid index has row -1, for which there is no formula, so it ends here too.
    if (pFormula == nullptr || index.column() != 0) {
        return {};
    }
    if (nRole == Qt::DisplayRole) {
        return QString::fromStdString(pFormula->m_strName);
    }
    if (nRole == kIncludedRole) {
        return pFormula->m_bIncluded;
    }
    return {};
}

void CFormulaListModel::Reset() {
    beginResetModel();
    Recount();
    endResetModel();
}

const CFormula* CFormulaListModel::FormulaAt(int nRow) const {
    return m_document.GetFormula(nRow);
}

void CFormulaListModel::Recount() {
    const int nCount = m_document.GetCount();
    // Rebuilt from nothing, so earlier flags cannot leak into the count.
    m_included.assign(static_cast<std::size_t>(nCount), 0);
    m_nIncluded = 0;
    for (int i = 0; i < nCount; ++i) {
        if (m_document.GetFormula(i)->m_bIncluded) {
            m_included[static_cast<std::size_t>(i)] = 1;
            ++m_nIncluded;
        }
    }
}

void CFormulaListModel::OnFormulaChanged(int nIndex) {
    const CFormula* pFormula = FormulaAt(nIndex);
    if (pFormula == nullptr || static_cast<std::size_t>(nIndex) >= m_included.size()) {
        return;
    }
    char& bWas = m_included[static_cast<std::size_t>(nIndex)];
    // Only a real change moves the count: with 3 included, a rename leaves 3, and excluding one
    // gives 2.
    if (static_cast<bool>(bWas) != pFormula->m_bIncluded) {
        m_nIncluded += pFormula->m_bIncluded ? 1 : -1;
        bWas = pFormula->m_bIncluded ? 1 : 0;
    }
    const QModelIndex at = index(nIndex);
    // Sent even when the inclusion is the same, since the name or another field may have changed.
    emit dataChanged(at, at);
}
