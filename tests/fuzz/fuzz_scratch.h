// A fresh folder for the files of one fuzz input, removed with everything in
// it when the object goes; in memory where the system offers it, since every
// input writes files.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz_check.h"

class CScratchFolder {
public:
    // The folder's name starts with pszPrefix, followed by six random
    // characters.
    explicit CScratchFolder(const char* pszPrefix) {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string strTemplate = (base / (std::string(pszPrefix) + "XXXXXX")).string();
        FUZZ_CHECK(::mkdtemp(strTemplate.data()) != nullptr);
        m_path = strTemplate;
        m_strPath = strTemplate;
    }
    ~CScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    const std::string& Path() const { return m_strPath; }
    // A new folder of that name inside this one.
    std::string Make(const std::string& strName) const {
        const std::filesystem::path path = m_path / strName;
        std::filesystem::create_directory(path);
        return path.string();
    }

private:
    std::filesystem::path m_path;
    std::string m_strPath;
};
