#include "cli/depfile.h"

#include <cstring>

#include "archive/descriptor.h"
#include "archive/file_replacement.h"
#include "format/formats.h"
#include "format/read_files.h"
#include "model/shown_text.h"

namespace {

// Characters at which Ninja's reader of dependency files ends a name, with
// no escape that both it and Make read back.
constexpr std::string_view kNinjaEndsAt = ";|*?&'\"<>^`";

std::string Absolute(const std::string& strPath, const std::string& strCurrentDir) {
    if (strPath.empty() || strPath[0] == '/') {
        return strPath;
    }
    return strCurrentDir.ends_with('/') ? strCurrentDir + strPath : strCurrentDir + "/" + strPath;
}

// Why Make or Ninja would read the name otherwise; empty when both read it
// back as it is once escaped.
std::string WhyNotReadBack(std::string_view name, EDepfileRole role) {
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return "it holds a control character";
        }
        if (kNinjaEndsAt.find(c) != std::string_view::npos) {
            return std::string("Ninja ends a name at '") + c + "'";
        }
        if (c == '=') {
            return "Make takes a line with '=' for an assignment";
        }
        if (c == '[') {
            return "Make takes '[' for a pattern of file names";
        }
    }
    if (name.ends_with('\\')) {
        return "it ends in a backslash, which would join it to the next line";
    }
    if (name.ends_with(')') && name.find('(') != std::string_view::npos) {
        return "Make takes a name that ends in \"(...)\" for a member of an archive";
    }
    if (role == EDepfileRole::Target && name.starts_with('~')) {
        return "Make takes a leading '~' for a home folder";
    }
    return {};
}

std::string Refusal(std::string_view name, const std::string& strWhy) {
    return "A dependency file cannot name '" + EscapeControlCharacters(name, false) +
           "': " + strWhy + ".\nRename the file, or run without --depfile.";
}

// Appends the names in the form of the file, each after separator but the
// first.
class CNameList {
public:
    explicit CNameList(std::function<void(std::string_view)> write) : m_sink(std::move(write)) {}
    void Add(std::string_view name, EDepfileRole role) {
        m_sink.Append(m_bEmpty ? "" : " \\\n ");
        m_bEmpty = false;
        m_sink.Append(EscapeDepfileName(name, role).strEscaped);
    }
    void Append(std::string_view text) { m_sink.Append(text); }
    // The names after this begin a list of their own.
    void StartList() { m_bEmpty = true; }
    void Flush() { m_sink.Flush(); }
    bool IsEmpty() const { return m_bEmpty; }

private:
    CTextSink m_sink;  // written out a piece at a time
    bool m_bEmpty = true;
};

// The prerequisites as the file names them: the project and every input.
std::vector<std::string> Prerequisites(const CRunFiles& files, const std::string& strProjectPath,
                                       const std::string& strCurrentDir) {
    std::vector<std::string> names{Absolute(strProjectPath, strCurrentDir)};
    for (const std::string& strInput : files.inputs) {
        names.push_back(Absolute(strInput, strCurrentDir));
    }
    return names;
}

bool HasTargets(const CRunFiles& files) {
    return !files.outputs.empty() || (files.frames && files.frames->Count() > 0);
}

}  // namespace

CDepfileName EscapeDepfileName(std::string_view name, EDepfileRole role) {
    CDepfileName result;
    result.strRefusal = WhyNotReadBack(name, role);
    if (!result.strRefusal.empty()) {
        return result;
    }
    std::size_t nBackslashes = 0;  // backslashes right before the current byte
    for (const char c : name) {
        if (c == ' ' || c == '#' || c == ':' || (c == '%' && role == EDepfileRole::Target)) {
            // Each backslash before one of these must be doubled, or it
            // would escape the next one.
            result.strEscaped.append(nBackslashes, '\\');
            result.strEscaped += '\\';
            result.strEscaped += c;
        } else if (c == '$') {
            result.strEscaped += "$$";
        } else {
            result.strEscaped += c;
        }
        nBackslashes = c == '\\' ? nBackslashes + 1 : 0;
    }
    return result;
}

std::string CheckDepfileNames(const CRunFiles& files, const std::string& strProjectPath,
                              const std::string& strCurrentDir) {
    if (!HasTargets(files)) {
        return {};
    }
    // Every frame's name is like the first's but for its digits.
    std::vector<std::string> targets = files.outputs;
    if (files.frames) {
        targets.push_back(files.frames->SampleName());
    }
    for (const std::string& strTarget : targets) {
        const CDepfileName name = EscapeDepfileName(strTarget, EDepfileRole::Target);
        if (!name.strRefusal.empty()) {
            return Refusal(strTarget, name.strRefusal);
        }
    }
    // A prerequisite is also the target of its empty rule.
    for (const std::string& strName : Prerequisites(files, strProjectPath, strCurrentDir)) {
        for (const EDepfileRole role : {EDepfileRole::Prerequisite, EDepfileRole::Target}) {
            const CDepfileName name = EscapeDepfileName(strName, role);
            if (!name.strRefusal.empty()) {
                return Refusal(strName, name.strRefusal);
            }
        }
    }
    return {};
}

void WriteDepfileText(const CRunFiles& files, const std::string& strProjectPath,
                      const std::string& strCurrentDir,
                      const std::function<void(std::string_view)>& write) {
    // No output (no format selected, no X): nothing for a build to depend on.
    if (!HasTargets(files)) {
        return;
    }
    CNameList text(write);
    for (const std::string& strOutput : files.outputs) {
        text.Add(strOutput, EDepfileRole::Target);
    }
    if (files.frames) {
        for (std::uint64_t k = 0; k < files.frames->Count(); ++k) {
            text.Add(files.frames->NameAt(k), EDepfileRole::Target);
        }
    }
    text.Append(": \\\n ");
    text.StartList();
    const std::vector<std::string> prerequisites =
        Prerequisites(files, strProjectPath, strCurrentDir);
    for (const std::string& strName : prerequisites) {
        text.Add(strName, EDepfileRole::Prerequisite);
    }
    text.Append("\n");
    // Each prerequisite also gets an empty rule, as GCC's -MP writes them,
    // so that Make goes on when a project no longer reads a file that is
    // gone, instead of stopping for want of a rule to make it.
    for (const std::string& strName : prerequisites) {
        text.Append("\n" + EscapeDepfileName(strName, EDepfileRole::Target).strEscaped + ":\n");
    }
    text.Flush();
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
    if (files.frames) {
        if (const std::optional<std::int32_t> x = files.frames->FindPath(strPath)) {
            return refusal("a file the run writes", files.frames->NameOfX(*x));
        }
    }
    return {};
}

std::string WriteDepfile(const std::string& strPath, const CRunFiles& files,
                         const std::string& strProjectPath, const std::string& strCurrentDir) {
    CFileReplacement replacement;
    if (replacement.Open(strPath)) {
        int nErrno = 0;
        WriteDepfileText(files, strProjectPath, strCurrentDir, [&](std::string_view text) {
            if (nErrno == 0) {
                nErrno =
                    WriteAllToDescriptor(replacement.Descriptor(), text.data(), text.size()).nErrno;
            }
        });
        if (nErrno != 0) {
            return "cannot write the dependency file " + strPath + ": " + std::strerror(nErrno);
        }
        if (replacement.Commit()) {
            return {};
        }
    }
    const int nErrno = replacement.Failure() ? replacement.Failure()->nErrno : 0;
    return "cannot write the dependency file " + strPath + ": " +
           (nErrno != 0 ? std::strerror(nErrno) : "the name names no file");
}
