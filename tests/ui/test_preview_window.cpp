// The Preview window: what it plots for the project as it is being edited,
// the marking of values that do not fit, the status line in place of boxes,
// the exports, and that previewing changes and writes nothing.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>

#include "generate/generation_run.h"
#include "generate/processors.h"
#include "generate/value_fit.h"
#include "generate/value_series.h"
#include "model/project_copy.h"
#include "model/text.h"
#include "preview_fixture.h"
#include "screenshot.h"
#include "support/formulae.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kByteWave = "*(200, sin(*(%x, /(%pi, 128))))";

void ExpectPointsAreTheValues(const QLineSeries& curve, const CValueSeries& values,
                              std::size_t nFormula) {
    ASSERT_EQ(static_cast<std::size_t>(curve.count()), values.GetCount());
    for (std::size_t i = 0; i < values.GetCount(); i += 17) {
        EXPECT_EQ(curve.at(static_cast<qsizetype>(i)).x(), values.XAt(i)) << i;
        EXPECT_EQ(curve.at(static_cast<qsizetype>(i)).y(), values.columns[nFormula][i]) << i;
    }
}

TEST_F(PreviewTest, TheStartUpProjectShowsOneSeriesOfTheCoresValues) {
    CPreviewWindow& preview = OpenPreview();
    EXPECT_TRUE(preview.isVisible());
    ASSERT_EQ(Curves().size(), 1u);
    EXPECT_EQ(Curves()[0]->name(), "Formula_1");
    ExpectPointsAreTheValues(*Curves()[0], CoreValues(), 0);
    EXPECT_EQ(preview.GetStatusText(), "256 values of X, from 0 to 255 in steps of 1");
    EXPECT_EQ(preview.GetFitText(), "Formula_1: every value fits a signed word");

    // A committed sine over a falling range: the points follow the run.
    Type(IDC_EXPRESSION, "*(127, sin(/(%x, 10)))");
    Type(IDC_RANGE_START, "100");
    Type(IDC_RANGE_END, "-100");
    Type(IDC_RANGE_STEP, "-3");
    Focus(IDC_COMMENTS);
    WaitForPreview();
    ASSERT_EQ(Curves().size(), 1u);
    ExpectPointsAreTheValues(*Curves()[0], CoreValues(), 0);
    EXPECT_EQ(Curves()[0]->at(0).x(), 100);
    EXPECT_TRUE(fakes.messageBox.shown.empty());
}

// The axes follow a range that grows a thousandfold and shrinks again, with
// ticks at a readable distance (not one every few X of the huge range).
TEST_F(PreviewTest, TheAxesFollowAFarLargerRangeAndBack) {
    CPreviewWindow& preview = OpenPreview();
    for (const char* pszEnd : {"3000000", "256"}) {
        Type(IDC_RANGE_END, pszEnd);
        WaitForPreview();
        const auto* pX =
            static_cast<const QValueAxis*>(preview.GetChart()->axes(Qt::Horizontal).value(0));
        ASSERT_NE(pX, nullptr);
        const double dEnd = std::stod(pszEnd);
        EXPECT_EQ(pX->max(), dEnd - 1) << pszEnd;
        EXPECT_GE(pX->tickInterval(), dEnd / 20) << pszEnd;
        EXPECT_LE(pX->tickInterval(), dEnd / 2) << pszEnd;
    }
}

TEST_F(PreviewTest, TypingChangesThePlotWithoutCommittingTheText) {
    OpenPreview();
    Type(IDC_EXPRESSION, "*(%x, 3)");
    WaitForPreview();
    EXPECT_TRUE(dlg.GetDlgItem(IDC_EXPRESSION)->hasFocus());
    EXPECT_EQ(Formula(0).m_strExpression, "0") << "the text is not committed";
    ASSERT_EQ(Curves().size(), 1u);
    EXPECT_EQ(Curves()[0]->at(10), QPointF(10, 30));

    // The range fields count as typed, too.
    Type(IDC_RANGE_END, "20");
    WaitForPreview();
    EXPECT_EQ(Curves()[0]->count(), 20);
    EXPECT_EQ(dlg.GetProject().m_formulas[0]->m_dValue, 0.0) << "the open project is not run";
}

TEST_F(PreviewTest, AByteFormulaThatWrapsIsCountedMarkedAndShownAsWritten) {
    CPreviewWindow& preview = OpenPreview();
    CommitByteFormula(kByteWave);
    WaitForPreview();

    CFitTally tally(kDataSizeByte, false);
    const CValueSeries values = CoreValues();
    for (std::size_t i = 0; i < values.GetCount(); ++i) {
        tally.Add(values.XAt(i), values.columns[0][i]);
    }
    ASSERT_GT(tally.GetMisfitCount(), 0u);
    EXPECT_EQ(preview.GetFitText(), "Formula_1: " + std::to_string(tally.GetMisfitCount()) +
                                        " of 256 values do not fit a signed byte; first at X = " +
                                        std::to_string(*tally.GetFirstMisfitX()));
    ASSERT_NE(Marks(), nullptr);
    EXPECT_EQ(static_cast<std::uint64_t>(Marks()->count()), tally.GetMisfitCount());
    // The rings at the peaks lie inside the plot, not on its edge.
    const auto* pY =
        static_cast<const QValueAxis*>(preview.GetChart()->axes(Qt::Vertical).value(0));
    ASSERT_NE(pY, nullptr);
    EXPECT_GT(pY->max(), 200);
    EXPECT_LT(pY->min(), -200);
    SaveScreenshot(preview, "preview_wrapping_computed");

    preview.SetView(EPreviewView::Written);
    ASSERT_EQ(Curves().size(), 1u);
    EXPECT_EQ(Curves()[0]->at(64), QPointF(64, -56));  // 200 as a signed byte
    ClickWidget(preview.GetUnsignedBox());
    WaitForPreview();
    EXPECT_EQ(Curves()[0]->at(64), QPointF(64, 200));
    EXPECT_EQ(Curves()[0]->at(192), QPointF(192, 56));  // -200 as an unsigned byte
    dlg.OnUndo();
    WaitForPreview();
    SaveScreenshot(preview, "preview_wrapping_as_written");

    preview.ShowReadoutAt(64.3);
    EXPECT_EQ(preview.GetReadoutText(),
              "X = 64    Formula_1: 200 computed, -56 written (C8), does not fit");
}

// "Saturate instead of wrap" makes the formula saturate, and As written then
// shows the clamped values: the plot, the readout and the copied table hold
// what the export holds.
TEST_F(PreviewTest, SaturateMakesAsWrittenShowWhatTheCArraysHold) {
    CTempDir dir;
    CPreviewWindow& preview = OpenPreview();
    CommitByteFormula(kByteWave);
    WaitForPreview();
    preview.SetView(EPreviewView::Written);
    ASSERT_EQ(Curves().size(), 1u);
    ASSERT_EQ(Curves()[0]->at(64), QPointF(64, -56));
    QCheckBox* pSaturate = preview.GetSaturateBox();
    ASSERT_EQ(pSaturate->text(), "&Saturate instead of wrap");
    ClickWidget(pSaturate);
    ASSERT_TRUE(pSaturate->isChecked());
    WaitForPreview();
    ASSERT_EQ(Curves().size(), 1u);
    EXPECT_EQ(Curves()[0]->at(64), QPointF(64, 127));
    EXPECT_EQ(Curves()[0]->at(192), QPointF(192, -128));
    preview.ShowReadoutAt(64);
    EXPECT_EQ(preview.GetReadoutText(),
              "X = 64    Formula_1: 200 computed, 127 written (7F), does not fit");
    EXPECT_NE(preview.BuildValuesTable().find("\n64\t127\n"), std::string::npos);
    SaveScreenshot(preview, "preview_saturated_as_written");

    fakes.fileDialogs.answers = {dir.Path("wave.h")};
    preview.SelectExportFormat(preview.FindExportFormat("c"));
    preview.OnExport();
    const std::string header = ReadBytes(dir.Path("wave.h"));
    EXPECT_NE(header.find(" 127, "), std::string::npos);
    EXPECT_EQ(header.find(" -56,"), std::string::npos) << "no value is wrapped";

    ClickWidget(preview.GetUnsignedBox());
    WaitForPreview();
    EXPECT_EQ(Curves()[0]->at(64), QPointF(64, 200));
    EXPECT_EQ(Curves()[0]->at(192), QPointF(192, 0));
    ClickWidget(pSaturate);
    WaitForPreview();
    EXPECT_EQ(Curves()[0]->at(192), QPointF(192, 56)) << "-200 wrapped again";
}

// With the preview open, the check of the formula field follows its plot.
TEST_F(PreviewTest, TheFormulaFieldsNoteComesWithThePreviewOpen) {
    CPreviewWindow& preview = OpenPreview();
    Type(IDC_EXPRESSION, "/(1, -(%x, 7))");
    WaitForPreview();
    EXPECT_EQ(preview.GetStatusText().rfind("Calculation error", 0), 0u) << preview.GetStatusText();
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            return dlg.GetDlgItemText(IDC_FORMULA_NOTE) ==
                   "At X = 7: Divide by zero error! /(1, -(%x, 7))";
        },
        10000))
        << dlg.GetDlgItemText(IDC_FORMULA_NOTE);
}

TEST_F(PreviewTest, ReadoutShowsTheBytesInTheFormulasByteOrder) {
    CPreviewWindow& preview = OpenPreview();
    Type(IDC_EXPRESSION, "-(0, %x)");
    WaitForPreview();
    preview.ShowReadoutAt(2);
    EXPECT_EQ(preview.GetReadoutText(), "X = 2    Formula_1: -2 computed, -2 written (FE FF)");
    Focus(IDC_COMMENTS);  // commits the text
    SetUpSettings(dlg, [&](CProjectSettings& settings) { settings.m_nFormat = kFormatRaw; });
    ShowProject(dlg);
    Click(IDC_ORDER_LITTLE);  // code 0: the most significant byte first
    WaitForPreview();
    preview.ShowReadoutAt(2);
    EXPECT_EQ(preview.GetReadoutText(), "X = 2    Formula_1: -2 computed, -2 written (FF FE)");
}

// The readout stays at its X and shows what the newest evaluation and the
// chosen view give there.
TEST_F(PreviewTest, TheReadoutFollowsTheEditsAndTheView) {
    CPreviewWindow& preview = OpenPreview();
    Type(IDC_EXPRESSION, "%x");
    WaitForPreview();
    preview.ShowReadoutAt(5);
    EXPECT_EQ(preview.GetReadoutText(), "X = 5    Formula_1: 5 computed, 5 written (05 00)");
    Type(IDC_EXPRESSION, "-(0, %x)");
    WaitForPreview();
    EXPECT_EQ(preview.GetReadoutText(), "X = 5    Formula_1: -5 computed, -5 written (FB FF)");
    ClickWidget(preview.GetUnsignedBox());
    WaitForPreview();
    EXPECT_EQ(preview.GetReadoutText(),
              "X = 5    Formula_1: -5 computed, 65531 written (FB FF), does not fit");
    Type(IDC_RANGE_STEP, "0");
    WaitForPreview();
    EXPECT_EQ(preview.GetReadoutText(), CPreviewWindow::kReadoutHint);
}

// With the plot focused, the keys step the readout through the X of the
// range, in the order of the run (a negative step included), and stop at its
// ends; the line that marks the X on the plot goes with it.
TEST_F(PreviewTest, TheReadoutMovesWithTheKeysWhileThePlotHasTheFocus) {
    struct CStep {
        Qt::Key key;
        int x;
    };
    struct CCase {
        const char* pszStep;
        std::vector<CStep> steps;
    };
    // 0 to 256 in steps of 1 (256 X), then 100 down to 0 in steps of -4
    // (25 X).
    const CCase cases[] = {
        {"1",
         {{Qt::Key_Right, 0},
          {Qt::Key_Right, 1},
          {Qt::Key_Right, 2},
          {Qt::Key_Left, 1},
          {Qt::Key_PageDown, 26},
          {Qt::Key_End, 255},
          {Qt::Key_Right, 255},
          {Qt::Key_PageUp, 230},
          {Qt::Key_Home, 0},
          {Qt::Key_Left, 0}}},
        {"-4", {{Qt::Key_Right, 96}, {Qt::Key_End, 4}, {Qt::Key_Left, 8}, {Qt::Key_Home, 100}}},
    };
    CPreviewWindow& preview = OpenPreview();
    Type(IDC_EXPRESSION, "%x");
    WaitForPreview();
    preview.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
    QWidget* pPlot = preview.GetChartView();
    EXPECT_TRUE(pPlot->focusPolicy() & Qt::TabFocus);
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string("step ") + c.pszStep);
        if (std::string(c.pszStep) == "-4") {
            dlg.activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &dlg; }));
            Type(IDC_RANGE_START, "100");
            Type(IDC_RANGE_END, "0");
            Type(IDC_RANGE_STEP, "-4");
            Focus(IDC_EXPRESSION);
            WaitForPreview();
            preview.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
            // Where the mouse last pointed: X = 100, the first.
            preview.ShowReadoutAt(100);
        }
        pPlot->setFocus(Qt::TabFocusReason);
        for (const CStep& step : c.steps) {
            QTest::keyClick(pPlot, step.key);
            const std::string strX = "X = " + std::to_string(step.x) + "    ";
            EXPECT_TRUE(preview.GetReadoutText().starts_with(strX))
                << QKeySequence(step.key).toString().toStdString() << ": "
                << preview.GetReadoutText();
        }
    }
}

TEST_F(PreviewTest, ErrorsGoToTheStatusLineNeverIntoABox) {
    CPreviewWindow& preview = OpenPreview();
    Type(IDC_EXPRESSION, "/(1, -(%x, 3))");
    WaitForPreview();
    EXPECT_EQ(preview.GetStatusText(),
              "Calculation error...  An error has occured during the calculation of a formula. "
              "Details...  ------  Formula:  'Formula_1'  ------  Divide by zero error!  /(1, "
              "-(%x, 3))  X = 3.000000");
    ASSERT_EQ(Curves().size(), 1u);
    EXPECT_EQ(Curves()[0]->count(), 3) << "the plot up to the failing X";

    Type(IDC_EXPRESSION, "%x");
    Type(IDC_RANGE_STEP, "0");
    WaitForPreview();
    EXPECT_EQ(preview.GetStatusText(),
              "Range Error...  Check the X range, you cannot have a step size of zero!");
    EXPECT_TRUE(Curves().empty());

    Type(IDC_RANGE_STEP, "1");
    Click(IDC_INCLUDE);
    WaitForPreview();
    EXPECT_EQ(preview.GetStatusText(),
              "Inclusion Error...  There are no formulae included for output! I can't generate "
              "anything!");
    EXPECT_TRUE(Curves().empty());
    EXPECT_TRUE(fakes.messageBox.shown.empty());
}

// Frames cannot take a formula name that starts with a digit: Generate stops
// at the first X. The preview, which writes nothing, tells the same as soon
// as the format is chosen, and stops telling it when another is.
TEST_F(PreviewTest, TheStatusLineTellsWhatGenerateReportsInTheChosenFormat) {
    CTempDir dir;
    SetUpSettingText(dlg, IDC_OUTPUT_FILE, dir.Path("frame.pov"));
    Formula(0).m_strName = "1st";
    CPreviewWindow& preview = OpenPreview();
    EXPECT_EQ(preview.GetStatusText(), "256 values of X, from 0 to 255 in steps of 1");

    SetUpSettings(dlg, [&](CProjectSettings& settings) { settings.m_nFormat = kFormatPov; });
    WaitForPreview();
    const std::string strReport =
        "Calculation error...  An error has occured during the calculation of a formula. "
        "Details...  ------  Formula:  '1st'  ------  Cannot save a formula name starting with a "
        "number to a POV file!  X = 0.000000";
    EXPECT_EQ(preview.GetStatusText(), strReport);
    EXPECT_TRUE(Curves().empty() || Curves()[0]->count() == 0);
    EXPECT_TRUE(DirectoryEntries(dir.Path()).empty()) << "the preview writes no frame";
    // What Generate itself reports for the same project and settings.
    CProject copy = CopyProject(dlg.GetProject());
    const std::optional<CNotice> generated =
        CGenerationRun(copy, dlg.SettingsAsShown(), nullptr).Run();
    ASSERT_TRUE(generated.has_value());
    EXPECT_EQ(generated->strCaption, "Calculation error...");
    EXPECT_EQ(generated->strText,
              "An error has occured during the calculation of a formula. Details...\n\n------  "
              "Formula:  '1st'  ------\nCannot save a formula name starting with a number to a "
              "POV file!\n\nX = 0.000000");

    SetUpSettings(dlg, [&](CProjectSettings& settings) { settings.m_nFormat = kFormatRaw; });
    WaitForPreview();
    EXPECT_EQ(preview.GetStatusText(), "256 values of X, from 0 to 255 in steps of 1");
    EXPECT_TRUE(fakes.messageBox.shown.empty());
}

TEST_F(PreviewTest, PreviewingWritesNothingAndReadsInputFilesAsTheRunDoes) {
    CTempDir dir;
    WriteBytes(dir.Path("in.bin"), std::string("\x01\x02\x03\x04", 4));
    SetUpSettingText(dlg, IDC_OUTPUT_FILE, dir.Path("out.raw"));
    SetUpSettings(dlg, [&](CProjectSettings& settings) { settings.m_nFormat = kFormatRaw; });
    Click(IDC_TYPE_FILENAME);
    Click(IDC_SIZE_BYTE);
    Type(IDC_EXPRESSION, dir.Path("in.bin"));
    Focus(IDC_COMMENTS);
    const auto before = ReadTree(dir.Path());
    const double dValueBefore = Formula(0).m_dValue;

    CPreviewWindow& preview = OpenPreview();
    ASSERT_EQ(Curves().size(), 1u);
    EXPECT_EQ(Curves()[0]->at(0), QPointF(0, 1));
    EXPECT_EQ(Curves()[0]->at(3), QPointF(3, 4));
    EXPECT_EQ(Curves()[0]->at(4), QPointF(4, 0));  // past the end of the file
    EXPECT_EQ(ReadTree(dir.Path()), before);
    EXPECT_EQ(Formula(0).m_dValue, dValueBefore);
    EXPECT_EQ(Formula(0).m_nInputFile, 0);

    Type(IDC_EXPRESSION, dir.Path("missing.bin"));
    WaitForPreview();
    EXPECT_EQ(preview.GetStatusText(),
              "File Error...  Cannot open input file for formula 1:  " + dir.Path("missing.bin"));
    EXPECT_TRUE(Curves().empty() || Curves()[0]->count() == 0);
    EXPECT_EQ(ReadTree(dir.Path()), before);
    EXPECT_TRUE(fakes.messageBox.shown.empty());
}

TEST_F(PreviewTest, ASecondPressRaisesTheSameWindowWhichRemembersItsGeometry) {
    CPreviewWindow& preview = OpenPreview();
    Click(IDC_PREVIEW);
    EXPECT_EQ(dlg.GetPreviewWindow(), &preview);
    preview.resize(1000, 640);
    preview.close();
    EXPECT_FALSE(preview.isVisible());
    const auto it = fakes.profile.values.find({"Preview", "Geometry"});
    ASSERT_NE(it, fakes.profile.values.end());

    // A new window reads it back.
    CPreviewWindow again(
        fakes.profile, fakes.fileDialogs, dlg.GetDocument(),
        [this] { return dlg.MakePreviewRequest(); }, nullptr);
    EXPECT_EQ(again.size(), QSize(1000, 640));
}

TEST_F(PreviewTest, ExcludedFormulaeAreShownOnlyWhenAskedFor) {
    ClickNewTab();
    Type(IDC_EXPRESSION, "%x");
    Click(IDC_INCLUDE);  // formula 2 is not included
    CPreviewWindow& preview = OpenPreview();
    ASSERT_EQ(Curves().size(), 1u);
    EXPECT_EQ(Curves()[0]->name(), "Formula_1");
    preview.ShowExcluded(Formula(1).m_nId, true);
    ASSERT_EQ(Curves().size(), 2u);
    EXPECT_EQ(Curves()[1]->name(), "Formula_2");
    EXPECT_EQ(Curves()[1]->at(5), QPointF(5, 5));
    EXPECT_EQ(preview.BuildValuesTable().substr(0, 34),
              "X\tFormula_1\tFormula_2\n0\t0\t0\n1\t0\t1\n");
}

// Space on the box of a formula not included shows it and leaves the focus
// on that formula's box, and again hides it.
TEST_F(PreviewTest, TheBoxOfAnExcludedFormulaWorksFromTheKeyboard) {
    ClickNewTab();
    Click(IDC_INCLUDE);  // formula 2 is not included
    CPreviewWindow& preview = OpenPreview();
    const auto box = [&preview] {
        for (QCheckBox* pBox : preview.findChildren<QCheckBox*>()) {
            if (pBox->text() == QStringLiteral("Formula_2 (not included)")) {
                return pBox;
            }
        }
        return static_cast<QCheckBox*>(nullptr);
    };
    ASSERT_NE(box(), nullptr);
    box()->setFocus(Qt::TabFocusReason);
    // The window's own focus, whichever window the platform made active.
    for (const bool bShown : {true, false}) {
        SCOPED_TRACE(bShown ? "shown" : "hidden");
        ASSERT_EQ(preview.focusWidget(), box());
        QTest::keyClick(box(), Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Curves().size() == (bShown ? 2u : 1u); }));
        ASSERT_NE(box(), nullptr);
        EXPECT_EQ(box()->isChecked(), bShown);
        EXPECT_EQ(preview.focusWidget(), box());
    }
}

TEST_F(PreviewTest, CopyValuesIsTheTableOfTheChosenView) {
    CPreviewWindow& preview = OpenPreview();
    Type(IDC_EXPRESSION, "*(%x, 127.5)");
    Type(IDC_RANGE_END, "3");
    WaitForPreview();
    EXPECT_EQ(preview.BuildValuesTable(), "X\tFormula_1\n0\t0\n1\t127.5\n2\t255\n");
    preview.SetView(EPreviewView::Written);
    EXPECT_EQ(preview.BuildValuesTable(), "X\tFormula_1\n0\t0\n1\t127\n2\t255\n");
    Click(IDC_SIZE_BYTE);
    WaitForPreview();
    EXPECT_EQ(preview.BuildValuesTable(), "X\tFormula_1\n0\t0\n1\t127\n2\t-1\n");
    preview.OnCopyValues();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), preview.BuildValuesTable());
}

TEST_F(PreviewTest, ExportsThePictureAndTheFormatOfTheList) {
    CTempDir dir;
    CPreviewWindow& preview = OpenPreview();
    Type(IDC_EXPRESSION, "%x");
    WaitForPreview();

    fakes.fileDialogs.answers = {dir.Path("plot.png"), dir.Path("plot.svg")};
    preview.OnSaveImage();
    EXPECT_FALSE(QImage(QString::fromStdString(dir.Path("plot.png"))).isNull());
    preview.OnSaveImage();
    EXPECT_EQ(ReadBytes(dir.Path("plot.svg")).rfind("<?xml", 0), 0u);

    // The C header is the export the list starts with.
    fakes.fileDialogs.answers = {dir.Path("table.h")};
    preview.OnExport();
    EXPECT_EQ(preview.GetStatusText(), "Wrote the C Header to " + dir.Path("table.h"));
    const std::string header = ReadBytes(dir.Path("table.h"));
    EXPECT_NE(header.find("static const int16_t Formula_1[256] = {\n"), std::string::npos);
    EXPECT_NE(header.find("from the project open in the window\n"), std::string::npos);

    // A name that is no C name is refused in the status line, not in a box.
    Formula(0).m_strName = "1st";
    Type(IDC_EXPRESSION, "+(%x, 1)");
    WaitForPreview();
    fakes.fileDialogs.answers = {dir.Path("refused.h")};
    preview.OnExport();
    EXPECT_EQ(preview.GetStatusText().rfind("C Header Error...  The formula name '1st'", 0), 0u)
        << preview.GetStatusText();
    EXPECT_FALSE(fs::exists(dir.Path("refused.h")));
    EXPECT_TRUE(fakes.messageBox.shown.empty());

    // Another format of the list: the values of the preview, as serivox-gen
    // writes them.
    preview.SelectExportFormat(preview.FindExportFormat("csv"));
    fakes.fileDialogs.answers = {dir.Path("table.csv")};
    preview.OnExport();
    EXPECT_EQ(preview.GetStatusText(),
              "Wrote the Comma-Separated Values to " + dir.Path("table.csv"));
    const std::string csv = ReadBytes(dir.Path("table.csv"));
    EXPECT_EQ(csv.rfind("x,1st\n0,1\n1,2\n", 0), 0u) << csv;
    // Values beyond a signed word: the line says so, as a run does.
    Type(IDC_EXPRESSION, "*(%x, 200)");
    WaitForPreview();
    fakes.fileDialogs.answers = {dir.Path("wide.csv")};
    preview.OnExport();
    EXPECT_EQ(preview.GetStatusText(),
              "Wrote the Comma-Separated Values to " + dir.Path("wide.csv") +
                  "; 92 do not fit a signed word (first at X = 164); they all fit unsigned: set "
                  "Unsigned");
    EXPECT_EQ(fakes.fileDialogs.calls.back().request.strFilter,
              "Comma-Separated Values Files (*.csv)|*.csv|All Files (*.*)|*.*|");
}

// Two byte tables, one of which leaves the byte: the picture of the README.
TEST_F(PreviewTest, ScreenshotOfThePreview) {
    Click(IDC_SIZE_BYTE);
    ClickNewTab();
    Click(IDC_SIZE_BYTE);
    Type(IDC_EXPRESSION, "*(150, cos(*(%x, /(%pi, 64))))");
    Focus(IDC_COMMENTS);
    ClickTab(0);
    CPreviewWindow& preview = OpenPreview();
    Type(IDC_EXPRESSION, "*(127, sin(*(%x, /(%pi, 128))))");
    WaitForPreview();
    preview.resize(900, 560);
    preview.ShowReadoutAt(12);
    const std::string strPath = SaveScreenshot(preview, "preview");
    ASSERT_FALSE(strPath.empty());
    EXPECT_FALSE(QImage(QString::fromStdString(strPath)).isNull());
}

// The plot of many values is drawn from the summary's buckets: where the
// columns fall on bucket edges it is exactly the envelope of the values, in
// both views, and the fit is that of the values to each formula's own rule.
TEST(PreviewPlot, TheSummaryGivesTheEnvelopeAndTheFitOfTheValues) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    for (const std::size_t nCount : {std::size_t{1000}, 4 * CPreviewSummary::kBuckets}) {
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "wave", "", kDataSizeByte);
        AddExpression(project, "ramp", "", kDataSizeWord);
        AddExpression(project, "odd", "", 7);  // a code that names no size
        // The ramp is an unsigned 12-bit word, rounded to nearest and clamped.
        CFormula& ramp = *project.m_formulas[1];
        ramp.m_bSigned = false;
        ramp.m_nBits = 12;
        ramp.m_eRounding = ERounding::Nearest;
        ramp.m_eOverflow = EOverflow::Saturate;
        CValueSeries series;
        series.nStart = 5;
        series.nStep = -3;
        series.columns.resize(3);
        for (std::size_t i = 0; i < nCount; ++i) {
            const double wave = 200 * std::sin(static_cast<double>(i) / 900);
            series.columns[0].push_back(i % 5000 == 17 ? kNaN : i % 7000 == 3 ? kInf : wave);
            series.columns[1].push_back(static_cast<double>(i) * 3 - 300.5);
            series.columns[2].push_back(static_cast<double>(i % 300));
        }
        const CPreviewSummary summary = SummariseValues(project, series);
        EXPECT_EQ(summary.HasBuckets(), nCount > 2 * CPreviewSummary::kBuckets);
        // The ramp's first value, -300.5, rounds to -301 and is clamped to 0;
        // its last rounds away from zero (2696.5 to 2697) or is clamped to
        // the 12 bits' 4095.
        const CFitTally& rampFit = summary.formulae[1].fit;
        EXPECT_EQ(rampFit.GetWrittenMin(), 0);
        EXPECT_EQ(rampFit.GetWrittenMax(), nCount == 1000 ? 2697 : 4095);
        for (std::size_t f = 0; f < 3; ++f) {
            const CFormula& formula = *project.m_formulas[f];
            const std::string strCase = std::to_string(nCount) + " values, " + formula.m_strName;
            const CSizeView rule = CValueRule{}.ViewOf(formula);
            CFitTally tally(rule);
            for (std::size_t i = 0; i < nCount; ++i) {
                tally.Add(series.XAt(i), series.columns[f][i]);
            }
            EXPECT_EQ(DescribeFit("f", summary.formulae[f].fit), DescribeFit("f", tally))
                << strCase;
            EXPECT_EQ(DescribeAccuracy(summary.formulae[f].fit.GetAccuracy()),
                      DescribeAccuracy(tally.GetAccuracy()))
                << strCase;
            for (const EPreviewView view : {EPreviewView::Computed, EPreviewView::Written}) {
                for (const int nWidth : {256, 1024}) {
                    const CPlotPoints fast =
                        BuildPlotPoints(series, f, rule, view, nWidth, &summary);
                    const CPlotPoints plain = BuildPlotPoints(series, f, rule, view, nWidth);
                    EXPECT_EQ(fast.bEnvelope, plain.bEnvelope) << strCase;
                    EXPECT_EQ(fast.line, plain.line) << strCase << " width " << nWidth;
                    EXPECT_EQ(fast.misfits, plain.misfits) << strCase << " width " << nWidth;
                }
            }
        }
    }
}

// An evaluator and the serials of the results it delivers.
class PreviewEvaluatorTest : public ::testing::Test {
protected:
    PreviewEvaluatorTest() {
        QObject::connect(&evaluator, &CPreviewEvaluator::Finished,
                         [this](std::shared_ptr<const CPreviewResult> pResult) {
                             delivered.push_back(pResult->nSerial);
                         });
    }

    std::vector<std::uint64_t> delivered;
    CPreviewEvaluator evaluator;  // ends its runs before the list goes
};

// An older evaluation still running when a newer request comes is cancelled,
// and only the newest result arrives.
TEST_F(PreviewEvaluatorTest, ANewerRequestCancelsTheOlderOne) {
    bool bRunning = false;
    QObject::connect(&evaluator, &CPreviewEvaluator::Progress, [&bRunning] { bRunning = true; });
    CProjectSettings slow;
    slow.m_strRangeEnd = "30000000";
    evaluator.Evaluate({CProject(), slow});
    ASSERT_TRUE(QTest::qWaitFor([&bRunning] { return bRunning; }, 20000));
    CProjectSettings quick;
    const std::uint64_t nNewest = evaluator.Evaluate({CProject(), quick});
    ASSERT_TRUE(QTest::qWaitFor([this] { return !delivered.empty(); }, 20000));
    QTest::qWait(50);
    EXPECT_EQ(delivered, std::vector<std::uint64_t>{nNewest});
    // The cancelled run stops soon, however loaded the machine is.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !evaluator.IsBusy(); }, 20000));
    EXPECT_EQ(evaluator.GetCancelledCount(), 1);
}

// Requests one after the other, as the pauses in typing make them: each is
// done by threads that earlier requests started.
TEST_F(PreviewEvaluatorTest, LaterRequestsReuseTheThreadsOfEarlierOnes) {
    CProjectSettings settings;
    settings.m_strRangeEnd = "200000";  // chunks for several workers
    const auto evaluate = [&](const char* pszExpression) {
        CProject project;
        project.m_formulas.front()->m_strExpression = pszExpression;
        const std::uint64_t nSerial = evaluator.Evaluate({std::move(project), settings});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !delivered.empty() && delivered.back() == nSerial; }, 20000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !evaluator.IsBusy(); }, 20000));
    };
    evaluate("%x");
    const std::size_t nThreads = evaluator.CountThreads();
    EXPECT_GE(nThreads, 1u);
    for (const char* pszExpression : {"+(%x, 1)", "+(%x, 2)", "+(%x, 3)", "*(%x, 2)", "sin(%x)"}) {
        evaluate(pszExpression);
    }
    // A thread is made only when a job finds none free, so how many there
    // are depends on when each one came free; but however many requests
    // came one after the other, there are never more than one request and
    // the workers of its run need at once, not threads for every request.
    EXPECT_LE(evaluator.CountThreads(), std::max<std::size_t>(nThreads, 1 + AvailableProcessors()));
}

// Runs that are held where they do not look at their cancel flag, as a slow
// X, a long parse or a slow file would hold them: a stand-in for the core's
// run that waits, whatever the flag says, until the test lets it go. A
// project whose first formula is named "held" is held; any other runs.
class CHeldRuns {
public:
    CPreviewEvaluator::CCollect Collector() {
        return [this](CProject& project, const CProjectSettings& settings,
                      const CCollectOptions& options) {
            if (project.GetFormula(0)->m_strName == "held") {
                std::unique_lock lock(m_mutex);
                ++m_nHeld;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_nReleased > 0; });
                --m_nReleased;
            }
            return CollectValues(project, settings, options);
        };
    }
    int GetHeldCount() {
        const std::lock_guard lock(m_mutex);
        return m_nHeld;
    }
    // Lets one held run go on, to find its cancel flag set.
    void ReleaseOne() {
        const std::lock_guard lock(m_mutex);
        ++m_nReleased;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_nHeld = 0;
    int m_nReleased = 0;
};

class PreviewHeldRunTest : public testing::Test {
protected:
    PreviewHeldRunTest() {
        QObject::connect(&evaluator, &CPreviewEvaluator::Finished,
                         [this](std::shared_ptr<const CPreviewResult> pResult) {
                             delivered.push_back(pResult->nSerial);
                         });
    }
    ~PreviewHeldRunTest() override {
        for (int i = 0; i < held.GetHeldCount(); ++i) {
            held.ReleaseOne();  // so that the evaluator's runs can stop
        }
    }

    std::uint64_t StartHeldRun() {
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "held", "%x");
        const int nBefore = held.GetHeldCount();
        const std::uint64_t nSerial = evaluator.Evaluate({std::move(project), CProjectSettings()});
        EXPECT_TRUE(QTest::qWaitFor([&] { return held.GetHeldCount() > nBefore; }, 20000));
        return nSerial;
    }
    std::uint64_t StartQuickRun() {
        CProject quick = CProject::MakeEmpty();
        AddExpression(quick, "quick", "*(%x, 2)");
        return evaluator.Evaluate({std::move(quick), CProjectSettings()});
    }

    CHeldRuns held;
    std::vector<std::uint64_t> delivered;
    CPreviewEvaluator evaluator{nullptr, held.Collector()};  // ends its runs before held goes
};

TEST_F(PreviewHeldRunTest, ANewerRequestDoesNotWaitForARunThatCannotStopYet) {
    StartHeldRun();
    const std::uint64_t nNewest = StartQuickRun();
    const bool bDelivered = QTest::qWaitFor([&] { return !delivered.empty(); }, 20000);
    held.ReleaseOne();
    ASSERT_TRUE(bDelivered) << "the newer request waited for the held run";
    EXPECT_EQ(delivered, std::vector<std::uint64_t>{nNewest});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !evaluator.IsBusy(); }, 20000));
    EXPECT_EQ(evaluator.GetCancelledCount(), 1);
    QTest::qWait(20);
    EXPECT_EQ(delivered, std::vector<std::uint64_t>{nNewest});
}

// Held runs are few: with as many alive as allowed, the newest request waits
// until one of them stops, and then runs.
TEST_F(PreviewHeldRunTest, ARequestBeyondTheRunsAllowedWaitsForOneToStop) {
    for (std::size_t i = 0; i < CPreviewEvaluator::kMaxRuns; ++i) {
        StartHeldRun();
    }
    const std::uint64_t nNewest = StartQuickRun();
    QTest::qWait(200);
    EXPECT_TRUE(delivered.empty()) << "more runs alive than allowed";
    held.ReleaseOne();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !delivered.empty(); }, 20000));
    for (std::size_t i = 1; i < CPreviewEvaluator::kMaxRuns; ++i) {
        held.ReleaseOne();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !evaluator.IsBusy(); }, 20000));
    EXPECT_EQ(delivered, std::vector<std::uint64_t>{nNewest});
    EXPECT_EQ(evaluator.GetCancelledCount(), static_cast<int>(CPreviewEvaluator::kMaxRuns));
}

}  // namespace
