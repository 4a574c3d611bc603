// The window's actions (Undo, Redo, Save, Save As, Load, Generate, Preview)
// with their keys and tooltips, and committing a change as one command on
// the document (document/commands.h). A focused text field undoes its own
// typing first; once it has nothing left to undo, the keys undo the
// project's changes. The title's change mark follows the history.
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <algorithm>
#include <utility>
#include <vector>

#include "ui/document/commands.h"
#include "ui/main_dialog.h"
#include "ui/resources/resource.h"
#include "ui/views/formula_panel.h"
#include "ui/views/output_panel.h"

namespace {

// The platform's keys for an action and the ones named besides, each once:
// a sequence bound twice in a window would be ambiguous and do nothing.
QList<QKeySequence> KeysOf(QKeySequence::StandardKey standard, QList<QKeySequence> extra) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
    for (const QKeySequence& key : extra) {
        if (!keys.contains(key)) {
            keys.append(key);
        }
    }
    return keys;
}

const QList<QKeySequence>& UndoKeys() {
    static const QList<QKeySequence> keys =
        KeysOf(QKeySequence::Undo, {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    return keys;
}

const QList<QKeySequence>& RedoKeys() {
    static const QList<QKeySequence> keys = KeysOf(
        QKeySequence::Redo,
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    return keys;
}

bool Matches(const QKeyEvent& event, const QList<QKeySequence>& keys) {
    const QKeySequence pressed(event.keyCombination());
    return keys.contains(pressed);
}

// An action of the window, with its keys: it works wherever the focus is in
// the window.
QAction* AddAction(QWidget* pWindow, const char* pszText, const QList<QKeySequence>& keys,
                   const char* pszToolTip) {
    auto* pAction = new QAction(QString::fromUtf8(pszText), pWindow);
    pAction->setShortcuts(keys);
    pAction->setShortcutContext(Qt::WindowShortcut);
    if (pszToolTip != nullptr) {
        pAction->setToolTip(QString::fromUtf8(pszToolTip));
    }
    pWindow->addAction(pAction);
    return pAction;
}

}  // namespace

void CMainDialog::SetUpActions() {
    m_pUndoAction = AddAction(this, "Undo", UndoKeys(), nullptr);
    m_pRedoAction = AddAction(this, "Redo", RedoKeys(), nullptr);
    m_pSaveAction = AddAction(this, "Save", QKeySequence::keyBindings(QKeySequence::Save), nullptr);
    // The Save button's command: the dialog first.
    m_pSaveAsAction = AddAction(this, "Save As", {},
                                "Save as: choose the file to save the project to (Ctrl+S saves "
                                "it to its own file)");
    m_pLoadAction = AddAction(this, "Load", QKeySequence::keyBindings(QKeySequence::Open),
                              "Load a project (Ctrl+O); a .svx file dropped on the window is "
                              "loaded too");
    // Enter presses the default button, which is Generate: no key of its own.
    m_pGenerateAction = AddAction(this, "Generate", {}, nullptr);
    m_pPreviewAction = AddAction(this, "Preview", {}, nullptr);
    connect(m_pUndoAction, &QAction::triggered, this, &CMainDialog::OnUndo);
    connect(m_pRedoAction, &QAction::triggered, this, &CMainDialog::OnRedo);
    connect(m_pSaveAction, &QAction::triggered, this, &CMainDialog::OnSaveToOwnFile);
    connect(m_pSaveAsAction, &QAction::triggered, this, &CMainDialog::OnSave);
    connect(m_pLoadAction, &QAction::triggered, this, &CMainDialog::OnLoad);
    connect(m_pGenerateAction, &QAction::triggered, this, &CMainDialog::OnGenerate);
    connect(m_pPreviewAction, &QAction::triggered, this, &CMainDialog::OnPreview);
    // The formula tabs, as tab strips take these keys: the next and the
    // previous formula, round; "(New)" is no stop, so no key adds one.
    QAction* pNextTab = AddAction(
        this, "Next formula",
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, nullptr);
    QAction* pPreviousTab = AddAction(
        this, "Previous formula",
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        nullptr);
    connect(pNextTab, &QAction::triggered, this, [this] { MoveFormulaTab(1); });
    connect(pPreviousTab, &QAction::triggered, this, [this] { MoveFormulaTab(-1); });
    // The buttons show the actions' tooltips.
    for (const auto& [nId, pAction] :
         {std::pair{IDC_SAVE, m_pSaveAsAction}, std::pair{IDC_LOAD, m_pLoadAction}}) {
        SetDlgItemToolTip(nId, pAction->toolTip().toStdString());
    }
    // Whatever moved in the history: the title's mark and the preview.
    connect(&m_document.GetUndoStack(), &QUndoStack::indexChanged, this, [this] {
        UpdateChangeState();
        if (m_pPreview) {
            m_pPreview->ScheduleUpdate();
        }
    });
    connect(&m_document, &CProjectDocument::ModifiedChanged, this, &CMainDialog::UpdateChangeState);
    // The last run's line tells of the project as it was run: any change of
    // it, or a new project, takes the line away.
    for (auto signal : {&CProjectDocument::ListChanged, &CProjectDocument::SettingsChanged,
                        &CProjectDocument::ProjectReplaced}) {
        connect(&m_document, signal, this, &CMainDialog::ClearRunSummary);
    }
    connect(&m_document, &CProjectDocument::FormulaChanged, this, &CMainDialog::ClearRunSummary);
}

void CMainDialog::OnUndo() {
    if (UndoInFocusedField(false)) {
        return;
    }
    // Text the field holds but has no typing of its own to undo (set by
    // Browse, say) is a change of its own first.
    CommitFocusedEdit();
    m_document.GetUndoStack().undo();
    ForgetFocusedFieldHistory();
}

void CMainDialog::OnRedo() {
    if (UndoInFocusedField(true)) {
        return;
    }
    // Typed text left pending is a new change, after which nothing is left
    // to redo: it is never overwritten.
    CommitFocusedEdit();
    m_document.GetUndoStack().redo();
    ForgetFocusedFieldHistory();
}

// Once the project's history has moved, the typing a focused field could
// still undo or redo belongs to a project that is no more: the keys go to
// the project's history next.
void CMainDialog::ForgetFocusedFieldHistory() {
    const int nId = GetFocusedId();
    if (GetEdit(nId) != nullptr) {
        SetDlgItemText(nId, GetDlgItemText(nId));  // a text set anew has no history
    } else if (CMultiLineEdit* pText = GetMultiLineEdit(nId)) {
        pText->document()->clearUndoRedoStacks();
    }
}

bool CMainDialog::UndoInFocusedField(bool bRedo) {
    const int nId = GetFocusedId();
    if (QLineEdit* pEdit = GetEdit(nId)) {
        if (!(bRedo ? pEdit->isRedoAvailable() : pEdit->isUndoAvailable())) {
            return false;
        }
        bRedo ? pEdit->redo() : pEdit->undo();
        if (nId == IDC_RANGE_START || nId == IDC_RANGE_END || nId == IDC_RANGE_STEP) {
            m_pOutputPanel->ShowRangeReading(nId);
        }
    } else if (CMultiLineEdit* pText = GetMultiLineEdit(nId)) {
        QTextDocument* pDocument = pText->document();
        if (!(bRedo ? pDocument->isRedoAvailable() : pDocument->isUndoAvailable())) {
            return false;
        }
        bRedo ? pText->redo() : pText->undo();
    } else {
        return false;
    }
    UpdateChangeState();
    return true;
}

// A text field takes Ctrl+Z for itself even when it has nothing to undo:
// the window decides, for every key that undoes or redoes.
bool CMainDialog::eventFilter(QObject* pWatched, QEvent* pEvent) {
    const auto type = pEvent->type();
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
        const auto& key = static_cast<const QKeyEvent&>(*pEvent);
        const bool bUndo = Matches(key, UndoKeys());
        if (bUndo || Matches(key, RedoKeys())) {
            if (type == QEvent::ShortcutOverride) {
                pEvent->accept();  // the key press comes here, not to a shortcut
            } else {
                bUndo ? OnUndo() : OnRedo();
            }
            return true;
        }
    }
    if (HandleProjectFileDrag(pEvent)) {
        return true;
    }
    return CDialog::eventFilter(pWatched, pEvent);
}

void CMainDialog::CommitFormulaText(const std::string& strText) {
    if (GetDlgItemText(IDC_EXPRESSION) != strText) {
        SetDlgItemText(IDC_EXPRESSION, strText);
    }
    ChangeCurrentFormula("Formula text",
                         [&strText](CFormula& formula) { formula.m_strExpression = strText; });
}

bool CMainDialog::ChangeCurrentFormula(const char* pszWhat,
                                       const std::function<void(CFormula&)>& fn) {
    return PushCurrentFormulaEdit(m_document, pszWhat, fn);
}

void CMainDialog::CommitSettings(const char* pszWhat, const CProjectSettings& settings) {
    if (settings == m_document.GetSettings()) {
        return;
    }
    m_document.Push(new CSettingsCommand(m_document, pszWhat, m_document.GetSettings(), settings));
}

// The formula nStep tabs away from the one shown, round the formulae; from
// "(New)" forward is the first. What the field holds is committed first, as
// a click on a tab commits it.
void CMainDialog::MoveFormulaTab(int nStep) {
    const int nCount = m_document.GetCount();
    if (nCount <= 0 || m_pRunning != nullptr) {
        return;
    }
    CommitFocusedEdit();
    const int nCurrent = std::min(m_document.GetCurrentIndex(), nCount);
    const int nIndex = ((nCurrent + nStep) % nCount + nCount) % nCount;
    SelectFormulaIndex(nCurrent == nCount && nStep > 0 ? 0 : nIndex);
}
