/*
 * Maps the platform-neutral icon and button set to a QMessageBox and its answer back to an
 * EMessageResult. Three things are settled together first, the buttons, the default one and the
 * one Escape gives, starting from a lone OK that the later branches widen. Then the box is built,
 * relabelled and run modally.
 */
#include <QMessageBox>
#include <QPushButton>
#include <utility>

#include "ui/framework/qt_bytes.h"
#include "ui/platform/qt_platform.h"

EMessageResult CQtMessageBox::Show(QWidget* pOwner, EMessageIcon icon, EMessageButtons buttons,
                                   const std::string& strCaption, const std::string& strText) {
    // Stays Warning for Exclamation, the icon that neither branch below names.
    QMessageBox::Icon qtIcon = QMessageBox::Warning;
    if (icon == EMessageIcon::Information) {
        qtIcon = QMessageBox::Information;
    } else if (icon == EMessageIcon::Question) {
        qtIcon = QMessageBox::Question;
    }
    QMessageBox::StandardButtons qtButtons = QMessageBox::Ok;
    // Plain OkCancel keeps OK here, so Enter accepts; OkCancelSafe replaces it with Cancel below,
    // while Escape gives Cancel for both.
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
    // Without this Qt guesses the format and would render a text that looks like HTML as markup.
    box.setTextFormat(Qt::PlainText);
    // Every answer has an access key, unique in the box, which the toolkit
    // gives none of these. Escape stays Cancel (or OK, alone).
    const std::pair<QMessageBox::StandardButton, const char*> accessKeys[] = {
        {QMessageBox::Ok, "&OK"},
        {QMessageBox::Save, "&Save"},
        {QMessageBox::Discard, "&Discard"},
        {QMessageBox::Cancel, "&Cancel"},
    };
    for (const auto& [button, pszCaption] : accessKeys) {
        // The lookup gives null for a button this box lacks, so one table serves every button set.
        if (QAbstractButton* pButton = box.button(button)) {
            pButton->setText(QString::fromLatin1(pszCaption));
        }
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
        // Cancel lands here; closing an OK-only box gives its escape button, OK, which is caught
        // above.
        default:
            return EMessageResult::Cancel;
    }
}
