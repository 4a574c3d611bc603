/*
 * Builds the file dialog requests for loading and saving a project and recognises project files by
 * name alone. It opens no dialog and reads no file.
 */
#include "ui/project_file_requests.h"

#include <utility>

#include "model/text.h"
#include "projectfile/project_file.h"

namespace {

constexpr const char* kLoadFilter =
    "Serivox projects (*.svx *.serivox.toml)|*.svx;*.serivox.toml|All Files (*.*)|*.*|";
// The entries in the order of EProjectFileKind's kinds, then every file.
constexpr const char* kSaveFilter =
    "Serivox Files (*.svx)|*.svx|Serivox text projects (*.serivox.toml)|*.serivox.toml|"
    "All Files (*.*)|*.*|";
constexpr const char* kBinaryExtension = "svx";
constexpr const char* kTextExtension = "serivox.toml";

}  // namespace

CFileDialogRequest ProjectLoadRequest(std::string strInitialDir) {
    CFileDialogRequest request;
    request.strFilter = kLoadFilter;
    request.nFilterIndex = 0;
    request.strDefaultExt = kBinaryExtension;
    request.strInitialDir = std::move(strInitialDir);
    return request;
}

CFileDialogRequest ProjectSaveRequest(std::string strInitialDir,
                                      const std::string& strCurrentPath) {
    // The empty path is tested first, so a project without a file gets entry 0 and svx; a path of
    // the Text kind gets entry 1 and serivox.toml.
    const bool bText =
        !strCurrentPath.empty() && ProjectFileKindOf(strCurrentPath) == EProjectFileKind::Text;
    CFileDialogRequest request;
    request.strFilter = kSaveFilter;
    // Counts the entries of kSaveFilter from 0, so reordering that string means changing this too.
    request.nFilterIndex = bText ? 1 : 0;
    request.strDefaultExt = bText ? kTextExtension : kBinaryExtension;
    request.strInitialDir = std::move(strInitialDir);
    request.bConfirmOverwrite = true;
    return request;
}

bool IsProjectFileName(const std::string& strPath) {
    // Lowering the name lets WAVE.SVX pass; for text projects ProjectFileKindOf alone decides.
    return ToLowerAscii(strPath).ends_with(".svx") ||
           ProjectFileKindOf(strPath) == EProjectFileKind::Text;
}
