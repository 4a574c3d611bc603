// The helps of writing a formula. A moment after the last change the formula
// shown is checked on a thread of its own, as the preview runs it: the note
// under the expression field tells where it fails (or the range of its
// values), and the field underlines the part that fails. Neither shows a
// box, writes anything or changes a formula. Completion and the hints of
// function names are the field's (CFormulaField); the presets come from the
// field's context menu and the button beside it.
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <string_view>

#include "expr/writing_aids.h"
#include "format/x_range.h"
#include "generate/presets.h"
#include "model/project_copy.h"
#include "ui/field_revert.h"
#include "ui/formula_field.h"
#include "ui/main_dialog.h"
#include "ui/resources/resource.h"
#include "ui/views/formula_checker.h"
#include "ui/views/formula_panel.h"

namespace {

// As long after the last keystroke as the preview waits.
constexpr int kCheckDelayMs = CPreviewWindow::kDebounceMs;
const QColor kFailureNoteColour(176, 0, 0);
const QColor kFailureNoteColourOnDark(255, 110, 100);
const QColor kWarningNoteColour(150, 85, 0);
const QColor kWarningNoteColourOnDark(255, 190, 70);
// The note of a formula whose values go beyond its data size starts with
// this, which the warning sign replaces.
constexpr std::string_view kOkPrefix = "ok: ";
// Leads a warning in place of "ok", in the text so that a screen reader
// says it too.
constexpr const char* kWarningSign = "\u26A0 ";

bool IsDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

}  // namespace

ENoteLook LookOfFormulaNote(const CFormulaNote& note) {
    if (note.span) {
        return ENoteLook::Failure;
    }
    if (note.bBeyondSize && std::string_view(note.strText).starts_with(kOkPrefix)) {
        return ENoteLook::Warning;
    }
    return ENoteLook::Plain;
}

std::string ShownNoteText(const CFormulaNote& note, ENoteLook look) {
    if (look == ENoteLook::Warning) {
        return kWarningSign + note.strText.substr(kOkPrefix.size());
    }
    return note.strText;
}

void CMainDialog::SetUpFormulaAids() {
    QLineEdit* pEdit = GetEdit(IDC_EXPRESSION);
    m_pFormulaField = new CFormulaField(
        pEdit,
        [this] {
            const CFormula* pFormula = m_document.GetCurrentFormula();
            return pFormula != nullptr
                       ? ListReferenceNames(m_document.GetProject(), pFormula->m_nId)
                       : std::vector<std::string>();
        },
        this);
    // Escape puts back the expression stored for the formula shown, also
    // after a commit that left the focus in the field.
    m_pFormulaField->SetCommittedText([this] {
        const CFormula* pFormula = m_document.GetCurrentFormula();
        return pFormula != nullptr ? pFormula->m_strExpression : GetDlgItemText(IDC_EXPRESSION);
    });
    SetUpFieldReverts();
    m_pChecker = new CFormulaChecker(this);
    connect(m_pChecker, &CFormulaChecker::Checked, this,
            [this](const CFormulaChecker::CResult& result) {
                const CFormula* pFormula = m_document.GetCurrentFormula();
                // A result for another formula or text: a newer check follows.
                if (pFormula != nullptr &&
                    m_document.GetCurrentIndex() == static_cast<int>(result.nFormula) &&
                    pFormula->m_bIsFormula && GetDlgItemText(IDC_EXPRESSION) == result.strText) {
                    ShowFormulaNote(result.note);
                    m_pFormulaField->MarkFailure(result.note.span, result.note.bracket);
                }
            });
    m_pCheckTimer = new QTimer(this);
    m_pCheckTimer->setSingleShot(true);
    m_pCheckTimer->setInterval(kCheckDelayMs);
    connect(m_pCheckTimer, &QTimer::timeout, this, &CMainDialog::StartFormulaCheck);
    // Code sets the text too: Load, a tab change, a preset.
    connect(pEdit, &QLineEdit::textChanged, this, &CMainDialog::ScheduleFormulaCheck);
    // The range as typed: a range a run refuses is told at once.
    for (int nId : {IDC_RANGE_START, IDC_RANGE_END, IDC_RANGE_STEP}) {
        connect(GetEdit(nId), &QLineEdit::textChanged, this, [this] { ShowFormulaNote(m_note); });
    }

    pEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pEdit, &QWidget::customContextMenuRequested, this,
            &CMainDialog::OnExpressionContextMenu);

    QAbstractButton* pPresets = GetButton(IDC_PRESETS);
    pPresets->setToolTip(
        QStringLiteral("Presets: common tables for this formula's data size "
                       "and the range"));
}

// Only a change of the formula or of its type changes what the field helps
// with: a commit of the text it shows leaves the field as it is (it may be
// losing the focus that moment).
void CMainDialog::RefreshFormulaAids(const CFormula* pFormula) {
    if (pFormula != m_pNotedFormula || pFormula->m_bIsFormula != m_bNotedIsFormula) {
        m_pFormulaField->SetActive(pFormula->m_bIsFormula);
        m_bNotedIsFormula = pFormula->m_bIsFormula;
    }
    if (pFormula != m_pNotedFormula || !pFormula->m_bIsFormula) {
        ShowFormulaNote({});
        m_pFormulaField->MarkFailure(std::nullopt);
        m_pNotedFormula = pFormula;
        m_nCheckedFormula = -1;
    }
    ScheduleFormulaCheck();
}

// The other text fields: Escape puts back the text the document holds for
// them.
void CMainDialog::SetUpFieldReverts() {
    const auto settingText = [this](std::string CProjectSettings::*pText) {
        return [this, pText] { return QString::fromStdString(m_document.GetSettings().*pText); };
    };
    new CRevertOnEscape(GetEdit(IDC_OUTPUT_FILE), settingText(&CProjectSettings::m_strOutputFile),
                        this);
    new CRevertOnEscape(GetEdit(IDC_RANGE_START), settingText(&CProjectSettings::m_strRangeStart),
                        this);
    new CRevertOnEscape(GetEdit(IDC_RANGE_END), settingText(&CProjectSettings::m_strRangeEnd),
                        this);
    new CRevertOnEscape(GetEdit(IDC_RANGE_STEP), settingText(&CProjectSettings::m_strRangeStep),
                        this);
    new CRevertOnEscape(
        GetMultiLineEdit(IDC_COMMENTS),
        [this] {
            const CFormula* pFormula = m_document.GetCurrentFormula();
            return pFormula != nullptr ? QString::fromStdString(pFormula->m_strComments)
                                       : GetMultiLineEdit(IDC_COMMENTS)->toPlainText();
        },
        this);
}

void CMainDialog::ScheduleFormulaCheck() {
    m_pCheckTimer->start();
}

// The project as the window shows it, the text being typed included; not
// again when nothing has changed since the last check.
void CMainDialog::StartFormulaCheck() {
    m_bCheckAfterPreview = false;
    if (m_pRunning != nullptr) {
        ScheduleFormulaCheck();  // once the run has let go of the window
        return;
    }
    // The open preview computes the same range: its plot comes first, with
    // every processor, and the check follows it (or the next tick, should
    // the preview be closed meanwhile).
    if (m_pPreview != nullptr && m_pPreview->isVisible() && !m_pPreview->IsUpToDate()) {
        m_bCheckAfterPreview = true;
        ScheduleFormulaCheck();
        return;
    }
    const CFormula* pFormula = m_document.GetCurrentFormula();
    const int nFormula = m_document.GetCurrentIndex();
    if (pFormula == nullptr || !pFormula->m_bIsFormula) {
        return;
    }
    const std::string strText = GetDlgItemText(IDC_EXPRESSION);
    CProjectSettings settings = SettingsAsShown();
    if (nFormula == m_nCheckedFormula && strText == m_strCheckedText &&
        m_document.GetRevision() == m_nCheckedRevision && settings == m_checkedSettings) {
        return;
    }
    m_nCheckedFormula = nFormula;
    m_strCheckedText = strText;
    m_nCheckedRevision = m_document.GetRevision();
    m_checkedSettings = settings;
    std::unique_ptr<CFormula> pTyped = CopyFormula(*pFormula);
    m_pFormulaPanel->ApplyTyping(*pTyped);
    // The window reads regular input files only, as its runs do.
    m_pChecker->Check({&m_document.GetProject(),
                       m_document.GetRevision(),
                       std::move(pTyped),
                       static_cast<std::size_t>(nFormula),
                       std::move(settings),
                       {m_document.GetPath(), false}});
}

// The formula's note, or why a run refuses the range as the fields show it
// (a check of such a range has no note).
void CMainDialog::ShowFormulaNote(const CFormulaNote& note) {
    m_note = note;
    CFormulaNote shown = note;
    ENoteLook look = LookOfFormulaNote(note);
    if (!note.span) {
        const std::string strRangeError = DescribeRangeError(CXRange::Of(SettingsAsShown()));
        if (!strRangeError.empty()) {
            shown.strText = strRangeError;
            look = ENoteLook::RangeError;
        }
    }
    m_noteLook = look;
    CStaticText* pNote = GetStatic(IDC_FORMULA_NOTE);
    QPalette palette = pNote->palette();
    const bool bDark = IsDark(this->palette());
    switch (look) {
        case ENoteLook::Failure:
        case ENoteLook::RangeError:
            palette.setColor(QPalette::WindowText,
                             bDark ? kFailureNoteColourOnDark : kFailureNoteColour);
            break;
        case ENoteLook::Warning:
            palette.setColor(QPalette::WindowText,
                             bDark ? kWarningNoteColourOnDark : kWarningNoteColour);
            break;
        case ENoteLook::Plain:
            palette.setColor(QPalette::WindowText, this->palette().color(QPalette::WindowText));
            break;
    }
    pNote->setPalette(palette);
    SetDlgItemText(IDC_FORMULA_NOTE, ShownNoteText(shown, look));
}

void CMainDialog::OnPresets() {
    QMenu menu(this);
    FillPresetsMenu(menu);
    ExecMenuBelow(menu, IDC_PRESETS);
}

// The field's own menu (undo, cut, paste...) with the presets below it.
void CMainDialog::OnExpressionContextMenu(const QPoint& pos) {
    QLineEdit* pEdit = GetEdit(IDC_EXPRESSION);
    std::unique_ptr<QMenu> pMenu(pEdit->createStandardContextMenu());
    pMenu->addSeparator();
    QMenu* pPresets = pMenu->addMenu(QStringLiteral("&Presets"));
    FillPresetsMenu(*pPresets);
    pMenu->exec(pEdit->mapToGlobal(pos));
}

void CMainDialog::FillPresetsMenu(QMenu& menu) {
    menu.clear();
    menu.setToolTipsVisible(true);
    const CFormula* pFormula = m_document.GetCurrentFormula();
    if (pFormula == nullptr || !pFormula->m_bIsFormula) {
        menu.addAction(QStringLiteral("Presets are formulae: choose the type Formula first"))
            ->setEnabled(false);
        return;
    }
    const std::vector<CPreset> presets = MakePresets(pFormula->m_nDataSize, SettingsAsShown());
    if (presets.empty()) {
        menu.addAction(QStringLiteral("No presets: the range holds no X, or the data size is "
                                      "none of byte, word and double word"))
            ->setEnabled(false);
        return;
    }
    for (const CPreset& preset : presets) {
        QAction* pAction = menu.addAction(QString::fromStdString(preset.strCaption));
        pAction->setToolTip(QString::fromStdString(preset.strText));
        connect(pAction, &QAction::triggered, this, [this, preset] { ApplyPreset(preset); });
    }
}

void CMainDialog::ApplyPreset(const CPreset& preset) {
    if (GetDlgItemText(IDC_EXPRESSION) != preset.strText) {
        SetDlgItemText(IDC_EXPRESSION, preset.strText);
    }
    ChangeCurrentFormula("Formula text", [&preset](CFormula& formula) {
        formula.m_strExpression = preset.strText;
        if (preset.bSigned) {
            formula.m_bSigned = *preset.bSigned;
        }
    });
    UpdateChangeState();
    ScheduleFormulaCheck();
}
