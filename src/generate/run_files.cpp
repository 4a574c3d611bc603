/*
 * Names the files a run writes and reads without running it, and finds a write the user should be
 * asked about. FindWriteToConfirm resolves the project's folder, then passes the output file or
 * the frames to Judge, which follows links before it compares paths. BuildWriteQuestion words the
 * result for the user.
 */
#include "generate/run_files.h"

#include <algorithm>
#include <filesystem>

#include "archive/file_replacement.h"
#include "archive/folder_entries.h"
#include "archive/path_parts.h"

namespace {

// What a file that a run writes at strOutput is to the project whose folder
// is strFolder (resolved): none when it lies in the folder and shows. The
// file is where the links at strOutput end, as the run replaces it.
std::optional<CWriteToConfirm> Judge(const std::string& strOutput, const std::string& strFolder) {
    const std::string strPath = ResolvePath(FollowLinks(strOutput).value_or(strOutput));
    // Purely a comparison of path text, so both sides must already be resolved.
    const std::filesystem::path relative =
        std::filesystem::path(strPath).lexically_relative(strFolder);
    // Empty when no relative path exists. For the folder /home/me/p, /home/me/x.raw gives
    // "../x.raw" and lies outside. The whole first part is compared, so a file named "..x" counts
    // as hidden instead.
    if (relative.empty() || *relative.begin() == "..") {
        return CWriteToConfirm{strPath, true};
    }
    // Only parts below the project's folder are looked at: a project that itself lies under a
    // hidden folder raises no question for that.
    for (const std::filesystem::path& part : relative) {
        if (part.string().starts_with('.')) {
            return CWriteToConfirm{strPath, false};
        }
    }
    return std::nullopt;
}

}  // namespace

CRunFiles ListRunFiles(const CProject& project, const CProjectSettings& settings) {
    return ListRunFiles(project, settings, FindFormatOfIndex(settings.m_nFormat));
}

CRunFiles ListRunFiles(const CProject& project, const CProjectSettings& settings,
                       const CFormatRow* pFormat) {
    CRunFiles files;
    if (pFormat != nullptr && pFormat->WritesFrames()) {
        files.frames.emplace(settings);
    } else if (pFormat != nullptr) {
        files.outputs.push_back(settings.m_strOutputFile);
    }
    for (const auto& pFormula : project.m_formulas) {
        const std::string& strPath = pFormula->m_strExpression;
        // Duplicates are found by their text alone, so "a.raw" and "./a.raw" both stay.
        if (!pFormula->m_bIsFormula &&
            std::find(files.inputs.begin(), files.inputs.end(), strPath) == files.inputs.end()) {
            files.inputs.push_back(strPath);
        }
    }
    return files;
}

std::optional<CWriteToConfirm> FindWriteToConfirm(const CProjectSettings& settings,
                                                  const std::string& strProjectPath) {
    const CFormatRow* pFormat = FindFormatOfIndex(settings.m_nFormat);
    if (pFormat == nullptr) {
        return std::nullopt;
    }
    const std::string strFolder = ResolvePath(FolderOf(strProjectPath));
    if (pFormat->WritesOneFile()) {
        return Judge(settings.m_strOutputFile, strFolder);
    }
    const CFrameSeries frames(settings);
    if (frames.Count() == 0) {
        return std::nullopt;
    }
    // The frames share their folder and their name but for its digits.
    std::optional<CWriteToConfirm> write = Judge(frames.SampleName(), strFolder);
    // One sample speaks for plain frame files, but an existing link with a frame's name can lead
    // elsewhere, so each such entry is judged by its own target.
    if (!write) {
        ForEachEntry(frames.ResolvedFolder(), [&](const CFolderEntry& entry) {
            if (entry.bMaybeLink && frames.FindX(entry.strName)) {
                write = Judge(PathInFolder(frames.ResolvedFolder(), entry.strName), strFolder);
            }
            return !write;
        });
    }
    return write;
}

CNotice BuildWriteQuestion(const CWriteToConfirm& write) {
    return {CNotice::Kind::Question, "Where This Project Writes...",
            "This project writes " + write.strPath +
                (write.bOutside ? ", outside its folder." : ", a hidden file.") +
                " Generate anyway?",
            true};
}
