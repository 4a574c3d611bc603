// The marks of the formula field that point at the cause: the text after a
// complete call, and the '(' of a call whose ')' is missing beside the
// place where the ')' belongs.
#include "format/x_range.h"
#include "generate/formula_check.h"
#include "main_window_fixture.h"
#include "screenshot.h"
#include "ui/formula_field.h"
#include "ui/framework/qt_bytes.h"

namespace {

CFormulaNote NoteOf(const std::string& strText) {
    CProject project;
    project.m_formulas[0]->m_strExpression = strText;
    const CFormulaCheck check = CheckFormulae(project, CProjectSettings(), {}, nullptr);
    return DescribeFormulaCheck(check, project, 0);
}

}  // namespace

// Typed in the window: the note and the mark name the "1" after the call.
TEST_F(MainWindowTest, TextAfterACompleteCallIsWhatTheFieldMarks) {
    Type(IDC_EXPRESSION, "sin(%x)1");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return dlg.GetDlgItemText(IDC_FORMULA_NOTE) ==
                   "At column 8: Close bracket ')' missing: sin(%x)1";
        },
        10000))
        << dlg.GetDlgItemText(IDC_FORMULA_NOTE);
    EXPECT_EQ(dlg.GetFormulaField()->GetMarkedFailure(), std::pair(7, 1));
}

// The note's bracket is marked with its span, in characters of the field
// (an 'é' before them is two bytes of the formula and one character).
TEST(FormulaField, MarksTheBracketWithoutAPartnerBesideThePlaceOfTheMissingOne) {
    struct CCase {
        std::string strText;
        std::pair<int, int> failure;
        std::optional<std::pair<int, int>> bracket;
    };
    const CCase cases[] = {
        {"*(127, sin(*(%x, /(%pi, 128)))", {26, 1}, std::pair(18, 1)},
        // The place of the ')' after byte 12, character 11 ('2'), shown on
        // the character before it.
        {"+(1, sin(\xC3\xA9 2)", {11, 1}, std::pair(8, 1)},
        {"sin(%x)1", {7, 1}, std::nullopt},
    };
    QWidget window;
    auto* pEdit = new QLineEdit(&window);
    pEdit->setMinimumWidth(320);
    CFormulaField field(
        pEdit, [] { return std::vector<std::string>(); }, &window);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.strText);
        pEdit->setText(ShownText(c.strText));
        const CFormulaNote note = NoteOf(c.strText);
        field.MarkFailure(note.span, note.bracket);
        EXPECT_EQ(field.GetMarkedFailure(), c.failure);
        EXPECT_EQ(field.GetMarkedFailureBracket(), c.bracket);
    }
    // Large enough for the marks to be seen.
    QFont font = pEdit->font();
    font.setPointSize(20);
    pEdit->setFont(font);
    pEdit->resize(560, pEdit->sizeHint().height());
    window.resize(pEdit->size());
    pEdit->setText(ShownText(cases[0].strText));
    pEdit->setCursorPosition(0);
    const CFormulaNote note = NoteOf(cases[0].strText);
    field.MarkFailure(note.span, note.bracket);
    SaveScreenshot(window, "formula_marked_unclosed_bracket");
    // Editing the text takes both marks off.
    pEdit->setText(QStringLiteral("sin(1)"));
    EXPECT_FALSE(field.GetMarkedFailure());
    EXPECT_FALSE(field.GetMarkedFailureBracket());
}

// Typed in the window, the bracket without a partner is marked beside the
// place of the missing ')'.
TEST_F(MainWindowTest, TheWindowMarksTheBracketWithoutAPartner) {
    Type(IDC_EXPRESSION, "*(127, sin(*(%x, /(%pi, 128)))");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return dlg.GetFormulaField()->GetMarkedFailureBracket().has_value(); }, 10000))
        << dlg.GetDlgItemText(IDC_FORMULA_NOTE);
    EXPECT_EQ(dlg.GetFormulaField()->GetMarkedFailureBracket(), std::pair(18, 1));
    EXPECT_EQ(dlg.GetFormulaField()->GetMarkedFailure(), std::pair(26, 1));
}

// The note's look: plain for values that fit, a warning sign in place of
// "ok" and its own colour when they do not, red for a failure; the note's
// font is the window's.
TEST_F(MainWindowTest, TheNoteWarnsOfValuesBeyondTheDataSize) {
    struct CCase {
        std::string strText;
        ENoteLook look;
        std::string strNote;
    };
    const CCase cases[] = {
        {"+(%x, -128)", ENoteLook::Plain, "ok: values from -128 to 127"},
        {"+(%x, 0)", ENoteLook::Warning,
         "\u26A0 values from 0 to 255 (more than a signed byte holds; they all fit unsigned: set "
         "Unsigned)"},
        {"*(%x, 2)", ENoteLook::Warning, "\u26A0 values from 0 to 510 (more than a byte holds)"},
        {"sin(", ENoteLook::Failure, ""},
    };
    dlg.GetButton(IDC_SIZE_BYTE)->click();
    CStaticText* pNote = dlg.GetStatic(IDC_FORMULA_NOTE);
    EXPECT_EQ(pNote->font(), dlg.font());
    std::vector<QColor> colours;
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.strText);
        dlg.GetEdit(IDC_EXPRESSION)->selectAll();
        Type(IDC_EXPRESSION, c.strText);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return dlg.GetNoteLook() == c.look &&
                       (c.strNote.empty() ? !dlg.GetDlgItemText(IDC_FORMULA_NOTE).empty()
                                          : dlg.GetDlgItemText(IDC_FORMULA_NOTE) == c.strNote);
            },
            10000))
            << dlg.GetDlgItemText(IDC_FORMULA_NOTE);
        colours.push_back(pNote->palette().color(QPalette::WindowText));
    }
    EXPECT_NE(colours[1], colours[0]);
    EXPECT_EQ(colours[2], colours[1]);
    EXPECT_NE(colours[3], colours[2]);
    EXPECT_GT(colours[3].red() - colours[3].green(), 80);
}

// A range a run refuses is told in the note as it is typed, with the words
// of the run's box; a range it takes brings the formula's note back.
TEST_F(MainWindowTest, TheRangeFieldsTellARefusedRangeAsItIsTyped) {
    dlg.GetEdit(IDC_EXPRESSION)->selectAll();
    Type(IDC_EXPRESSION, "%x");
    dlg.GetEdit(IDC_RANGE_STEP)->selectAll();
    Type(IDC_RANGE_STEP, "0");
    CProjectSettings settings;
    settings.m_strRangeStep = "0";
    const std::string strError = DescribeRangeError(CXRange::Of(settings));
    ASSERT_FALSE(strError.empty());
    EXPECT_EQ(dlg.GetDlgItemText(IDC_FORMULA_NOTE), strError);
    EXPECT_EQ(dlg.GetNoteLook(), ENoteLook::RangeError);
    // The check that follows does not take the message away.
    QTest::qWait(3 * CPreviewWindow::kDebounceMs);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_FORMULA_NOTE), strError);
    dlg.GetEdit(IDC_RANGE_STEP)->selectAll();
    Type(IDC_RANGE_STEP, "1");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return dlg.GetDlgItemText(IDC_FORMULA_NOTE) == "ok: values from 0 to 255"; }, 10000))
        << dlg.GetDlgItemText(IDC_FORMULA_NOTE);
    EXPECT_EQ(dlg.GetNoteLook(), ENoteLook::Plain);
}
