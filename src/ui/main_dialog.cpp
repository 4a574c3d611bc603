// The main window: construction, start-up, the formula display (tab strip,
// report list, inclusion counter, formula panel) and the end of the window.
#include "ui/main_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <string>

#include "format/format_table.h"
#include "model/text.h"
#include "ui/resources/pictures.h"
#include "ui/resources/templates.h"
#include "ui/splash_dialog.h"

namespace {

// Longest tab caption, in bytes; longer names are cut.
constexpr size_t kMaxTabCaption = 511;

// The first kMaxTabCaption bytes of a name. A cut inside a UTF-8 sequence
// drops the sequence's partial bytes, so the caption never ends in half a
// character.
std::string TabCaption(const std::string& strName) {
    if (strName.size() <= kMaxTabCaption) {
        return strName;
    }
    size_t nLength = kMaxTabCaption;
    while (nLength > 0 && (static_cast<unsigned char>(strName[nLength]) & 0xC0) == 0x80) {
        --nLength;
    }
    return strName.substr(0, nLength);
}

// The window's size as the user left it, in dialog units ("488x186"), so
// that it keeps its proportions when the font differs at the next start.
constexpr const char* kWindowSection = "Window";
constexpr const char* kWindowSizeKey = "Size";

std::string FormatCounter(int nIncluded, int nTotal) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "(%u/%u)", static_cast<unsigned>(nIncluded),
                  static_cast<unsigned>(nTotal));
    return buffer;
}

}  // namespace

CMainDialog::CMainDialog(CPlatform platform, bool bShowSplash)
    : CDialog(GetDialogTemplate(IDD_MAIN)),
      m_platform(platform),
      m_bShowSplash(bShowSplash),
      m_project(CProject::MakeEmpty()),
      m_hIcon(LoadApplicationIcon()) {
    RegisterFormulaPanelHandlers();
    RegisterHelpHandlers();
    RegisterOutputPanelHandlers();
    RegisterCommandHandlers();
    RegisterPreviewHandlers();
    SetUpUndo();
    setAcceptDrops(true);
    SetUpFormulaAids();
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

    // The project starts with formula number 1.
    m_project.m_nNextId = 1;
    m_project.AddNewFormula();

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

    SetDlgItemToolTip(IDC_SAVE,
                      "Save as: choose the file to save the project to (Ctrl+S saves "
                      "it to its own file)");
    SetDlgItemToolTip(IDC_LOAD,
                      "Load a project (Ctrl+O); a .svx file dropped on the window is "
                      "loaded too");

    // Filled by position: the position is the output format index.
    CDropDownList* pFormat = GetDropDownList(IDC_FORMAT);
    for (const CFormatRow& row : OutputFormats()) {
        if (row.nListIndex >= 0) {
            pFormat->InsertString(row.nListIndex, std::string(row.caption));
        }
    }

    // The settings of a new project, written as Load writes them: without the
    // normalisation of the fields, whose form the start values already have.
    // Then the tab strip with formula 1 selected, and the panel showing it.
    CProjectSettings settings;
    settings.m_strOutputFile = StartupOutputPath(
        settings.m_strOutputFile,
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath());
    PutSettingsIntoControls(settings);
    m_project.m_nNextId = 2;
    m_undo.clear();
    MarkProjectStored("");  // the start-up project counts as unchanged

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
    m_project.DeleteAllFormulas();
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

void CMainDialog::RebuildFormulaTabs(int nIndex) {
    CTabStrip* pTabs = GetTabStrip(IDC_FORMULA_TABS);
    CReportList* pList = GetReportList(IDC_FORMULA_LIST);
    const int nSelected = pTabs->GetCurSel();

    pTabs->DeleteAllItems();
    pList->DeleteAllItems();
    int nRow = 0;
    int nIncluded = 0;
    for (const auto& pFormula : m_project.m_formulas) {
        pTabs->InsertItem(nRow, TabCaption(pFormula->m_strName), pFormula.get());
        pList->InsertItem(nRow, pFormula->m_strName);
        pList->SetItemText(nRow, 1, pFormula->m_bIncluded ? "Yes" : "No");
        if (pFormula->m_bIncluded) {
            ++nIncluded;
        }
        ++nRow;
    }
    pTabs->InsertItem(nRow, "(New)");
    SetDlgItemText(IDC_INCLUDED_COUNT, FormatCounter(nIncluded, nRow));

    SelectFormulaIndex(nIndex == -1 ? nSelected : nIndex);
}

CFormula* CMainDialog::GetCurrentFormula() const {
    const CTabStrip* pTabs = GetTabStrip(IDC_FORMULA_TABS);
    const int nSelected = pTabs->GetCurSel();
    if (nSelected < 0) {
        return nullptr;
    }
    return static_cast<CFormula*>(pTabs->GetItemData(nSelected));
}

void CMainDialog::SelectFormulaIndex(int nIndex) {
    GetReportList(IDC_FORMULA_LIST)->SelectItem(nIndex);
    GetTabStrip(IDC_FORMULA_TABS)->SetCurSel(nIndex);
}

void CMainDialog::RefreshFormulaPanel(const CFormula* pFormula) {
    if (pFormula == nullptr) {
        return;
    }
    const int nFormat = GetDropDownList(IDC_FORMAT)->GetCurSel();

    SetDlgItemText(IDC_EXPRESSION, pFormula->m_strExpression);
    SetDlgItemText(IDC_COMMENTS, pFormula->m_strComments);

    // A code outside the buttons' range leaves them as they are.
    const std::int32_t nSize = pFormula->m_nDataSize;
    if (nSize == kDataSizeByte || nSize == kDataSizeWord || nSize == kDataSizeDoubleWord) {
        CheckDlgButton(IDC_SIZE_BYTE, nSize == kDataSizeByte);
        CheckDlgButton(IDC_SIZE_WORD, nSize == kDataSizeWord);
        CheckDlgButton(IDC_SIZE_DWORD, nSize == kDataSizeDoubleWord);
    }
    const std::int32_t nOrder = pFormula->m_nByteOrder;
    if (nOrder == kByteOrderMostSignificantFirst || nOrder == kByteOrderLeastSignificantFirst) {
        CheckDlgButton(IDC_ORDER_LITTLE, nOrder == kByteOrderMostSignificantFirst);
        CheckDlgButton(IDC_ORDER_BIG, nOrder == kByteOrderLeastSignificantFirst);
    }
    CheckDlgButton(IDC_TYPE_FORMULA, pFormula->m_bIsFormula);
    CheckDlgButton(IDC_TYPE_FILENAME, !pFormula->m_bIsFormula);
    CheckDlgButton(IDC_INCLUDE, pFormula->m_bIncluded);

    for (const CEnablement& control : FormulaPanelEnablement(pFormula, nFormat)) {
        EnableDlgItem(control.nId, control.bEnabled);
    }
    RefreshFormulaAids(pFormula);

    update();
}

std::array<CMainDialog::CEnablement, 11> CMainDialog::FormulaPanelEnablement(
    const CFormula* pFormula, int nFormat) {
    // Inclusion counts for the data size, the format for the byte order.
    const bool bFile = pFormula != nullptr && !pFormula->m_bIsFormula;
    const bool bSize = bFile || (pFormula != nullptr && pFormula->m_bIncluded);
    const CFormatRow* pFormat = FindFormatOfIndex(nFormat);
    const bool bOrder = bFile || (pFormat != nullptr && pFormat->bByteOrder);
    const bool bPov = pFormat != nullptr && pFormat->bPovString;
    return {{
        {IDC_SIZE_BYTE, bSize},
        {IDC_SIZE_WORD, bSize},
        {IDC_SIZE_DWORD, bSize},
        {IDC_DATA_SIZE_LABEL, bSize},
        {IDC_ORDER_LITTLE, bOrder},
        {IDC_ORDER_BIG, bOrder},
        {IDC_BYTE_ORDER_LABEL, bOrder},
        {IDC_BROWSE_INPUT, bFile},
        {IDC_USE_SIZE, bFile},
        {IDC_POV_STRING, bPov},
        // Presets are formulae, for a formula.
        {IDC_PRESETS, pFormula != nullptr && pFormula->m_bIsFormula},
    }};
}

std::string StartupOutputPath(const std::string& strName, const QString& strDocuments,
                              const QString& strHome) {
    const QString strFolder =
        !strDocuments.isEmpty() && QFileInfo(strDocuments).isDir() ? strDocuments : strHome;
    return QDir(strFolder).absoluteFilePath(QString::fromStdString(strName)).toStdString();
}
