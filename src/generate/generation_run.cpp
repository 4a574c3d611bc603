#include "generate/generation_run.h"

#include <string_view>
#include <vector>

#include "expr/evaluator.h"
#include "generate/encoders.h"
#include "generate/input_files.h"
#include "generate/output_file.h"
#include "model/text.h"

namespace {

constexpr const char* kFileErrorCaption = "File Error...";

// One run's state, from the checks to the closing of the files. Every file it
// opens belongs to a member that closes it when the run ends, on every way
// out.
class CRunner {
public:
    CRunner(CProject& project, const CProjectSettings& settings, IGenerationObserver* pObserver)
        : m_project(project),
          m_settings(settings),
          m_pObserver(pObserver),
          m_nFormat(settings.m_nFormat),
          m_nStart(ConvertRangeText(settings.m_strRangeStart)),
          m_nEnd(ConvertRangeText(settings.m_strRangeEnd)),
          m_nStep(ConvertRangeText(settings.m_strRangeStep)),
          m_evaluator(project, settings),
          m_inputs(project) {}

    std::optional<CNotice> Run();

private:
    void CheckRange();
    bool OpensSingleFile() const { return m_nFormat >= kFormatRaw && m_nFormat <= kFormatAsmLf; }
    void RunXLoop();
    void OpenFrame(COutputFile& frame, std::int32_t x);
    void ProcessFormula(CFormula& formula, COutputFile& out, std::int64_t x);
    void Encode(const CFormula& formula, COutputFile& out);
    void ReportProgress(std::int64_t x);
    std::string BuildCalculationReport() const;

    CProject& m_project;
    const CProjectSettings& m_settings;
    IGenerationObserver* m_pObserver;
    const int m_nFormat;
    const std::int32_t m_nStart;
    const std::int32_t m_nEnd;
    const std::int32_t m_nStep;
    CEvaluator m_evaluator;
    // Declared before the output so that the input files close last.
    CInputFiles m_inputs;
    COutputFile m_output;
    CAsmRowWriter m_rows;

    // The formula processed last and the X at which that happened; named by
    // the calculation error report.
    const CFormula* m_pFailing = nullptr;
    std::int32_t m_nFailingX = 0;
    // A frame file whose bytes could not all be written.
    std::string m_strFrameWriteFailure;
    std::int64_t m_nLastPercent = -1;  // no percentage text shown yet
};

std::optional<CNotice> CRunner::Run() {
    m_project.m_bError = false;
    if (m_project.GetIncludedCount() == 0) {
        return MakeWarning("Inclusion Error...",
                           "There are no formulae included for output! I can't generate anything!");
    }
    CheckRange();
    if (m_project.m_bError) {
        return MakeWarning("Range Error...", m_project.m_strError);
    }

    const std::string& strOutput = m_settings.m_strOutputFile;
    if (OpensSingleFile()) {
        const COutputFile::COpenResult opened = m_output.Open(strOutput, m_settings.m_bOverwrite);
        if (opened.status != COutputFile::Status::Opened) {
            m_project.ReportError(DescribeOpenFailure(opened));
        }
    }
    m_inputs.OpenInputFiles();
    if (m_project.m_bError) {
        // The file stays on disk, empty. Nothing was written to it, and the
        // box already reports the failure that stopped the run.
        (void)m_output.Close();
        m_inputs.CloseInputFiles();
        m_project.m_strError += "\n" + strOutput;
        return MakeWarning(kFileErrorCaption, m_project.m_strError);
    }

    if (m_nFormat == kFormatAsm || m_nFormat == kFormatAsmLf) {
        WriteText(m_output, BuildAsmBanner(strOutput));
    }
    RunXLoop();

    m_inputs.CloseInputFiles();
    std::string strWriteFailure = m_strFrameWriteFailure;
    if (!m_output.Close() && strWriteFailure.empty()) {
        strWriteFailure = DescribeWriteFailure(strOutput, m_output.GetErrno());
    }
    // Lost output outweighs a calculation error: the file on disk is not
    // what the report would describe.
    if (!strWriteFailure.empty()) {
        m_project.ReportError(strWriteFailure);
        return MakeWarning(kFileErrorCaption, strWriteFailure);
    }
    if (m_project.m_bError) {
        return MakeWarning("Calculation error...", BuildCalculationReport());
    }
    return std::nullopt;
}

// Every check that applies replaces the message: the last one is shown.
void CRunner::CheckRange() {
    if (m_nStep == 0) {
        m_project.ReportError("Check the X range, you cannot have a step size of zero!");
    }
    if (m_nStart == m_nEnd) {
        m_project.ReportError(
            "Check the X range, the range start and end positions cannot be the same!");
    }
    if (m_nStart < m_nEnd && m_nStep < 0) {
        m_project.ReportError("The step is negative for an increasing X range!");
    }
    if (m_nStart > m_nEnd && m_nStep > 0) {
        m_project.ReportError("The step is positive for a decreasing X range!");
    }
}

// X runs from the start while it is short of the end. X is kept in 64 bits:
// a step that would carry it past the 32-bit range also carries it past the
// end, so the run ends after the last X that fits.
void CRunner::RunXLoop() {
    std::int64_t x = m_nStart;
    const auto shortOfEnd = [this](std::int64_t value) {
        return m_nStep > 0 ? value < m_nEnd : value > m_nEnd;
    };
    while (!m_project.m_bError && !m_output.HasFailed() && m_strFrameWriteFailure.empty() &&
           shortOfEnd(x)) {
        const auto nX = static_cast<std::int32_t>(x);
        m_rows.StartX();
        COutputFile frame;
        COutputFile& out = m_nFormat == kFormatPov ? frame : m_output;
        if (m_nFormat == kFormatPov) {
            OpenFrame(frame, nX);
        }
        for (size_t i = 0; i < m_project.m_formulas.size(); ++i) {
            if (m_project.m_bError || out.HasFailed()) {
                break;
            }
            ProcessFormula(*m_project.m_formulas[i], out, x);
        }
        // The end of the X is written also after an error.
        if (m_nFormat == kFormatAsmLf) {
            WriteText(m_output, "\n");
        }
        if (frame.IsOpen()) {
            WriteText(frame, kFrameTrailer);
            if (!frame.Close()) {
                m_strFrameWriteFailure = DescribeWriteFailure(frame.GetPath(), frame.GetErrno());
            }
        }
        if (!m_project.m_bError && !m_output.HasFailed() && m_strFrameWriteFailure.empty() &&
            m_pObserver != nullptr && !m_pObserver->OnEndOfX(nX, m_project)) {
            return;
        }
        x += m_nStep;
    }
}

void CRunner::OpenFrame(COutputFile& frame, std::int32_t x) {
    const std::string strName = BuildFrameFileName(m_settings.m_strOutputFile, x);
    const std::string strLabel = BuildFrameLabel(x);
    const COutputFile::COpenResult opened = frame.Open(strName, m_settings.m_bOverwrite);
    if (opened.status != COutputFile::Status::Opened) {
        m_project.ReportError(DescribeOpenFailure(opened) + "\n" + strName + strLabel);
        // At the first X no formula has been processed: the report then names
        // no formula and gives the X of the frame.
        if (m_pFailing == nullptr) {
            m_nFailingX = x;
        }
        return;
    }
    WriteText(frame, BuildFrameBanner(strName, strLabel));
}

// A formula that fails is still stored, encoded and counted; the error flag
// stops the run only before the next formula.
void CRunner::ProcessFormula(CFormula& formula, COutputFile& out, std::int64_t x) {
    const auto nX = static_cast<std::int32_t>(x);
    m_pFailing = &formula;
    formula.m_dValue = formula.m_bIsFormula
                           ? m_evaluator.Evaluate(formula.m_strExpression, nX, formula.m_nId)
                           : m_inputs.ReadInputValue(formula);
    m_nFailingX = nX;
    if (formula.m_bIncluded) {
        Encode(formula, out);
    }
    ReportProgress(x);
}

void CRunner::Encode(const CFormula& formula, COutputFile& out) {
    switch (m_nFormat) {
        case kFormatRaw:
            WriteRawValue(out, formula.m_dValue, formula.m_nDataSize, formula.m_nByteOrder);
            break;
        case kFormatAsm:
        case kFormatAsmLf:
            m_rows.Write(out, formula);
            break;
        case kFormatPov:
            if (!formula.m_strName.empty() && formula.m_strName[0] >= '0' &&
                formula.m_strName[0] <= '9') {
                m_project.ReportError(
                    "Cannot save a formula name starting with a number to a POV file!");
            }
            WriteText(out, formula.ExpandPovString());
            break;
        default:
            break;  // no format selected: computed, not written
    }
}

// r = (X - start) * 10000 / (end - start), exactly: X - start and end -
// start have the same sign and their product with 10000 fits in 64 bits.
void CRunner::ReportProgress(std::int64_t x) {
    if (m_pObserver == nullptr) {
        return;
    }
    const std::int64_t nDone = x - m_nStart;
    const std::int64_t nSpan = static_cast<std::int64_t>(m_nEnd) - m_nStart;
    m_pObserver->OnProgressPosition(static_cast<int>(nDone * 10000 / nSpan));
    const std::int64_t nPercent = nDone * 100 / nSpan;
    if (nPercent != m_nLastPercent) {
        m_nLastPercent = nPercent;
        m_pObserver->OnProgressText(std::to_string(nPercent) + "%");
    }
}

std::string CRunner::BuildCalculationReport() const {
    std::string strText =
        "An error has occured during the calculation of a formula. Details...\n\n------  "
        "Formula:  '";
    if (m_pFailing != nullptr) {
        strText += m_pFailing->m_strName;
    }
    strText += "'  ------\n" + m_project.m_strError +
               "\n\nX = " + FormatFixed(static_cast<double>(m_nFailingX), 6);
    if (m_pFailing == nullptr) {
        return strText;
    }
    for (const auto& pFormula : m_project.m_formulas) {
        if (pFormula->m_nId < m_pFailing->m_nId) {
            strText += "\n" + pFormula->m_strName + " = " + FormatFixed(pFormula->m_dValue, 6);
        }
    }
    return strText;
}

}  // namespace

CGenerationRun::CGenerationRun(CProject& project, const CProjectSettings& settings,
                               IGenerationObserver* pObserver)
    : m_project(project), m_settings(settings), m_pObserver(pObserver) {}

std::optional<CNotice> CGenerationRun::Run() {
    CRunner runner(m_project, m_settings, m_pObserver);
    return runner.Run();
}
