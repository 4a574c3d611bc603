// The main window: construction, start-up, the views of the document and
// the end of the window.
#include "ui/main_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <string>

#include "format/format_table.h"
#include "model/text.h"
#include "ui/export_menu.h"
#include "ui/recent_projects_menu.h"
#include "ui/resources/pictures.h"
#include "ui/resources/templates.h"
#include "ui/splash_dialog.h"
#include "ui/views/formula_list_views.h"
#include "ui/views/formula_panel.h"
#include "ui/views/output_panel.h"

namespace {

// The window's size as the user left it, in dialog units ("488x186"), so
// that it keeps its proportions when the font differs at the next start.
constexpr const char* kWindowSection = "Window";
constexpr const char* kWindowSizeKey = "Size";

}  // namespace

CMainDialog::CMainDialog(CPlatform platform, bool bShowSplash)
    : CDialog(GetDialogTemplate(IDD_MAIN)),
      m_platform(platform),
      m_bShowSplash(bShowSplash),
      m_formulaModel(m_document),
      m_pFormulaPanel(new CFormulaPanel(*this, m_document, m_platform.beeper)),
      m_pOutputPanel(new COutputPanel(*this, m_document)),
      m_pListViews(new CFormulaListViews(*this, m_document, m_formulaModel)),
      m_hIcon(LoadApplicationIcon()) {
    RegisterFormulaPanelHandlers();
    RegisterHelpHandlers();
    RegisterOutputPanelHandlers();
    RegisterCommandHandlers();
    RegisterPreviewHandlers();
    m_pExportMenu = new CExportMenu(
        *this, m_platform.messageBox, m_platform.fileDialogs,
        [this] { return MakePreviewRequest(); },
        [this](const std::string& strLine) { ShowRunLine(strLine); });
    m_pRecentMenu = new CRecentProjectsMenu(
        *this, m_platform.profile,
        [this](const std::string& strPath) {
            if (MayReplaceProject()) {
                LoadChosenFile(strPath);
            }
        },
        [this](const CNotice& notice) { ShowNotice(notice); });
    SetUpActions();
    setAcceptDrops(true);
    SetUpFormulaAids();
    connect(m_pFormulaPanel, &CFormulaPanel::FormulaShown, this, &CMainDialog::RefreshFormulaAids);
    RestoreWindowSize();
}

CMainDialog::~CMainDialog() {
    // Before the platform services it uses go: it writes its geometry.
    delete m_pPreview;
    OnDestroy();
}

bool CMainDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    setWindowIcon(m_hIcon);
    // The application takes the window's font, made smaller when the window
    // would not fit the screen: the Preview, the message boxes and the file
    // dialogs then look the same as the window.
    QApplication::setFont(font());
    m_bInitialised = true;

    CReportList* pList = GetReportList(IDC_FORMULA_LIST);
    // As wide as at the usual font; narrower when the font was made smaller
    // to fit the screen, with the list.
    pList->InsertColumn(0, "Formula", ScaleToFont(120));
    pList->InsertColumn(1, "Inc?", ScaleToFont(37));

    SetProgressRange(IDC_PROGRESS, 0, 10000);
    // What each byte order button writes, and reads from an input file.
    SetDlgItemToolTip(IDC_ORDER_LITTLE,
                      "Most significant byte first (big-endian): 01234567h is written, and read "
                      "from an input file, as the bytes 01 23 45 67");
    SetDlgItemToolTip(IDC_ORDER_BIG,
                      "Least significant byte first (little-endian): 01234567h is written, and "
                      "read from an input file, as the bytes 67 45 23 01");

    // Filled by position: the position is the output format index.
    CDropDownList* pFormat = GetDropDownList(IDC_FORMAT);
    for (const CFormatRow& row : OutputFormats()) {
        if (row.nListIndex >= 0) {
            pFormat->InsertString(row.nListIndex, std::string(row.caption));
        }
    }
    SetDlgItemToolTip(IDC_FORMAT, ExportsTooltip());

    // The start-up project: formula number 1, the next number 2, and the
    // settings of a new project without the normalisation of the fields,
    // whose form the start values already have. It counts as unchanged.
    CProject project = CProject::MakeEmpty(1);
    project.AddNewFormula();
    CProjectSettings settings;
    settings.m_strOutputFile = StartupOutputPath(
        settings.m_strOutputFile,
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath());
    m_document.Replace(std::move(project), std::move(settings), "", EProjectFileKind::Binary);
    m_bSaveNeedsDialog = true;
    UpdateChangeState();

    show();
    if (m_bShowSplash) {
        CSplashDialog splash;
        splash.DoModal();
    }
    if (m_strStartupFile) {
        LoadProjectFromPath(*m_strStartupFile, true);
    }
    return true;
}

void CMainDialog::OnDestroy() {
    SaveWindowSize();
}

void CMainDialog::RestoreWindowSize() {
    const std::string strSize =
        m_platform.profile.GetProfileString(kWindowSection, kWindowSizeKey, "");
    int nWidth = 0;
    int nHeight = 0;
    char chEnd = 0;
    if (std::sscanf(strSize.c_str(), "%dx%d%c", &nWidth, &nHeight, &chEnd) == 2 && nWidth > 0 &&
        nHeight > 0) {
        SetSizeInDialogUnits(QSize(nWidth, nHeight));
    }
}

void CMainDialog::SaveWindowSize() {
    if (!m_bInitialised) {
        return;  // never shown: the size is not the user's
    }
    // Maximised, the size to come back to is the normal one.
    const QSize pixels = isMaximized() ? normalGeometry().size() : size();
    const std::string strSize = std::to_string(GetBaseUnits().UnitsX(pixels.width())) + "x" +
                                std::to_string(GetBaseUnits().UnitsY(pixels.height()));
    m_platform.profile.WriteProfileString(kWindowSection, kWindowSizeKey, strSize);
}

// Texts that echo a formula are shown with their long lines shortened.
EMessageResult CMainDialog::ShowNotice(const CNotice& notice) {
    CNotice shown = notice;
    shown.strText = ShortenLongLines(notice.strText);
    return ::ShowNotice(m_platform.messageBox, this, shown);
}

void CMainDialog::SelectFormulaIndex(int nIndex) {
    m_document.SetCurrentIndex(nIndex);
    m_pListViews->Select(nIndex);
}

std::string StartupOutputPath(const std::string& strName, const QString& strDocuments,
                              const QString& strHome) {
    const QString strFolder =
        !strDocuments.isEmpty() && QFileInfo(strDocuments).isDir() ? strDocuments : strHome;
    return QDir(strFolder).absoluteFilePath(QString::fromStdString(strName)).toStdString();
}
