// serivox-bench-load DIR: writes a project of 100000 formulae to DIR as
// load.svx and as load.serivox.toml (the same project), then prints the
// milliseconds that LoadProjectFile takes over each, one line per file, for
// bench/run to compare:
//   svx 12
//   text 20
// serivox-bench-load DIR FILE: only the time of FILE, which must exist.
#include <chrono>
#include <cstdio>
#include <string>

#include "model/project.h"
#include "model/project_settings.h"
#include "projectfile/project_file.h"

namespace {

constexpr int kFormulae = 100000;

CProject MakeLargeProject() {
    CProject project = CProject::MakeEmpty();
    for (int i = 0; i < kFormulae; ++i) {
        CFormula& formula = *project.m_formulas[static_cast<std::size_t>(project.AddNewFormula())];
        formula.m_strName = "Table_" + std::to_string(i);
        formula.m_strExpression = i == 0 ? "*(127, sin(*(%x, /(%pi, 128))))"
                                         : "+(%Table_" + std::to_string(i - 1) + ", 1)";
        formula.m_strComments = i % 10 == 0 ? "one of every ten has a comment" : "";
    }
    return project;
}

// Milliseconds of one load; -1 when it fails.
long TimeLoad(const std::string& strPath) {
    const auto start = std::chrono::steady_clock::now();
    const CLoadResult loaded = LoadProjectFile(strPath);
    const auto end = std::chrono::steady_clock::now();
    if (loaded.status != CLoadResult::Status::Loaded || loaded.project->GetCount() != kFormulae) {
        std::fprintf(stderr, "serivox-bench-load: %s did not load\n", strPath.c_str());
        return -1;
    }
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3) {
        const long nMs = TimeLoad(argv[2]);
        std::printf("%ld\n", nMs);
        return nMs < 0 ? 1 : 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: serivox-bench-load DIR [FILE]\n");
        return 2;
    }
    const std::string strDir = std::string(argv[1]) + "/";
    const CProject project = MakeLargeProject();
    const CProjectSettings settings;
    for (const char* pszName : {"load.svx", "load.serivox.toml"}) {
        if (!SaveProjectFile(strDir + pszName, project, settings).bSaved) {
            std::fprintf(stderr, "serivox-bench-load: cannot write %s%s\n", strDir.c_str(),
                         pszName);
            return 1;
        }
    }
    const long nSvx = TimeLoad(strDir + "load.svx");
    const long nText = TimeLoad(strDir + "load.serivox.toml");
    std::printf("svx %ld\ntext %ld\n", nSvx, nText);
    return nSvx < 0 || nText < 0 ? 1 : 0;
}
