// CDialog: access to the controls by number.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>

#include "ui/framework/dialog.h"
#include "ui/framework/from_code.h"
#include "ui/framework/qt_bytes.h"

// Looks up a dialog's controls by number in m_items and reads or changes them. The typed getters
// narrow what GetDlgItem finds with qobject_cast, so an unknown number or a control of another
// kind gives a null pointer, which the setters take as nothing to do. Text passes through
// ShownText on its way to a control or the title bar, and the original bytes are noted in m_texts
// or m_caption with what the widget then reports. The text readers consult that note before they
// convert the shown text back.
QWidget* CDialog::GetDlgItem(int nId) const {
    const auto it = m_items.find(nId);
    return it == m_items.end() ? nullptr : it->second;
}

QAbstractButton* CDialog::GetButton(int nId) const {
    return qobject_cast<QAbstractButton*>(GetDlgItem(nId));
}

QLineEdit* CDialog::GetEdit(int nId) const {
    return qobject_cast<QLineEdit*>(GetDlgItem(nId));
}

CMultiLineEdit* CDialog::GetMultiLineEdit(int nId) const {
    return qobject_cast<CMultiLineEdit*>(GetDlgItem(nId));
}

CStaticText* CDialog::GetStatic(int nId) const {
    return qobject_cast<CStaticText*>(GetDlgItem(nId));
}

CTabStrip* CDialog::GetTabStrip(int nId) const {
    return qobject_cast<CTabStrip*>(GetDlgItem(nId));
}

CReportList* CDialog::GetReportList(int nId) const {
    return qobject_cast<CReportList*>(GetDlgItem(nId));
}

CDropDownList* CDialog::GetDropDownList(int nId) const {
    return qobject_cast<CDropDownList*>(GetDlgItem(nId));
}

QProgressBar* CDialog::GetProgressBar(int nId) const {
    return qobject_cast<QProgressBar*>(GetDlgItem(nId));
}

// ---------------------------------------------------------------------------
// Texts. The bytes set last are kept beside the text the control showed for
// them; while the control still shows that text, the bytes are given back.

QString CDialog::CurrentText(int nId) const {
    QWidget* pWidget = GetDlgItem(nId);
    if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget)) {
        return pEdit->text();
    }
    if (auto* pMulti = qobject_cast<QPlainTextEdit*>(pWidget)) {
        return pMulti->toPlainText();
    }
    if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget)) {
        return pButton->text();
    }
    if (auto* pLabel = qobject_cast<QLabel*>(pWidget)) {
        return pLabel->text();
    }
    if (auto* pBox = qobject_cast<QGroupBox*>(pWidget)) {
        return pBox->title();
    }
    // A drop-down list is only read here: SetDlgItemText has no branch for it and leaves it as it
    // is.
    if (auto* pCombo = qobject_cast<QComboBox*>(pWidget)) {
        return pCombo->currentText();
    }
    return QString();
}

// The kept bytes matter because ShownText loses information: U+200E is shown as U+21C6, and
// BytesOfShownText turns only the control pictures back. Once the user has changed the text, the
// result comes from what is shown, so such a mark then stays U+21C6.
std::string CDialog::GetDlgItemText(int nId) const {
    const QString current = CurrentText(nId);
    const auto it = m_texts.find(nId);
    if (it != m_texts.end() && it->second.strShown == current) {
        return it->second.strBytes;
    }
    return BytesOfShownText(current);
}

// Every text shows what it holds (ShownText): a field of one line, a button,
// a group's title and a static text drawn as one line as one line, a field
// of several lines and other static texts with their line feeds and tabs.
void CDialog::SetDlgItemText(int nId, const std::string& strText) {
    QWidget* pWidget = GetDlgItem(nId);
    const CFromCode fromCode(m_nSettingText);  // a change from code is no user event
    if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget)) {
        pEdit->setText(ShownText(strText));
        // setText leaves the cursor at the end, which would scroll a long text so that its
        // beginning is hidden.
        pEdit->setCursorPosition(0);
    } else if (auto* pMulti = qobject_cast<QPlainTextEdit*>(pWidget)) {
        pMulti->setPlainText(ShownText(strText, EShownLines::Several));
    } else if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget)) {
        pButton->setText(ShownText(strText));
    } else if (auto* pLabel = qobject_cast<QLabel*>(pWidget)) {
        // A label that is no CStaticText gives null here and takes the form with several lines.
        const auto* pStatic = qobject_cast<CStaticText*>(pLabel);
        const bool bOneLine = pStatic != nullptr && pStatic->IsOneLine();
        pLabel->setText(ShownText(strText, bOneLine ? EShownLines::One : EShownLines::Several));
    } else if (auto* pBox = qobject_cast<QGroupBox*>(pWidget)) {
        pBox->setTitle(ShownText(strText));
    } else {
        return;
    }
    // The text is read back from the control because the control may alter it. For "a\r\nb" a
    // field of several lines reports "a\nb"; with that noted, the comparison in GetDlgItemText
    // matches and returns "a\r\nb" unchanged.
    m_texts[nId] = {strText, CurrentText(nId)};
}

// Shows a text already broken into lines while strWhole stays its value: with "one two" split into
// "one" and "two", the label shows two lines and GetDlgItemText still returns "one two".
void CDialog::SetDlgItemLines(int nId, const std::string& strWhole,
                              const std::vector<std::string>& lines) {
    auto* pLabel = qobject_cast<QLabel*>(GetDlgItem(nId));
    if (pLabel == nullptr) {
        return;
    }
    const CFromCode fromCode(m_nSettingText);
    QString shown;
    for (const std::string& strLine : lines) {
        if (!shown.isEmpty()) {
            shown += QLatin1Char('\n');
        }
        shown += ShownText(strLine, EShownLines::One);
    }
    pLabel->setText(shown);
    // The tooltip is dropped only when the single line is the whole text. The size is tested
    // first, since front() on an empty vector is undefined.
    const bool bWhole = lines.size() == 1 && lines.front() == strWhole;
    pLabel->setToolTip(bWhole ? QString() : ShownText(strWhole, EShownLines::One));
    m_texts[nId] = {strWhole, CurrentText(nId)};
}

std::string CDialog::GetWindowText() const {
    return windowTitle() == m_caption.strShown ? m_caption.strBytes
                                               : BytesOfShownText(windowTitle());
}

void CDialog::SetWindowText(const std::string& strText) {
    setWindowTitle(ShownText(strText));
    m_caption = {strText, windowTitle()};
}

// ---------------------------------------------------------------------------
// State

void CDialog::EnableDlgItem(int nId, bool bEnable) {
    if (QWidget* pWidget = GetDlgItem(nId)) {
        pWidget->setEnabled(bEnable);
    }
}

// False for an unknown number, and also while a parent of the control is disabled.
bool CDialog::IsDlgItemEnabled(int nId) const {
    const QWidget* pWidget = GetDlgItem(nId);
    return pWidget && pWidget->isEnabled();
}

void CDialog::SetDlgItemToolTip(int nId, const std::string& strText) {
    if (QWidget* pWidget = GetDlgItem(nId)) {
        pWidget->setToolTip(ShownText(strText, EShownLines::Several));
    }
}

namespace {
constexpr const char* kInvalidProperty = "serivoxInvalid";
}  // namespace

void CDialog::MarkDlgItemInvalid(int nId, bool bInvalid) {
    QWidget* pWidget = GetDlgItem(nId);
    // A property never set reads as false, so clearing a control that was never marked ends here
    // and its palette is not reset.
    if (pWidget == nullptr || IsDlgItemMarkedInvalid(nId) == bInvalid) {
        return;
    }
    pWidget->setProperty(kInvalidProperty, bInvalid);
    if (bInvalid) {
        QPalette palette = pWidget->palette();
        palette.setColor(QPalette::Base, QColor(255, 205, 205));
        pWidget->setPalette(palette);
    } else {
        pWidget->setPalette(QPalette());  // the window's palette again
    }
}

bool CDialog::IsDlgItemMarkedInvalid(int nId) const {
    const QWidget* pWidget = GetDlgItem(nId);
    return pWidget && pWidget->property(kInvalidProperty).toBool();
}

void CDialog::CheckDlgButton(int nId, bool bChecked) {
    // A button that is not checkable is left alone.
    if (QAbstractButton* pButton = GetButton(nId); pButton && pButton->isCheckable()) {
        pButton->setChecked(bChecked);
    }
}

bool CDialog::IsDlgButtonChecked(int nId) const {
    const QAbstractButton* pButton = GetButton(nId);
    return pButton && pButton->isChecked();
}

void CDialog::ExecMenuBelow(QMenu& menu, int nId) {
    if (QWidget* pControl = GetDlgItem(nId)) {
        // The point is the first row under the control: at a height of 23 its rows are 0 to 22 and
        // the menu starts at 23. exec returns only when the menu has closed.
        menu.exec(pControl->mapToGlobal(QPoint(0, pControl->height())));
    }
}

void CDialog::SetStaticAlignment(int nId, Qt::Alignment align) {
    if (CStaticText* pText = GetStatic(nId)) {
        // Only the horizontal part of align counts: Qt::AlignCenter becomes centred across and at
        // the top.
        pText->setAlignment((align & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
    }
}

void CDialog::SetProgressRange(int nId, int nMin, int nMax) {
    if (QProgressBar* pBar = GetProgressBar(nId)) {
        // Set the range before the position, since QProgressBar resets itself when its value falls
        // outside a new range.
        pBar->setRange(nMin, nMax);
    }
}

void CDialog::SetProgressPos(int nId, int nPos) {
    if (QProgressBar* pBar = GetProgressBar(nId)) {
        // QProgressBar ignores a value outside its range: with 0 to 100, a position of 120 leaves
        // the bar where it was.
        pBar->setValue(nPos);
    }
}
