// The projects loaded or saved last, newest first, kept in the profile: at
// most eight paths, each once, in the keys File1 to File8 of the section
// "Recent". The Load button's drop-down offers them.
#pragma once

#include <string>
#include <vector>

class IProfile;

class CRecentProjects {
public:
    static constexpr std::size_t kMaxCount = 8;

    explicit CRecentProjects(IProfile& profile) : m_profile(profile) {}

    // The paths as the profile holds them, newest first; empty keys are
    // skipped.
    std::vector<std::string> List() const;
    // strPath becomes the newest; an older entry of it goes, and the oldest
    // beyond the eighth.
    void Add(const std::string& strPath);
    // strPath leaves the list.
    void Remove(const std::string& strPath);

private:
    void Write(const std::vector<std::string>& paths);

    IProfile& m_profile;
};

// The list with strPath first and no other entry of it, at most
// CRecentProjects::kMaxCount long.
std::vector<std::string> WithNewest(std::vector<std::string> paths, const std::string& strPath);
