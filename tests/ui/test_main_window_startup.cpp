// The main window right after start-up: every control's text, check and
// enablement, the formula display, and every control at its template place.
#include <QFontMetrics>
#include <QProgressBar>
#include <filesystem>
#include <optional>

#include "main_window_fixture.h"
#include "support/temp_dir.h"
#include "ui/help_dialog.h"
#include "ui/resources/templates.h"

namespace {

// One control right after start-up. A text of nullptr is not checked (the
// control has none that the window sets); check is -1 for controls that
// cannot be checked.
struct CStartState {
    int nId;
    const char* pszText;
    int nCheck;
    bool bEnabled;
};

const CStartState kStartStates[] = {
    {IDC_GENERATION_GROUP, "Gene&ration", -1, true},
    {IDC_FORMULA_TABS, nullptr, -1, true},
    {IDC_EXPRESSION, "0", -1, true},
    {IDC_PRESETS, "\u25BE", -1, true},
    {IDC_FORMULA_HELP, "&Help", -1, true},
    {IDC_FORMULA_NOTE, "", -1, true},
    {IDC_DATA_SIZE_LABEL, "Data type (si&ze)", -1, true},
    {IDC_SIZE_BYTE, "Bytes  (DB)", 0, true},
    {IDC_SIZE_WORD, "Words  (DW)", 1, true},
    {IDC_SIZE_DWORD, "Double Words  (DD)", 0, true},
    {IDC_BYTE_ORDER_LABEL, "Data &type (order)", -1, false},
    {IDC_ORDER_LITTLE, "Big endian (eg, 01234567h)", 0, false},
    {IDC_ORDER_BIG, "Little endian (eg, 67452301h)", 1, false},
    {IDC_TYPE_LABEL, "T&ype of formula", -1, true},
    {IDC_TYPE_FORMULA, "Formula", 1, true},
    {IDC_POV_STRING, "POV str", -1, false},
    {IDC_TYPE_FILENAME, "Filename", 0, true},
    {IDC_BROWSE_INPUT, "&Browse", -1, false},
    {IDC_USE_SIZE, "Use Size", -1, false},
    {IDC_CONTROL_LABEL, "&Control", -1, true},
    {IDC_REMOVE, "Re&move", -1, true},
    {IDC_RENAME, "Re&name", -1, true},
    {IDC_INCLUDE, "&Include this formula in output", 1, true},
    {IDC_COMMENTS_LABEL, "Comments:", -1, true},
    {IDC_COMMENTS, "", -1, true},
    {IDC_RANGE_LABEL, "Range of the variable, &x, is from", -1, true},
    {IDC_RANGE_START, "0", -1, true},
    {IDC_RANGE_END, "256", -1, true},
    {IDC_RANGE_STEP, "1", -1, true},
    {IDC_RANGE_HELP, "H&elp on range", -1, true},
    {IDC_OUTPUT_GROUP, "Output", -1, true},
    {IDC_OUTPUT_FILE_LABEL, "&Output file", -1, true},
    {IDC_OUTPUT_FILE, nullptr, -1, true},  // StartsWithDataIncInTheDocumentsFolder
    {IDC_OVERWRITE, "Over&write", 1, true},
    {IDC_BROWSE_OUTPUT, "Browse", -1, true},
    {IDC_FORMAT_LABEL, "&Format", -1, true},
    {IDC_FORMAT, nullptr, -1, true},
    {IDC_FORMAT_HELP, "Hel&p", -1, true},
    {IDC_PREVIEW, "Pre&view", -1, true},
    {IDC_EXPORT, "Export...", -1, true},
    {IDC_LIST_LABEL, "Output", -1, true},
    {IDC_FORMULA_LIST, nullptr, -1, true},
    {IDC_UP, "&Up", -1, true},
    {IDC_DOWN, "&Down", -1, true},
    {IDC_INCLUDED_COUNT, "(1/1)", -1, true},
    {IDC_LOAD, "&Load", -1, true},
    {IDC_RECENT, "\u25BE", -1, true},
    {IDC_SAVE, "&Save", -1, true},
    {IDC_ABOUT, "&About", -1, true},
    {IDC_GENERATE, "&Generate", -1, true},
    {IDC_PROGRESS, nullptr, -1, false},
    {IDC_PERCENT, "0%", -1, false},
    {IDC_TO_LABEL, "to", -1, true},
    {IDC_PROGRESS_LABEL, "Generating datafile...", -1, false},
    {IDC_STEP_LABEL, "in steps of", -1, true},
    {IDC_INT_LABEL, "Written as", -1, true},
    {IDC_INT_SIGNED, nullptr, -1, true},
    {IDC_INT_BITS, "all", -1, true},
    {IDC_INT_BITS_LABEL, "bits,", -1, true},
    {IDC_INT_OVERFLOW, nullptr, -1, true},
    {IDC_INT_ROUNDING, nullptr, -1, true},
};

// The dialog units of the window's font, worked out here from the font's
// metrics: a horizontal unit is a quarter of the letters' average width (the
// width of the 52 letters over 52), a vertical unit an eighth of the font's
// height, each rounded to the nearest pixel.
struct CUnits {
    int nLetters;
    int nHeight;
    int X(int du) const { return (du * nLetters * 2 + 208) / 416; }
    int Y(int du) const { return (du * nHeight * 2 + 8) / 16; }
};

CUnits UnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(
                QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")),
            metrics.height()};
}

}  // namespace

TEST_F(MainWindowTest, EveryControlStartsWithItsTextCheckAndEnablement) {
    ASSERT_EQ(std::size(kStartStates), dlg.GetTemplate().controls.size());
    for (const CStartState& state : kStartStates) {
        SCOPED_TRACE("control " + std::to_string(state.nId));
        ASSERT_NE(dlg.GetDlgItem(state.nId), nullptr);
        if (state.pszText != nullptr) {
            EXPECT_EQ(dlg.GetDlgItemText(state.nId), state.pszText);
        }
        if (state.nCheck >= 0) {
            EXPECT_EQ(dlg.IsDlgButtonChecked(state.nId), state.nCheck == 1);
        }
        EXPECT_EQ(dlg.IsDlgItemEnabled(state.nId), state.bEnabled);
        EXPECT_TRUE(dlg.GetDlgItem(state.nId)->isVisible());
    }
    EXPECT_EQ(dlg.GetWindowText(), "Serivox  -  v1.1");
}

// An absolute path, so that Generate writes where the user looks for it, not
// into whatever folder the program was started from.
TEST_F(MainWindowTest, StartsWithDataIncInTheDocumentsFolder) {
    const std::filesystem::path output = dlg.GetDlgItemText(IDC_OUTPUT_FILE);
    EXPECT_TRUE(output.is_absolute()) << output;
    EXPECT_EQ(output.filename(), "Data.inc");
    EXPECT_FALSE(dlg.IsProjectModified());
}

// Where the documents folder is missing, the home folder takes its place:
// a first Generate into a folder that is not there would fail.
TEST(StartupOutputPath, IsInTheDocumentsFolderWhenThereIsOneAndInTheHomeFolderOtherwise) {
    CTempDir dir;
    const QString strHome = QString::fromStdString(dir.Path("home"));
    const QString strDocuments = QString::fromStdString(dir.Path("home/Documents"));
    std::filesystem::create_directories(dir.Path("home"));
    EXPECT_EQ(StartupOutputPath("Data.inc", strDocuments, strHome), dir.Path("home/Data.inc"));
    EXPECT_EQ(StartupOutputPath("Data.inc", QString(), strHome), dir.Path("home/Data.inc"));
    std::filesystem::create_directories(dir.Path("home/Documents"));
    EXPECT_EQ(StartupOutputPath("Data.inc", strDocuments, strHome),
              dir.Path("home/Documents/Data.inc"));
}

TEST_F(MainWindowTest, StartsWithFormulaOneShownInTabsListAndFormats) {
    EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"Formula_1", "(New)"}));
    EXPECT_EQ(SelectedTab(), 0);
    EXPECT_EQ(dlg.GetCurrentFormula(), &Formula(0));
    EXPECT_EQ(ListRows(), (std::vector<std::pair<std::string, std::string>>{{"Formula_1", "Yes"}}));
    EXPECT_EQ(dlg.GetReportList(IDC_FORMULA_LIST)->GetSelectedItem(), 0);

    const CReportList* pList = dlg.GetReportList(IDC_FORMULA_LIST);
    ASSERT_EQ(pList->columnCount(), 2);
    EXPECT_EQ(pList->headerItem()->text(0), "Formula");
    EXPECT_EQ(pList->headerItem()->text(1), "Inc?");
    EXPECT_EQ(pList->columnWidth(0), 120);
    EXPECT_EQ(pList->columnWidth(1), 37);

    const CDropDownList* pFormats = dlg.GetDropDownList(IDC_FORMAT);
    ASSERT_EQ(pFormats->GetCount(), 4);
    EXPECT_EQ(pFormats->GetItemText(0), "Raw Datafile");
    EXPECT_EQ(pFormats->GetItemText(1), "Assembly Include");
    EXPECT_EQ(pFormats->GetItemText(2), "Assembly Include (LF)");
    EXPECT_EQ(pFormats->GetItemText(3), "Povray Frames");
    EXPECT_EQ(pFormats->GetCurSel(), 1);

    const QProgressBar* pProgress = dlg.GetProgressBar(IDC_PROGRESS);
    EXPECT_EQ(pProgress->minimum(), 0);
    EXPECT_EQ(pProgress->maximum(), 10000);

    const CProject& project = dlg.GetProject();
    ASSERT_EQ(project.GetCount(), 1);
    EXPECT_EQ(Formula(0).m_nId, 1u);
    EXPECT_EQ(project.m_nNextId, 2u);
    EXPECT_FALSE(dlg.windowIcon().isNull());
}

TEST_F(MainWindowTest, EveryControlStandsAtItsTemplateRectangle) {
    const CUnits units = UnitsOf(dlg.font());
    const CDialogTemplate& tmpl = GetDialogTemplate(IDD_MAIN);
    EXPECT_EQ(dlg.size(), QSize(units.X(tmpl.cx), units.Y(tmpl.cy)));
    for (const CControlTemplate& ctl : tmpl.controls) {
        SCOPED_TRACE("control " + std::to_string(ctl.nId));
        const QRect rect = dlg.GetDlgItem(ctl.nId)->geometry();
        EXPECT_EQ(rect.x(), units.X(ctl.x));
        EXPECT_EQ(rect.y(), units.Y(ctl.y));
        EXPECT_EQ(rect.width(), units.X(ctl.cx));
        // The drop-down list's template height includes the opened list.
        if (ctl.kind != EControlKind::DropDownList) {
            EXPECT_EQ(rect.height(), units.Y(ctl.cy));
        }
    }
}

// With nothing changed, Escape ends the window at once, without a question.
TEST(MainWindowLifetime, EscapeEndsAnUnchangedWindowWithoutAQuestion) {
    CFakePlatform fakes;
    CMainDialog dlg(fakes.Get(), false);
    CDialog::SetMainWindow(&dlg);
    QTimer::singleShot(0, &dlg, [&dlg] {
        dlg.GetDlgItem(IDC_EXPRESSION)->setFocus();
        QTest::keyClick(dlg.GetDlgItem(IDC_EXPRESSION), Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(fakes.messageBox.shown.empty());
    EXPECT_FALSE(dlg.isVisible());
}

// The window's size is kept in the profile, in dialog units, and the next
// window opens at it; a window that was never shown writes none.
TEST(MainWindowLifetime, TheWindowsSizeIsKeptInTheProfile) {
    CFakePlatform fakes;
    QSize grown;
    std::string strUnits;
    {
        CMainDialog dlg(fakes.Get(), false);
        dlg.OnInitDialog();
        dlg.resize(dlg.TemplateSize() + QSize(10, 60));
        grown = dlg.size();
        strUnits = std::to_string(dlg.GetBaseUnits().UnitsX(grown.width())) + "x" +
                   std::to_string(dlg.GetBaseUnits().UnitsY(grown.height()));
        ASSERT_GT(dlg.GetSizeInDialogUnits().height(), 186);
    }
    EXPECT_EQ(fakes.profile.GetProfileString("Window", "Size", ""), strUnits);
    CMainDialog again(fakes.Get(), false);
    EXPECT_LE(std::abs(again.width() - grown.width()), 1);
    EXPECT_LE(std::abs(again.height() - grown.height()), 1);

    CFakePlatform unshown;
    { CMainDialog dlg(unshown.Get(), false); }
    EXPECT_TRUE(unshown.profile.writes.empty());
}

// The main window, its dialogs and the Preview show one font: the window's,
// which the application takes for every window of its own.
TEST_F(MainWindowTest, TheWindowsDialogsAndPreviewShareOneFont) {
    EXPECT_EQ(QApplication::font(), dlg.font());
    CHelpDialog help(&dlg);
    EXPECT_EQ(help.font(), dlg.font());
    Click(IDC_PREVIEW);
    ASSERT_NE(dlg.GetPreviewWindow(), nullptr);
    EXPECT_EQ(dlg.GetPreviewWindow()->font(), dlg.font());
    for (const QWidget* pChild : dlg.GetPreviewWindow()->findChildren<QWidget*>()) {
        EXPECT_EQ(pChild->font().family(), dlg.font().family())
            << pChild->metaObject()->className();
    }
}
