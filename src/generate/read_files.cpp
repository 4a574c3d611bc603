#include "generate/read_files.h"

#include <sys/stat.h>

#include <filesystem>
#include <tuple>
#include <utility>

#include "generate/encoders.h"
#include "model/text.h"

namespace fs = std::filesystem;

namespace {

// The path with its links, "." and ".." resolved as far as it exists.
std::string Resolve(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path.empty() ? fs::path(".") : path, error);
    if (error) {
        return path.string();
    }
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal().string() : resolved.string();
}

// A path as its resolved folder and its own name, unresolved.
std::pair<std::string, std::string> SplitResolved(const fs::path& path) {
    return {Resolve(path.parent_path()), path.filename().string()};
}

// Whether x is one of the X of a run from nStart while short of nEnd.
bool IsXOfRun(std::int64_t x, std::int64_t nStart, std::int64_t nEnd, std::int64_t nStep) {
    if (nStep > 0) {
        return x >= nStart && x < nEnd && (x - nStart) % nStep == 0;
    }
    return nStep < 0 && x <= nStart && x > nEnd && (nStart - x) % -nStep == 0;
}

}  // namespace

bool ParseFrameNumber(const std::string& digits, std::uint32_t& nValue) {
    if (digits.size() < 5 || digits.size() > 10) {
        return false;
    }
    std::uint64_t n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Five digits with leading zeros, or more without any.
    if (n > 0xFFFFFFFFu || (digits.size() > 5 && digits[0] == '0')) {
        return false;
    }
    nValue = static_cast<std::uint32_t>(n);
    return true;
}

CReadFiles::CReadFiles(const CProject& project, const std::string& strProjectPath) {
    const auto add = [this](const std::string& strPath, std::string strRole) {
        CReadFile file{strPath, std::move(strRole), Identify(strPath), {}, {}};
        std::tie(file.strFolder, file.strName) = SplitResolved(strPath);
        m_bSomeMissing = m_bSomeMissing || !file.identity.bExists;
        m_files.push_back(std::move(file));
    };
    if (!strProjectPath.empty()) {
        add(strProjectPath, "the project file");
    }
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
    if (::stat(strPath.c_str(), &st) == 0) {
        identity.bExists = true;
        identity.nDevice = st.st_dev;
        identity.nInode = st.st_ino;
    } else {
        identity.strResolved = Resolve(strPath);
    }
    return identity;
}

bool CReadFiles::Same(const CIdentity& a, const CIdentity& b) {
    if (a.bExists != b.bExists) {
        return false;
    }
    return a.bExists ? a.nDevice == b.nDevice && a.nInode == b.nInode
                     : a.strResolved == b.strResolved;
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

std::string CReadFiles::CheckFrame(const std::string& strName, const std::string& strLabel) const {
    const CReadFile* pFile = Find(strName);
    return pFile != nullptr ? Refusal("frame file", *pFile, strName + strLabel) : std::string();
}

// Every frame file is named prefix, number, suffix; a file read whose name
// in the frames' folder has that form, with the number of an X of the run,
// would be one of them.
std::string CReadFiles::CheckFrameNames(const CProjectSettings& settings) const {
    const auto [strPrefix, strSuffix] = SplitFrameFileName(settings.m_strOutputFile);
    // A character stands for the number, so that a prefix ending in '/'
    // still splits into the frames' folder and their names' beginning.
    const auto [strFolder, strPrefixName] = SplitResolved(strPrefix + "0");
    const std::string strNamePrefix = strPrefixName.substr(0, strPrefixName.size() - 1);
    const std::int64_t nStart = ConvertRangeText(settings.m_strRangeStart);
    const std::int64_t nEnd = ConvertRangeText(settings.m_strRangeEnd);
    const std::int64_t nStep = ConvertRangeText(settings.m_strRangeStep);
    for (const CReadFile& file : m_files) {
        const std::string& strName = file.strName;
        if (file.strFolder != strFolder ||
            strName.size() < strNamePrefix.size() + 5 + strSuffix.size() ||
            !strName.starts_with(strNamePrefix) || !strName.ends_with(strSuffix)) {
            continue;
        }
        std::uint32_t nNumber = 0;
        if (!ParseFrameNumber(
                strName.substr(strNamePrefix.size(),
                               strName.size() - strNamePrefix.size() - strSuffix.size()),
                nNumber)) {
            continue;
        }
        const auto x = static_cast<std::int32_t>(nNumber);
        if (IsXOfRun(x, nStart, nEnd, nStep)) {
            return Refusal("frame file", file,
                           BuildFrameFileName(settings.m_strOutputFile, x) + BuildFrameLabel(x));
        }
    }
    return {};
}
