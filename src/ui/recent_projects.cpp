/*
 * Keeps the recent paths in the profile: a change reads the whole list, alters it in memory and
 * writes it all back. No copy is held between calls.
 */
#include "ui/recent_projects.h"

#include <algorithm>

#include "ui/platform/profile.h"

namespace {

constexpr const char* kSection = "Recent";

std::string KeyOf(std::size_t nIndex) {
    return "File" + std::to_string(nIndex + 1);
}

}  // namespace

std::vector<std::string> WithNewest(std::vector<std::string> paths, const std::string& strPath) {
    // Erasing first means that re-adding one of eight paths drops none, while a ninth path pushes
    // out the last. Paths are compared exactly, letter case included.
    std::erase(paths, strPath);
    paths.insert(paths.begin(), strPath);
    if (paths.size() > CRecentProjects::kMaxCount) {
        paths.resize(CRecentProjects::kMaxCount);
    }
    return paths;
}

std::vector<std::string> CRecentProjects::List() const {
    std::vector<std::string> paths;
    for (std::size_t k = 0; k < kMaxCount; ++k) {
        std::string strPath = m_profile.GetProfileString(kSection, KeyOf(k), "");
        // With a, empty, a, b in the first four keys the list is a, b; the next Write closes the
        // gaps.
        if (!strPath.empty() && std::find(paths.begin(), paths.end(), strPath) == paths.end()) {
            paths.push_back(std::move(strPath));
        }
    }
    return paths;
}

void CRecentProjects::Add(const std::string& strPath) {
    Write(WithNewest(List(), strPath));
}

void CRecentProjects::Remove(const std::string& strPath) {
    std::vector<std::string> paths = List();
    std::erase(paths, strPath);
    Write(paths);
}

// Every key is written, the ones past the list emptied.
void CRecentProjects::Write(const std::vector<std::string>& paths) {
    for (std::size_t k = 0; k < kMaxCount; ++k) {
        m_profile.WriteProfileString(kSection, KeyOf(k), k < paths.size() ? paths[k] : "");
    }
}
