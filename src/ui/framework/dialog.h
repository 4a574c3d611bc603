// CDialog: a QDialog built from a CDialogTemplate, with controls addressed by
// their template numbers and events routed to member-function handlers.
//
// Usage:
//
//     class CNoteDialog : public CDialog {
//     public:
//         explicit CNoteDialog(QWidget* pParent = nullptr)
//             : CDialog(GetDialogTemplate(IDD_NOTE), pParent) {
//             OnClicked(IDC_SOME_BUTTON, &CNoteDialog::OnSomeButton);
//             OnKillFocus(IDC_SOME_EDIT, &CNoteDialog::OnKillFocusSomeEdit);
//         }
//         bool OnInitDialog() override {
//             CDialog::OnInitDialog();
//             SetDlgItemText(IDC_HELP_TEXT, m_strText);
//             return true;  // the framework focuses the first control
//         }
//         std::string m_strText;
//     };
//     CNoteDialog dlg;  dlg.m_strText = "...";  dlg.DoModal();
//
// The template gives the smallest layout. A template with controls that grow
// makes a window that the user can enlarge along those axes; the controls
// follow their growth rules (CGrowth). The window never opens larger than the
// available area of its screen: when the template does not fit there at the
// dialog font's size, the font is made smaller until it does.
//
// Every control has an accessible name for screen readers: the template's
// name for it, else its caption, or for fields and lists the label that
// stands before it.
//
// The controls exist as soon as the constructor of CDialog has run, so a
// derived constructor may register handlers and tests may inspect controls
// without running the dialog. Handlers run only for what the user does:
// every setter here (texts, checks, selections) runs no handler.
//
// Text is bytes: SetDlgItemText takes std::string bytes and shows them as
// UTF-8; GetDlgItemText gives back exactly the bytes set last for as long as
// the user has not changed the text, so bytes that are not UTF-8 survive.
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "ui/framework/commands.h"
#include "ui/framework/controls.h"
#include "ui/framework/dialog_template.h"
#include "ui/framework/dialog_units.h"

class QAbstractButton;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;

enum class ENotify {
    Clicked,    // buttons, radio buttons, check boxes; report list click
    KillFocus,  // edit fields: the focus moved to another control
    SelChange,  // tab strip and drop-down list: the user changed the selection
    Change,     // edit fields: the user changed the text (each keystroke)
};

class CDialog : public QDialog {
    Q_OBJECT
public:
    // Builds the window and its controls from the template. Without a parent
    // the owner is chosen when the dialog runs (see DoModal).
    explicit CDialog(const CDialogTemplate& tmpl, QWidget* pParent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally and returns the code given to EndDialog.
    // Without a parent, the owner is the active modal dialog, else the main
    // window. Order: position (centred on the screen for DS_CENTER, over
    // the owner otherwise), OnInitDialog, focus, then the modal loop.
    int DoModal();
    // Ends the modal loop with nResult.
    void EndDialog(int nResult);

    // Called by DoModal after the controls exist and before the window is
    // shown. Return true to have the first control that takes the focus
    // focused.
    virtual bool OnInitDialog();
    // Enter with no other push button focused commits the focused edit
    // field (CommitFocusedEdit) and presses the default button; a default
    // button numbered IDOK runs OnOK. Default: EndDialog(IDOK).
    virtual void OnOK();
    // Escape and the close box. Default: EndDialog(IDCANCEL).
    virtual void OnCancel();

    // Runs the focus-lost handler of the edit field that has the focus, as
    // leaving the field would, so that its pending text is committed; the
    // focus stays. Nothing happens when no edit field of this window has it.
    void CommitFocusedEdit();
    // The control that has the focus in this window, or 0.
    int GetFocusedId() const;

    // Called after every user event routed by control number, once its
    // handler (if any) has run. A dialog that shows something derived from
    // all its controls, such as a mark for unsaved changes, updates it here.
    virtual void OnEventRouted(ENotify notify, int nId);

    // The application's main window, owner of dialogs opened without a
    // parent when no modal dialog is active.
    static void SetMainWindow(QWidget* pWindow);
    static QWidget* GetMainWindow();

    const CDialogTemplate& GetTemplate() const { return m_template; }
    const CBaseUnits& GetBaseUnits() const { return m_baseUnits; }
    // A template rectangle in pixels of this dialog.
    QRect MapDialogRect(int x, int y, int cx, int cy) const;
    // The template's size in pixels of this dialog: the smallest the window
    // can be.
    QSize TemplateSize() const;
    // A length in pixels of the template's font, in pixels of the font the
    // window shows: smaller when the font was made smaller to fit the screen.
    int ScaleToFont(int nPixels) const;

    // Makes the font as large as the template's, or smaller, so that the
    // window with its frame fits the available area of pScreen, and lays the
    // controls out again; the window keeps its size in dialog units, within
    // the area. The constructor fits the window to the screen of its parent
    // or of the main window, DoModal to the screen it opens on.
    void FitToScreen(const QScreen* pScreen);
    // The window's size in dialog units of its font, and setting it: no
    // smaller than the template, no larger than the available area of its
    // screen, and along an axis where nothing grows, the template's.
    QSize GetSizeInDialogUnits() const;
    void SetSizeInDialogUnits(QSize units);

    // Access by control number; nullptr for an unknown number or kind.
    QWidget* GetDlgItem(int nId) const;
    QAbstractButton* GetButton(int nId) const;  // push, radio and check
    QLineEdit* GetEdit(int nId) const;          // single-line edit
    CMultiLineEdit* GetMultiLineEdit(int nId) const;
    CStaticText* GetStatic(int nId) const;
    CTabStrip* GetTabStrip(int nId) const;
    CReportList* GetReportList(int nId) const;
    CDropDownList* GetDropDownList(int nId) const;
    QProgressBar* GetProgressBar(int nId) const;

    // Text of edits, statics, buttons and group boxes, as bytes.
    std::string GetDlgItemText(int nId) const;
    void SetDlgItemText(int nId, const std::string& strText);
    // A static text strWhole drawn as lines, each shown as one line (its
    // line feeds as pictures), one under the other: a text fitted to its
    // place. GetDlgItemText gives strWhole, and so does the tooltip when the
    // lines shorten it.
    void SetDlgItemLines(int nId, const std::string& strWhole,
                         const std::vector<std::string>& lines);
    // The window caption, as bytes.
    std::string GetWindowText() const;
    void SetWindowText(const std::string& strText);

    void EnableDlgItem(int nId, bool bEnable);
    bool IsDlgItemEnabled(int nId) const;
    // The tooltip of a control, as bytes; empty for none.
    void SetDlgItemToolTip(int nId, const std::string& strText);
    // Marks an edit field whose text cannot be used as it stands: its
    // background turns red until the mark is taken off.
    void MarkDlgItemInvalid(int nId, bool bInvalid);
    bool IsDlgItemMarkedInvalid(int nId) const;
    void CheckDlgButton(int nId, bool bChecked);
    bool IsDlgButtonChecked(int nId) const;

    // Opens menu under control nId (a button with a drop-down) and returns
    // when it closes.
    void ExecMenuBelow(QMenu& menu, int nId);

    // Static text alignment at run time: Qt::AlignLeft, AlignRight or AlignHCenter.
    void SetStaticAlignment(int nId, Qt::Alignment align);

    // Progress bar.
    void SetProgressRange(int nId, int nMin, int nMax);
    void SetProgressPos(int nId, int nPos);

    // Handler registration by control number. The pointer-to-member form
    // takes a member of the derived class:
    //     OnClicked(IDC_REMOVE, &CMainDialog::OnRemove);
    // Focus lost (OnKillFocus) fires when the focus moves from the edit to
    // another control of this window, by mouse, keyboard or code; not when
    // the window as a whole loses the focus (another window, a message box
    // or a dialog opening over it, a popup), and not when the edit loses the
    // focus because it was disabled.
    void Bind(ENotify notify, int nId, std::function<void()> handler);

    template <class TDialog>
    void OnClicked(int nId, void (TDialog::*pfn)()) {
        Bind(ENotify::Clicked, nId, Member(pfn));
    }
    template <class TDialog>
    void OnKillFocus(int nId, void (TDialog::*pfn)()) {
        Bind(ENotify::KillFocus, nId, Member(pfn));
    }
    template <class TDialog>
    void OnSelChange(int nId, void (TDialog::*pfn)()) {
        Bind(ENotify::SelChange, nId, Member(pfn));
    }

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    // Enter, Escape and the close box come through these.
    void accept() override;
    void reject() override;

private:
    template <class TDialog>
    std::function<void()> Member(void (TDialog::*pfn)()) {
        static_assert(std::is_base_of_v<CDialog, TDialog>, "handler of another class");
        return [this, pfn] { (static_cast<TDialog*>(this)->*pfn)(); };
    }

    struct CShownText {
        std::string strBytes;  // the bytes set last
        QString strShown;      // what was made of them
    };

    void BuildControls();
    // Makes pTarget the control that the access key of pHead, a label or a
    // group box, moves the focus to.
    static void SetKeyTarget(QWidget* pHead, QWidget* pTarget);
    // Puts every control where its template rectangle and its growth rule
    // place it at the window's present size.
    void LayoutControls();
    // Sets the font, the base units and the smallest and largest size.
    void ApplyFont(const QFont& font);
    // The window's frame around its client area: known once the window
    // system has one, estimated before.
    QMargins FrameMargins() const;
    // The area of pScreen that the client area may take: the available area
    // less the frame.
    QSize ClientRoom(const QScreen* pScreen) const;
    QWidget* CreateControl(const CControlTemplate& ctl);
    void ConnectControl(const CControlTemplate& ctl, QWidget* pWidget);
    void Notify(ENotify notify, int nId);
    // The number of the control pWidget, or 0.
    int IdOf(const QWidget* pWidget) const;
    QString CurrentText(int nId) const;
    void PressDefaultButton();
    void PlaceForModal();

    const CDialogTemplate& m_template;
    // The font the template names, at its size, or at the application's
    // when that is smaller: the largest the window shows.
    QFont m_largestFont;
    CBaseUnits m_baseUnits;
    std::map<int, QWidget*> m_items;
    std::map<int, CShownText> m_texts;
    std::map<std::pair<ENotify, int>, std::function<void()>> m_handlers;
    int m_nSettingText = 0;  // > 0 while SetDlgItemText changes a text
    CShownText m_caption;
    bool m_bOwnerGiven = false;
    bool m_bEndedEarly = false;  // EndDialog ran before the modal loop
    int m_nEarlyResult = 0;

    static QWidget* s_pMainWindow;
};
