/*
 * Records message boxes, beeps, file dialogs and profile writes in memory, and answers from queues
 * the test fills beforehand or, for profile reads, from a map that the writes update.
 */
#include "fakes.h"

EMessageResult CFakeMessageBox::Show(QWidget* pOwner, EMessageIcon icon, EMessageButtons buttons,
                                     const std::string& strCaption, const std::string& strText) {
    shown.push_back({pOwner, icon, buttons, strCaption, strText});
    if (answers.empty()) {
        return EMessageResult::Ok;
    }
    // Copied before pop_front, which destroys the element.
    const EMessageResult result = answers.front();
    answers.pop_front();
    return result;
}

void CFakeBeeper::Beep(int nFrequencyHz, int nDurationMs) {
    beeps.push_back({nFrequencyHz, nDurationMs});
}

// Open and save share this one queue, so a script follows the order of the calls: with a path and
// then nullopt queued, the first call gets the path and the second a Cancel.
std::optional<std::string> CFakeFileDialogs::Answer() {
    if (answers.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<std::string> CFakeFileDialogs::GetOpenFileName(QWidget* pOwner,
                                                             const CFileDialogRequest& request) {
    calls.push_back({false, pOwner, request});
    return Answer();
}

std::optional<std::string> CFakeFileDialogs::GetSaveFileName(QWidget* pOwner,
                                                             const CFileDialogRequest& request) {
    calls.push_back({true, pOwner, request});
    return Answer();
}

std::string CFakeProfile::GetProfileString(const std::string& strSection, const std::string& strKey,
                                           const std::string& strDefault) const {
    const auto it = values.find({strSection, strKey});
    // A stored empty string is returned as it is; only an absent key gives the default.
    return it == values.end() ? strDefault : it->second;
}

void CFakeProfile::WriteProfileString(const std::string& strSection, const std::string& strKey,
                                      const std::string& strValue) {
    // Writing 1 and then 2 to one key leaves 2 here, but both in order in writes.
    values[{strSection, strKey}] = strValue;
    writes.push_back({strSection, strKey, strValue});
}
