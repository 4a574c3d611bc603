#include "cli/depfile.h"

#include <cstring>

#include "archive/descriptor.h"
#include "archive/file_replacement.h"
#include "format/read_files.h"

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
    std::string strEmptyRules;
    const auto append = [&depfile](std::string& list, const std::string& strName) {
        const std::optional<std::string> strEscaped = EscapeDepfileName(strName);
        if (!strEscaped) {
            depfile.strError = "a dependency file cannot name '" + strName + "'";
            return std::string();
        }
        list += (list.empty() ? "" : " \\\n ") + *strEscaped;
        return *strEscaped;
    };
    // Each prerequisite also gets an empty rule, as GCC's -MP writes them,
    // so that Make goes on when a project no longer reads a file that is
    // gone, instead of stopping for want of a rule to make it.
    const auto appendPrerequisite = [&](const std::string& strName) {
        strEmptyRules += "\n" + append(strPrerequisites, strName) + ":\n";
    };
    for (const std::string& strOutput : files.outputs) {
        append(strTargets, strOutput);
    }
    // No output (no format selected): nothing for a build to depend on.
    if (strTargets.empty()) {
        return depfile;
    }
    appendPrerequisite(Absolute(strProjectPath, strCurrentDir));
    for (const std::string& strInput : files.inputs) {
        appendPrerequisite(Absolute(strInput, strCurrentDir));
    }
    if (!depfile.strError.empty()) {
        return depfile;
    }
    depfile.strText = strTargets + ": \\\n " + strPrerequisites + "\n" + strEmptyRules;
    return depfile;
}

std::string CheckDepfilePath(const std::string& strPath, const CRunFiles& files,
                             const std::string& strProjectPath) {
    const auto refusal = [&strPath](const char* pszRole, const std::string& strOther) {
        return std::string("The dependency file is the same file as ") + pszRole + ":\n" +
               strOther + "\n" + strPath;
    };
    if (CReadFiles::IsSameFile(strPath, strProjectPath)) {
        return refusal("the project file", strProjectPath);
    }
    for (const std::string& strInput : files.inputs) {
        if (CReadFiles::IsSameFile(strPath, strInput)) {
            return refusal("an input file", strInput);
        }
    }
    for (const std::string& strOutput : files.outputs) {
        if (CReadFiles::IsSameFile(strPath, strOutput)) {
            return refusal("a file the run writes", strOutput);
        }
    }
    return {};
}

std::string WriteDepfile(const std::string& strPath, const std::string& text) {
    CFileReplacement replacement;
    if (replacement.Open(strPath)) {
        const CWriteAllResult written =
            WriteAllToDescriptor(replacement.Descriptor(), text.data(), text.size());
        if (!written.Succeeded()) {
            return "cannot write the dependency file " + strPath + ": " +
                   std::strerror(written.nErrno);
        }
        if (replacement.Commit()) {
            return {};
        }
    }
    const int nErrno = replacement.Failure() ? replacement.Failure()->nErrno : 0;
    return "cannot write the dependency file " + strPath + ": " +
           (nErrno != 0 ? std::strerror(nErrno) : "the name names no file");
}
