/*
 * Holds the project and its settings and tells the views what changed. A primitive raises the
 * revision before it emits anything, so a slot that compares revisions already sees the new one.
 * Adding and removing send a signal on both sides of the change and then ListChanged. The modified
 * state joins the undo stack's clean mark with the typing flag, and both report through
 * ModifiedChanged.
 */
#include "ui/document/project_document.h"

#include <algorithm>
#include <utility>

#include "model/project_copy.h"

CProjectDocument::CProjectDocument(QObject* pParent)
    : QObject(pParent), m_project(CProject::MakeEmpty()) {
    connect(&m_undo, &QUndoStack::cleanChanged, this, &CProjectDocument::ModifiedChanged);
}

CProjectDocument::~CProjectDocument() {
    // Commands that hold formulae go before the project they were of, with
    // no view told: the views may be gone already.
    blockSignals(true);
    m_undo.blockSignals(true);
    m_undo.clear();
}

void CProjectDocument::SetCurrentIndex(int nIndex) {
    // Nothing is emitted for an equal index, even if another formula stands there now, as after a
    // removal; the list signals tell of that.
    if (nIndex == m_nCurrent) {
        return;
    }
    m_nCurrent = nIndex;
    emit CurrentChanged(nIndex);
}

void CProjectDocument::SetUncommittedTyping(bool bTyping) {
    if (bTyping != m_bUncommittedTyping) {
        m_bUncommittedTyping = bTyping;
        emit ModifiedChanged();
    }
}

void CProjectDocument::Replace(CProject project, CProjectSettings settings, std::string strPath,
                               EProjectFileKind kind) {
    ++m_nRevision;
    m_undo.clear();  // its commands refer to the old project
    m_project = std::move(project);
    m_settings = std::move(settings);
    m_strPath = std::move(strPath);
    m_kind = kind;
    // Set directly, without CurrentChanged: views take the new current formula from
    // ProjectReplaced, which comes once all members are in place.
    m_nCurrent = 0;
    m_bUncommittedTyping = false;
    m_undo.setClean();
    emit ProjectReplaced();
    // Sent in any case, because the stack emits cleanChanged only when its clean state flips.
    emit ModifiedChanged();
}

void CProjectDocument::MarkStored(std::string strPath, EProjectFileKind kind) {
    m_strPath = std::move(strPath);
    m_kind = kind;
    // The typing flag is left alone, so a project with typing still pending goes on counting as
    // modified.
    m_undo.setClean();
    emit ModifiedChanged();
}

void CProjectDocument::TakeRunValues(const CProject& run) {
    // Formulae are paired by index, up to the shorter list. Neither the revision nor a signal
    // tells of the new values, so the caller must refresh what shows them.
    const std::size_t nCount = std::min(m_project.m_formulas.size(), run.m_formulas.size());
    for (std::size_t k = 0; k < nCount; ++k) {
        m_project.m_formulas[k]->m_dValue = run.m_formulas[k]->m_dValue;
    }
    m_project.m_bError = run.m_bError;
    m_project.m_strError = run.m_strError;
}

void CProjectDocument::SetFormulaFields(int nIndex, const CFormula& fields) {
    ++m_nRevision;
    if (CFormula* pFormula = m_project.GetFormula(nIndex)) {
        // Copies into the existing object, so pointers from GetFormula stay usable.
        CopyStoredFields(fields, *pFormula);
        emit FormulaChanged(nIndex);
    }
}

int CProjectDocument::AddNewFormula() {
    ++m_nRevision;
    // The count before adding is the index the new formula gets at the end.
    const int nIndex = m_project.GetCount();
    emit FormulaAboutToBeInserted(nIndex);
    m_project.AddNewFormula();
    emit FormulaInserted(nIndex);
    emit ListChanged();
    return nIndex;
}

void CProjectDocument::InsertFormula(int nIndex, std::unique_ptr<CFormula> pFormula) {
    ++m_nRevision;
    emit FormulaAboutToBeInserted(nIndex);
    m_project.InsertFormula(nIndex, std::move(pFormula));
    emit FormulaInserted(nIndex);
    emit ListChanged();
}

std::unique_ptr<CFormula> CProjectDocument::TakeFormula(int nIndex) {
    ++m_nRevision;
    emit FormulaAboutToBeRemoved(nIndex);
    std::unique_ptr<CFormula> pFormula = m_project.TakeFormula(nIndex);
    emit FormulaRemoved(nIndex);
    emit ListChanged();
    return pFormula;
}

void CProjectDocument::SwapFormulas(int nFirst) {
    ++m_nRevision;
    const CListResult result = m_project.SwapFormulas(nFirst, m_nCurrent);
    const bool bMoved = result.nSelect != m_nCurrent;
    // Updated before the signals, so their slots read the right index. With 2 current, swapping 2
    // and 3 makes 3 current.
    m_nCurrent = result.nSelect;
    emit FormulasSwapped(nFirst);
    emit ListChanged();
    if (bMoved) {
        emit CurrentChanged(m_nCurrent);
    }
}

void CProjectDocument::SetSettings(const CProjectSettings& settings) {
    ++m_nRevision;
    m_settings = settings;
    emit SettingsChanged();
}

void CProjectDocument::SetNextId(std::uint32_t nNextId) {
    ++m_nRevision;
    m_project.m_nNextId = nNextId;
}
