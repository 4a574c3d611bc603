/*
 * Saves projects through SaveProjectFile; a failed ASSERT_TRUE here returns only from SaveProject,
 * so the calling test still goes on.
 */
#include "project_builder.h"

#include <gtest/gtest.h>

#include "projectfile/project_file.h"

void SaveProject(const std::filesystem::path& path, const CProject& project,
                 const CProjectSettings& settings) {
    const CSaveResult saved = SaveProjectFile(path.string(), project, settings);
    ASSERT_TRUE(saved.bSaved) << (saved.error ? saved.error->strText : "");
}
