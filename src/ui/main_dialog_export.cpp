// Export... beside Preview: the formats that the Preview exports, offered
// without the plot. The refusal of the formulae comes first, whole, before
// any file is asked for; the file dialog opens in the project's folder with
// the output's name and the export's extension; the values are computed as
// the Preview computes them and written as its Export writes them.
#include <QMenu>
#include <QPushButton>

#include "archive/path_parts.h"
#include "format/format_table.h"
#include "generate/export.h"
#include "generate/value_series.h"
#include "ui/main_dialog.h"
#include "ui/resources/resource.h"

namespace {

constexpr const char* kExportCaption = "Export...";

}  // namespace

// The Format list's tooltip: where the exports are.
std::string ExportsTooltip() {
    std::string strCaptions;
    for (const CFormatRow* pFormat : ExportFormats()) {
        strCaptions += (strCaptions.empty() ? "" : ", ") + std::string(pFormat->caption);
    }
    return "The formats a project generates. Exports of its values (" + strCaptions +
           ") are under Export... below, and in the Preview.";
}

void CMainDialog::OnExport() {
    QMenu menu(this);
    FillExportMenu(menu);
    ExecMenuBelow(menu, IDC_EXPORT);
}

void CMainDialog::FillExportMenu(QMenu& menu) {
    menu.clear();
    for (const CFormatRow* pFormat : ExportFormats()) {
        QAction* pAction = menu.addAction(QString::fromUtf8(
            pFormat->caption.data(), static_cast<qsizetype>(pFormat->caption.size())));
        connect(pAction, &QAction::triggered, this, [this, pFormat] { ExportIn(*pFormat); });
    }
}

void CMainDialog::ExportIn(const CFormatRow& format) {
    CProject project = ProjectAsShown();
    const CProjectSettings settings = SettingsAsShown();
    const std::string strCaption(format.caption);
    const std::string strExtension(format.extension);
    const std::string& strProjectFile = m_document.GetPath();
    // The file it would write: the output's name with the export's
    // extension, in the project's folder (or the output's, for a project
    // without a file).
    const std::string strFolder =
        FolderPrefixOf(strProjectFile.empty() ? settings.m_strOutputFile : strProjectFile);
    const std::string strName =
        ReplaceExtension(FileNameOf(settings.m_strOutputFile), strExtension);
    // Shown whole: a refusal names every formula it concerns.
    if (const std::optional<CNotice> refusal =
            CheckExport(project, settings, format, {strFolder + strName, strProjectFile, true})) {
        ::ShowNotice(m_platform.messageBox, this, *refusal);
        return;
    }
    CFileDialogRequest request;
    request.strTitle = "Export " + strCaption + " as...";
    request.strFilter =
        strCaption + " Files (*" + strExtension + ")|*" + strExtension + "|All Files (*.*)|*.*|";
    request.strDefaultExt = strExtension.substr(1);
    request.strInitialDir = strFolder;
    request.strInitialName = strName;
    request.bConfirmOverwrite = true;
    const std::optional<std::string> path = m_platform.fileDialogs.GetSaveFileName(this, request);
    if (!path) {
        return;
    }
    CCollectOptions options;
    options.nMaxValues = CPreviewEvaluator::kMaxValues;
    const CCollectResult collected = CollectValues(project, settings, options);
    if (collected.notice) {
        ::ShowNotice(m_platform.messageBox, this, *collected.notice);
        return;
    }
    if (collected.bTooMany) {
        ::ShowNotice(m_platform.messageBox, this,
                     MakeWarning(kExportCaption, "The range makes " +
                                                     std::to_string(collected.nValuesNeeded) +
                                                     " values, more than an export takes (" +
                                                     std::to_string(CPreviewEvaluator::kMaxValues) +
                                                     "): narrow the range."));
        return;
    }
    if (const std::optional<CNotice> failure =
            ExportValues(project, settings, collected.series, format, {*path, strProjectFile, true},
                         CFormatOptions())) {
        ::ShowNotice(m_platform.messageBox, this, *failure);
        return;
    }
    ShowRunLine("Wrote the " + strCaption + " to " + *path);
}
