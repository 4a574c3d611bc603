// The files a run reads, which it must never write: the project's own file
// and the input file of every file-input formula. An output that is one of
// them would destroy it, and an input would be emptied before it is read, so
// the run refuses such an output before it opens anything for writing.
//
// Two names are the same file when they reach the same file (device and
// inode), whatever links lead there; a name of a file that does not exist
// yet is the same as another such name when both resolve to one path.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "model/project.h"

class CReadFiles {
public:
    // strProjectPath is empty for a project that has no file.
    CReadFiles(const CProject& project, const std::string& strProjectPath);

    // The text of the refusal when the output file strPath is one of the
    // files read; empty when it is none of them.
    std::string CheckOutput(const std::string& strPath) const;
    // Before a frame whose name is taken: the refusal when the frame file
    // strName, shown as strShown (its name and frame label), is one of the
    // files read (reached through a link, say). A name that nothing is at
    // yet is a new file, which none of them can be.
    std::string CheckFrame(const std::string& strName, const std::string& strShown) const;

    // Whether some file read that exists has the inode nInode (on any
    // device): a name with it may be another name of that file.
    bool HasInode(ino_t nInode) const;

    // Whether two names are the same file, by the rule above.
    static bool IsSameFile(const std::string& strA, const std::string& strB);

    struct CIdentity {
        bool bExists = false;
        dev_t nDevice = 0;
        ino_t nInode = 0;
        std::string strResolved;  // filled only for a file that does not exist
    };
    struct CReadFile {
        std::string strPath;
        std::string strRole;  // "the project file", "the input file of formula 3"
        CIdentity identity;
        std::string strFolder;  // its resolved folder and its own name, for names made
        std::string strName;    // by a pattern (frames)
    };
    const std::vector<CReadFile>& Files() const { return m_files; }
    // The refusal of an output shown as strOutput that is file; pszWhat
    // names the output ("output file", "frame file").
    static std::string Refusal(const char* pszWhat, const CReadFile& file,
                               const std::string& strOutput);
    // A path as its resolved folder and its own name, unresolved.
    static std::pair<std::string, std::string> SplitResolved(const std::string& strPath);

private:
    static CIdentity Identify(const std::string& strPath);
    static bool Same(const CIdentity& a, const CIdentity& b);
    const CReadFile* Find(const std::string& strPath) const;

    std::vector<CReadFile> m_files;
    bool m_bSomeMissing = false;  // a file read does not exist (yet)
};
