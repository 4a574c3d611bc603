/*
 * Builds the menu of recent projects and acts on the entry chosen. Each click on the button fills
 * a new menu from the profile, so changes to the list show at the next opening. A chosen entry
 * goes to the load callback, or, if its file was missing, leaves the list with a notice.
 */
#include "ui/recent_projects_menu.h"

#include <QMenu>
#include <filesystem>
#include <system_error>
#include <vector>

#include "model/notice.h"
#include "ui/framework/dialog.h"
#include "ui/framework/qt_bytes.h"
#include "ui/recent_projects.h"
#include "ui/resources/resource.h"

CRecentProjectsMenu::CRecentProjectsMenu(CDialog& window, IProfile& profile,
                                         std::function<void(const std::string&)> load,
                                         std::function<void(const CNotice&)> showNotice)
    : QObject(&window),
      m_window(window),
      m_profile(profile),
      m_load(std::move(load)),
      m_showNotice(std::move(showNotice)) {
    window.Bind(ENotify::Clicked, IDC_RECENT, [this] {
        QMenu menu(&m_window);
        Fill(menu);
        m_window.ExecMenuBelow(menu, IDC_RECENT);
    });
}

void CRecentProjectsMenu::Fill(QMenu& menu) {
    menu.clear();
    const std::vector<std::string> paths = CRecentProjects(m_profile).List();
    if (paths.empty()) {
        menu.addAction(QStringLiteral("No recent projects"))->setEnabled(false);
        return;
    }
    // Raised before use, so the first path C:/a&b.svx becomes "&1 C:/a&&b.svx". The path is joined
    // after arg(), so a %1 within it stays as it is.
    int nNumber = 0;
    for (const std::string& strPath : paths) {
        std::error_code error;
        // The error_code overload reports a failed check by returning false instead of throwing,
        // so such a path is also marked missing.
        const bool bMissing = !std::filesystem::exists(std::filesystem::path(strPath), error);
        // The access key is the entry's number; a '&' of the path is shown.
        QString caption = QStringLiteral("&%1 ").arg(++nNumber % 10) +
                          ShownText(strPath).replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (bMissing) {
            caption += QStringLiteral("  (missing)");
        }
        QAction* pAction = menu.addAction(caption);
        // Path and state are captured by value because the loop's variables are gone when the
        // entry is chosen; bMissing is the state when the menu was filled.
        connect(pAction, &QAction::triggered, this, [this, strPath, bMissing] {
            if (bMissing) {
                CRecentProjects(m_profile).Remove(strPath);
                m_showNotice({CNotice::Kind::Warning, "Load Project...",
                              strPath + " is no longer there: it is taken off the recent projects.",
                              false});
                return;
            }
            m_load(strPath);
        });
    }
}
