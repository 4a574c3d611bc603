// The Load and Save commands. The core reads and writes the project file;
// the window asks for the file, remembers its directory, shows what the core
// reports and, after a successful load only, puts the new project in the
// document, which starts a new undo history. Load asks first about unsaved
// changes, as closing does; a project file dropped on the window is loaded
// the same way. Ctrl+S saves to the project's own file, of its own kind,
// Ctrl+O is Load.
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMetaObject>
#include <QMimeData>
#include <QUrl>
#include <cstring>
#include <optional>
#include <string>

#include "archive/path_parts.h"
#include "model/notice.h"
#include "projectfile/project_file.h"
#include "ui/main_dialog.h"
#include "ui/project_file_requests.h"
#include "ui/recent_projects.h"
#include "ui/resources/resource.h"

namespace {

constexpr const char* kProfileSection = "Config";
constexpr const char* kLastLoadDirKey = "LastLoadDir";
constexpr const char* kLastSaveDirKey = "LastSaveDir";

// Where a Load or Save dialog opens: the project's folder, else the one
// remembered under strKey, else the home folder; never the folder the
// process happened to start in.
std::string StartingDir(const IProfile& profile, const char* strKey,
                        const std::string& strProjectPath) {
    if (!strProjectPath.empty()) {
        const std::string strFolder = FolderPrefixOf(strProjectPath);
        if (!strFolder.empty()) {
            return strFolder;
        }
    }
    std::string strRemembered = profile.GetProfileString(kProfileSection, strKey, "");
    if (!strRemembered.empty()) {
        return strRemembered;
    }
    return QFile::encodeName(QDir::homePath()).toStdString() + "/";
}

// The path of the one local project file that a drag carries, if it carries
// that alone; its bytes as the system names it.
std::optional<std::string> DraggedProjectFile(const QMimeData* pData) {
    if (pData == nullptr || !pData->hasUrls() || pData->urls().size() != 1) {
        return std::nullopt;
    }
    const QUrl url = pData->urls().front();
    const std::string strPath = QFile::encodeName(url.toLocalFile()).toStdString();
    if (!url.isLocalFile() || !IsProjectFileName(strPath)) {
        return std::nullopt;
    }
    return strPath;
}

}  // namespace

void CMainDialog::OnSave() {
    SaveWithDialog();
}

void CMainDialog::OnSaveToOwnFile() {
    CommitFocusedEdit();  // the file holds what the window shows
    if (m_bSaveNeedsDialog) {
        SaveWithDialog();
    } else {
        SaveProjectTo(m_document.GetPath());
    }
}

bool CMainDialog::SaveWithDialog() {
    const CFileDialogRequest request =
        ProjectSaveRequest(StartingDir(m_platform.profile, kLastSaveDirKey, m_document.GetPath()),
                           m_document.GetPath());
    const std::optional<std::string> path = m_platform.fileDialogs.GetSaveFileName(this, request);
    if (!path) {
        return false;
    }
    // Remembered before the file is written, so also when writing fails.
    m_platform.profile.WriteProfileString(kProfileSection, kLastSaveDirKey, FolderPrefixOf(*path));
    return SaveProjectTo(*path);
}

bool CMainDialog::SaveProjectTo(const std::string& strPath) {
    const CSaveResult result =
        SaveProjectFile(strPath, m_document.GetProject(), m_document.GetSettings());
    if (!result.bSaved) {
        if (result.error) {
            ShowNotice(*result.error);
        }
        return false;
    }
    m_document.MarkStored(strPath, ProjectFileKindOf(strPath));
    CRecentProjects(m_platform.profile).Add(strPath);
    m_bSaveNeedsDialog = false;
    UpdateChangeState();
    return true;
}

void CMainDialog::OnLoad() {
    if (!MayReplaceProject()) {
        return;
    }
    const std::optional<std::string> path = m_platform.fileDialogs.GetOpenFileName(
        this,
        ProjectLoadRequest(StartingDir(m_platform.profile, kLastLoadDirKey, m_document.GetPath())));
    if (path) {
        LoadChosenFile(*path);
    }
}

void CMainDialog::OnDropProjectFile(const std::string& strPath) {
    if (MayReplaceProject()) {
        LoadChosenFile(strPath);
    }
}

// The question sees the text still being typed, as leaving the field would
// commit it.
bool CMainDialog::MayReplaceProject() {
    CommitFocusedEdit();
    return !IsProjectModified() || SaveOrDiscardChanges();
}

void CMainDialog::LoadChosenFile(const std::string& strPath) {
    // Remembered before the file is opened, so also when opening fails.
    m_platform.profile.WriteProfileString(kProfileSection, kLastLoadDirKey,
                                          FolderPrefixOf(strPath));
    LoadProjectFromPath(strPath, false);
}

// The file is loaded once the drop has ended: the question about unsaved
// changes is a modal box, which must not run inside the drag.
bool CMainDialog::HandleProjectFileDrag(QEvent* pEvent) {
    const auto type = pEvent->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return false;
    }
    auto* pDrop = static_cast<QDropEvent*>(pEvent);
    const std::optional<std::string> path = DraggedProjectFile(pDrop->mimeData());
    if (!path) {
        return false;
    }
    pDrop->acceptProposedAction();
    if (type == QEvent::Drop) {
        QMetaObject::invokeMethod(
            this, [this, strPath = *path] { OnDropProjectFile(strPath); }, Qt::QueuedConnection);
    }
    return true;
}

void CMainDialog::dragEnterEvent(QDragEnterEvent* pEvent) {
    if (!HandleProjectFileDrag(pEvent)) {
        CDialog::dragEnterEvent(pEvent);
    }
}

void CMainDialog::dragMoveEvent(QDragMoveEvent* pEvent) {
    if (!HandleProjectFileDrag(pEvent)) {
        CDialog::dragMoveEvent(pEvent);
    }
}

void CMainDialog::dropEvent(QDropEvent* pEvent) {
    if (!HandleProjectFileDrag(pEvent)) {
        CDialog::dropEvent(pEvent);
    }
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
    // A new project, a new history.
    m_document.Replace(std::move(*result.project), std::move(result.settings), strPath,
                       ProjectFileKindOf(strPath));
    CRecentProjects(m_platform.profile).Add(strPath);
    UpdateChangeState();
    // An imported file is not saved over without the Save dialog.
    m_bSaveNeedsDialog = result.bImported;
    m_bAskWhereItWrites = true;
}
