// What an operation asks the window to show: a message box or a beep. The
// core never shows anything itself; the window (or the command line tool)
// turns these into boxes and sounds.
#pragma once

#include <string>

struct CNotice {
    enum class Kind { Warning, Information, Question };
    Kind kind = Kind::Warning;  // exclamation, information or question icon
    std::string strCaption;
    std::string strText;
    // A question whose answer Enter must not give by mistake: Cancel is the
    // default button.
    bool bCancelByDefault = false;

    bool operator==(const CNotice&) const = default;
};

struct CBeep {
    int nFrequencyHz = 1000;
    int nDurationMs = 100;
};

// The caption of every box about a file that cannot be opened, read or
// written.
inline constexpr const char* kFileErrorCaption = "File Error...";

inline CNotice MakeWarning(std::string strCaption, std::string strText) {
    return {CNotice::Kind::Warning, std::move(strCaption), std::move(strText)};
}
