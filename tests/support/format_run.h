// A run of a project in a format of the table, as serivox-gen -f NAME makes
// it: into a file of its own, with the project's file as one it reads.
#pragma once

#include <optional>
#include <string_view>

#include "format/c_header.h"
#include "format/format_table.h"
#include "generate/export.h"
#include "generate/generation_run.h"

// Runs project in the format named name (a row of the table) into target;
// the box of the run, none after a successful one.
inline std::optional<CNotice> RunFormat(CProject& project, const CProjectSettings& settings,
                                        std::string_view name, const CExportTarget& target,
                                        CFormatOptions options = {}) {
    CProjectSettings runSettings = settings;
    runSettings.m_strOutputFile = target.strPath;
    runSettings.m_bOverwrite = target.bOverwrite;
    options.strProjectFile = target.strProjectFile;
    CGenerationRun run(project, runSettings, nullptr);
    run.SetFormat(MakeOutputFormat(*FindFormat(name), {project, runSettings, options}));
    run.SetFileRules({target.strProjectFile, false});
    return run.Run();
}

// The C header of the project, as serivox-gen -f c writes it.
inline std::optional<CNotice> ExportCHeader(CProject& project, const CProjectSettings& settings,
                                            const CExportTarget& target,
                                            const CCHeaderOptions& options) {
    CFormatOptions formatOptions;
    formatOptions.bUnsigned = options.bUnsigned;
    formatOptions.bSaturate = options.bSaturate;
    return RunFormat(project, settings, "c", target, formatOptions);
}
