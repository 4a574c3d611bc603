// The per-user profile: strings by section and key.
#pragma once

#include <string>

class IProfile {
public:
    virtual ~IProfile() = default;
    virtual std::string GetProfileString(const std::string& strSection, const std::string& strKey,
                                         const std::string& strDefault) const = 0;
    virtual void WriteProfileString(const std::string& strSection, const std::string& strKey,
                                    const std::string& strValue) = 0;
};

// The company key under which the profile is kept.
inline constexpr const char* kProfileCompany = "Korvath";
