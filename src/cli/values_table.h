// --values: the run's observer that prints one line of a tab-separated table
// with X and the value of every formula for every X. The worker threads of
// the run make the lines (AppendValueRows); the table writes them a chunk of
// X at a time and ends the run exactly where writing them one by one would.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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
    EValues TakesValues() const override { return EValues::RowText; }
    std::optional<std::size_t> OnValues(const CValueBlock& block) override;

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
};

// Runs the project's generation with no output format and prints the table.
// Returns the run's report, as CGenerationRun::Run does.
std::optional<CNotice> RunValuesTable(CProject& project, const CProjectSettings& settings,
                                      CTextOutput& output, std::optional<std::uint64_t> nRows,
                                      IGenerationObserver* pProgress,
                                      const CRunParallelism& parallelism = {},
                                      const CRunFileRules& rules = {});
