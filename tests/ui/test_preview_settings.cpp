// The Preview and the formulae's own settings: its Unsigned and Saturate
// boxes are the current formula's stored signedness and overflow, its plot,
// fit line and readout follow each formula's width and rounding, and its
// accuracy line gives the current formula's figures.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QScatterSeries>
#include <functional>

#include "model/integer_settings.h"
#include "preview_fixture.h"

namespace {

class PreviewSettingsTest : public PreviewTest {
protected:
    const QUndoStack& History() { return dlg.GetDocument().GetUndoStack(); }
};

}  // namespace

// Each box changes the current formula's stored setting as one command,
// which the formula panel's row shows; undo and redo put it back and forth,
// and the box follows them, the row and the formula chosen, pushing nothing.
TEST_F(PreviewSettingsTest, TheBoxesAreTheCurrentFormulasStoredSettings) {
    CPreviewWindow& preview = OpenPreview();
    struct CBox {
        const char* pszName;
        QCheckBox* pBox;
        int nRowList;  // the row's list of the same setting
        std::function<bool(const CFormula&)> holds;
    };
    const CBox boxes[] = {
        {"Unsigned", preview.GetUnsignedBox(), IDC_INT_SIGNED,
         [](const CFormula& f) { return !f.m_bSigned; }},
        {"Saturate", preview.GetSaturateBox(), IDC_INT_OVERFLOW,
         [](const CFormula& f) { return f.m_eOverflow == EOverflow::Saturate; }},
    };
    for (const CBox& box : boxes) {
        SCOPED_TRACE(box.pszName);
        ASSERT_TRUE(box.pBox->isEnabled());
        ASSERT_FALSE(box.pBox->isChecked());
        const int nCommands = History().count();

        ClickWidget(box.pBox);
        EXPECT_TRUE(box.holds(Formula(0)));
        EXPECT_TRUE(box.pBox->isChecked());
        EXPECT_EQ(History().count(), nCommands + 1);
        EXPECT_EQ(dlg.GetDropDownList(box.nRowList)->GetCurSel(), 1);

        dlg.OnUndo();
        EXPECT_FALSE(box.holds(Formula(0)));
        EXPECT_FALSE(box.pBox->isChecked());
        EXPECT_EQ(dlg.GetDropDownList(box.nRowList)->GetCurSel(), 0);
        dlg.OnRedo();
        EXPECT_TRUE(box.holds(Formula(0)));
        EXPECT_TRUE(box.pBox->isChecked());
        // Following the history pushed nothing: the redo was still there.
        EXPECT_EQ(History().count(), nCommands + 1);

        // The row's change of the same setting shows in the box.
        Choose(box.nRowList, 0);
        EXPECT_FALSE(box.holds(Formula(0)));
        EXPECT_FALSE(box.pBox->isChecked());
        EXPECT_EQ(History().count(), nCommands + 2);
    }

    // A second formula, unsigned and saturating; the boxes show the formula
    // chosen.
    ClickNewTab();
    ASSERT_EQ(dlg.GetDocument().GetCurrentIndex(), 1);
    EXPECT_FALSE(preview.GetUnsignedBox()->isChecked());
    ClickWidget(preview.GetUnsignedBox());
    ClickWidget(preview.GetSaturateBox());
    EXPECT_FALSE(Formula(1).m_bSigned);
    EXPECT_EQ(Formula(1).m_eOverflow, EOverflow::Saturate);
    ClickTab(0);
    EXPECT_FALSE(preview.GetUnsignedBox()->isChecked());
    EXPECT_FALSE(preview.GetSaturateBox()->isChecked());
    EXPECT_TRUE(Formula(0).m_bSigned) << "the first formula is left as it was";
    ClickTab(1);
    EXPECT_TRUE(preview.GetUnsignedBox()->isChecked());
    EXPECT_TRUE(preview.GetSaturateBox()->isChecked());
    EXPECT_NE(preview.GetUnsignedBox()->toolTip().indexOf(QStringLiteral("Formula_2")), -1);

    // What is being typed in the main window is committed before a box
    // changes the formula, as a click there commits it; Undo then takes back
    // the box's change, not the typing.
    Type(IDC_EXPRESSION, "%x");
    ClickWidget(preview.GetSaturateBox());
    EXPECT_EQ(Formula(1).m_strExpression, "%x");
    EXPECT_EQ(Formula(1).m_eOverflow, EOverflow::Wrap);
    dlg.OnUndo();
    EXPECT_EQ(Formula(1).m_eOverflow, EOverflow::Saturate);
    EXPECT_EQ(Formula(1).m_strExpression, "%x");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_EXPRESSION), "%x");
}

// An unsigned 12-bit word rounded to nearest: the As written view, the fit
// line, the marks and the readout are by that rule. X times 20.25 passes
// 4095.5 after X = 202: 53 of the 256 values do not fit, and the first,
// 4110.75, rounds to 4111 and wraps to its low 12 bits, 15.
TEST_F(PreviewSettingsTest, ThePlotFollowsTheFormulasWidthAndRounding) {
    CPreviewWindow& preview = OpenPreview();
    Type(IDC_EXPRESSION, "*(%x, 20.25)");
    Focus(IDC_COMMENTS);
    ClickWidget(preview.GetUnsignedBox());
    TypeBits("12");
    Choose(IDC_INT_ROUNDING, 1);  // to nearest
    ASSERT_EQ(Formula(0).m_nBits, 12);
    ASSERT_EQ(Formula(0).m_eRounding, ERounding::Nearest);
    WaitForPreview();

    EXPECT_EQ(preview.GetFitText(),
              "Formula_1: 53 of 256 values do not fit an unsigned 12-bit word; first at X = 203");
    ASSERT_NE(Marks(), nullptr);
    EXPECT_EQ(Marks()->count(), 53);
    preview.SetView(EPreviewView::Written);
    ASSERT_EQ(Curves().size(), 1u);
    struct CPoint {
        int nX;
        double dWritten;
    };
    for (const CPoint point : {CPoint{3, 61},         // 60.75, rounded up
                               CPoint{202, 4091},     // 4090.5, away from zero
                               CPoint{203, 15},       // 4111 in 12 bits
                               CPoint{255, 1068}}) {  // 5163.75: 5164 - 4096
        EXPECT_EQ(Curves()[0]->at(point.nX), QPointF(point.nX, point.dWritten)) << point.nX;
    }
    preview.ShowReadoutAt(203);
    EXPECT_EQ(preview.GetReadoutText(),
              "X = 203    Formula_1: 4110.75 computed, 15 written (0F 00), does not fit");

    // Saturated, the values beyond the width stay at its limit.
    ClickWidget(preview.GetSaturateBox());
    WaitForPreview();
    EXPECT_EQ(Curves()[0]->at(255), QPointF(255, 4095));
    EXPECT_EQ(preview.GetReadoutText(),
              "X = 203    Formula_1: 4110.75 computed, 4095 written (FF 0F), does not fit");
    EXPECT_NE(preview.BuildValuesTable().find("\n202\t4091\n203\t4095\n"), std::string::npos);
}

// The accuracy line gives the current formula's largest and RMS error in
// LSB and whether the written table keeps the computed one's order.
// X times 0.3 over X = 0 to 4 is 0, 0.3, 0.6, 0.9, 1.2: truncated to
// 0, 0, 0, 0, 1 (errors up to 0.9, RMS sqrt(1.3 / 5)), rounded to
// 0, 0, 1, 1, 1 (up to 0.4, RMS sqrt(0.3 / 5)). X times 100 in a signed byte
// wraps 200 to -56, 300 to 44 and 400 to -112: out of order at X = 2, errors
// 256, 256 and 512 (RMS sqrt(393216 / 5)).
TEST_F(PreviewSettingsTest, TheAccuracyLineIsTheCurrentFormulasFigures) {
    CPreviewWindow& preview = OpenPreview();
    Type(IDC_RANGE_END, "5");
    Type(IDC_EXPRESSION, "*(%x, 0.3)");
    Focus(IDC_COMMENTS);
    WaitForPreview();
    EXPECT_TRUE(preview.GetAccuracyLine()->isVisible());
    EXPECT_EQ(preview.GetAccuracyText(),
              "Formula_1: largest error 0.900 LSB at X = 3, RMS 0.510 LSB, in order");
    Choose(IDC_INT_ROUNDING, 1);  // to nearest
    WaitForPreview();
    EXPECT_EQ(preview.GetAccuracyText(),
              "Formula_1: largest error 0.400 LSB at X = 2, RMS 0.245 LSB, in order");
    EXPECT_NE(preview.GetChartView()->accessibleDescription().indexOf(
                  QStringLiteral("largest error 0.400 LSB")),
              -1);

    ClickNewTab();
    Click(IDC_SIZE_BYTE);
    Type(IDC_EXPRESSION, "*(%x, 100)");
    Focus(IDC_COMMENTS);
    WaitForPreview();
    EXPECT_EQ(preview.GetAccuracyText(),
              "Formula_2: largest error 512.000 LSB at X = 4, RMS 280.434 LSB, out of order at "
              "X = 2");
    ClickTab(0);
    WaitForPreview();
    EXPECT_EQ(preview.GetAccuracyText(),
              "Formula_1: largest error 0.400 LSB at X = 2, RMS 0.245 LSB, in order");

    // A formula the plot does not show has no line.
    Click(IDC_INCLUDE);
    ASSERT_FALSE(Formula(0).m_bIncluded);
    WaitForPreview();
    EXPECT_EQ(preview.GetAccuracyText(), "");
    EXPECT_FALSE(preview.GetAccuracyLine()->isVisible());
}
