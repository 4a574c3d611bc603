// The marks of the formula field that point at the cause: the text after a
// complete call, and the '(' of a call whose ')' is missing beside the
// place where the ')' belongs.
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
