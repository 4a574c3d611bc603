// Export... beside Preview: the formats that the Preview exports, offered
// without the plot. The refusal of the formulae comes first, whole, before
// any file is asked for; the file dialog opens in the project's folder with
// the output's name and the export's extension; the values are computed as
// the Preview computes them and written as its Export writes them.
#pragma once

#include <QObject>
#include <functional>
#include <string>

#include "ui/preview/preview_evaluator.h"

class CDialog;
class IFileDialogs;
class IMessageBox;
class QMenu;
struct CFormatRow;

// The Format list's tooltip, which says where the exports are.
std::string ExportsTooltip();

class CExportMenu : public QObject {
    Q_OBJECT
public:
    // shown gives the project and its settings as the window shows them,
    // with the text still being typed; showLine puts the line that tells
    // what was written in place of the progress label.
    CExportMenu(CDialog& window, IMessageBox& messageBox, IFileDialogs& fileDialogs,
                std::function<CPreviewRequest()> shown,
                std::function<void(const std::string&)> showLine);

    // The menu under the button: one entry per export.
    void Fill(QMenu& menu);
    // One export: the refusal, or the file dialog and the file written.
    void ExportIn(const CFormatRow& format);

private:
    CDialog& m_window;
    IMessageBox& m_messageBox;
    IFileDialogs& m_fileDialogs;
    std::function<CPreviewRequest()> m_shown;
    std::function<void(const std::string&)> m_showLine;
};
