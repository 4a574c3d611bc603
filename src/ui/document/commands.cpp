/*
 * Carries out each change by calling the document's primitives with what the constructor recorded;
 * the constructors change nothing, since pushing a command runs its redo. The add and remove
 * commands hand the formula itself back and forth with the document, so one side owns it at a
 * time. The recorded indices stay right because the undo stack runs commands strictly in order:
 * each finds the formulae placed as they were when it last ran.
 */
#include "ui/document/commands.h"

#include <utility>

#include "model/project_copy.h"
#include "ui/document/project_document.h"

CFormulaEditCommand::CFormulaEditCommand(CProjectDocument& document, const std::string& strText,
                                         std::vector<CFormulaChange> changes, int nSelect)
    : QUndoCommand(QString::fromStdString(strText)),
      m_document(document),
      m_changes(std::move(changes)),
      m_nSelect(nSelect) {}

void CFormulaEditCommand::redo() {
    for (const CFormulaChange& change : m_changes) {
        m_document.SetFormulaFields(change.nIndex, *change.pAfter);
    }
    m_document.SetCurrentIndex(m_nSelect);
}

void CFormulaEditCommand::undo() {
    // Backwards, so that if two changes name the same formula, the earliest state is the one left
    // in place.
    for (auto it = m_changes.rbegin(); it != m_changes.rend(); ++it) {
        m_document.SetFormulaFields(it->nIndex, *it->pBefore);
    }
    m_document.SetCurrentIndex(m_nSelect);
}

std::unique_ptr<CFormulaEditCommand> MakeFormulaEdit(CProjectDocument& document, int nIndex,
                                                     const std::string& strText,
                                                     const std::function<void(CFormula&)>& fn) {
    const CFormula* pFormula = document.GetFormula(nIndex);
    if (pFormula == nullptr) {
        return nullptr;
    }
    // Two separate copies: fn works on the second, and the document's own formula stays as it is
    // until redo runs.
    CFormulaChange change{nIndex, CopyFormula(*pFormula), CopyFormula(*pFormula)};
    fn(*change.pAfter);
    // Setting a field to the value it already has thus makes no empty step in the history.
    if (HaveSameStoredFields(*change.pBefore, *change.pAfter)) {
        return nullptr;
    }
    std::vector<CFormulaChange> changes;
    changes.push_back(std::move(change));
    return std::make_unique<CFormulaEditCommand>(document, strText, std::move(changes), nIndex);
}

bool PushCurrentFormulaEdit(CProjectDocument& document, const std::string& strText,
                            const std::function<void(CFormula&)>& fn) {
    std::unique_ptr<CFormulaEditCommand> pCommand =
        MakeFormulaEdit(document, document.GetCurrentIndex(), strText, fn);
    // Also the way out when no formula is current, as on the "(New)" tab.
    if (!pCommand) {
        return false;
    }
    // The stack takes ownership and runs redo at once, so the formula has its new fields when this
    // returns.
    document.Push(pCommand.release());
    return true;
}

CAddFormulaCommand::CAddFormulaCommand(CProjectDocument& document)
    : QUndoCommand(QStringLiteral("New formula")),
      m_document(document),
      m_nNextIdBefore(document.GetProject().m_nNextId) {}

// The formula comes back with the number it had.
void CAddFormulaCommand::redo() {
    // Null on the first redo, which makes a new formula; held after an undo, so later redos put
    // the same object back. With m_nNextIdBefore 7, undo returns the counter to 7 and redo sets it
    // to 8.
    if (m_pUndone) {
        m_document.InsertFormula(m_document.GetCount(), std::move(m_pUndone));
        m_document.SetNextId(m_nNextIdBefore + 1);
    } else {
        m_document.AddNewFormula();
    }
    m_document.SetCurrentIndex(m_document.GetCount() - 1);
}

void CAddFormulaCommand::undo() {
    // The added formula is the last one here, as commands pushed after this one have been undone
    // already.
    m_pUndone = m_document.TakeFormula(m_document.GetCount() - 1);
    m_document.SetNextId(m_nNextIdBefore);
    m_document.SetCurrentIndex(m_document.GetCount() - 1);
}

CRemoveFormulaCommand::CRemoveFormulaCommand(CProjectDocument& document, int nIndex)
    : QUndoCommand(QStringLiteral("Remove")), m_document(document), m_nIndex(nIndex) {}

// The formula that followed takes the removed one's place in the selection;
// removing the last selects the new last.
void CRemoveFormulaCommand::redo() {
    m_pRemoved = m_document.TakeFormula(m_nIndex);
    // Of three formulae, removing index 1 selects 1 and removing index 2 selects 1. Removing the
    // only one gives -1, which denotes no formula.
    m_document.SetCurrentIndex(m_nIndex < m_document.GetCount() ? m_nIndex : m_nIndex - 1);
}

void CRemoveFormulaCommand::undo() {
    m_document.InsertFormula(m_nIndex, std::move(m_pRemoved));
    m_document.SetCurrentIndex(m_nIndex);
}

CSwapFormulasCommand::CSwapFormulasCommand(CProjectDocument& document, int nFirst)
    : QUndoCommand(QStringLiteral("Move")), m_document(document), m_nFirst(nFirst) {}

void CSwapFormulasCommand::redo() {
    // No index is set here or in undo: SwapFormulas moves the current index itself.
    m_document.SwapFormulas(m_nFirst);
}

void CSwapFormulasCommand::undo() {
    m_document.SwapFormulas(m_nFirst);
}

CSettingsCommand::CSettingsCommand(CProjectDocument& document, const std::string& strText,
                                   CProjectSettings before, CProjectSettings after)
    : QUndoCommand(QString::fromStdString(strText)),
      m_document(document),
      m_before(std::move(before)),
      m_after(std::move(after)) {}

void CSettingsCommand::redo() {
    // Replaces the settings as a whole, so both recorded sets must also hold the fields this
    // command leaves alone.
    m_document.SetSettings(m_after);
}

void CSettingsCommand::undo() {
    m_document.SetSettings(m_before);
}
