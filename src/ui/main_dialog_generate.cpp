// The Generate command and "Use Size". A run happens on the user-interface
// thread from start to end: the window is locked, the core performs the run,
// and only the progress bar and the percentage text are repainted as it goes.
// No event is processed meanwhile, so nothing the run reads can change.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "generate/generation_run.h"
#include "generate/input_files.h"
#include "generate/run_summary.h"
#include "ui/main_dialog.h"
#include "ui/resources/resource.h"

namespace {

// The progress label's own text, shown while no run's line is.
constexpr const char* kProgressLabel = "Generating datafile...";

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

// Feeds the window's progress display from the run. Both controls are
// repainted directly, since no event is processed until the run ends, but
// at most every kRepaintInterval: a run that moves through its percentages
// faster than a screen can show them is not slowed down by painting each.
// The field gets every percentage text in turn; what is painted is the
// state at the moment of painting.
class CProgressDisplay : public IGenerationObserver {
public:
    explicit CProgressDisplay(CDialog& window) : m_window(window) {}

    void OnProgressPosition(int nPosition) override {
        m_nPosition = nPosition;
        RepaintWhenDue();
    }

    // The run calls this only when the whole percentage changes.
    void OnProgressText(const std::string& strText) override {
        m_window.SetDlgItemText(IDC_PERCENT, strText);
        m_bTextChanged = true;
        RepaintWhenDue();
    }

    bool ObservesEachX() const override { return false; }

private:
    static constexpr std::chrono::milliseconds kRepaintInterval{20};

    void RepaintWhenDue() {
        const auto now = std::chrono::steady_clock::now();
        if (m_bPainted && now - m_lastPaint < kRepaintInterval) {
            return;
        }
        m_bPainted = true;
        m_lastPaint = now;
        if (m_nPosition != m_nPaintedPosition) {
            m_nPaintedPosition = m_nPosition;
            m_window.SetProgressPos(IDC_PROGRESS, m_nPosition);
            m_window.RepaintDlgItem(IDC_PROGRESS);
        }
        if (m_bTextChanged) {
            m_bTextChanged = false;
            m_window.RepaintDlgItem(IDC_PERCENT);
        }
    }

    CDialog& m_window;
    int m_nPosition = 0;
    int m_nPaintedPosition = -1;
    bool m_bTextChanged = false;
    bool m_bPainted = false;
    std::chrono::steady_clock::time_point m_lastPaint;
};

}  // namespace

void CMainDialog::RegisterCommandHandlers() {
    OnClicked(IDC_GENERATE, &CMainDialog::OnGenerate);
    OnClicked(IDC_LOAD, &CMainDialog::OnLoad);
    OnClicked(IDC_SAVE, &CMainDialog::OnSave);
    OnClicked(IDC_USE_SIZE, &CMainDialog::OnUseSize);
}

void CMainDialog::OnGenerate() {
    const CProjectSettings settings = ReadSettingsFromControls();
    LockForGeneration();
    CProgressDisplay progress(*this);
    const std::optional<CNotice> box = CGenerationRun(m_project, settings, &progress).Run();
    if (box) {
        ShowNotice(*box);
    }
    UnlockAfterGeneration(settings.m_nFormat);
    if (!box) {
        ShowRunSummary(settings);
    }
}

// In place of the progress label, what was written, until the next run
// starts or the project changes.
void CMainDialog::ShowRunSummary(const CProjectSettings& settings) {
    std::optional<std::uint64_t> nBytes;
    if (settings.m_nFormat >= kFormatRaw && settings.m_nFormat <= kFormatAsmLf) {
        std::error_code error;
        const std::uintmax_t nSize =
            std::filesystem::file_size(AbsoluteOutputPath(settings.m_strOutputFile), error);
        if (!error) {
            nBytes = nSize;
        }
    }
    SetDlgItemText(IDC_PROGRESS_LABEL, FormatRunSummary(m_project, settings, nBytes));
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
}
