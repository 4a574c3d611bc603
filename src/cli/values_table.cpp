#include "cli/values_table.h"

#include <charconv>
#include <string>

#include "model/text.h"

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

bool CValuesTable::OnEndOfX(std::int32_t x, const CProject& project) {
    if (!m_bHeaderWritten) {
        WriteHeader();
    }
    if (m_nRows && m_nWritten >= *m_nRows) {
        return false;
    }
    // One line of X and the shortest text of every value, made in a buffer
    // that is kept from line to line: 24 characters hold any double.
    m_line.resize(32 * (project.m_formulas.size() + 1));
    char* p = m_line.data();
    char* const pEnd = p + m_line.size();
    p = std::to_chars(p, pEnd, x).ptr;
    for (const auto& pFormula : project.m_formulas) {
        *p++ = '\t';
        p = std::to_chars(p, pEnd, pFormula->m_dValue).ptr;
    }
    *p++ = '\n';
    ++m_nWritten;
    // A reader that has gone away, or any other failed write, ends the run.
    if (!m_output.Write(
            std::string_view(m_line.data(), static_cast<std::size_t>(p - m_line.data())))) {
        return false;
    }
    return !(m_nRows && m_nWritten >= *m_nRows);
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
