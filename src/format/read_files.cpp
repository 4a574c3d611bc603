/*
 * Decides whether a path about to be written is one of the files the run reads. The constructor
 * records the identity of each such file once; a check then identifies the path it is given and
 * compares it with those records, and a match becomes the text of a refusal, no match an empty
 * text. The recorded identities are not refreshed, while the path's own is looked up at each
 * check.
 */
#include "format/read_files.h"

#include <sys/stat.h>

#include <cstdint>
#include <tuple>

#include "archive/path_parts.h"

std::pair<std::string, std::string> CReadFiles::SplitResolved(const std::string& strPath) {
    // Only the folder is resolved: the last part stays as written, so that it can be matched
    // against the pattern of frame names even where it is a link.
    return {ResolvePath(FolderPrefixOf(strPath)), FileNameOf(strPath)};
}

CReadFiles::CReadFiles(const CProject& project, const std::string& strProjectPath) {
    const auto add = [this](const std::string& strPath, std::string strRole) {
        CReadFile file{strPath, std::move(strRole), Identify(strPath), {}, {}};
        std::tie(file.strFolder, file.strName) = SplitResolved(strPath);
        m_bSomeMissing = m_bSomeMissing || !file.identity.bExists;
        m_files.push_back(std::move(file));
    };
    // The project file goes in first, so it is the one named when an input file is the same file.
    if (!strProjectPath.empty()) {
        add(strProjectPath, "the project file");
    }
    // Formulas that are not included count too: their input files are protected as well.
    for (const auto& pFormula : project.m_formulas) {
        if (!pFormula->m_bIsFormula) {
            // The number is shown signed, as the input file messages show it.
            add(pFormula->m_strExpression,
                "the input file of formula " +
                    std::to_string(static_cast<std::int32_t>(pFormula->m_nId)));
        }
    }
}

CReadFiles::CIdentity CReadFiles::Identify(const std::string& strPath) {
    CIdentity identity;
    struct stat st {};
    // stat follows links, so a link gets the identity of the file it leads to. A failure of any
    // kind, not just absence, counts as not existing and leaves the resolved path to compare by.
    if (::stat(strPath.c_str(), &st) == 0) {
        identity.bExists = true;
        identity.nDevice = st.st_dev;
        identity.nInode = st.st_ino;
    } else {
        identity.strResolved = ResolvePath(strPath);
    }
    return identity;
}

bool CReadFiles::Same(const CIdentity& a, const CIdentity& b) {
    if (a.bExists != b.bExists) {
        return false;
    }
    // Inode numbers are unique only within one device, so both must agree.
    return a.bExists ? a.nDevice == b.nDevice && a.nInode == b.nInode
                     : a.strResolved == b.strResolved;
}

// The device is not compared, so true is only a hint that spares a full check of most names; the
// caller settles it with CheckFrame. Missing files are skipped because their inode is just the
// initial 0.
bool CReadFiles::HasInode(ino_t nInode) const {
    for (const CReadFile& file : m_files) {
        if (file.identity.bExists && file.identity.nInode == nInode) {
            return true;
        }
    }
    return false;
}

bool CReadFiles::IsSameFile(const std::string& strA, const std::string& strB) {
    return Same(Identify(strA), Identify(strB));
}

const CReadFiles::CReadFile* CReadFiles::Find(const std::string& strPath) const {
    if (m_files.empty()) {
        return nullptr;
    }
    CIdentity identity = Identify(strPath);
    if (!identity.bExists && !m_bSomeMissing) {
        return nullptr;  // only a missing file can be a missing file
    }
    for (const CReadFile& file : m_files) {
        if (Same(identity, file.identity)) {
            return &file;
        }
    }
    return nullptr;
}

std::string CReadFiles::Refusal(const char* pszWhat, const CReadFile& file,
                                const std::string& strOutput) {
    return std::string("The ") + pszWhat + " is the same file as " + file.strRole + ":\n" +
           file.strPath + "\n" + strOutput;
}

std::string CReadFiles::CheckOutput(const std::string& strPath) const {
    const CReadFile* pFile = Find(strPath);
    return pFile != nullptr ? Refusal("output file", *pFile, strPath) : std::string();
}

// Only strName is looked up; strShown goes into the message alone.
std::string CReadFiles::CheckFrame(const std::string& strName, const std::string& strShown) const {
    const CReadFile* pFile = Find(strName);
    return pFile != nullptr ? Refusal("frame file", *pFile, strShown) : std::string();
}
