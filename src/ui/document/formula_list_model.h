// The document's formulae as a list model, row i for formula i: what the tab
// strip and the report list show. It follows the document's signals: a
// formula's fields change one row, adding and removing insert and remove
// one, moving changes two, and a new project resets the rows.
#pragma once

#include <QAbstractListModel>
#include <vector>

#include "model/formula.h"
class CProjectDocument;

class CFormulaListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The row's inclusion in output, as a bool.
    static constexpr int kIncludedRole = Qt::UserRole + 1;

    explicit CFormulaListModel(CProjectDocument& document, QObject* pParent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Qt::DisplayRole: the name; kIncludedRole: the inclusion.
    QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;

    // The formula of a row, for the views that show its bytes as they are;
    // null for a row out of range.
    const CFormula* FormulaAt(int nRow) const;
    // How many formulae are included in output, kept as rows change.
    int GetIncludedCount() const { return m_nIncluded; }
    // Reads every row again: the views rebuild.
    void Reset();

private:
    void Recount();
    void OnFormulaChanged(int nIndex);

    CProjectDocument& m_document;
    std::vector<char> m_included;  // per row, for the count's updates
    int m_nIncluded = 0;
};
