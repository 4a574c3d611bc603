#include "archive/temporary_names.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "archive/folder_entries.h"
#include "archive/path_parts.h"

namespace {

// Target names from this length on give the temporary file a short name of
// its own, so that the temporary name cannot grow too long.
constexpr std::size_t kLongBaseName = 200;

// The name a temporary file beside a target of a name this long or longer
// is made from, instead of the name itself.
std::string ShortNameFor(std::string_view baseName) {
    // FNV-1a, 64 bits: the same in every build, so that a later process
    // finds the files of an earlier one.
    std::uint64_t nHash = 14695981039346656037ull;
    for (const char c : baseName) {
        nHash = (nHash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name = "serivox-";
    for (int i = 15; i >= 0; --i) {
        name += kHex[(nHash >> (4 * i)) & 0xF];
    }
    return name;
}

// Of a temporary file's name ".BASE.PID-N.tmp": BASE and PID. False for a
// name of another form.
bool ParseTemporaryName(std::string_view name, std::string_view& base, pid_t& nPid) {
    constexpr std::string_view kSuffix = ".tmp";
    if (!name.starts_with('.') || !name.ends_with(kSuffix)) {
        return false;
    }
    name = name.substr(1, name.size() - 1 - kSuffix.size());
    const std::size_t nDot = name.rfind('.');
    if (nDot == std::string_view::npos || nDot == 0) {
        return false;
    }
    base = name.substr(0, nDot);
    const std::string_view tag = name.substr(nDot + 1);
    const std::size_t nDash = tag.find('-');
    if (nDash == 0 || nDash == std::string_view::npos || nDash + 1 == tag.size()) {
        return false;
    }
    std::int64_t nValue = 0;
    for (std::size_t i = 0; i < tag.size(); ++i) {
        if (i == nDash) {
            continue;
        }
        if (tag[i] < '0' || tag[i] > '9') {
            return false;
        }
        if (i < nDash) {
            nValue = nValue * 10 + (tag[i] - '0');
            if (nValue > std::numeric_limits<pid_t>::max()) {
                return false;
            }
        }
    }
    nPid = static_cast<pid_t>(nValue);
    return true;
}

// Whether no process of the number runs: the system knows none (a process
// of another user is one, EPERM). This process is never gone.
bool IsProcessGone(pid_t nPid) {
    return nPid > 0 && nPid != ::getpid() && ::kill(nPid, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string TemporaryBaseFor(std::string_view baseName) {
    return baseName.size() < kLongBaseName ? std::string(baseName) : ShortNameFor(baseName);
}

void RemoveLeftoverTemporaryFiles(const std::string& strDirectory,
                                  const std::function<bool(std::string_view)>& isTarget) {
    ForEachEntry(strDirectory, [&](const CFolderEntry& entry) {
        std::string_view base;
        pid_t nPid = 0;
        if (ParseTemporaryName(entry.strName, base, nPid) && isTarget(base) &&
            IsProcessGone(nPid)) {
            ::unlink(PathInFolder(strDirectory, entry.strName).c_str());
        }
        return true;
    });
}

bool IsTemporaryFileOf(std::string_view base, std::string_view targetName) {
    return base == TemporaryBaseFor(targetName);
}
