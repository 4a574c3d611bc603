// The open and save file dialogs.
#pragma once

#include <optional>
#include <string>
#include <vector>

class QWidget;

struct CFileDialogRequest {
    std::string strTitle;  // empty: the system's default title
    // Bar-separated pairs of description and pattern, ending with a bar:
    // "Serivox Files (*.svx)|*.svx|All Files (*.*)|*.*|". Several patterns
    // of one entry are separated by ';'.
    std::string strFilter;
    int nFilterIndex = 0;            // 0-based index of the preselected entry
    std::string strDefaultExt;       // without the dot; empty: none is appended
    std::string strInitialDir;       // empty: the system's choice
    std::string strInitialName;      // save dialog: the name offered; empty: none
    bool bConfirmOverwrite = false;  // save dialog only
};

struct CFileFilter {
    std::string strDescription;
    std::vector<std::string> patterns;  // "*.*" already turned into "*"

    bool operator==(const CFileFilter&) const = default;
};

// Splits a bar-separated filter text into entries. A trailing description
// without a pattern is dropped; "*.*" means every file and becomes "*".
std::vector<CFileFilter> ParseFileFilter(const std::string& strFilter);

class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    // The full path chosen (file name bytes), or nothing when cancelled. The
    // read-only box is never shown; the open dialog does not insist that the
    // file exist.
    virtual std::optional<std::string> GetOpenFileName(QWidget* pOwner,
                                                       const CFileDialogRequest& request) = 0;
    virtual std::optional<std::string> GetSaveFileName(QWidget* pOwner,
                                                       const CFileDialogRequest& request) = 0;
};
