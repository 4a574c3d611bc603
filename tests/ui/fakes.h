// Recording fakes of the platform services: each records what it was asked
// to show and answers as scripted.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/platform/platform.h"

class CFakeMessageBox : public IMessageBox {
public:
    struct CShown {
        QWidget* pOwner = nullptr;
        EMessageIcon icon = EMessageIcon::Exclamation;
        EMessageButtons buttons = EMessageButtons::Ok;
        std::string strCaption;
        std::string strText;
    };
    std::vector<CShown> shown;
    // Answers in turn (any result, Save and Discard included); OK once they
    // run out.
    std::deque<EMessageResult> answers;

    EMessageResult Show(QWidget* pOwner, EMessageIcon icon, EMessageButtons buttons,
                        const std::string& strCaption, const std::string& strText) override;
};

class CFakeBeeper : public IBeeper {
public:
    struct CBeepCall {
        int nFrequencyHz = 0;
        int nDurationMs = 0;
        bool operator==(const CBeepCall&) const = default;
    };
    std::vector<CBeepCall> beeps;

    void Beep(int nFrequencyHz, int nDurationMs) override;
};

class CFakeFileDialogs : public IFileDialogs {
public:
    struct CCall {
        bool bSave = false;
        QWidget* pOwner = nullptr;
        CFileDialogRequest request;
    };
    std::vector<CCall> calls;
    // Answers in turn (a path, or nothing for Cancel); Cancel once they run out.
    std::deque<std::optional<std::string>> answers;

    std::optional<std::string> GetOpenFileName(QWidget* pOwner,
                                               const CFileDialogRequest& request) override;
    std::optional<std::string> GetSaveFileName(QWidget* pOwner,
                                               const CFileDialogRequest& request) override;

private:
    std::optional<std::string> Answer();
};

class CFakeProfile : public IProfile {
public:
    std::map<std::pair<std::string, std::string>, std::string> values;
    struct CWrite {
        std::string strSection, strKey, strValue;
        bool operator==(const CWrite&) const = default;
    };
    std::vector<CWrite> writes;
    // The writes to one section, in order.
    std::vector<CWrite> WritesIn(const std::string& strSection) const {
        std::vector<CWrite> in;
        for (const CWrite& write : writes) {
            if (write.strSection == strSection) {
                in.push_back(write);
            }
        }
        return in;
    }

    std::string GetProfileString(const std::string& strSection, const std::string& strKey,
                                 const std::string& strDefault) const override;
    void WriteProfileString(const std::string& strSection, const std::string& strKey,
                            const std::string& strValue) override;
};

// One of each fake; Get() bundles them for a dialog.
struct CFakePlatform {
    CFakeMessageBox messageBox;
    CFakeBeeper beeper;
    CFakeFileDialogs fileDialogs;
    CFakeProfile profile;

    CPlatform Get() { return {messageBox, beeper, fileDialogs, profile}; }
};
