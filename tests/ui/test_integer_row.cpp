// The row of how a formula's values are written as integers: each list and
// the bits field change the current formula as one undoable step, the bits
// field refuses what no width is, and the row follows the formula shown.
#include <QComboBox>
#include <QLineEdit>
#include <functional>
#include <memory>

#include "main_window_fixture.h"
#include "model/integer_settings.h"
#include "model/project_copy.h"

namespace {

class IntegerRowTest : public MainWindowTest {
protected:
    int Shown(int nId) { return dlg.GetDropDownList(nId)->GetCurSel(); }
};

}  // namespace

TEST_F(IntegerRowTest, EachSettingIsOneChangeThatUndoAndRedoRestore) {
    ASSERT_EQ(Formula(0).m_nDataSize, kDataSizeWord);
    const std::unique_ptr<CFormula> pBefore = CopyFormula(Formula(0));
    EXPECT_EQ(dlg.GetDlgItemText(IDC_INT_BITS), "all");
    EXPECT_EQ(Shown(IDC_INT_SIGNED), 0);

    struct CStep {
        const char* pszWhat;
        std::function<void()> change;
        std::function<bool(const CFormula&)> holds;
    };
    const CStep steps[] = {
        {"unsigned", [&] { Choose(IDC_INT_SIGNED, 1); },
         [](const CFormula& f) { return !f.m_bSigned; }},
        {"12 bits", [&] { TypeBits("12"); }, [](const CFormula& f) { return f.m_nBits == 12; }},
        {"saturate", [&] { Choose(IDC_INT_OVERFLOW, 1); },
         [](const CFormula& f) { return f.m_eOverflow == EOverflow::Saturate; }},
        {"down", [&] { Choose(IDC_INT_ROUNDING, 2); },
         [](const CFormula& f) { return f.m_eRounding == ERounding::Down; }},
    };
    for (const CStep& step : steps) {
        SCOPED_TRACE(step.pszWhat);
        const std::unique_ptr<CFormula> pPrevious = CopyFormula(Formula(0));
        step.change();
        EXPECT_TRUE(step.holds(Formula(0)));
        dlg.OnUndo();
        EXPECT_TRUE(HaveSameIntegerSettings(Formula(0), *pPrevious));
        EXPECT_FALSE(step.holds(Formula(0)));
        dlg.OnRedo();
        EXPECT_TRUE(step.holds(Formula(0)));
    }
    // The row shows what the formula holds.
    EXPECT_EQ(Shown(IDC_INT_SIGNED), 1);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_INT_BITS), "12");
    EXPECT_EQ(Shown(IDC_INT_OVERFLOW), 1);
    EXPECT_EQ(Shown(IDC_INT_ROUNDING), 2);
    // Four undos take the formula back to where it started, and the row.
    for (int n = 0; n < 4; ++n) {
        dlg.OnUndo();
    }
    EXPECT_TRUE(HaveSameIntegerSettings(Formula(0), *pBefore));
    EXPECT_EQ(Shown(IDC_INT_SIGNED), 0);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_INT_BITS), "all");
    EXPECT_EQ(Shown(IDC_INT_OVERFLOW), 0);
    EXPECT_EQ(Shown(IDC_INT_ROUNDING), 0);
}

TEST_F(IntegerRowTest, TheBitsFieldRefusesWhatNoWidthIsAndKeepsAllBitsAcrossSizes) {
    // A word: 1 to 16, "all" or nothing for every bit.
    const std::pair<const char*, std::int32_t> taken[] = {
        {"1", 1}, {"16", 16}, {" 7 ", 7}, {"all", kAllBits}, {"", kAllBits}};
    for (const auto& [pszText, nBits] : taken) {
        SCOPED_TRACE(pszText);
        TypeBits(pszText);
        EXPECT_EQ(Formula(0).m_nBits, nBits);
    }
    EXPECT_TRUE(fakes.beeper.beeps.empty());
    TypeBits("9");
    for (const char* pszText : {"0", "17", "-3", "x", "12b"}) {
        SCOPED_TRACE(pszText);
        const std::size_t nBeeps = fakes.beeper.beeps.size();
        TypeBits(pszText);
        EXPECT_EQ(Formula(0).m_nBits, 9);
        EXPECT_EQ(dlg.GetDlgItemText(IDC_INT_BITS), "9");
        EXPECT_EQ(fakes.beeper.beeps.size(), nBeeps + 1);
    }

    // Every bit stays every bit when the size changes; a width kept from a
    // larger size writes, and shows, the smaller size's bits.
    TypeBits("all");
    Click(IDC_SIZE_DWORD);
    EXPECT_EQ(Formula(0).m_nBits, kAllBits);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_INT_BITS), "all");
    TypeBits("24");
    Click(IDC_SIZE_BYTE);
    EXPECT_EQ(Formula(0).m_nBits, 24);
    EXPECT_EQ(WrittenBits(Formula(0)), 8);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_INT_BITS), "8");
    Click(IDC_SIZE_DWORD);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_INT_BITS), "24");
}

// The row is enabled for a formula while no run holds the panel; an input
// file's bytes are written as they are, so it has no row.
TEST_F(IntegerRowTest, TheRowIsForFormulaeAndALockedPanelDisablesIt) {
    // A locked text field stays enabled and only turns read-only, so that
    // the focus stays where it is.
    const auto expectEnabled = [this](bool bEnabled) {
        for (const int nId : {IDC_INT_LABEL, IDC_INT_SIGNED, IDC_INT_BITS_LABEL, IDC_INT_OVERFLOW,
                              IDC_INT_ROUNDING}) {
            EXPECT_EQ(dlg.IsDlgItemEnabled(nId), bEnabled) << nId;
        }
    };
    expectEnabled(true);
    EXPECT_TRUE(dlg.IsDlgItemEnabled(IDC_INT_BITS));
    dlg.GetFormulaPanel().SetLocked(true);
    expectEnabled(false);
    EXPECT_TRUE(dlg.GetEdit(IDC_INT_BITS)->isReadOnly());
    dlg.GetFormulaPanel().SetLocked(false);
    expectEnabled(true);
    EXPECT_FALSE(dlg.GetEdit(IDC_INT_BITS)->isReadOnly());
    Click(IDC_TYPE_FILENAME);
    expectEnabled(false);
    EXPECT_FALSE(dlg.IsDlgItemEnabled(IDC_INT_BITS));
    Click(IDC_TYPE_FORMULA);
    expectEnabled(true);
}

// The note under the formula field tells of the formula's own integers: a
// change of the signedness or the width alone checks the formula again.
TEST_F(IntegerRowTest, TheFormulaNoteFollowsTheSignednessAndTheWidth) {
    const auto note = [this] { return dlg.GetDlgItemText(IDC_FORMULA_NOTE); };
    const auto waitForNote = [&](const std::string& strNote) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return note() == strNote; }, 10000))
            << "the note reads: " << note();
    };
    Focus(IDC_EXPRESSION);
    dlg.SetDlgItemText(IDC_EXPRESSION, "*(%x, 8)");
    Focus(IDC_INT_BITS);
    ASSERT_EQ(Formula(0).m_strExpression, "*(%x, 8)");
    waitForNote("ok: values from 0 to 2040");
    const std::string strSigned11 =
        "\u26A0 values from 0 to 2040 (more than a signed 11-bit word holds; they all fit "
        "unsigned: set Unsigned)";
    TypeBits("11");
    waitForNote(strSigned11);
    Choose(IDC_INT_SIGNED, 1);
    waitForNote("ok: values from 0 to 2040");
    dlg.OnUndo();
    waitForNote(strSigned11);
}
