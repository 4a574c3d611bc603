/*
 * Offers the export formats in a menu under a button and writes the project's values in the one
 * chosen. An export runs in a fixed order: take what is shown, check it, ask for a path, collect
 * the values, write them. A step that fails shows its notice and ends the export, and so does
 * cancelling the file dialog, without a notice. The check comes before the dialog so that nobody
 * picks a file for an export that would be refused.
 */
#include "ui/export_menu.h"

#include <QMenu>
#include <QPushButton>

#include "archive/path_parts.h"
#include "format/format_table.h"
#include "generate/export.h"
#include "generate/value_series.h"
#include "ui/framework/dialog.h"
#include "ui/platform/file_dialogs.h"
#include "ui/platform/message_box.h"
#include "ui/resources/resource.h"

namespace {

constexpr const char* kExportCaption = "Export...";

}  // namespace

std::string ExportsTooltip() {
    std::string strCaptions;
    // Reads the same list as the menu, so the tooltip and the menu name the same formats.
    for (const CFormatRow* pFormat : ExportFormats()) {
        strCaptions += (strCaptions.empty() ? "" : ", ") + std::string(pFormat->caption);
    }
    return "The formats a project generates. Exports of its values (" + strCaptions +
           ") are under Export... below, and in the Preview.";
}

// The window is the QObject parent, so this object is deleted with it, and the references it keeps
// must stay valid until then.
CExportMenu::CExportMenu(CDialog& window, IMessageBox& messageBox, IFileDialogs& fileDialogs,
                         std::function<CPreviewRequest()> shown,
                         std::function<void(const std::string&)> showLine)
    : QObject(&window),
      m_window(window),
      m_messageBox(messageBox),
      m_fileDialogs(fileDialogs),
      m_shown(std::move(shown)),
      m_showLine(std::move(showLine)) {
    window.Bind(ENotify::Clicked, IDC_EXPORT, [this] {
        // Built anew for each click and gone when the handler returns, its actions with it.
        QMenu menu(&m_window);
        Fill(menu);
        m_window.ExecMenuBelow(menu, IDC_EXPORT);
    });
}

void CExportMenu::Fill(QMenu& menu) {
    menu.clear();
    for (const CFormatRow* pFormat : ExportFormats()) {
        // The caption goes in with its length, so the conversion does not look for a terminating
        // null.
        QAction* pAction = menu.addAction(QString::fromUtf8(
            pFormat->caption.data(), static_cast<qsizetype>(pFormat->caption.size())));
        // The action keeps a pointer to the row, so the rows must outlive the menu.
        connect(pAction, &QAction::triggered, this, [this, pFormat] { ExportIn(*pFormat); });
    }
}

void CExportMenu::ExportIn(const CFormatRow& format) {
    // Asked for when the entry is chosen; the whole export then works from this one state. Project
    // and settings are moved out, but strProjectFile below refers into shown, which must therefore
    // live to the end.
    CPreviewRequest shown = m_shown();
    CProject project = std::move(shown.project);
    const CProjectSettings settings = std::move(shown.settings);
    const std::string strCaption(format.caption);
    const std::string strExtension(format.extension);
    const std::string& strProjectFile = shown.strProjectFile;
    // The file it would write: the output's name with the export's
    // extension, in the project's folder (or the output's, for a project
    // without a file).
    const std::string strFolder =
        FolderPrefixOf(strProjectFile.empty() ? settings.m_strOutputFile : strProjectFile);
    // With output out/wave.png, project file work/a.prj and extension .csv, the file offered is
    // work/wave.csv.
    const std::string strName =
        ReplaceExtension(FileNameOf(settings.m_strOutputFile), strExtension);
    // Shown whole: a refusal names every formula it concerns.
    if (const std::optional<CNotice> refusal =
            CheckExport(project, settings, format, {strFolder + strName, strProjectFile, true})) {
        ShowNotice(m_messageBox, &m_window, *refusal);
        return;
    }
    CFileDialogRequest request;
    request.strTitle = "Export " + strCaption + " as...";
    // Pairs of a label and a pattern, parted by bars: CSV Files (*.csv)|*.csv| and then the pair
    // for all files.
    request.strFilter =
        strCaption + " Files (*" + strExtension + ")|*" + strExtension + "|All Files (*.*)|*.*|";
    // Drops the leading dot, .csv to csv. The extension must not be empty, or substr would throw.
    request.strDefaultExt = strExtension.substr(1);
    request.strInitialDir = strFolder;
    request.strInitialName = strName;
    request.bConfirmOverwrite = true;
    const std::optional<std::string> path = m_fileDialogs.GetSaveFileName(&m_window, request);
    if (!path) {
        return;
    }
    CCollectOptions options;
    // The Preview evaluator's own limit, named again in the message below so that the two agree.
    options.nMaxValues = CPreviewEvaluator::kMaxValues;
    const CCollectResult collected = CollectValues(project, settings, options);
    if (collected.notice) {
        ShowNotice(m_messageBox, &m_window, *collected.notice);
        return;
    }
    // Too many values is reported apart from the notice above, with the number needed, so the user
    // can tell how far to narrow the range.
    if (collected.bTooMany) {
        ShowNotice(m_messageBox, &m_window,
                   MakeWarning(kExportCaption, "The range makes " +
                                                   std::to_string(collected.nValuesNeeded) +
                                                   " values, more than an export takes (" +
                                                   std::to_string(CPreviewEvaluator::kMaxValues) +
                                                   "): narrow the range."));
        return;
    }
    // Takes the path the user chose, which may differ from the one checked before the dialog.
    if (const std::optional<CNotice> failure =
            ExportValues(project, settings, collected.series, format, {*path, strProjectFile, true},
                         CFormatOptions())) {
        ShowNotice(m_messageBox, &m_window, *failure);
        return;
    }
    // Reached only when no step gave a notice, so the line stands for a finished export.
    m_showLine("Wrote the " + strCaption + " to " + *path);
}
