// The Generate command and "Use Size". The window is locked, the core
// performs the run on a worker thread while the window shows its progress
// and takes no input but Cancel (window_run.h), and the one box of the run
// is shown.
#include <array>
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
#include "generate/run_summary.h"
#include "ui/main_dialog.h"
#include "ui/resources/resource.h"
#include "ui/window_run.h"

namespace {

// The progress label's own text, shown while no run's line is.
constexpr const char* kProgressLabel = "Generating datafile...";
constexpr const char* kGenerateCaption = "&Generate";

// Disabled for a run, in this order.
constexpr std::array kLockedDuringRun = {
    IDC_GENERATION_GROUP,
    IDC_RANGE_LABEL,
    IDC_TO_LABEL,
    IDC_STEP_LABEL,
    IDC_OUTPUT_GROUP,
    IDC_OUTPUT_FILE_LABEL,
    IDC_FORMAT_LABEL,
    IDC_LIST_LABEL,
    IDC_DATA_SIZE_LABEL,
    IDC_CONTROL_LABEL,
    IDC_BYTE_ORDER_LABEL,
    IDC_COMMENTS_LABEL,
    IDC_TYPE_LABEL,
    IDC_INCLUDED_COUNT,
    IDC_GENERATE,
    IDC_LOAD,
    IDC_SAVE,
    IDC_ABOUT,
    IDC_BROWSE_OUTPUT,
    IDC_FORMULA_HELP,
    IDC_RANGE_HELP,
    IDC_FORMAT_HELP,
    IDC_SIZE_BYTE,
    IDC_SIZE_WORD,
    IDC_SIZE_DWORD,
    IDC_ORDER_LITTLE,
    IDC_ORDER_BIG,
    IDC_INCLUDE,
    IDC_REMOVE,
    IDC_OVERWRITE,
    IDC_USE_SIZE,
    IDC_BROWSE_INPUT,
    IDC_TYPE_FILENAME,
    IDC_TYPE_FORMULA,
    IDC_POV_STRING,
    IDC_PRESETS,
    IDC_FORMAT,
};

// Enabled after a run whatever the current formula.
constexpr std::array kEnabledAfterRun = {
    IDC_INCLUDED_COUNT, IDC_GENERATION_GROUP,  IDC_RANGE_LABEL,  IDC_TO_LABEL,   IDC_STEP_LABEL,
    IDC_OUTPUT_GROUP,   IDC_OUTPUT_FILE_LABEL, IDC_FORMAT_LABEL, IDC_LIST_LABEL, IDC_CONTROL_LABEL,
    IDC_COMMENTS_LABEL, IDC_TYPE_LABEL,        IDC_GENERATE,     IDC_LOAD,       IDC_SAVE,
    IDC_ABOUT,          IDC_BROWSE_OUTPUT,     IDC_FORMULA_HELP, IDC_RANGE_HELP, IDC_FORMAT_HELP,
    IDC_TYPE_FILENAME,  IDC_TYPE_FORMULA,      IDC_FORMAT,
};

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
    const CProjectSettings settings = ReadSettingsFromControls();
    if (!MayWriteWhereLoadedProjectSays(settings)) {
        return;
    }
    LockForGeneration();
    // No output may be the project's own file; the window reads regular
    // input files only.
    CWindowRun run(*this, m_project, settings, {m_strProjectPath, false});
    m_pRunning = &run;
    run.Run();
    m_pRunning = nullptr;
    if (run.GetNotice()) {
        ShowNotice(*run.GetNotice());
    }
    UnlockAfterGeneration(settings.m_nFormat);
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
    const std::optional<CWriteToConfirm> write = FindWriteToConfirm(settings, m_strProjectPath);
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
    if (pFormat != nullptr && !pFormat->bFrames) {
        std::error_code error;
        const std::uintmax_t nSize =
            std::filesystem::file_size(AbsolutePath(settings.m_strOutputFile), error);
        if (!error) {
            nBytes = nSize;
        }
    }
    ShowRunLine(FormatRunSummary(m_project, settings, nBytes, misfits));
}

// The line stays until the next run starts or the project changes.
void CMainDialog::ShowRunLine(const std::string& strLine) {
    SetDlgItemText(IDC_PROGRESS_LABEL, strLine);
    EnableDlgItem(IDC_PROGRESS_LABEL, true);
    m_runBytes = ProjectBytesAsShown();
}

void CMainDialog::ClearRunSummary() {
    SetDlgItemText(IDC_PROGRESS_LABEL, kProgressLabel);
    EnableDlgItem(IDC_PROGRESS_LABEL, false);
    m_runBytes.reset();
}

void CMainDialog::LockForGeneration() {
    // The label tells of this run now, no longer of the last one.
    SetDlgItemText(IDC_PROGRESS_LABEL, kProgressLabel);
    m_runBytes.reset();
    EnableDlgItem(IDC_PROGRESS, true);
    EnableDlgItem(IDC_PROGRESS_LABEL, true);
    EnableDlgItem(IDC_PERCENT, true);
    for (int nId : kLockedDuringRun) {
        EnableDlgItem(nId, false);
    }
}

void CMainDialog::UnlockAfterGeneration(int nFormat) {
    SetDlgItemText(IDC_GENERATE, kGenerateCaption);  // Cancel while the run held the window
    EnableDlgItem(IDC_PROGRESS, false);
    SetProgressPos(IDC_PROGRESS, 0);
    EnableDlgItem(IDC_PROGRESS_LABEL, false);
    EnableDlgItem(IDC_PERCENT, false);
    SetDlgItemText(IDC_PERCENT, "0%");
    for (int nId : kEnabledAfterRun) {
        EnableDlgItem(nId, true);
    }

    // The rest of the panel by the formula panel's rules for the formula it
    // shows; a control the rules would disable stays as the run left it.
    for (const CEnablement& control : FormulaPanelEnablement(GetCurrentFormula(), nFormat)) {
        if (control.bEnabled) {
            EnableDlgItem(control.nId, true);
        }
    }
    for (int nId : {IDC_INCLUDE, IDC_REMOVE, IDC_OVERWRITE}) {
        EnableDlgItem(nId, true);
    }
}

void CMainDialog::OnUseSize() {
    const CFormula* pFormula = GetCurrentFormula();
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
    // 0 up to, not including, the number of whole items: every item once.
    SetRangeText(IDC_RANGE_START, "0");
    SetRangeText(IDC_RANGE_END, std::to_string(std::get<std::int32_t>(size)));
    SetRangeText(IDC_RANGE_STEP, "1");
    CommitSettings("Use Size");
}
