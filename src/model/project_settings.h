// The settings of a project that the window keeps in its controls rather
// than in the model: read from the controls when a command needs them.
#pragma once

#include <string>

// The defaults are the settings of a new project: the window starts with
// them, and puts the output file into the user's documents folder.
struct CProjectSettings {
    int m_nFormat = 1;  // 0 raw, 1 assembly, 2 assembly with LF, 3 POV-Ray; -1 none
    bool m_bOverwrite = true;
    std::string m_strOutputFile = "Data.inc";
    std::string m_strRangeStart = "0";
    std::string m_strRangeEnd = "256";
    std::string m_strRangeStep = "1";

    bool operator==(const CProjectSettings&) const = default;
};

// Output format indices: positions in the format list, never reordered.
enum : int {
    kFormatNone = -1,
    kFormatRaw = 0,
    kFormatAsm = 1,
    kFormatAsmLf = 2,
    kFormatPov = 3,
};
