// The Load and Save commands. The core reads and writes the project file;
// the window asks for the file, remembers its directory, shows what the core
// reports and, after a successful load only, puts the new project in place.
#include <cstring>
#include <optional>
#include <string>

#include "archive/path_parts.h"
#include "model/notice.h"
#include "projectfile/project_file.h"
#include "ui/main_dialog.h"

namespace {

constexpr const char* kProfileSection = "Config";
constexpr const char* kLastLoadDirKey = "LastLoadDir";
constexpr const char* kLastSaveDirKey = "LastSaveDir";

// The dialog request shared by Load and Save; strKey names the remembered
// directory that the dialog opens in.
CFileDialogRequest ProjectFileRequest(const IProfile& profile, const char* strKey) {
    CFileDialogRequest request;
    request.strFilter = "Serivox Files (*.svx)|*.svx|All Files (*.*)|*.*|";
    request.nFilterIndex = 0;
    request.strDefaultExt = "svx";
    request.strInitialDir = profile.GetProfileString(kProfileSection, strKey, "");
    return request;
}

}  // namespace

void CMainDialog::OnSave() {
    SaveWithDialog();
}

bool CMainDialog::SaveWithDialog() {
    CFileDialogRequest request = ProjectFileRequest(m_platform.profile, kLastSaveDirKey);
    request.bConfirmOverwrite = true;
    const std::optional<std::string> path = m_platform.fileDialogs.GetSaveFileName(this, request);
    if (!path) {
        return false;
    }
    // Remembered before the file is written, so also when writing fails.
    m_platform.profile.WriteProfileString(kProfileSection, kLastSaveDirKey, FolderPrefixOf(*path));
    return SaveProjectTo(*path);
}

bool CMainDialog::SaveProjectTo(const std::string& strPath) {
    const CSaveResult result = SaveProjectFile(strPath, m_project, ReadSettingsFromControls());
    if (!result.bSaved) {
        if (result.error) {
            ShowNotice(*result.error);
        }
        return false;
    }
    MarkProjectStored(strPath);
    return true;
}

void CMainDialog::OnLoad() {
    const std::optional<std::string> path = m_platform.fileDialogs.GetOpenFileName(
        this, ProjectFileRequest(m_platform.profile, kLastLoadDirKey));
    if (!path) {
        return;
    }
    // Remembered before the file is opened, so also when opening fails.
    m_platform.profile.WriteProfileString(kProfileSection, kLastLoadDirKey, FolderPrefixOf(*path));
    LoadProjectFromPath(*path, false);
}

void CMainDialog::LoadProjectFromPath(const std::string& strPath, bool bWithOpenReason) {
    CLoadResult result = LoadProjectFile(strPath);
    for (const CNotice& notice : result.notices) {
        ShowNotice(notice);
    }
    if (result.status != CLoadResult::Status::Loaded || !result.project) {
        // Refused, damaged or not opened: the open project stays as it was.
        if (result.error) {
            CNotice error = *result.error;
            if (bWithOpenReason && result.status == CLoadResult::Status::OpenFailed &&
                result.nOpenErrno != 0) {
                error.strText += std::string("\n\n") + std::strerror(result.nOpenErrno) + ".";
            }
            ShowNotice(error);
        }
        return;
    }
    m_project = std::move(*result.project);
    PutSettingsIntoControls(result.settings);
    MarkProjectStored(strPath);
    // An imported file is not saved over without the Save dialog.
    m_bSaveNeedsDialog = result.bImported;
}
