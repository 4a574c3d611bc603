#include <QMessageBox>
#include <QPushButton>

#include "ui/framework/qt_bytes.h"
#include "ui/platform/qt_platform.h"

EMessageResult CQtMessageBox::Show(QWidget* pOwner, EMessageIcon icon, EMessageButtons buttons,
                                   const std::string& strCaption, const std::string& strText) {
    QMessageBox::Icon qtIcon = QMessageBox::Warning;
    if (icon == EMessageIcon::Information) {
        qtIcon = QMessageBox::Information;
    } else if (icon == EMessageIcon::Question) {
        qtIcon = QMessageBox::Question;
    }
    QMessageBox::StandardButtons qtButtons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    QMessageBox::StandardButton escapeButton = QMessageBox::Ok;
    if (buttons == EMessageButtons::OkCancel || buttons == EMessageButtons::OkCancelSafe) {
        qtButtons = QMessageBox::Ok | QMessageBox::Cancel;
        escapeButton = QMessageBox::Cancel;
        if (buttons == EMessageButtons::OkCancelSafe) {
            defaultButton = QMessageBox::Cancel;
        }
    }
    const bool bSaveQuestion = buttons == EMessageButtons::SaveDiscardCancel ||
                               buttons == EMessageButtons::SaveDiscardCancelSafe;
    if (bSaveQuestion) {
        qtButtons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
        defaultButton = buttons == EMessageButtons::SaveDiscardCancelSafe ? QMessageBox::Cancel
                                                                          : QMessageBox::Save;
        escapeButton = QMessageBox::Cancel;
    }
    QMessageBox box(qtIcon, ShownText(strCaption), ShownText(strText, EShownLines::Several),
                    qtButtons, pOwner);
    box.setTextFormat(Qt::PlainText);
    // Access keys for the question's three answers, which the toolkit gives
    // none (OK and Cancel alone are Enter and Escape).
    if (bSaveQuestion) {
        box.button(QMessageBox::Save)->setText(QStringLiteral("&Save"));
        box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Cancel"));
    }
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    switch (box.exec()) {
        case QMessageBox::Ok:
            return EMessageResult::Ok;
        case QMessageBox::Save:
            return EMessageResult::Save;
        case QMessageBox::Discard:
            return EMessageResult::Discard;
        default:
            return EMessageResult::Cancel;
    }
}
