// The export of values that were computed already (the preview's) in any
// format that writes one file: the format object takes them as a run in
// that format would, with its checks, its safe replacement of the file and
// its messages.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "format/format_table.h"
#include "format/value_columns.h"
#include "generate/generation_run.h"
#include "model/notice.h"
#include "model/project.h"
#include "model/project_settings.h"

struct CExportTarget {
    std::string strPath;
    // The project's file, named in the file and never written over; empty
    // for a project that has none.
    std::string strProjectFile;
    bool bOverwrite = false;  // replace a file at strPath
};

// The refusal of an export to target in format before anything is computed
// or asked: an output name the system cannot take, a file the project reads,
// formulae that the format cannot hold (their names, their sizes). None when
// the format takes them.
std::optional<CNotice> CheckExport(const CProject& project, const CProjectSettings& settings,
                                   const CFormatRow& format, const CExportTarget& target);

// Writes the values of series (computed from project and settings) to the
// target in format, with options (its project file taken from the target).
// Returns the box to show on failure: a refusal of the formulae, or a file
// error; none once the file is written whole. Then, when pMisfits is given,
// it holds the values that do not fit as a run in the format counts them
// (CGenerationRun::GetMisfits), for DescribeMisfits.
std::optional<CNotice> ExportValues(const CProject& project, const CProjectSettings& settings,
                                    const CValueSeries& series, const CFormatRow& format,
                                    const CExportTarget& target, CFormatOptions options,
                                    std::vector<CFormulaMisfits>* pMisfits = nullptr);
