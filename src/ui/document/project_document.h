// The open project as a document: the formulae, the settings of the output
// and range panel, the file it was loaded from or saved to, and the history
// of its changes. It is the one place the project changes: every change a
// user makes is a command on its undo stack (commands.h), which calls the
// primitives below, and each primitive tells what it changed through a
// signal. The window's panels show the document and follow those signals;
// none of them keeps a copy of a setting.
#pragma once

#include <QObject>
#include <QUndoStack>
#include <cstdint>
#include <memory>
#include <string>

#include "model/project.h"
#include "model/project_settings.h"
#include "projectfile/project_file.h"

class CProjectDocument : public QObject {
    Q_OBJECT
public:
    explicit CProjectDocument(QObject* pParent = nullptr);
    ~CProjectDocument() override;

    const CProject& GetProject() const { return m_project; }
    const CProjectSettings& GetSettings() const { return m_settings; }
    int GetCount() const { return m_project.GetCount(); }
    const CFormula* GetFormula(int nIndex) const { return m_project.GetFormula(nIndex); }

    // The formula the window shows: the selected tab. The index of the
    // "(New)" tab (GetCount()) or -1 denotes none. Choosing a formula is no
    // change of the project and goes into no history.
    int GetCurrentIndex() const { return m_nCurrent; }
    const CFormula* GetCurrentFormula() const { return m_project.GetFormula(m_nCurrent); }
    void SetCurrentIndex(int nIndex);

    // The file last loaded or saved; empty for a project never stored.
    const std::string& GetPath() const { return m_strPath; }
    EProjectFileKind GetFileKind() const { return m_kind; }

    // Counts every change of the project or the settings, undo and redo
    // included, and every new project: equal revisions, equal contents.
    std::uint64_t GetRevision() const { return m_nRevision; }

    QUndoStack& GetUndoStack() { return m_undo; }
    const QUndoStack& GetUndoStack() const { return m_undo; }
    // Pushes a change; the stack runs its redo, which makes it.
    void Push(QUndoCommand* pCommand) { m_undo.push(pCommand); }

    // Whether the project differs from the one last loaded or saved: a
    // change in the history since then, or typing in a field that leaving
    // it would commit.
    bool IsModified() const { return !m_undo.isClean() || m_bUncommittedTyping; }
    void SetUncommittedTyping(bool bTyping);

    // Puts a whole new project in place (Load, the start-up project), with
    // a new history that counts as unchanged; the first formula is current.
    void Replace(CProject project, CProjectSettings settings, std::string strPath,
                 EProjectFileKind kind);
    // The project as it stands is now stored in strPath.
    void MarkStored(std::string strPath, EProjectFileKind kind);

    // The values and the error state that a run of a copy of the project
    // left; no stored field changes.
    void TakeRunValues(const CProject& run);
    // A run that could not start or end reports its failure in the error
    // state, as a run's own failures do.
    void ReportRunError(std::string strMessage) { m_project.ReportError(std::move(strMessage)); }

    // The primitives the commands change the document with. Each emits its
    // signal; none records anything in the history.
    void SetFormulaFields(int nIndex, const CFormula& fields);
    int AddNewFormula();
    void InsertFormula(int nIndex, std::unique_ptr<CFormula> pFormula);
    std::unique_ptr<CFormula> TakeFormula(int nIndex);
    // Exchanges the formulae at nFirst and nFirst + 1 with their numbers;
    // the current formula keeps being current.
    void SwapFormulas(int nFirst);
    void SetNextId(std::uint32_t nNextId);
    void SetSettings(const CProjectSettings& settings);

signals:
    // A formula's stored fields changed (its row and tab show them).
    void FormulaChanged(int nIndex);
    // One formula is added at nIndex, or removed from there: the signal
    // before the change and the one after it.
    void FormulaAboutToBeInserted(int nIndex);
    void FormulaInserted(int nIndex);
    void FormulaAboutToBeRemoved(int nIndex);
    void FormulaRemoved(int nIndex);
    // The formulae at nFirst and nFirst + 1 exchanged places.
    void FormulasSwapped(int nFirst);
    // After each of those: formulae were added, removed or moved.
    void ListChanged();
    void CurrentChanged(int nIndex);
    void SettingsChanged();
    // A new project took the place of the old one.
    void ProjectReplaced();
    // IsModified() may have changed.
    void ModifiedChanged();

private:
    CProject m_project;
    CProjectSettings m_settings;
    std::string m_strPath;
    EProjectFileKind m_kind = EProjectFileKind::Binary;
    QUndoStack m_undo;
    int m_nCurrent = 0;
    std::uint64_t m_nRevision = 0;
    bool m_bUncommittedTyping = false;
};
