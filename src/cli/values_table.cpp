#include "cli/values_table.h"

#include <algorithm>
#include <string>

CValuesTable::CValuesTable(const CProject& project, CTextOutput& output,
                           std::optional<std::uint64_t> nRows, IGenerationObserver* pProgress)
    : m_project(project), m_output(output), m_nRows(nRows), m_pProgress(pProgress) {}

void CValuesTable::OnProgressPosition(int nPosition) {
    if (!m_bHeaderWritten) {
        WriteHeader();
    }
    if (m_pProgress) {
        m_pProgress->OnProgressPosition(nPosition);
    }
}

void CValuesTable::OnProgressText(const std::string& strText) {
    if (m_pProgress) {
        m_pProgress->OnProgressText(strText);
    }
}

std::optional<std::size_t> CValuesTable::OnValues(const CValueBlock& block) {
    if (!m_bHeaderWritten) {
        WriteHeader();
    }
    std::size_t nTake = block.nCount;
    if (m_nRows) {
        // Only --rows 0 gets here with no line left: the run ends after its
        // first X, printing none.
        const std::uint64_t nLeft = *m_nRows - m_nWritten;
        if (nLeft == 0) {
            return 0;
        }
        nTake = static_cast<std::size_t>(std::min<std::uint64_t>(nTake, nLeft));
    }
    // A reader that has gone away, or any other failed write, ends the run
    // after the line whose write failed.
    if (const std::optional<std::size_t> nFailed = m_output.WriteLines(block.Rows(0, nTake))) {
        m_nWritten += *nFailed + 1;
        return *nFailed;
    }
    m_nWritten += nTake;
    if (m_nRows && m_nWritten >= *m_nRows) {
        return nTake - 1;
    }
    return std::nullopt;
}

void CValuesTable::WriteHeader() {
    m_bHeaderWritten = true;
    std::string line = "X";
    for (const auto& pFormula : m_project.m_formulas) {
        line += '\t';
        line += pFormula->m_strName;
    }
    line += '\n';
    m_output.Write(line);
}

std::optional<CNotice> RunValuesTable(CProject& project, const CProjectSettings& settings,
                                      CTextOutput& output, std::optional<std::uint64_t> nRows,
                                      IGenerationObserver* pProgress,
                                      const CRunParallelism& parallelism,
                                      const CRunFileRules& rules) {
    // The window generates nothing when no format is selected, but computes
    // every formula at every X: exactly what the table needs.
    CProjectSettings tableSettings = settings;
    tableSettings.m_nFormat = kFormatNone;
    CValuesTable table(project, output, nRows, pProgress);
    CGenerationRun run(project, tableSettings, &table);
    run.SetParallelism(parallelism);
    run.SetFileRules(rules);
    return run.Run();
}
