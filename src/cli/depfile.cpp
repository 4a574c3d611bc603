#include "cli/depfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "generate/output_file.h"

namespace {

std::string Absolute(const std::string& strPath, const std::string& strCurrentDir) {
    if (strPath.empty() || strPath[0] == '/') {
        return strPath;
    }
    return strCurrentDir.ends_with('/') ? strCurrentDir + strPath : strCurrentDir + "/" + strPath;
}

}  // namespace

std::optional<std::string> EscapeDepfileName(const std::string& strName) {
    if (strName.ends_with('\\')) {
        return std::nullopt;
    }
    std::string escaped;
    std::size_t nBackslashes = 0;  // backslashes right before the current byte
    for (const char c : strName) {
        switch (c) {
            case '\n':
            case '\r':
                return std::nullopt;
            case ' ':
            case '\t':
            case '#':
            case ':':
                // Each backslash before one of these must be doubled, or it
                // would escape the next one.
                escaped.append(nBackslashes, '\\');
                escaped += '\\';
                escaped += c;
                break;
            case '$':
                escaped += "$$";
                break;
            default:
                escaped += c;
                break;
        }
        nBackslashes = c == '\\' ? nBackslashes + 1 : 0;
    }
    return escaped;
}

CDepfileText FormatDepfile(const CRunFiles& files, const std::string& strProjectPath,
                           const std::string& strCurrentDir) {
    CDepfileText depfile;
    std::string strTargets;
    std::string strPrerequisites;
    const auto append = [&depfile](std::string& list, const std::string& strName) {
        const std::optional<std::string> strEscaped = EscapeDepfileName(strName);
        if (!strEscaped) {
            depfile.strError = "a dependency file cannot name '" + strName + "'";
            return;
        }
        list += (list.empty() ? "" : " \\\n ") + *strEscaped;
    };
    for (const std::string& strOutput : files.outputs) {
        append(strTargets, strOutput);
    }
    // No output (no format selected): nothing for a build to depend on.
    if (strTargets.empty()) {
        return depfile;
    }
    append(strPrerequisites, Absolute(strProjectPath, strCurrentDir));
    for (const std::string& strInput : files.inputs) {
        append(strPrerequisites, Absolute(strInput, strCurrentDir));
    }
    if (!depfile.strError.empty()) {
        return depfile;
    }
    depfile.strText = strTargets + ": \\\n " + strPrerequisites + "\n";
    return depfile;
}

std::string WriteDepfile(const std::string& strPath, const std::string& text) {
    const std::string strTemporary = strPath + ".tmp" + std::to_string(::getpid());
    const int nFd = ::open(strTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (nFd < 0) {
        return "cannot write the dependency file " + strPath + ": " + std::strerror(errno);
    }
    int nErrno = WriteAllToDescriptor(nFd, text.data(), text.size());
    if (::close(nFd) != 0 && nErrno == 0) {
        nErrno = errno;
    }
    if (nErrno == 0 && ::rename(strTemporary.c_str(), strPath.c_str()) != 0) {
        nErrno = errno;
    }
    if (nErrno != 0) {
        ::unlink(strTemporary.c_str());
        return "cannot write the dependency file " + strPath + ": " + std::strerror(nErrno);
    }
    return {};
}
