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

// The extension the dialog appends for a filter entry: that of its first
// pattern when it is one extension ("*.svx", "*.serivox.toml"), the
// request's own otherwise ("*").
QString SuffixOf(const std::vector<CFileFilter>& filters, qsizetype nIndex,
                 const CFileDialogRequest& request) {
    if (nIndex >= 0 && nIndex < static_cast<qsizetype>(filters.size())) {
        const std::vector<std::string>& patterns =
            filters[static_cast<std::size_t>(nIndex)].patterns;
        if (!patterns.empty() && patterns[0].starts_with("*.") &&
            patterns[0].find_first_of("*?[", 2) == std::string::npos) {
            return BytesToQString(patterns[0].substr(2));
        }
    }
    return BytesToQString(request.strDefaultExt);
}

std::optional<std::string> RunFileDialog(QWidget* pOwner, const CFileDialogRequest& request,
                                         bool bSave) {
    QFileDialog dialog(pOwner, BytesToQString(request.strTitle));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Neither dialog insists that the file exist.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (bSave && !request.bConfirmOverwrite) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    const QStringList filters = ToNameFilters(request.strFilter);
    const std::vector<CFileFilter> entries = ParseFileFilter(request.strFilter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (request.nFilterIndex >= 0 && request.nFilterIndex < filters.size()) {
            dialog.selectNameFilter(filters[request.nFilterIndex]);
        }
    }
    if (!request.strDefaultExt.empty()) {
        dialog.setDefaultSuffix(BytesToQString(request.strDefaultExt));
        // A name typed without an extension takes that of the entry chosen,
        // so that the file is of the kind the entry names.
        QObject::connect(&dialog, &QFileDialog::filterSelected,
                         [&dialog, &filters, &entries, &request](const QString& filter) {
                             // The entry as Qt names it, or as it shows it (its
                             // description alone).
                             qsizetype nIndex = filters.indexOf(filter);
                             for (std::size_t i = 0; nIndex < 0 && i < entries.size(); ++i) {
                                 if (BytesToQString(entries[i].strDescription) == filter) {
                                     nIndex = static_cast<qsizetype>(i);
                                 }
                             }
                             dialog.setDefaultSuffix(SuffixOf(entries, nIndex, request));
                         });
    }
    if (!request.strInitialDir.empty()) {
        dialog.setDirectory(QFile::decodeName(QByteArray(
            request.strInitialDir.data(), static_cast<qsizetype>(request.strInitialDir.size()))));
    }
    if (!request.strInitialName.empty()) {
        dialog.selectFile(QFile::decodeName(QByteArray(
            request.strInitialName.data(), static_cast<qsizetype>(request.strInitialName.size()))));
    }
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
