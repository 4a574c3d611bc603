/*
 * Shows a modal QFileDialog for a CFileDialogRequest and returns the chosen path, or nothing when
 * the user cancels. Both public methods go through RunFileDialog and differ only in the save flag.
 * The filter text is split by ParseFileFilter and rebuilt in Qt's form by ToNameFilters. Directory
 * and result pass through QFile's name encoding, so paths stay the bytes that the file system
 * uses.
 */
#include <QFile>
#include <QFileDialog>
#include <QStringList>

#include "ui/framework/qt_bytes.h"
#include "ui/platform/qt_platform.h"

namespace {

// Qt reads a filter's patterns from the parentheses at its end, so each
// entry becomes "description (patterns)"; HideNameFilterDetails then shows
// the description alone, as the filter text gives it.
QStringList ToNameFilters(const std::string& strFilter) {
    QStringList filters;
    for (const CFileFilter& filter : ParseFileFilter(strFilter)) {
        QStringList patterns;
        for (const std::string& pattern : filter.patterns) {
            patterns.append(BytesToQString(pattern));
        }
        // "PNG Images (*.png)" with the pattern *.png becomes "PNG Images (*.png) (*.png)"; only
        // the last parentheses are hidden, so the description keeps its own.
        filters.append(BytesToQString(filter.strDescription) + QStringLiteral(" (") +
                       patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return filters;
}

std::optional<std::string> RunFileDialog(QWidget* pOwner, const CFileDialogRequest& request,
                                         bool bSave) {
    QFileDialog dialog(pOwner, BytesToQString(request.strTitle));
    // Qt wants the options set before the other properties, this one above all, as it decides
    // which kind of dialog is used.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Neither dialog insists that the file exist.
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt asks before overwriting unless told not to, so only the refusal needs an option.
    if (bSave && !request.bConfirmOverwrite) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    const QStringList filters = ToNameFilters(request.strFilter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // The index counts from zero in the order of the filter text. One out of range is ignored
        // and the dialog keeps its own choice.
        if (request.nFilterIndex >= 0 && request.nFilterIndex < filters.size()) {
            dialog.selectNameFilter(filters[request.nFilterIndex]);
        }
    }
    // Qt adds this suffix to a typed name that has none.
    if (!request.strDefaultExt.empty()) {
        dialog.setDefaultSuffix(BytesToQString(request.strDefaultExt));
    }
    if (!request.strInitialDir.empty()) {
        dialog.setDirectory(QFile::decodeName(QByteArray(
            request.strInitialDir.data(), static_cast<qsizetype>(request.strInitialDir.size()))));
    }
    // The second test guards the call of front() below, which needs at least one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QByteArray path = QFile::encodeName(dialog.selectedFiles().front());
    return std::string(path.constData(), static_cast<std::size_t>(path.size()));
}

}  // namespace

std::optional<std::string> CQtFileDialogs::GetOpenFileName(QWidget* pOwner,
                                                           const CFileDialogRequest& request) {
    return RunFileDialog(pOwner, request, false);
}

std::optional<std::string> CQtFileDialogs::GetSaveFileName(QWidget* pOwner,
                                                           const CFileDialogRequest& request) {
    return RunFileDialog(pOwner, request, true);
}
