/*
 * Replays changes to the project in both directions, reaching the project and the window through
 * the view on each run. Formulae are found by index, not by pointer, so a command fits only the
 * list order it was made for, which the undo stack's strict order keeps. Added and removed
 * formulae move between project and command as owned objects.
 */
#include "ui/undo_commands.h"

#include <utility>

#include "model/project_copy.h"

CFormulaEditCommand::CFormulaEditCommand(IProjectView& view, const std::string& strText,
                                         std::vector<CFormulaChange> changes, int nSelect)
    : QUndoCommand(QString::fromStdString(strText)),
      m_view(view),
      m_changes(std::move(changes)),
      m_nSelect(nSelect) {}

void CFormulaEditCommand::redo() {
    CProject& project = m_view.GetEditedProject();
    for (const CFormulaChange& change : m_changes) {
        // A change whose index yields no formula is skipped; the others still apply.
        if (CFormula* pFormula = project.GetFormula(change.nIndex)) {
            CopyStoredFields(*change.pAfter, *pFormula);
        }
    }
    if (m_bDone) {
        m_view.ShowFormulaAt(m_nSelect);
    }
    m_bDone = true;
}

void CFormulaEditCommand::undo() {
    CProject& project = m_view.GetEditedProject();
    // Backwards, so that if an index occurs twice, its earliest pBefore is the one left standing.
    for (auto it = m_changes.rbegin(); it != m_changes.rend(); ++it) {
        if (CFormula* pFormula = project.GetFormula(it->nIndex)) {
            CopyStoredFields(*it->pBefore, *pFormula);
        }
    }
    m_view.ShowFormulaAt(m_nSelect);
}

CAddFormulaCommand::CAddFormulaCommand(IProjectView& view)
    : QUndoCommand(QStringLiteral("New formula")),
      m_view(view),
      m_nNextIdBefore(view.GetEditedProject().m_nNextId) {}

// The formula comes back with the number it had.
void CAddFormulaCommand::redo() {
    CProject& project = m_view.GetEditedProject();
    // Empty on the first run, which therefore creates the formula; later runs put back the one
    // undo took.
    if (m_pUndone) {
        project.InsertFormula(project.GetCount(), std::move(m_pUndone));
        // Inserting is followed by setting the counter: with 5 before the add, undo restores 5 and
        // this leaves 6.
        project.m_nNextId = m_nNextIdBefore + 1;
    } else {
        project.AddNewFormula();
    }
    m_view.ShowFormulaAt(project.GetCount() - 1);
}

void CAddFormulaCommand::undo() {
    CProject& project = m_view.GetEditedProject();
    // Takes the last formula, which is the added one because later commands are undone first.
    m_pUndone = project.TakeFormula(project.GetCount() - 1);
    project.m_nNextId = m_nNextIdBefore;
    m_view.ShowFormulaAt(project.GetCount() - 1);
}

CRemoveFormulaCommand::CRemoveFormulaCommand(IProjectView& view, int nIndex)
    : QUndoCommand(QStringLiteral("Remove")), m_view(view), m_nIndex(nIndex) {}

void CRemoveFormulaCommand::redo() {
    const CListResult result = m_view.GetEditedProject().RemoveFormula(m_nIndex, &m_pRemoved);
    m_view.ShowFormulaAt(result.nSelect);
}

void CRemoveFormulaCommand::undo() {
    m_view.GetEditedProject().InsertFormula(m_nIndex, std::move(m_pRemoved));
    m_view.ShowFormulaAt(m_nIndex);
}

CSwapFormulasCommand::CSwapFormulasCommand(IProjectView& view, int nFirst)
    : QUndoCommand(QStringLiteral("Move")), m_view(view), m_nFirst(nFirst) {}

void CSwapFormulasCommand::redo() {
    Swap();
}

void CSwapFormulasCommand::undo() {
    Swap();
}

// Serves both directions; the selection is read at each run, since it may have changed since the
// last.
void CSwapFormulasCommand::Swap() {
    const CListResult result =
        m_view.GetEditedProject().SwapFormulas(m_nFirst, m_view.GetSelectedFormula());
    m_view.ShowFormulaAt(result.nSelect);
}

CSettingsCommand::CSettingsCommand(IProjectView& view, const std::string& strText,
                                   CProjectSettings before, CProjectSettings after)
    : QUndoCommand(QString::fromStdString(strText)),
      m_view(view),
      m_before(std::move(before)),
      m_after(std::move(after)) {}

void CSettingsCommand::redo() {
    // The project is not written here; the first run only sets the flag.
    if (m_bDone) {
        m_view.ShowSettings(m_after);
    }
    m_bDone = true;
}

void CSettingsCommand::undo() {
    m_view.ShowSettings(m_before);
}
