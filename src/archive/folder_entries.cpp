/*
 * Walks a folder with opendir and readdir, handing one reused entry to the callback, which must
 * copy whatever it wants to keep.
 */
#include "archive/folder_entries.h"

#include <dirent.h>

#include <memory>
#include <string_view>

void ForEachEntry(const std::string& strFolder,
                  const std::function<bool(const CFolderEntry&)>& each) {
    // The unique_ptr closes the folder on every way out, an exception from the callback included.
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(
        ::opendir(strFolder.empty() ? "." : strFolder.c_str()), &::closedir);
    if (!folder) {
        return;
    }
    CFolderEntry entry;
    while (const dirent* pEntry = ::readdir(folder.get())) {
        const std::string_view name = pEntry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        entry.strName = name;
        entry.nInode = pEntry->d_ino;
        entry.bMaybeLink = pEntry->d_type == DT_LNK || pEntry->d_type == DT_UNKNOWN;
        if (!each(entry)) {
            return;
        }
    }
}
