// The commands of the main window's undo history: one for each change of the
// project. Each keeps what it needs to undo and redo the change on the
// project and shows the result in the window through IProjectView. The first
// redo, which QUndoStack::push runs, makes the change the user has just made.
// A change of fields or settings is then shown by the handler that pushed
// it, as the handlers always have (the fields already show it); adding,
// removing and moving show their result at once, as their handlers would.
#pragma once

#include <QUndoCommand>
#include <memory>
#include <string>
#include <vector>

#include "model/project.h"
#include "model/project_settings.h"

// What the commands change and where they show it: the main window.
class IProjectView {
public:
    virtual CProject& GetEditedProject() = 0;
    // The selected tab's index.
    virtual int GetSelectedFormula() const = 0;
    // Rebuilds the tab strip with nIndex selected and shows its formula.
    virtual void ShowFormulaAt(int nIndex) = 0;
    // Puts settings into the controls of the output and range panel.
    virtual void ShowSettings(const CProjectSettings& settings) = 0;

protected:
    ~IProjectView() = default;
};

// One formula's stored fields before and after a change.
struct CFormulaChange {
    int nIndex = 0;
    std::unique_ptr<CFormula> pBefore;
    std::unique_ptr<CFormula> pAfter;
};

// Changes of the stored fields of formulae (a text, a size, an order, the
// type, the inclusion, the POV string, a comment, a rename with the
// references it changed). Undo and redo select nSelect.
class CFormulaEditCommand : public QUndoCommand {
public:
    CFormulaEditCommand(IProjectView& view, const std::string& strText,
                        std::vector<CFormulaChange> changes, int nSelect);
    void undo() override;
    void redo() override;

private:
    IProjectView& m_view;
    std::vector<CFormulaChange> m_changes;
    int m_nSelect;
    bool m_bDone = false;  // redone once: the change is shown from then on
};

// A formula added through the "(New)" tab, with its number.
class CAddFormulaCommand : public QUndoCommand {
public:
    explicit CAddFormulaCommand(IProjectView& view);
    void undo() override;
    void redo() override;

private:
    IProjectView& m_view;
    std::uint32_t m_nNextIdBefore;
    std::unique_ptr<CFormula> m_pUndone;  // the formula while it is undone
};

// Remove: the record is kept while the removal stands, to be put back.
class CRemoveFormulaCommand : public QUndoCommand {
public:
    CRemoveFormulaCommand(IProjectView& view, int nIndex);
    void undo() override;
    void redo() override;

private:
    IProjectView& m_view;
    int m_nIndex;
    std::unique_ptr<CFormula> m_pRemoved;
};

// Up and Down: the formulae at nFirst and nFirst + 1 exchanged with their
// numbers, which exchanging them again undoes. The selection follows the
// selected formula.
class CSwapFormulasCommand : public QUndoCommand {
public:
    CSwapFormulasCommand(IProjectView& view, int nFirst);
    void undo() override;
    void redo() override;

private:
    void Swap();

    IProjectView& m_view;
    int m_nFirst;
};

// The settings of the output and range panel: the format, Overwrite, the
// output file and the range texts.
class CSettingsCommand : public QUndoCommand {
public:
    CSettingsCommand(IProjectView& view, const std::string& strText, CProjectSettings before,
                     CProjectSettings after);
    void undo() override;
    void redo() override;

private:
    IProjectView& m_view;
    CProjectSettings m_before;
    CProjectSettings m_after;
    bool m_bDone = false;
};
