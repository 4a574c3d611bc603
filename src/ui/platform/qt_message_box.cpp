#include <QMessageBox>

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
    const QMessageBox::StandardButtons qtButtons = buttons == EMessageButtons::OkCancel
                                                       ? QMessageBox::Ok | QMessageBox::Cancel
                                                       : QMessageBox::Ok;
    QMessageBox box(qtIcon, BytesToQString(strCaption), BytesToQString(strText), qtButtons, pOwner);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(buttons == EMessageButtons::OkCancel ? QMessageBox::Cancel
                                                             : QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok ? EMessageResult::Ok : EMessageResult::Cancel;
}
