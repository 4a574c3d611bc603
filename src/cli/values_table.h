// --values: the run's observer that prints, after every X, one line of a
// tab-separated table with X and the value of every formula.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/text_output.h"
#include "generate/generation_run.h"

class CValuesTable : public IGenerationObserver {
public:
    // pProgress, when given, hears the progress too; nRows ends the table
    // (and the run) after that many lines of values.
    CValuesTable(const CProject& project, CTextOutput& output, std::optional<std::uint64_t> nRows,
                 IGenerationObserver* pProgress);

    void OnProgressPosition(int nPosition) override;
    void OnProgressText(const std::string& strText) override;
    bool OnEndOfX(std::int32_t x, const CProject& project) override;

private:
    // The header goes out once the run has reached its first formula, so a
    // run refused by its checks prints no table at all.
    void WriteHeader();

    const CProject& m_project;
    CTextOutput& m_output;
    std::optional<std::uint64_t> m_nRows;
    IGenerationObserver* m_pProgress;
    bool m_bHeaderWritten = false;
    std::uint64_t m_nWritten = 0;
    std::vector<char> m_line;
};

// Runs the project's generation with no output format and prints the table.
// Returns the run's report, as CGenerationRun::Run does.
std::optional<CNotice> RunValuesTable(CProject& project, const CProjectSettings& settings,
                                      CTextOutput& output, std::optional<std::uint64_t> nRows,
                                      IGenerationObserver* pProgress,
                                      const CRunParallelism& parallelism = {},
                                      const CRunFileRules& rules = {});
