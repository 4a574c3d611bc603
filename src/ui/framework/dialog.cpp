/*
 * Builds a dialog window from a template and turns what the user does in it into calls of handlers
 * keyed by event kind and control number. The constructor creates the widgets in template order
 * and records them in m_items, which IdOf searches to turn a widget back into its number. Qt
 * signals and the focus-out filter meet in Notify, which runs the bound handler, or else OnOK or
 * OnCancel for buttons with those standard numbers, and then OnEventRouted. Escape and the close
 * box reach OnCancel through reject. DoModal calls OnInitDialog before the modal loop, so a dialog
 * can end without ever being shown.
 */
#include "ui/framework/dialog.h"
#include "ui/framework/qt_bytes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <limits>

#include "ui/framework/accessible.h"
#include "ui/framework/commands.h"
#include "ui/framework/resources.h"

// Not owned. When the window stored here is itself a CDialog, its destructor sets this back to
// null.
QWidget* CDialog::s_pMainWindow = nullptr;

namespace {

// Whether the Tab key stops at a control of this kind.
bool TakesFocus(EControlKind kind) {
    // BuildControls and DoModal both rely on this list. A kind not named here counts as a Tab
    // stop: it joins the tab order, becomes the target of waiting headings and may get the first
    // focus.
    switch (kind) {
        case EControlKind::GroupBox:
        case EControlKind::ProgressBar:
        case EControlKind::Static:
        case EControlKind::Picture:
            return false;
        default:
            return true;
    }
}

// The template's font, but no larger than the application's font when that
// is of the same family: the application takes the main window's font,
// which may have been made smaller to fit the screen, and every dialog then
// shows the same.
QFont LargestDialogFont(const CDialogTemplate& tmpl) {
    QFont font = MakeDialogFont(tmpl.strFontName, tmpl.nPointSize);
    const QFont application = QApplication::font();
    // With a template font of 9 points and an application font of 8 in the same family, the result
    // is 8; with 10, or with another family, it stays 9. pointSizeF() is -1 for a font sized in
    // pixels, so the test for > 0 keeps such a size from being taken as the smaller one.
    if (application.family() == font.family() && application.pointSizeF() > 0 &&
        application.pointSizeF() < font.pointSizeF()) {
        font.setPointSizeF(application.pointSizeF());
    }
    return font;
}

// The window type is a single choice, while the button hints add up: DS_TOOLWINDOW with
// DS_MINIMIZEBOX gives Qt::Tool plus the minimise button. DS_FRAMELESS overrides all other styles.
Qt::WindowFlags FlagsFor(unsigned nStyle) {
    if (nStyle & DS_FRAMELESS) {
        return Qt::Dialog | Qt::FramelessWindowHint;
    }
    // CustomizeWindowHint switches off the default decorations, so the title, system menu and
    // close button have to be asked for by name.
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (nStyle & DS_TOOLWINDOW) {
        flags |= Qt::Tool;
    } else if (nStyle & (DS_MINIMIZEBOX | DS_MAXIMIZEBOX)) {
        // A window manager offers minimising to normal windows only.
        flags |= Qt::Window;
    } else {
        flags |= Qt::Dialog;
    }
    if (nStyle & DS_MINIMIZEBOX) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (nStyle & DS_MAXIMIZEBOX) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

}  // namespace

// The dialog keeps a reference to tmpl, not a copy, and reads it again in DoModal and
// PressDefaultButton, so the template must outlive the dialog. BuildControls comes before the
// naming step because that step is handed the m_items it fills.
CDialog::CDialog(const CDialogTemplate& tmpl, QWidget* pParent)
    : QDialog(pParent), m_template(tmpl), m_bOwnerGiven(pParent != nullptr) {
    setWindowFlags(FlagsFor(tmpl.nStyle));
    m_largestFont = LargestDialogFont(tmpl);
    SetWindowText(std::string(tmpl.strCaption));
    setSizeGripEnabled(false);
    BuildControls();
    NameControlsForScreenReaders(m_template, m_items);
    ApplyFont(m_largestFont);
    // Without a parent the main window decides the screen, and without either the primary screen
    // does.
    const QWidget* pNear = pParent ? pParent : s_pMainWindow;
    FitToScreen(pNear ? pNear->screen() : QGuiApplication::primaryScreen());
}

CDialog::~CDialog() {
    if (s_pMainWindow == this) {
        s_pMainWindow = nullptr;
    }
}

void CDialog::SetMainWindow(QWidget* pWindow) {
    s_pMainWindow = pWindow;
}

QWidget* CDialog::GetMainWindow() {
    return s_pMainWindow;
}

// ---------------------------------------------------------------------------
// Building

// The access key of a label or a group box moves the focus to the control
// it heads: the next in template order that takes the focus, unless the
// template names another.
void CDialog::BuildControls() {
    QWidget* pPreviousStop = nullptr;
    std::map<int, std::vector<CRadioButton*>> groups;
    std::vector<QWidget*> pendingHeads;  // headings waiting for the next control
    std::vector<std::pair<QWidget*, int>> namedHeads;
    for (const CControlTemplate& ctl : m_template.controls) {
        QWidget* pWidget = CreateControl(ctl);
        pWidget->setObjectName(QStringLiteral("control%1").arg(ctl.nId));
        pWidget->setEnabled((ctl.nStyle & CS_DISABLED) == 0);
        // GetFocusedId, CommitFocusedEdit and eventFilter find a control's number through this
        // map. IdOf gives 0 for "no control", so 0 does not work as the number of an edit that has
        // to commit its text.
        m_items[ctl.nId] = pWidget;

        if (TakesFocus(ctl.kind)) {
            // Several headings can wait for the same control: a group box "&Name", then a label
            // "&First", then an edit makes the edit the target of both access keys. A heading with
            // no focusable control after it gets no target.
            for (QWidget* pHead : pendingHeads) {
                SetKeyTarget(pHead, pWidget);
            }
            pendingHeads.clear();
            if (pPreviousStop) {
                QWidget::setTabOrder(pPreviousStop, pWidget);
            }
            pPreviousStop = pWidget;
        } else if ((qobject_cast<QLabel*>(pWidget) || qobject_cast<CGroupBox*>(pWidget)) &&
                   ctl.strCaption.find('&') != std::string_view::npos) {
            // A named target may come later in the template and not exist yet, so these are
            // resolved after the loop.
            if (ctl.nKeyTarget != 0) {
                namedHeads.emplace_back(pWidget, ctl.nKeyTarget);
            } else {
                pendingHeads.push_back(pWidget);
            }
        }
        if (ctl.kind == EControlKind::RadioButton && ctl.nGroup != 0) {
            groups[ctl.nGroup].push_back(static_cast<CRadioButton*>(pWidget));
        }
        if (ctl.nStyle & CS_TRANSPARENT) {
            pWidget->lower();  // the controls over it stay visible
        }
        ConnectControl(ctl, pWidget);
    }
    for (const auto& [pHead, nTarget] : namedHeads) {
        SetKeyTarget(pHead, GetDlgItem(nTarget));
    }
    // Peers can be set only now that each group's list is complete. The list handed to a button
    // includes the button itself.
    for (auto& [nGroup, buttons] : groups) {
        for (CRadioButton* pButton : buttons) {
            pButton->SetGroupPeers(buttons);
        }
    }
}

// Widgets that are neither a label nor a group box are left unchanged.
void CDialog::SetKeyTarget(QWidget* pHead, QWidget* pTarget) {
    if (auto* pLabel = qobject_cast<QLabel*>(pHead)) {
        pLabel->setBuddy(pTarget);
    } else if (auto* pBox = qobject_cast<CGroupBox*>(pHead)) {
        pBox->SetKeyTarget(pTarget);
    }
}

// Each widget gets the dialog as its parent, which deletes it along with the window. The result is
// never null, and BuildControls uses it without a check.
QWidget* CDialog::CreateControl(const CControlTemplate& ctl) {
    const QString caption = BytesToQString(ctl.strCaption);
    switch (ctl.kind) {
        case EControlKind::GroupBox:
            return new CGroupBox(caption, this);
        case EControlKind::TabStrip:
            return new CTabStrip(this);
        case EControlKind::Edit: {
            auto* pEdit = new QLineEdit(this);
            // QLineEdit otherwise stops at 32767 characters and would cut longer text.
            pEdit->setMaxLength(std::numeric_limits<int>::max());
            pEdit->setFrame((ctl.nStyle & CS_BORDER) != 0);
            return pEdit;
        }
        case EControlKind::MultiLineEdit: {
            auto* pEdit = new CMultiLineEdit(this);
            if ((ctl.nStyle & CS_BORDER) == 0) {
                pEdit->setFrameShape(QFrame::NoFrame);
            }
            return pEdit;
        }
        case EControlKind::PushButton:
        case EControlKind::DefPushButton: {
            auto* pButton = new QPushButton(caption, this);
            pButton->setFocusPolicy(Qt::StrongFocus);
            // Push buttons in a QDialog are auto-default unless told otherwise, and the default
            // role would then follow the focus. Here it stays with the template's DefPushButton.
            pButton->setAutoDefault(false);
            pButton->setDefault(ctl.kind == EControlKind::DefPushButton);
            return pButton;
        }
        case EControlKind::RadioButton: {
            auto* pRadio = new CRadioButton(this);
            pRadio->setText(caption);
            return pRadio;
        }
        case EControlKind::CheckBox: {
            auto* pCheck = new CCheckBox(this);
            pCheck->setText(caption);
            return pCheck;
        }
        case EControlKind::DropDownList:
            return new CDropDownList(this);
        case EControlKind::ReportList: {
            auto* pList = new CReportList(this);
            if ((ctl.nStyle & CS_BORDER) == 0) {
                pList->setFrameShape(QFrame::NoFrame);
            }
            return pList;
        }
        case EControlKind::ProgressBar: {
            auto* pBar = new QProgressBar(this);
            pBar->setTextVisible(false);
            pBar->setRange(0, 100);
            pBar->setValue(0);
            return pBar;
        }
        case EControlKind::Static: {
            auto* pText = new CStaticText(this);
            pText->setText(caption);
            if (ctl.nStyle & CS_PATHELLIPSIS) {
                pText->SetEllipsis(CStaticText::EEllipsis::Path);
            } else if (ctl.nStyle & CS_ENDELLIPSIS) {
                pText->SetEllipsis(CStaticText::EEllipsis::End);
            }
            // CS_RIGHT wins when CS_CENTER is set as well. The text is aligned to the top in every
            // case.
            Qt::Alignment align = Qt::AlignLeft;
            if (ctl.nStyle & CS_RIGHT) {
                align = Qt::AlignRight;
            } else if (ctl.nStyle & CS_CENTER) {
                align = Qt::AlignHCenter;
            }
            pText->setAlignment(align | Qt::AlignTop);
            if (ctl.nStyle & CS_SUNKEN) {
                pText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                pText->setLineWidth(1);
            }
            return pText;
        }
        case EControlKind::Picture: {
            auto* pPicture = new CPicture(this);
            pPicture->SetPixmap(LoadPicture(ctl.nImage));
            return pPicture;
        }
    }
    // Reached only by a kind without a case above; a plain widget keeps the result non-null.
    return new QWidget(this);
}

// The handlers capture the number by value and go through Notify, which looks the binding up at
// the time of the event. Handlers can therefore be bound after the constructor has connected the
// signals.
void CDialog::ConnectControl(const CControlTemplate& ctl, QWidget* pWidget) {
    const int nId = ctl.nId;
    switch (ctl.kind) {
        case EControlKind::PushButton:
        case EControlKind::DefPushButton:
        case EControlKind::RadioButton:
        case EControlKind::CheckBox:
            // clicked is also emitted by click() in code, which is how keyPressEvent and
            // PressDefaultButton get here, but not by setChecked. When a mouse click has already
            // moved the focus to the button, eventFilter has reported the field's loss of focus,
            // and the test below avoids a second commit.
            connect(static_cast<QAbstractButton*>(pWidget), &QAbstractButton::clicked, this,
                    [this, nId, pWidget] {
                        // A button pressed by its access key leaves the focus
                        // in the field typed in: the field commits first, as
                        // it does when a click takes the focus from it.
                        if (focusWidget() != pWidget) {
                            CommitFocusedEdit();
                        }
                        Notify(ENotify::Clicked, nId);
                    });
            break;
        case EControlKind::Edit:
            pWidget->installEventFilter(this);
            // textEdited is emitted for the user's edits only, not for setText, so no guard is
            // needed here.
            connect(static_cast<QLineEdit*>(pWidget), &QLineEdit::textEdited, this,
                    [this, nId] { Notify(ENotify::Change, nId); });
            break;
        case EControlKind::MultiLineEdit:
            pWidget->installEventFilter(this);
            connect(static_cast<QPlainTextEdit*>(pWidget), &QPlainTextEdit::textChanged, this,
                    [this, nId] {
                        // QPlainTextEdit has no signal for user edits alone: textChanged also
                        // fires when code sets the text. The counter is above zero during such a
                        // change and keeps the handler from running.
                        if (m_nSettingText == 0) {
                            Notify(ENotify::Change, nId);
                        }
                    });
            break;
        case EControlKind::TabStrip:
            connect(static_cast<CTabStrip*>(pWidget), &CTabStrip::SelChangedByUser, this,
                    [this, nId] { Notify(ENotify::SelChange, nId); });
            break;
        case EControlKind::DropDownList:
            connect(static_cast<CDropDownList*>(pWidget), &CDropDownList::SelChangedByUser, this,
                    [this, nId] { Notify(ENotify::SelChange, nId); });
            break;
        case EControlKind::ReportList:
            connect(static_cast<CReportList*>(pWidget), &CReportList::Clicked, this,
                    [this, nId] { Notify(ENotify::Clicked, nId); });
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// Running

int CDialog::DoModal() {
    PlaceForModal();
    // Cleared before OnInitDialog, which may set it again through EndDialog, so that an earlier
    // run leaves no trace.
    m_bEndedEarly = false;
    if (OnInitDialog()) {
        for (const CControlTemplate& ctl : m_template.controls) {
            QWidget* pWidget = GetDlgItem(ctl.nId);
            // Disabled controls are passed over, since they cannot take the focus; the next
            // enabled one in template order gets it.
            if (TakesFocus(ctl.kind) && pWidget->isEnabled()) {
                pWidget->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    // If OnInitDialog called EndDialog(IDCANCEL), IDCANCEL is returned here. Going on to exec()
    // would show the dialog although it had already ended.
    if (m_bEndedEarly) {
        return m_nEarlyResult;
    }
    return exec();
}

// The visibility test has to come before done(), which hides the window.
void CDialog::EndDialog(int nResult) {
    if (!isVisible()) {
        // Ended before the modal loop ran (from OnInitDialog).
        m_bEndedEarly = true;
        m_nEarlyResult = nResult;
    }
    // Calls done() directly. QDialog's accept and reject are overridden to run OnOK and OnCancel,
    // which end up here again by default, so using them would recurse.
    QDialog::done(nResult);
}

bool CDialog::OnInitDialog() {
    return true;
}

void CDialog::OnOK() {
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// Neither this nor reject calls the QDialog version. A derived OnOK or OnCancel that does not call
// EndDialog therefore keeps the window open.
void CDialog::accept() {
    OnOK();
}

void CDialog::reject() {
    OnCancel();
}

void CDialog::keyPressEvent(QKeyEvent* pEvent) {
    if (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter) {
        // A focused push button is pressed itself; anywhere else Enter
        // presses the default button. The focus stays where it is.
        auto* pFocused = qobject_cast<QPushButton*>(focusWidget());
        if (pFocused && pFocused->window() == this) {
            if (pFocused->isEnabled()) {
                pFocused->click();
            }
        } else {
            PressDefaultButton();
        }
        // Accepted even when the focused button is disabled and nothing was pressed, so Enter goes
        // no further and QDialog's own handling of it does not run.
        pEvent->accept();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

// Text fields commit when they lose the focus, and Enter leaves the focus
// where it is: so the field's text is committed first, as leaving it would,
// and the command acts on what the window shows. (A button's click commits
// the focused field itself.)
void CDialog::PressDefaultButton() {
    // Only the first DefPushButton counts. If it is disabled or hidden, Enter does nothing; it
    // does not fall through to OnOK. The commit for a pressed button happens in the clicked
    // handler set by ConnectControl.
    for (const CControlTemplate& ctl : m_template.controls) {
        if (ctl.kind == EControlKind::DefPushButton) {
            QAbstractButton* pButton = GetButton(ctl.nId);
            if (pButton->isEnabled() && pButton->isVisible()) {
                pButton->click();
            }
            return;
        }
    }
    // Without a default button Enter is the OK command.
    CommitFocusedEdit();
    OnOK();
}

int CDialog::GetFocusedId() const {
    // focusWidget() is the window's own record of its focus child, so the number is still given
    // while another window is active.
    return IdOf(focusWidget());
}

void CDialog::OnEventRouted(ENotify, int) {}

// Sends KillFocus although the focus stays, so the handler can run again when the focus really
// leaves the field. A handler must cope with being called twice for the same text.
void CDialog::CommitFocusedEdit() {
    QWidget* pFocused = focusWidget();
    const int nId = IdOf(pFocused);
    if (nId != 0 &&
        (qobject_cast<QLineEdit*>(pFocused) || qobject_cast<QPlainTextEdit*>(pFocused)) &&
        pFocused->isEnabled()) {
        Notify(ENotify::KillFocus, nId);
    }
}

// Matches the exact widget only: a child inside a control is not found and gives 0.
int CDialog::IdOf(const QWidget* pWidget) const {
    if (pWidget == nullptr) {
        return 0;
    }
    for (const auto& [nId, pItem] : m_items) {
        if (pItem == pWidget) {
            return nId;
        }
    }
    return 0;
}

// Installed on the single-line and multi-line edits. It only observes: the event goes on to the
// field afterwards, so the KillFocus handler runs before the field itself has processed the loss
// of focus.
bool CDialog::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pEvent->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(pEvent)->reason();
        auto* pWidget = qobject_cast<QWidget*>(pWatched);
        if (pWidget && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            pWidget->isEnabled()) {
            if (const int nId = IdOf(pWidget); nId != 0) {
                Notify(ENotify::KillFocus, nId);
            }
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

// ---------------------------------------------------------------------------
// Events

void CDialog::Bind(ENotify notify, int nId, std::function<void()> handler) {
    // Binding the same event and number again replaces the earlier handler.
    m_handlers[{notify, nId}] = std::move(handler);
}

void CDialog::Notify(ENotify notify, int nId) {
    // A bound handler replaces the standard command: once Clicked is bound for IDOK, OnOK runs
    // only if the handler calls it.
    const auto it = m_handlers.find({notify, nId});
    if (it != m_handlers.end()) {
        // A copy: the handler may rebind or end the dialog.
        const std::function<void()> handler = it->second;
        handler();
    } else if (notify == ENotify::Clicked && nId == IDOK) {
        // The standard commands of unhandled OK and Cancel buttons.
        OnOK();
    } else if (notify == ENotify::Clicked && nId == IDCANCEL) {
        OnCancel();
    }
    // Runs even when no handler was found or the dialog has just been ended by EndDialog. A
    // handler must therefore not delete the dialog, because this call still uses it.
    OnEventRouted(notify, nId);
}
