// Generate through the window: the files equal those of the core's run on
// the same project and settings, the window is locked in order while the run
// goes and unlocked by the panel's rules, the one box of a failed run, the
// progress display of a long run, and when a typed expression is committed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <QAbstractButton>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "commands_window.h"
#include "generate/generation_run.h"
#include "projectfile/project_file.h"
#include "screenshot.h"
#include "support/formulae.h"
#include "support/watchdog.h"
#include "ui/framework/controls.h"
#include "ui/resources/templates.h"
#include "ui/views/formula_list_views.h"
#include "ui/views/output_panel.h"

namespace {

// Three formulae: a word-sized expression, a byte-sized input file that is
// not included, and a double word that refers to both.
void BuildThreeFormulae(CProject& project, const std::string& strInputFile) {
    project.DeleteAllFormulas();
    project.m_nNextId = 1;
    AddExpression(project, "Formula_1", "*(%x, 300)", kDataSizeWord,
                  kByteOrderMostSignificantFirst);
    AddFileInput(project, "Formula_2", strInputFile, kDataSizeByte, kByteOrderLeastSignificantFirst,
                 false);
    AddExpression(project, "Formula_3", "+(%Formula_1, %Formula_2, 0.5)", kDataSizeDoubleWord);
}

// Records, for the controls of the main window, every change of enablement
// and what the progress display shows each time it is painted.
class CRunSpy : public QObject {
public:
    explicit CRunSpy(CMainDialog& window) : m_window(window) {
        for (const CControlTemplate& ctl : window.GetTemplate().controls) {
            window.GetDlgItem(ctl.nId)->installEventFilter(this);
            m_ids[window.GetDlgItem(ctl.nId)] = ctl.nId;
        }
    }

    std::vector<std::pair<int, bool>> enablement;  // in the order they happened
    std::vector<std::string> percentages;          // the percentage text at each paint
    std::vector<int> positions;                    // the bar's position at each paint
    std::set<int> disabledWhilePainting;           // at the first paint of the bar
    bool bReadOnlyWhilePainting = false;           // the text fields, then
    bool bRecording = true;

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
        const auto it = m_ids.find(pWatched);
        if (!bRecording || it == m_ids.end()) {
            return false;
        }
        if (pEvent->type() == QEvent::EnabledChange) {
            enablement.emplace_back(it->second, m_window.IsDlgItemEnabled(it->second));
        } else if (pEvent->type() == QEvent::Paint && it->second == IDC_PERCENT) {
            percentages.push_back(m_window.GetDlgItemText(IDC_PERCENT));
        } else if (pEvent->type() == QEvent::Paint && it->second == IDC_PROGRESS) {
            if (positions.empty()) {
                disabledWhilePainting = DisabledControls(m_window);
                bReadOnlyWhilePainting = true;
                for (int nId : {IDC_EXPRESSION, IDC_RANGE_START, IDC_OUTPUT_FILE}) {
                    bReadOnlyWhilePainting =
                        bReadOnlyWhilePainting && m_window.GetEdit(nId)->isReadOnly();
                }
            }
            positions.push_back(m_window.GetProgressBar(IDC_PROGRESS)->value());
        }
        return false;
    }

    static std::set<int> DisabledControls(const CMainDialog& window) {
        std::set<int> disabled;
        for (const CControlTemplate& ctl : window.GetTemplate().controls) {
            if (!window.IsDlgItemEnabled(ctl.nId)) {
                disabled.insert(ctl.nId);
            }
        }
        return disabled;
    }

private:
    CMainDialog& m_window;
    std::map<QObject*, int> m_ids;
};

class GenerateWindow : public CommandsWindow {
protected:
    void SetUp() override {
        CommandsWindow::SetUp();
        std::filesystem::create_directory(temp().Path("out"));
        m_strInput = temp().Path("input.bin");
        WriteBytes(m_strInput, std::string("\x01\x80\xFF\x10\x20", 5));
    }

    void ShowProject() { ::ShowProject(window(), 0); }

    void SetRange(const std::string& strStart, const std::string& strEnd,
                  const std::string& strStep) {
        SetUpSettingText(window(), IDC_RANGE_START, strStart);
        SetUpSettingText(window(), IDC_RANGE_END, strEnd);
        SetUpSettingText(window(), IDC_RANGE_STEP, strStep);
    }

    void ClickGenerate() { QTest::mouseClick(window().GetButton(IDC_GENERATE), Qt::LeftButton); }

    std::string m_strInput;
};

TEST_F(GenerateWindow, WritesTheFilesOfTheCoreRunInEveryFormat) {
    for (int nFormat : {kFormatRaw, kFormatAsm, kFormatAsmLf, kFormatPov}) {
        SCOPED_TRACE("format " + std::to_string(nFormat));
        const std::string strOutput =
            temp().Path(nFormat == kFormatPov ? "out/frames.pov" : "out/data.out");
        SetUpProject(window(),
                     [this](CProject& project) { BuildThreeFormulae(project, m_strInput); });
        ShowProject();
        window().SetOutputFormat(nFormat);
        SetUpSettingText(window(), IDC_OUTPUT_FILE, strOutput);
        SetRange("-2", "7", "3");
        ClickGenerate();
        EXPECT_TRUE(fakes().messageBox.shown.empty());
        const auto written = ReadTree(temp().Path("out"));
        ASSERT_FALSE(written.empty());
        std::filesystem::remove_all(temp().Path("out"));
        std::filesystem::create_directory(temp().Path("out"));

        CProject reference = CProject::MakeEmpty();
        BuildThreeFormulae(reference, m_strInput);
        const CProjectSettings settings{nFormat, true, strOutput, "-2", "7", "3"};
        ASSERT_FALSE(CGenerationRun(reference, settings, nullptr).Run());
        EXPECT_EQ(written, ReadTree(temp().Path("out")));
        std::filesystem::remove_all(temp().Path("out"));
        std::filesystem::create_directory(temp().Path("out"));
    }
}

// A locked panel takes no input: clicks, keys and typing change neither the
// document nor what the panel shows; unlocked, the same input works again.
TEST_F(GenerateWindow, ALockedPanelTakesNoInput) {
    CProjectDocument& document = window().GetDocument();
    const auto lock = [this](bool bLocked) {
        window().GetFormulaPanel().SetLocked(bLocked);
        window().GetOutputPanel().SetLocked(bLocked);
        window().GetListViews().SetLocked(bLocked);
    };
    const auto act = [this] {
        Click(IDC_SIZE_BYTE);
        Click(IDC_INCLUDE);
        Type(IDC_EXPRESSION, "7");
        Type(IDC_RANGE_END, "9");
        Click(IDC_OVERWRITE);
        Focus(IDC_FORMAT);
        PressKeys(Qt::Key_Down);
        ClickNewTab();
        Focus(IDC_COMMENTS);
    };
    const std::uint64_t nRevision = document.GetRevision();
    const CProjectSettings settings = document.GetSettings();
    lock(true);
    EXPECT_TRUE(window().GetFormulaPanel().IsLocked());
    act();
    EXPECT_EQ(document.GetRevision(), nRevision);
    EXPECT_EQ(document.GetUndoStack().count(), 0);
    EXPECT_EQ(document.GetCount(), 1);
    EXPECT_EQ(Formula(0).m_nDataSize, kDataSizeWord);
    EXPECT_EQ(window().GetDlgItemText(IDC_EXPRESSION), "0");
    EXPECT_EQ(window().GetDlgItemText(IDC_RANGE_END), settings.m_strRangeEnd);
    EXPECT_EQ(window().GetTabStrip(IDC_FORMULA_TABS)->GetCurSel(), 0);
    EXPECT_FALSE(window().IsProjectModified());

    lock(false);
    EXPECT_FALSE(window().GetFormulaPanel().IsLocked());
    act();
    EXPECT_EQ(Formula(0).m_nDataSize, kDataSizeByte);
    EXPECT_EQ(Formula(0).m_strExpression, "7");
    EXPECT_EQ(document.GetSettings().m_strRangeEnd, "9");
    EXPECT_NE(document.GetSettings().m_bOverwrite, settings.m_bOverwrite);
    EXPECT_EQ(document.GetCount(), 2);
    EXPECT_TRUE(window().IsProjectModified());
}

// While the run goes every panel is locked and the commands but Cancel are
// disabled; afterwards the window is as it was before the run, but for the
// progress label, which now tells what was written.
TEST_F(GenerateWindow, LocksEveryPanelWhileTheRunGoes) {
    SetUpSettingText(window(), IDC_OUTPUT_FILE, temp().Path("out/data.inc"));
    const std::set<int> disabledBefore = CRunSpy::DisabledControls(window());
    CRunSpy spy(window());
    ClickGenerate();
    spy.bRecording = false;
    ASSERT_TRUE(fakes().messageBox.shown.empty());

    ASSERT_FALSE(spy.positions.empty());
    EXPECT_TRUE(spy.bReadOnlyWhilePainting) << "the text fields take no typing";
    for (int nId : {IDC_SIZE_BYTE, IDC_INCLUDE, IDC_REMOVE, IDC_FORMAT, IDC_OVERWRITE,
                    IDC_BROWSE_OUTPUT, IDC_LOAD, IDC_SAVE, IDC_ABOUT}) {
        EXPECT_TRUE(spy.disabledWhilePainting.contains(nId)) << nId;
    }
    for (int nId : {IDC_PROGRESS, IDC_PROGRESS_LABEL, IDC_PERCENT}) {
        EXPECT_FALSE(spy.disabledWhilePainting.contains(nId)) << nId;
    }

    std::set<int> disabledAfter = disabledBefore;
    disabledAfter.erase(IDC_PROGRESS_LABEL);
    EXPECT_EQ(CRunSpy::DisabledControls(window()), disabledAfter);
    EXPECT_FALSE(window().GetFormulaPanel().IsLocked());
    EXPECT_FALSE(window().GetEdit(IDC_EXPRESSION)->isReadOnly());
    EXPECT_EQ(window().GetDlgItemText(IDC_PROGRESS_LABEL).rfind("Wrote 256 values (", 0), 0u);
    EXPECT_EQ(window().GetProgressBar(IDC_PROGRESS)->value(), 0);
    EXPECT_EQ(window().GetDlgItemText(IDC_PERCENT), "0%");
}

// After a successful run the progress label tells what was written, until
// the next run starts or the project changes; events that change nothing
// leave it.
TEST_F(GenerateWindow, ASuccessfulRunTellsWhatItWroteUntilTheProjectChanges) {
    const std::string strOutput = temp().Path("out/table.dat");
    window().SetOutputFormat(kFormatRaw);  // words
    SetUpSettingText(window(), IDC_OUTPUT_FILE, strOutput);
    ClickGenerate();
    const std::string strWrote = "Wrote 256 values (512 bytes) to " + strOutput;
    EXPECT_EQ(window().GetDlgItemText(IDC_PROGRESS_LABEL), strWrote);
    EXPECT_TRUE(window().IsDlgItemEnabled(IDC_PROGRESS_LABEL));

    ClickListRow(0);  // changes nothing
    EXPECT_EQ(window().GetDlgItemText(IDC_PROGRESS_LABEL), strWrote);
    Type(IDC_COMMENTS, "x");  // a change, still pending
    EXPECT_EQ(window().GetDlgItemText(IDC_PROGRESS_LABEL), "Generating datafile...");
    EXPECT_FALSE(window().IsDlgItemEnabled(IDC_PROGRESS_LABEL));

    // The next run starts with the label's own text: one that fails (its
    // folder has gone) says that no file was written.
    ClickGenerate();
    EXPECT_EQ(window().GetDlgItemText(IDC_PROGRESS_LABEL), strWrote);
    std::filesystem::remove_all(temp().Path("out"));
    ClickGenerate();
    ASSERT_EQ(fakes().messageBox.shown.size(), 1u);
    EXPECT_EQ(window().GetDlgItemText(IDC_PROGRESS_LABEL), "no table.dat written");
    EXPECT_TRUE(window().IsDlgItemEnabled(IDC_PROGRESS_LABEL));

    // Frames: their number, the first and last name, the directory.
    std::filesystem::create_directory(temp().Path("out"));
    window().SetOutputFormat(kFormatPov);
    SetUpSettingText(window(), IDC_OUTPUT_FILE, temp().Path("out/frame.pov"));
    SetRange("0", "11", "1");
    ClickGenerate();
    EXPECT_EQ(window().GetDlgItemText(IDC_PROGRESS_LABEL),
              "Wrote 11 frames, frame00000.pov to frame00010.pov, in " + temp().Path("out"));
}

// The line tells of the project that was run: a project loaded in its place
// takes it away, as a change of the settings or of the list does.
TEST_F(GenerateWindow, TheRunsLineGoesWithTheProjectItTellsOf) {
    const std::string strProject = temp().Path("other.svx");
    ASSERT_TRUE(SaveProjectFile(strProject, CProject(), CProjectSettings()).bSaved);
    const std::string strWrote = "Wrote 256 values (";
    const auto runThen = [&](const std::function<void()>& change) {
        SetUpSettingText(window(), IDC_OUTPUT_FILE, temp().Path("out/data.inc"));
        SetUpOverwrite(window(), true);
        ClickGenerate();
        ASSERT_EQ(window().GetDlgItemText(IDC_PROGRESS_LABEL).rfind(strWrote, 0), 0u)
            << window().GetDlgItemText(IDC_PROGRESS_LABEL);
        change();
        EXPECT_EQ(window().GetDlgItemText(IDC_PROGRESS_LABEL), "Generating datafile...");
    };
    runThen([&] { window().LoadProjectFromPath(strProject, false); });
    runThen([&] { window().SetOutputFormat(kFormatAsmLf); });
    runThen([&] { ClickNewTab(); });
    EXPECT_TRUE(fakes().messageBox.shown.empty());
}

struct CUnlockCase {
    const char* pszName;
    bool bIsFormula;
    bool bIncluded;
    int nFormat;
};

class GenerateUnlock : public GenerateWindow, public testing::WithParamInterface<CUnlockCase> {};

TEST_P(GenerateUnlock, EnablesThePanelByTheRulesOfTheCurrentFormula) {
    const CUnlockCase& c = GetParam();
    // The current formula is the second; the first keeps something included.
    window().GetDocument().AddNewFormula();
    CFormula& formula = *window().GetProject().GetFormula(1);
    formula.m_bIsFormula = c.bIsFormula;
    formula.m_strExpression = c.bIsFormula ? "1" : m_strInput;
    formula.m_bIncluded = c.bIncluded;
    ::ShowProject(window(), 1);
    window().SetOutputFormat(c.nFormat);
    SetUpSettingText(window(), IDC_OUTPUT_FILE, temp().Path("out/data"));
    SetRange("0", "3", "1");
    // Whatever the panel showed before, only the rules decide.
    for (int nId : {IDC_SIZE_BYTE, IDC_ORDER_LITTLE, IDC_POV_STRING, IDC_USE_SIZE}) {
        window().EnableDlgItem(nId, !window().IsDlgItemEnabled(nId));
    }

    ClickGenerate();
    EXPECT_TRUE(fakes().messageBox.shown.empty());

    const bool bFile = !c.bIsFormula;
    for (int nId : {IDC_SIZE_BYTE, IDC_SIZE_WORD, IDC_SIZE_DWORD, IDC_DATA_SIZE_LABEL}) {
        EXPECT_EQ(window().IsDlgItemEnabled(nId), c.bIncluded || bFile) << nId;
    }
    for (int nId : {IDC_ORDER_LITTLE, IDC_ORDER_BIG, IDC_BYTE_ORDER_LABEL}) {
        EXPECT_EQ(window().IsDlgItemEnabled(nId), c.nFormat == kFormatRaw || bFile) << nId;
    }
    EXPECT_EQ(window().IsDlgItemEnabled(IDC_POV_STRING), c.nFormat == kFormatPov);
    EXPECT_EQ(window().IsDlgItemEnabled(IDC_USE_SIZE), bFile);
    EXPECT_EQ(window().IsDlgItemEnabled(IDC_BROWSE_INPUT), bFile);
    for (int nId : {IDC_INCLUDE, IDC_REMOVE, IDC_OVERWRITE, IDC_GENERATE, IDC_LOAD, IDC_SAVE,
                    IDC_ABOUT, IDC_FORMAT, IDC_INCLUDED_COUNT, IDC_TYPE_FORMULA, IDC_TYPE_FILENAME,
                    IDC_BROWSE_OUTPUT, IDC_FORMAT_HELP}) {
        EXPECT_TRUE(window().IsDlgItemEnabled(nId)) << nId;
    }
    for (int nId : {IDC_PROGRESS, IDC_PERCENT}) {
        EXPECT_FALSE(window().IsDlgItemEnabled(nId)) << nId;
    }
    EXPECT_TRUE(window().IsDlgItemEnabled(IDC_PROGRESS_LABEL));
    EXPECT_EQ(window().GetDlgItemText(IDC_PROGRESS_LABEL).rfind("Wrote ", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, GenerateUnlock,
                         testing::Values(CUnlockCase{"ExpressionIncluded", true, true, 1},
                                         CUnlockCase{"ExpressionExcludedRaw", true, false, 0},
                                         CUnlockCase{"FileExcludedPov", false, false, 3},
                                         CUnlockCase{"FileIncludedNoFormat", false, true, -1}),
                         [](const auto& info) { return std::string(info.param.pszName); });

struct CBoxCase {
    const char* pszName;
    std::string strCaption;
    std::string strTextStart;
};

class GenerateBox : public GenerateWindow, public testing::WithParamInterface<CBoxCase> {
protected:
    // Sets the window up for the case named; returns the text the box must
    // show when the case's text depends on the temporary directory.
    std::string Arrange(const std::string& strCase) {
        CFormula& first = *window().GetProject().GetFormula(0);
        SetUpSettingText(window(), IDC_OUTPUT_FILE, temp().Path("out/data.inc"));
        SetRange("0", "10", "1");
        if (strCase == "Inclusion") {
            first.m_bIncluded = false;
            SetRange("5", "5", "0");  // the range is not looked at
        } else if (strCase == "Range") {
            SetRange("5", "5", "0");
        } else if (strCase == "OutputFile") {
            SetUpSettingText(window(), IDC_OUTPUT_FILE, temp().Path("missing/data.inc"));
            return "Error opening output file (err 2):\n" + temp().Path("missing/data.inc");
        } else if (strCase == "OverwriteOff") {
            WriteBytes(temp().Path("out/data.inc"), "keep");
            SetUpOverwrite(window(), false);
            return "You have the 'Overwrite' option off and the output file already exists:\n" +
                   temp().Path("out/data.inc");
        } else if (strCase == "InputFile") {
            window().GetDocument().AddNewFormula();
            CFormula& input = *window().GetProject().GetFormula(1);
            input.m_bIsFormula = false;
            input.m_strExpression = temp().Path("absent.bin");
            return "Cannot open input file for formula 2:\n" + temp().Path("absent.bin") + "\n" +
                   temp().Path("out/data.inc");
        } else if (strCase == "InputPipe") {
            // A pipe without a writer once held the window for ever.
            const std::string strPipe = temp().Path("pipe");
            ::mkfifo(strPipe.c_str(), 0600);
            window().GetDocument().AddNewFormula();
            CFormula& input = *window().GetProject().GetFormula(1);
            input.m_bIsFormula = false;
            input.m_strExpression = strPipe;
            return "Cannot open input file for formula 2:\n" + strPipe +
                   "\nIt is a named pipe, which can be read only once, as its data comes: "
                   "serivox-gen reads such a file, the window only regular files.\n" +
                   temp().Path("out/data.inc");
        } else if (strCase == "OutputIsTheProject") {
            const std::string strProject = temp().Path("project.svx");
            fakes().fileDialogs.answers = {strProject};
            window().OnSave();
            SetUpSettingText(window(), IDC_OUTPUT_FILE, strProject);
            return "The output file is the same file as the project file:\n" + strProject + "\n" +
                   strProject;
        } else if (strCase == "Calculation") {
            first.m_strExpression = "+(%x, 1)";
            window().GetDocument().AddNewFormula();
            window().GetProject().GetFormula(1)->m_strExpression = "%nosuch";
            SetRange("4", "10", "1");
        }
        ::ShowProject(window(), 0);
        return "";
    }
};

TEST_P(GenerateBox, ShowsTheOneBoxOfTheRun) {
    CWatchdog watchdog(std::chrono::seconds(60), "a run of the window");
    const CBoxCase& c = GetParam();
    const std::string strExact = Arrange(c.pszName);
    ClickGenerate();
    ASSERT_EQ(fakes().messageBox.shown.size(), 1u);
    const CFakeMessageBox::CShown& box = fakes().messageBox.shown[0];
    EXPECT_EQ(box.pOwner, &window());
    EXPECT_EQ(box.icon, EMessageIcon::Exclamation);
    EXPECT_EQ(box.buttons, EMessageButtons::Ok);
    EXPECT_EQ(box.strCaption, c.strCaption);
    if (!strExact.empty()) {
        EXPECT_EQ(box.strText, strExact);
    } else {
        EXPECT_EQ(box.strText.substr(0, c.strTextStart.size()), c.strTextStart) << box.strText;
    }
    EXPECT_TRUE(window().IsDlgItemEnabled(IDC_GENERATE));
}

INSTANTIATE_TEST_SUITE_P(
    Table, GenerateBox,
    testing::Values(
        CBoxCase{"Inclusion", "Inclusion Error...",
                 "There are no formulae included for output! I can't generate anything!"},
        CBoxCase{"Range", "Range Error...",
                 "Check the X range, the range start and end positions cannot be the same!"},
        CBoxCase{"OutputFile", "File Error...", ""}, CBoxCase{"OverwriteOff", "File Error...", ""},
        CBoxCase{"InputFile", "File Error...", ""}, CBoxCase{"InputPipe", "File Error...", ""},
        CBoxCase{"OutputIsTheProject", "File Error...", ""},
        CBoxCase{"Calculation", "Calculation error...",
                 "An error has occured during the calculation of a formula. Details...\n\n"
                 "------  Formula:  'Formula_2'  ------\n"}),
    [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(GenerateWindow, ACalculationErrorNamesXAndTheValuesBelow) {
    const CProject& project = window().GetProject();
    project.GetFormula(0)->m_strExpression = "+(%x, 1)";
    window().GetDocument().AddNewFormula();
    project.GetFormula(1)->m_strExpression = "%nosuch";
    ShowProject();
    SetUpSettingText(window(), IDC_OUTPUT_FILE, temp().Path("out/data.inc"));
    SetRange("5", "10", "1");
    ClickGenerate();
    ASSERT_EQ(fakes().messageBox.shown.size(), 1u);
    const std::string& strText = fakes().messageBox.shown[0].strText;
    EXPECT_NE(strText.find("\n\nX = 5.000000\nFormula_1 = 6.000000"), std::string::npos) << strText;
}

// The box shows the start of an echoed text that is megabytes long; the
// error text itself stays whole.
TEST_F(GenerateWindow, ABoxShowsTheStartOfAnEchoedTextAndHowMuchIsLeftOut) {
    const CProject& project = window().GetProject();
    const std::string strLong = "%" + std::string(3000000, 'n');
    project.GetFormula(0)->m_strExpression = strLong;
    ShowProject();
    SetUpSettingText(window(), IDC_OUTPUT_FILE, temp().Path("out/data.inc"));
    SetRange("0", "1", "1");
    ClickGenerate();
    ASSERT_EQ(fakes().messageBox.shown.size(), 1u);
    const std::string& strText = fakes().messageBox.shown[0].strText;
    EXPECT_NE(strText.find("a later formula:\n" + strLong.substr(0, 2000) +
                           "... (2998001 more characters)\n\nX = 0.000000"),
              std::string::npos);
    EXPECT_LT(strText.size(), 3000u);
    EXPECT_NE(project.m_strError.find(strLong), std::string::npos);
}

// A good table survives a formula that fails: the file stays byte for byte
// and the line says so. Where there was none, none is made.
TEST_F(GenerateWindow, ACalculationErrorLeavesTheTableAsItWasAndSaysSo) {
    const std::string strOutput = temp().Path("out/sine.raw");
    const std::string kGood(256, '\x7F');
    WriteBytes(strOutput, kGood);
    window().SetOutputFormat(kFormatRaw);
    SetUpSettingText(window(), IDC_OUTPUT_FILE, strOutput);
    Click(IDC_SIZE_BYTE);
    Type(IDC_EXPRESSION, "/(1, -(%x, 100))");
    ClickGenerate();
    ASSERT_EQ(fakes().messageBox.shown.size(), 1u);
    EXPECT_EQ(fakes().messageBox.shown[0].strCaption, "Calculation error...");
    EXPECT_EQ(ReadBytes(strOutput), kGood);
    EXPECT_EQ(window().GetDlgItemText(IDC_PROGRESS_LABEL), "sine.raw left as it was");
    EXPECT_TRUE(window().IsDlgItemEnabled(IDC_PROGRESS_LABEL));
    SaveScreenshot(window(), "failed_run_line");

    std::filesystem::remove(strOutput);
    ClickGenerate();
    EXPECT_FALSE(std::filesystem::exists(strOutput));
    EXPECT_EQ(window().GetDlgItemText(IDC_PROGRESS_LABEL), "no sine.raw written");
    EXPECT_EQ(DirectoryEntries(temp().Path("out")), std::set<std::string>{});
}

// Values that do not fit are said in the line, not only drawn.
TEST_F(GenerateWindow, TheLineSaysHowManyValuesDoNotFit) {
    const std::string strOutput = temp().Path("out/cos.raw");
    window().SetOutputFormat(kFormatRaw);
    SetUpSettingText(window(), IDC_OUTPUT_FILE, strOutput);
    Click(IDC_SIZE_BYTE);
    Type(IDC_EXPRESSION, "*(150, cos(*(%x, /(%pi, 128))))");
    ClickGenerate();
    EXPECT_TRUE(fakes().messageBox.shown.empty());
    EXPECT_EQ(window().GetDlgItemText(IDC_PROGRESS_LABEL),
              "Wrote 256 values (256 bytes) to " + strOutput +
                  "; 88 do not fit a signed byte (first at X = 0)");
    SaveScreenshot(window(), "misfit_line");

    // A long path gives way in the drawn line: each line fits the label, the
    // counts and the warning stay whole, and the tooltip holds the whole
    // line.
    const std::string strLong = temp().Path("out/" + std::string(120, 'd') + "/cos.raw");
    std::filesystem::create_directories(std::filesystem::path(strLong).parent_path());
    SetUpSettingText(window(), IDC_OUTPUT_FILE, strLong);
    ClickGenerate();
    ASSERT_TRUE(fakes().messageBox.shown.empty());
    const std::string strWhole = "Wrote 256 values (256 bytes) to " + strLong +
                                 "; 88 do not fit a signed byte (first at X = 0)";
    EXPECT_EQ(window().GetDlgItemText(IDC_PROGRESS_LABEL), strWhole);
    CStaticText* pLabel = window().GetStatic(IDC_PROGRESS_LABEL);
    EXPECT_EQ(pLabel->toolTip().toStdString(), strWhole);
    const QStringList lines = pLabel->text().split(QLatin1Char('\n'));
    ASSERT_LE(lines.size(), 2);
    for (const QString& line : lines) {
        EXPECT_LE(pLabel->fontMetrics().horizontalAdvance(line), pLabel->contentsRect().width())
            << line.toStdString();
    }
    EXPECT_TRUE(pLabel->text().contains(QStringLiteral("Wrote 256 values (256 bytes) to ")));
    EXPECT_TRUE(
        pLabel->text().contains(QStringLiteral("88 do not fit a signed byte (first at X = 0)")));
    EXPECT_TRUE(pLabel->text().contains(QStringLiteral("/cos.raw")));
    EXPECT_GE(pLabel->height(), 2 * pLabel->fontMetrics().lineSpacing());
    SaveScreenshot(window(), "misfit_line_long_path");
}

TEST_F(GenerateWindow, OverwriteOffLeavesTheExistingFileAlone) {
    const std::string strOutput = temp().Path("out/data.inc");
    WriteBytes(strOutput, "keep");
    SetUpSettingText(window(), IDC_OUTPUT_FILE, strOutput);
    SetUpOverwrite(window(), false);
    ClickGenerate();
    EXPECT_EQ(ReadBytes(strOutput), "keep");
    SetUpOverwrite(window(), true);
    ClickGenerate();
    EXPECT_NE(ReadBytes(strOutput), "keep");
    EXPECT_EQ(fakes().messageBox.shown.size(), 1u);
}

TEST_F(GenerateWindow, ALongRunShowsRisingPercentages) {
    window().SetOutputFormat(kFormatRaw);
    window().GetProject().GetFormula(0)->m_nDataSize = kDataSizeByte;
    SetUpSettingText(window(), IDC_OUTPUT_FILE, temp().Path("out/data.dat"));
    SetRange("0", "1000000", "1");

    CRunSpy spy(window());
    ClickGenerate();
    spy.bRecording = false;
    ASSERT_TRUE(fakes().messageBox.shown.empty());

    // The first repaint also paints what the lock left to be painted, so a
    // text may be painted twice in a row. The controls are painted at most
    // every few hundredths of a second, never for every formula: what is
    // painted is a rising run of percentages and positions, each once, from
    // the first.
    std::vector<std::string> texts = spy.percentages;
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "0%");
    std::vector<int> percents;
    for (const std::string& text : texts) {
        ASSERT_EQ(text.back(), '%') << text;
        percents.push_back(std::stoi(text));
    }
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_LE(percents.back(), 99);
    EXPECT_LE(spy.percentages.size(), 100u + 5);
    std::vector<int> positions = spy.positions;
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    // The run's positions, then the reset to 0 (the same as the first when
    // the run was over before the second paint was due).
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.back(), 0);
    positions.pop_back();
    EXPECT_TRUE(std::adjacent_find(positions.begin(), positions.end(), std::greater_equal<>()) ==
                positions.end());
    EXPECT_TRUE(positions.empty() || positions.back() <= 9999);
    EXPECT_LE(spy.positions.size(), 10000u + 5);
}

// One power takes seconds at this base: the default range would hold the
// window for hours. Once the run has taken half a second the Generate button
// is a live Cancel; a click on it or Escape ends the run as an
// interruption. Until then, and for every other control, input is dropped.
class GenerateCancel : public GenerateWindow, public testing::WithParamInterface<bool> {};

TEST_P(GenerateCancel, EndsALongRunAndKeepsThePreviousOutput) {
    const bool bEscape = GetParam();
    CWatchdog watchdog(std::chrono::seconds(120), "a cancelled run of the window");
    const std::string strOutput = temp().Path("out/data.inc");
    WriteBytes(strOutput, "previous");
    window().GetProject().GetFormula(0)->m_strExpression = "^(1.0000001, +(%x, 99999999999))";
    ShowProject();
    SetUpSettingText(window(), IDC_OUTPUT_FILE, strOutput);
    SetRange("0", "256", "1");
    const std::string strTypedBefore = window().GetDlgItemText(IDC_EXPRESSION);

    bool bTriedInput = false;
    bool bCancelled = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QAbstractButton* pButton = window().GetButton(IDC_GENERATE);
        if (!bTriedInput) {
            // The fields left enabled take nothing while the run goes on.
            bTriedInput = true;
            TypeInto(window().GetDlgItem(IDC_EXPRESSION), "typed during the run");
            ClickNewTab();
            QTest::keyClick(&window(), Qt::Key_Return);
            return;
        }
        if (!bCancelled && pButton->isEnabled() && pButton->text() == "&Cancel") {
            bCancelled = true;
            if (bEscape) {
                QTest::keyClick(&window(), Qt::Key_Escape);
            } else {
                ClickWidget(pButton);
            }
        }
    });
    watcher.start(10);
    ClickGenerate();
    watcher.stop();

    EXPECT_TRUE(bTriedInput);
    EXPECT_TRUE(bCancelled);
    EXPECT_TRUE(fakes().messageBox.shown.empty());
    EXPECT_EQ(window().GetDlgItemText(IDC_PROGRESS_LABEL), "Generation cancelled at X = 0");
    EXPECT_TRUE(window().IsDlgItemEnabled(IDC_PROGRESS_LABEL));
    EXPECT_EQ(ReadBytes(strOutput), "previous");
    EXPECT_EQ(DirectoryEntries(temp().Path("out")), std::set<std::string>{"data.inc"});
    EXPECT_EQ(window().GetDlgItemText(IDC_EXPRESSION), strTypedBefore);
    EXPECT_EQ(SelectedTab(), 0);
    EXPECT_TRUE(window().isVisible()) << "Escape ended the run, not the window";
    EXPECT_EQ(window().GetButton(IDC_GENERATE)->text(), "&Generate");
    EXPECT_TRUE(window().IsDlgItemEnabled(IDC_GENERATE));
}

INSTANTIATE_TEST_SUITE_P(Ways, GenerateCancel, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Escape" : "Click"; });

// Enter in a text field commits it as leaving the field would (the
// expression stored, a range text normalised, the output text trimmed) and
// then runs; a click on "Generate" commits through the focus it takes, and
// its access key, which leaves the focus in the field, commits as Enter does.
TEST_F(GenerateWindow, EnterAClickAndTheAccessKeyEachCommitTheTypedTextBeforeTheRun) {
    enum class EPress { Enter, Click, AccessKey };
    struct CCase {
        const char* pszName;
        int nField;
        std::string strTyped;
        EPress press;
        std::string strOutput;  // the file the run writes, under temp()
        std::string strBytes;   // what it holds
    };
    const CCase cases[] = {
        {"expression, Enter", IDC_EXPRESSION, "2", EPress::Enter, "out/data.dat", "\x02\x02"},
        {"expression, click", IDC_EXPRESSION, "3", EPress::Click, "out/data.dat", "\x03\x03"},
        {"expression, Alt+G", IDC_EXPRESSION, "4", EPress::AccessKey, "out/data.dat", "\x04\x04"},
        {"range end, Enter", IDC_RANGE_END, "3abc", EPress::Enter, "out/data.dat", "\x01\x01\x01"},
        {"range end, Alt+G", IDC_RANGE_END, "3abc", EPress::AccessKey, "out/data.dat",
         "\x01\x01\x01"},
        {"output file, Enter", IDC_OUTPUT_FILE, "", EPress::Enter, "out/other.dat", "\x01\x01"},
        {"output file, Alt+G", IDC_OUTPUT_FILE, "", EPress::AccessKey, "out/other.dat", "\x01\x01"},
        {"comments, Enter", IDC_COMMENTS, "a note", EPress::Enter, "out/data.dat", "\x01\x01"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        window().SetOutputFormat(kFormatRaw);
        CFormula& formula = *window().GetProject().GetFormula(0);
        formula.m_nDataSize = kDataSizeByte;
        formula.m_strExpression = "1";
        formula.m_strComments = "";
        ShowProject();
        SetUpSettingText(window(), IDC_OUTPUT_FILE, temp().Path("out/data.dat"));
        SetRange("0", "2", "1");
        std::filesystem::remove_all(temp().Path("out"));
        std::filesystem::create_directory(temp().Path("out"));

        // The output field gets the other path with blanks around it.
        const std::string strTyped =
            c.nField == IDC_OUTPUT_FILE ? "  " + temp().Path(c.strOutput) + "  " : c.strTyped;
        Type(c.nField, strTyped);
        if (c.press == EPress::Enter) {
            PressEnter();
            EXPECT_EQ(QApplication::focusWidget(), window().GetDlgItem(c.nField));
        } else if (c.press == EPress::Click) {
            ClickGenerate();
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
            // The button shows the press for a moment before it acts.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return std::filesystem::exists(temp().Path(c.strOutput)); }, 2000));
        }
        EXPECT_EQ(ReadBytes(temp().Path(c.strOutput)), c.strBytes);
        EXPECT_TRUE(fakes().messageBox.shown.empty());
        if (c.nField == IDC_EXPRESSION) {
            EXPECT_EQ(formula.m_strExpression, c.strTyped);
        } else if (c.nField == IDC_RANGE_END) {
            EXPECT_EQ(window().GetDlgItemText(IDC_RANGE_END), "3");
        } else if (c.nField == IDC_OUTPUT_FILE) {
            EXPECT_EQ(window().GetDlgItemText(IDC_OUTPUT_FILE), temp().Path(c.strOutput));
        } else {
            EXPECT_EQ(formula.m_strComments, c.strTyped);
        }
    }
}

}  // namespace

namespace {

// The window as the README's first table shows it, rendered for people to
// look at (docs/main-window.png is a copy); the table itself is generated.
TEST_F(GenerateWindow, ScreenshotOfAFirstTable) {
    Type(IDC_EXPRESSION, "*(127, sin(*(%x, /(%pi, 128))))");
    Click(IDC_SIZE_BYTE);
    const std::string strOutput = temp().Path("out/sine.inc");
    SetUpSettingText(window(), IDC_OUTPUT_FILE, strOutput);
    ClickGenerate();
    EXPECT_TRUE(fakes().messageBox.shown.empty());
    EXPECT_NE(ReadBytes(strOutput).find("\tDB\t"), std::string::npos);

    // The line of what was written, for people to look at.
    EXPECT_EQ(window().GetDlgItemText(IDC_PROGRESS_LABEL).rfind("Wrote 256 values (", 0), 0u);
    const std::string strSuccess = SaveScreenshot(window(), "success_line");
    ASSERT_FALSE(strSuccess.empty());

    // The README's picture names a path of the reader's; typing it is a
    // change, so the line goes.
    Type(IDC_OUTPUT_FILE, "/home/me/tables/sine.inc");
    Focus(IDC_FORMULA_TABS);
    EXPECT_EQ(window().GetDlgItemText(IDC_PROGRESS_LABEL), "Generating datafile...");
    const std::string strPicture = SaveScreenshot(window(), "first_table");
    ASSERT_FALSE(strPicture.empty());
    EXPECT_EQ(QImage(QString::fromStdString(strPicture)).size(),
              window().size() * window().devicePixelRatio());
}

}  // namespace
