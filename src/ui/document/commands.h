// The commands of the project's undo history, one for each change a user
// makes. Each changes the document only, through its primitives, and the
// same way in every redo (the first included) and undo; the views follow
// the document's signals. A command that the user sees as one step is one
// command, however many formulae or settings it touches.
#pragma once

#include <QUndoCommand>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/project.h"
#include "model/project_settings.h"

class CProjectDocument;

// One formula's stored fields before and after a change.
struct CFormulaChange {
    int nIndex = 0;
    std::unique_ptr<CFormula> pBefore;
    std::unique_ptr<CFormula> pAfter;
};

// Changes of the stored fields of formulae: a text, a size, an order, the
// type, the inclusion, the POV string, a comment, or a rename with the
// references it changed. Redo and undo make nSelect current.
class CFormulaEditCommand : public QUndoCommand {
public:
    CFormulaEditCommand(CProjectDocument& document, const std::string& strText,
                        std::vector<CFormulaChange> changes, int nSelect);
    void undo() override;
    void redo() override;

private:
    CProjectDocument& m_document;
    std::vector<CFormulaChange> m_changes;
    int m_nSelect;
};

// The change that fn makes to a copy of the formula at nIndex, as one
// command named strText; null when it changes no stored field.
std::unique_ptr<CFormulaEditCommand> MakeFormulaEdit(CProjectDocument& document, int nIndex,
                                                     const std::string& strText,
                                                     const std::function<void(CFormula&)>& fn);
// MakeFormulaEdit of the current formula, pushed on the document's history;
// false when it changes nothing, and then nothing is pushed.
bool PushCurrentFormulaEdit(CProjectDocument& document, const std::string& strText,
                            const std::function<void(CFormula&)>& fn);

// A formula added through the "(New)" tab, with its number.
class CAddFormulaCommand : public QUndoCommand {
public:
    explicit CAddFormulaCommand(CProjectDocument& document);
    void undo() override;
    void redo() override;

private:
    CProjectDocument& m_document;
    std::uint32_t m_nNextIdBefore;
    std::unique_ptr<CFormula> m_pUndone;  // the formula while it is undone
};

// Remove: the record is kept while the removal stands, to be put back.
class CRemoveFormulaCommand : public QUndoCommand {
public:
    CRemoveFormulaCommand(CProjectDocument& document, int nIndex);
    void undo() override;
    void redo() override;

private:
    CProjectDocument& m_document;
    int m_nIndex;
    std::unique_ptr<CFormula> m_pRemoved;
};

// Up and Down: the formulae at nFirst and nFirst + 1 exchanged with their
// numbers, which exchanging them again undoes. The current formula stays
// current.
class CSwapFormulasCommand : public QUndoCommand {
public:
    CSwapFormulasCommand(CProjectDocument& document, int nFirst);
    void undo() override;
    void redo() override;

private:
    CProjectDocument& m_document;
    int m_nFirst;
};

// The settings of the output and range panel: the format, Overwrite, the
// output file and the range texts. A format with the output file's new
// extension, or Use Size's three range texts, is one command.
class CSettingsCommand : public QUndoCommand {
public:
    CSettingsCommand(CProjectDocument& document, const std::string& strText,
                     CProjectSettings before, CProjectSettings after);
    void undo() override;
    void redo() override;

private:
    CProjectDocument& m_document;
    CProjectSettings m_before;
    CProjectSettings m_after;
};
