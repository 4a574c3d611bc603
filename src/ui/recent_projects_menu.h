// The drop-down beside Load: the projects loaded and saved last, newest
// first, numbered as their access keys. A file that is gone is shown so;
// choosing it takes it off the list and says so.
#pragma once

#include <QObject>
#include <functional>
#include <string>

class CDialog;
class IProfile;
class QMenu;
struct CNotice;

class CRecentProjectsMenu : public QObject {
    Q_OBJECT
public:
    // load loads a chosen file as Load loads it, after the question about
    // unsaved changes; showNotice shows what the window reports.
    CRecentProjectsMenu(CDialog& window, IProfile& profile,
                        std::function<void(const std::string&)> load,
                        std::function<void(const CNotice&)> showNotice);

    // The menu under the button: the recent projects, or a line that there
    // are none.
    void Fill(QMenu& menu);

private:
    CDialog& m_window;
    IProfile& m_profile;
    std::function<void(const std::string&)> m_load;
    std::function<void(const CNotice&)> m_showNotice;
};
