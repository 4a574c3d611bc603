// The Generate command and "Use Size". The window is locked, the core
// performs the run on a worker thread while the window shows its progress
// and takes no input but Cancel (views/window_run.h), and the one box of the
// run is shown. Each panel locks itself for the run.
#include <QAction>
#include <QFontMetricsF>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "archive/path_parts.h"
#include "format/format_table.h"
#include "generate/generation_run.h"
#include "generate/input_files.h"
#include "generate/run_files.h"
#include "generate/run_line.h"
#include "generate/run_summary.h"
#include "ui/main_dialog.h"
#include "ui/resources/resource.h"
#include "ui/views/formula_list_views.h"
#include "ui/views/formula_panel.h"
#include "ui/views/output_panel.h"
#include "ui/views/window_run.h"

namespace {

// The progress label's own text, shown while no run's line is.
constexpr const char* kProgressLabel = "Generating datafile...";
constexpr const char* kGenerateCaption = "&Generate";

// The window's own controls that a run disables: the commands besides
// Generate, which is the run's Cancel.
constexpr std::initializer_list<int> kCommandControls = {IDC_GENERATE, IDC_LOAD, IDC_RECENT,
                                                         IDC_SAVE, IDC_ABOUT};

}  // namespace

void CMainDialog::RegisterCommandHandlers() {
    OnClicked(IDC_GENERATE, &CMainDialog::OnGenerate);
    OnClicked(IDC_LOAD, &CMainDialog::OnLoad);
    OnClicked(IDC_SAVE, &CMainDialog::OnSave);
    OnClicked(IDC_USE_SIZE, &CMainDialog::OnUseSize);
}

void CMainDialog::OnGenerate() {
    // While a run holds the window, this button is its Cancel.
    if (m_pRunning != nullptr) {
        m_pRunning->Cancel();
        return;
    }
    const CProjectSettings settings = m_document.GetSettings();
    if (!MayWriteWhereLoadedProjectSays(settings)) {
        return;
    }
    LockForGeneration();
    // No output may be the project's own file; the window reads regular
    // input files only.
    CWindowRun run(*this, m_document, settings, {m_document.GetPath(), false});
    m_pRunning = &run;
    run.Run();
    m_pRunning = nullptr;
    if (run.GetNotice()) {
        ShowNotice(*run.GetNotice());
    }
    UnlockAfterGeneration();
    if (run.WasCancelled()) {
        ShowRunCancelled(run.GetCancelledX(), run.OutputIncomplete());
    } else if (run.GetNotice()) {
        ShowRunFailed(settings, run.OutputIncomplete());
    } else {
        ShowRunSummary(settings, run.GetMisfits());
    }
}

// A project from a file may name any path to write: the first run of one
// that writes outside its folder, or a hidden file, names the file and asks;
// after an answer of OK, or a run that writes where it shows, no run of it
// asks again. A project made in the window never asks.
bool CMainDialog::MayWriteWhereLoadedProjectSays(const CProjectSettings& settings) {
    if (!m_bAskWhereItWrites) {
        return true;
    }
    const std::optional<CWriteToConfirm> write = FindWriteToConfirm(settings, m_document.GetPath());
    if (write && ShowNotice(BuildWriteQuestion(*write)) != EMessageResult::Ok) {
        return false;
    }
    m_bAskWhereItWrites = false;
    return true;
}

// In place of the progress label, where a cancelled run stopped, until the
// next run starts or the project changes.
void CMainDialog::ShowRunCancelled(std::int32_t x, bool bOutputIncomplete) {
    ShowRunLine("Generation cancelled at X = " + std::to_string(x) +
                (bOutputIncomplete ? " (the output, written in place, is incomplete)" : ""));
}

// In place of the progress label, that the output file of one file is as it
// was before the run (or still absent), or incomplete where it could only be
// written in place.
void CMainDialog::ShowRunFailed(const CProjectSettings& settings, bool bOutputIncomplete) {
    const std::string strLine = DescribeOutputAfterFailure(settings, bOutputIncomplete);
    if (!strLine.empty()) {
        ShowRunLine(strLine);
    }
}

// In place of the progress label, what was written and how many values do
// not fit, until the next run starts or the project changes.
void CMainDialog::ShowRunSummary(const CProjectSettings& settings,
                                 const std::vector<CFormulaMisfits>& misfits) {
    std::optional<std::uint64_t> nBytes;
    const CFormatRow* pFormat = FindFormatOfIndex(settings.m_nFormat);
    if (pFormat != nullptr && pFormat->WritesOneFile()) {
        std::error_code error;
        const std::uintmax_t nSize =
            std::filesystem::file_size(AbsolutePath(settings.m_strOutputFile), error);
        if (!error) {
            nBytes = nSize;
        }
    }
    // Fitted to the label's width with its font: the path gives way first,
    // then the line becomes two.
    CStaticText* pLabel = GetStatic(IDC_PROGRESS_LABEL);
    const QFontMetricsF metrics(pLabel->font());
    const std::vector<std::string> lines =
        FitRunLine(FormatRunSummaryParts(m_document.GetProject(), settings, nBytes, misfits),
                   pLabel->contentsRect().width(), [&metrics](std::string_view text) {
                       return metrics.horizontalAdvance(
                           QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
                   });
    ShowRunLine(FormatRunSummary(m_document.GetProject(), settings, nBytes, misfits), lines);
}

// The line stays until the next run starts or the project changes.
void CMainDialog::ShowRunLine(const std::string& strLine, const std::vector<std::string>& lines) {
    if (lines.empty()) {
        SetDlgItemText(IDC_PROGRESS_LABEL, strLine);
    } else {
        SetDlgItemLines(IDC_PROGRESS_LABEL, strLine, lines);
    }
    EnableDlgItem(IDC_PROGRESS_LABEL, true);
    m_bRunLineShown = true;
}

void CMainDialog::ClearRunSummary() {
    if (!m_bRunLineShown) {
        return;
    }
    SetDlgItemText(IDC_PROGRESS_LABEL, kProgressLabel);
    SetDlgItemToolTip(IDC_PROGRESS_LABEL, "");
    EnableDlgItem(IDC_PROGRESS_LABEL, false);
    m_bRunLineShown = false;
}

void CMainDialog::LockForGeneration() {
    // The label tells of this run now, no longer of the last one.
    SetDlgItemText(IDC_PROGRESS_LABEL, kProgressLabel);
    SetDlgItemToolTip(IDC_PROGRESS_LABEL, "");
    m_bRunLineShown = false;
    EnableDlgItem(IDC_PROGRESS, true);
    EnableDlgItem(IDC_PROGRESS_LABEL, true);
    EnableDlgItem(IDC_PERCENT, true);
    m_pFormulaPanel->SetLocked(true);
    m_pOutputPanel->SetLocked(true);
    m_pListViews->SetLocked(true);
    for (int nId : kCommandControls) {
        EnableDlgItem(nId, false);
    }
    // Generate stays: while the run goes it is Cancel.
    for (QAction* pAction : {m_pUndoAction, m_pRedoAction, m_pSaveAction, m_pSaveAsAction,
                             m_pLoadAction, m_pPreviewAction}) {
        pAction->setEnabled(false);
    }
}

void CMainDialog::UnlockAfterGeneration() {
    SetDlgItemText(IDC_GENERATE, kGenerateCaption);  // Cancel while the run held the window
    EnableDlgItem(IDC_PROGRESS, false);
    SetProgressPos(IDC_PROGRESS, 0);
    EnableDlgItem(IDC_PROGRESS_LABEL, false);
    EnableDlgItem(IDC_PERCENT, false);
    SetDlgItemText(IDC_PERCENT, "0%");
    for (int nId : kCommandControls) {
        EnableDlgItem(nId, true);
    }
    for (QAction* pAction : {m_pUndoAction, m_pRedoAction, m_pSaveAction, m_pSaveAsAction,
                             m_pLoadAction, m_pPreviewAction}) {
        pAction->setEnabled(true);
    }
    m_pListViews->SetLocked(false);
    m_pOutputPanel->SetLocked(false);
    m_pFormulaPanel->SetLocked(false);
}

void CMainDialog::OnUseSize() {
    const CFormula* pFormula = m_document.GetCurrentFormula();
    if (pFormula == nullptr) {
        return;
    }
    if (ShowNotice(BuildUseSizeQuestion(*pFormula)) != EMessageResult::Ok) {
        return;
    }
    const CUseSizeResult size = MeasureInputFile(*pFormula);
    if (const CNotice* pError = std::get_if<CNotice>(&size)) {
        ShowNotice(*pError);
        return;
    }
    // 0 up to, not including, the number of whole items: every item once,
    // as one change.
    CProjectSettings settings = m_document.GetSettings();
    settings.m_strRangeStart = "0";
    settings.m_strRangeEnd = std::to_string(std::get<std::int32_t>(size));
    settings.m_strRangeStep = "1";
    CommitSettings("Use Size", settings);
}
