#include "ui/main_app.h"

#include <QCoreApplication>

#include "ui/main_dialog.h"
#include "ui/platform/qt_platform.h"
#include "ui/resources/pictures.h"

bool CMainApp::InitInstance(const std::optional<std::string>& strProjectFile) {
    // The profile lives under the company key and, below it, the application
    // name, which Qt takes from the executable's file name.
    QCoreApplication::setOrganizationName(kProfileCompany);
    InstallApplicationResources();

    CQtPlatformServices services;
    CMainDialog dlg(services.Get());
    if (strProjectFile) {
        dlg.SetStartupFile(*strProjectFile);
    }
    CDialog::SetMainWindow(&dlg);
    dlg.DoModal();
    CDialog::SetMainWindow(nullptr);
    return false;
}
