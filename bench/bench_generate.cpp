// A whole generation run of ten million values of one word-sized formula,
// written to a temporary file as raw data and as an assembly include file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "generate/generation_run.h"
#include "model/project.h"

namespace {

constexpr int kValues = 10'000'000;

void GenerateSine(benchmark::State& state) {
    const int nFormat = static_cast<int>(state.range(0));
    std::string strDir = (std::filesystem::temp_directory_path() / "serivox-bench-XXXXXX").string();
    if (::mkdtemp(strDir.data()) == nullptr) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    CProject project = CProject::MakeEmpty(2);
    auto pFormula = std::make_unique<CFormula>(1u);
    pFormula->m_strName = std::string("sine");
    pFormula->m_strExpression = std::string("*(127, sin(*(%x, /(%pi, 128))))");
    pFormula->m_nDataSize = kDataSizeWord;
    project.m_formulas.push_back(std::move(pFormula));
    const CProjectSettings settings{
        nFormat,         true, strDir + "/bench.out", std::string("0"), std::to_string(kValues),
        std::string("1")};
    for (auto _ : state) {
        const auto notice = CGenerationRun(project, settings, nullptr).Run();
        if (notice.has_value()) {
            state.SkipWithError(notice->strText.c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    state.counters["bytes"] =
        static_cast<double>(std::filesystem::file_size(strDir + "/bench.out"));
    std::filesystem::remove_all(strDir);
}

// Argument: the format index, 0 raw and 1 assembly include.
BENCHMARK(GenerateSine)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
