// The entries of a folder, read once, for checks that look at every file of
// a kind in it (the frames of a run, temporary files left behind) without
// asking the system about each name they might have.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

struct CFolderEntry {
    std::string strName;  // without the folder
    ino_t nInode = 0;
    // A symbolic link, or an entry whose kind the folder does not say.
    bool bMaybeLink = false;
};

// Calls each for every entry of strFolder (any form: "", "dir", "dir/")
// but "." and "..", until it returns false. A folder that cannot be read
// has no entries.
void ForEachEntry(const std::string& strFolder,
                  const std::function<bool(const CFolderEntry&)>& each);
