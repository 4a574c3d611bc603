// The Qt implementations of the platform services.
#pragma once

#include <memory>
#include <string>

#include "ui/platform/platform.h"

class QSettings;

class CQtMessageBox : public IMessageBox {
public:
    EMessageResult Show(QWidget* pOwner, EMessageIcon icon, EMessageButtons buttons,
                        const std::string& strCaption, const std::string& strText) override;
};

// A tone through the sound system (generated 16-bit samples played by
// Qt Multimedia) when an audio output exists, otherwise QApplication::beep().
class CQtBeeper : public IBeeper {
public:
    CQtBeeper();
    ~CQtBeeper() override;
    void Beep(int nFrequencyHz, int nDurationMs) override;

private:
    struct CImpl;
    std::unique_ptr<CImpl> m_pImpl;
};

// QFileDialog, Qt's own (non-native) dialog.
class CQtFileDialogs : public IFileDialogs {
public:
    std::optional<std::string> GetOpenFileName(QWidget* pOwner,
                                               const CFileDialogRequest& request) override;
    std::optional<std::string> GetSaveFileName(QWidget* pOwner,
                                               const CFileDialogRequest& request) override;
};

// QSettings of organisation kProfileCompany and the application name, which
// is the executable's file name without its extension. Keys are
// "Section/Key".
class CQtProfile : public IProfile {
public:
    CQtProfile();
    ~CQtProfile() override;
    std::string GetProfileString(const std::string& strSection, const std::string& strKey,
                                 const std::string& strDefault) const override;
    void WriteProfileString(const std::string& strSection, const std::string& strKey,
                            const std::string& strValue) override;

    // The application name used: the executable's file name without its
    // extension.
    static std::string ApplicationName();

private:
    std::unique_ptr<QSettings> m_pSettings;
};

// Owns one of each Qt service; Get() bundles them for the dialogs.
class CQtPlatformServices {
public:
    CPlatform Get() { return {m_messageBox, m_beeper, m_fileDialogs, m_profile}; }

private:
    CQtMessageBox m_messageBox;
    CQtBeeper m_beeper;
    CQtFileDialogs m_fileDialogs;
    CQtProfile m_profile;
};
