// The undo history of the project: every change goes onto one QUndoStack as
// one command (undo_commands.h), and the keys that undo and redo it. A
// focused text field undoes its own typing first; once it has nothing left
// to undo, the keys undo the project's changes. The title's change mark
// follows the history, as it compares the project with the one stored.
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextDocument>
#include <utility>
#include <vector>

#include "model/project_copy.h"
#include "ui/main_dialog.h"
#include "ui/resources/resource.h"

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

QShortcut* AddShortcut(QWidget* pWindow, const QList<QKeySequence>& keys) {
    auto* pShortcut = new QShortcut(pWindow);
    pShortcut->setKeys(keys);
    return pShortcut;
}

}  // namespace

void CMainDialog::SetUpUndo() {
    connect(AddShortcut(this, UndoKeys()), &QShortcut::activated, this, &CMainDialog::OnUndo);
    connect(AddShortcut(this, RedoKeys()), &QShortcut::activated, this, &CMainDialog::OnRedo);
    connect(AddShortcut(this, QKeySequence::keyBindings(QKeySequence::Save)), &QShortcut::activated,
            this, &CMainDialog::OnSaveToOwnFile);
    connect(AddShortcut(this, QKeySequence::keyBindings(QKeySequence::Open)), &QShortcut::activated,
            this, &CMainDialog::OnLoad);
    // Whatever moved in the history: the title's mark and the preview.
    connect(&m_undo, &QUndoStack::indexChanged, this, [this] {
        UpdateChangeState();
        if (m_pPreview) {
            m_pPreview->ScheduleUpdate();
        }
    });
}

void CMainDialog::OnUndo() {
    if (UndoInFocusedField(false)) {
        return;
    }
    // Text the field holds but has no typing of its own to undo (set by
    // Browse, say) is a change of its own first.
    CommitFocusedEdit();
    m_undo.undo();
}

void CMainDialog::OnRedo() {
    if (UndoInFocusedField(true)) {
        return;
    }
    // Typed text left pending is a new change, after which nothing is left
    // to redo: it is never overwritten.
    CommitFocusedEdit();
    m_undo.redo();
}

bool CMainDialog::UndoInFocusedField(bool bRedo) {
    const int nId = GetFocusedId();
    if (QLineEdit* pEdit = GetEdit(nId)) {
        if (!(bRedo ? pEdit->isRedoAvailable() : pEdit->isUndoAvailable())) {
            return false;
        }
        bRedo ? pEdit->redo() : pEdit->undo();
        if (nId == IDC_RANGE_START || nId == IDC_RANGE_END || nId == IDC_RANGE_STEP) {
            ShowRangeReading(nId);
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
    const CFormula* pFormula = GetCurrentFormula();
    const int nIndex = m_project.IndexOf(pFormula);
    if (nIndex < 0) {
        return false;
    }
    CFormulaChange change{nIndex, CopyFormula(*pFormula), CopyFormula(*pFormula)};
    fn(*change.pAfter);
    if (HaveSameStoredFields(*change.pBefore, *change.pAfter)) {
        return false;
    }
    std::vector<CFormulaChange> changes;
    changes.push_back(std::move(change));
    m_undo.push(new CFormulaEditCommand(*this, pszWhat, std::move(changes), nIndex));
    return true;
}

void CMainDialog::CommitSettings(const char* pszWhat) {
    CProjectSettings settings = ReadSettingsFromControls();
    if (settings == m_committedSettings) {
        return;
    }
    CProjectSettings before = std::exchange(m_committedSettings, settings);
    m_undo.push(new CSettingsCommand(*this, pszWhat, std::move(before), std::move(settings)));
}

int CMainDialog::GetSelectedFormula() const {
    return GetTabStrip(IDC_FORMULA_TABS)->GetCurSel();
}

void CMainDialog::ShowFormulaAt(int nIndex) {
    RebuildFormulaTabs(nIndex);
    RefreshFormulaPanel(GetCurrentFormula());
    update();
}

void CMainDialog::ShowSettings(const CProjectSettings& settings) {
    PutSettingsIntoFields(settings, true);
}
