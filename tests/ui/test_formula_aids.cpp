// The helps of the expression field as the user meets them: the part that
// fails marked and the note under the field while typing (no box, nothing
// committed or written), completion at '%' and at a letter, the matching
// bracket, the hints of function names, and the presets of the button and
// the context menu. Screenshots of the marked field, the completion list and
// the preset menu go under the build tree.
#include <QAbstractItemView>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QMenu>
#include <QToolTip>

#include "expr/writing_aids.h"
#include "generate/presets.h"
#include "main_window_fixture.h"
#include "screenshot.h"
#include "ui/formula_field.h"
#include "ui/views/formula_checker.h"

namespace {

class FormulaAidsTest : public MainWindowTest {
protected:
    QLineEdit* Field() { return dlg.GetEdit(IDC_EXPRESSION); }
    CFormulaField& Aids() { return *dlg.GetFormulaField(); }
    std::string Note() { return dlg.GetDlgItemText(IDC_FORMULA_NOTE); }

    // Until the check of what the field holds now has shown its note.
    void WaitForNote(const std::string& strNote, int nLine = __builtin_LINE()) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return Note() == strNote; }, 10000))
            << "line " << nLine << ": the note reads: " << Note();
    }

    // Types into the expression field, leaving a completion list open.
    void TypeKeepingTheList(const std::string& strText) {
        QTest::mouseClick(Field(), Qt::LeftButton, {}, QPoint(4, Field()->height() / 2));
        QTest::keyClick(Field(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Field(), Qt::Key_Delete);
        QTest::keyClicks(Field(), QString::fromStdString(strText));
    }

    // The entries of the completion list as it is shown.
    std::vector<std::string> CompletionEntries() {
        QAbstractItemModel* pModel = Aids().GetCompleter()->completionModel();
        std::vector<std::string> entries;
        for (int i = 0; i < pModel->rowCount(); ++i) {
            entries.push_back(pModel->index(i, 0).data().toString().toStdString());
        }
        return entries;
    }
    bool CompletionShown() { return Aids().GetCompleter()->popup()->isVisible(); }

    // Runs fn on the menu that opens next (QMenu::exec), which fn must close.
    void WhenMenuOpens(std::function<void(QMenu&)> fn) {
        auto* pTimer = new QTimer;
        const QDeadlineTimer deadline(5000);
        QObject::connect(pTimer, &QTimer::timeout, [pTimer, deadline, fn] {
            auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (pMenu != nullptr && pMenu->isVisible()) {
                pTimer->stop();
                pTimer->deleteLater();
                fn(*pMenu);
            } else if (deadline.hasExpired()) {
                pTimer->stop();
                pTimer->deleteLater();
                ADD_FAILURE() << "no menu opened";
            }
        });
        pTimer->start(5);
    }

    static QAction* FindAction(const QMenu& menu, const std::string& strText) {
        for (QAction* pAction : menu.actions()) {
            if (pAction->text().toStdString() == strText) {
                return pAction;
            }
        }
        return nullptr;
    }
};

TEST_F(FormulaAidsTest, TypingABrokenFormulaMarksThePartThatFailsAndFixingItClearsTheMark) {
    // The missing comma: the reference reads "%pi 128".
    Type(IDC_EXPRESSION, "*(127, sin(*(%x, /(%pi 128))))");
    WaitForNote(
        "At column 20: Reference to either a) an unexisting formula, or b) a later formula: "
        "%pi 128");
    EXPECT_EQ(Aids().GetMarkedFailure(), std::pair(19, 7));
    EXPECT_EQ(dlg.GetFocusedId(), IDC_EXPRESSION);
    SaveScreenshot(dlg, "formula_marked");
    SaveScreenshot(*Field(), "formula_marked_field");

    // Nothing was shown, committed or run: the formula keeps its text and value.
    EXPECT_TRUE(fakes.messageBox.shown.empty());
    EXPECT_EQ(Formula(0).m_strExpression, "0");
    EXPECT_EQ(Formula(0).m_dValue, 0.0);

    // Editing takes the mark off at once; the fixed text is sound.
    QTest::keyClick(Field(), Qt::Key_End);
    QTest::keyClick(Field(), Qt::Key_Backspace);
    EXPECT_EQ(Aids().GetMarkedFailure(), std::nullopt);
    Type(IDC_EXPRESSION, "*(127, sin(*(%x, /(%pi, 128))))");
    WaitForNote("ok: values from -127 to 127");
    EXPECT_EQ(Aids().GetMarkedFailure(), std::nullopt);
    EXPECT_TRUE(fakes.messageBox.shown.empty());
    EXPECT_EQ(Formula(0).m_strExpression, "0");
}

// A control character of the formula is one byte of it, shown as its
// picture (three bytes of UTF-8): the mark lies on the same characters as
// in the text with a blank in its place.
TEST_F(FormulaAidsTest, TheMarkStaysOnItsCharactersAfterAControlCharacter) {
    Type(IDC_EXPRESSION, "+(1, /(%nope, 2))");
    WaitForNote(
        "At column 8: Reference to either a) an unexisting formula, or b) a later "
        "formula: %nope");
    const auto marked = Aids().GetMarkedFailure();
    ASSERT_TRUE(marked.has_value());
    Type(IDC_EXPRESSION, "+(1,");
    Field()->insert(QString(QChar(0x2409)));  // the picture of a tab, as pasted
    QTest::keyClicks(Field(), "/(%nope, 2))");
    // The note reads as before: the edit takes the mark off until the new
    // check is done.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Aids().GetMarkedFailure().has_value(); }, 5000));
    EXPECT_EQ(Aids().GetMarkedFailure(), marked);
}

TEST_F(FormulaAidsTest, AFailureInTheRangeIsMarkedWithItsX) {
    Type(IDC_EXPRESSION, "+(1, /(100, -(%x, 100)))");
    WaitForNote("At X = 100: Divide by zero error! /(100, -(%x, 100))");
    EXPECT_EQ(Aids().GetMarkedFailure(), std::pair(5, 18));

    // The same text in a range that stops short of 100 is sound; the note
    // follows the range as it is typed.
    Type(IDC_RANGE_END, "100");
    WaitForNote("ok: values from -99 to 0");
    EXPECT_EQ(Aids().GetMarkedFailure(), std::nullopt);
}

TEST_F(FormulaAidsTest, ANoteBelongsToItsFormulaAndAFileInputHasNone) {
    const std::string strFirst =
        "At X = 0: Square root function called with argument less than zero! sqrt(-1)";
    const std::string strSecond = "At column 4: Open bracket '(' must follow a function name: foo";
    Type(IDC_EXPRESSION, "sqrt(-1)");
    WaitForNote(strFirst);
    Focus(IDC_COMMENTS);  // commits the text
    ClickNewTab();
    EXPECT_EQ(Note(), "") << "the note of another formula goes at once";
    Type(IDC_EXPRESSION, "foo");
    WaitForNote(strSecond);
    EXPECT_EQ(Aids().GetMarkedFailure(), std::pair(2, 1));  // the place after the name
    Focus(IDC_COMMENTS);
    ClickTab(0);
    WaitForNote(strFirst);
    EXPECT_EQ(Aids().GetMarkedFailure(), std::pair(0, 8));
    ClickTab(1);
    WaitForNote(strSecond);

    Click(IDC_TYPE_FILENAME);
    EXPECT_EQ(Note(), "");
    EXPECT_EQ(Aids().GetMarkedFailure(), std::nullopt);
    EXPECT_FALSE(dlg.IsDlgItemEnabled(IDC_PRESETS));
}

TEST_F(FormulaAidsTest, PercentOffersTheReachableNamesAndALetterTheFunctions) {
    Formula(0).m_strName = "Speed";
    ClickNewTab();
    TypeKeepingTheList("+(1, %");
    ASSERT_TRUE(CompletionShown());
    EXPECT_EQ(CompletionEntries(),
              (std::vector<std::string>{"Speed", "x", "pi", "xMin", "xMax", "xStep"}));
    SaveScreenshotWithPopup(dlg, *Aids().GetCompleter()->popup(), "completion_references");

    // Typing on narrows the list; Enter puts the chosen name in.
    QTest::keyClicks(Field(), "xm");
    EXPECT_EQ(CompletionEntries(), (std::vector<std::string>{"xMin", "xMax"}));
    QTest::keyClick(Aids().GetCompleter()->popup(), Qt::Key_Down);
    QTest::keyClick(Aids().GetCompleter()->popup(), Qt::Key_Return);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_EXPRESSION), "+(1, %xMax");
    EXPECT_FALSE(CompletionShown());
    EXPECT_EQ(dlg.GetFocusedId(), IDC_EXPRESSION);

    // A letter offers the functions with their arguments; the chosen one
    // comes with its brackets and the cursor between them.
    QTest::keyClicks(Field(), ", s");
    ASSERT_TRUE(CompletionShown());
    EXPECT_EQ(CompletionEntries(), (std::vector<std::string>{"sin(a)", "sqrt(a)"}));
    SaveScreenshotWithPopup(dlg, *Aids().GetCompleter()->popup(), "completion_functions");
    QTest::keyClick(Aids().GetCompleter()->popup(), Qt::Key_Down);
    QTest::keyClick(Aids().GetCompleter()->popup(), Qt::Key_Return);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_EXPRESSION), "+(1, %xMax, sqrt()");
    EXPECT_EQ(Field()->cursorPosition(), 17);
    // Enter chose; it pressed no button.
    EXPECT_TRUE(fakes.messageBox.shown.empty());
    EXPECT_EQ(dlg.GetDlgItemText(IDC_PROGRESS_LABEL), "Generating datafile...");

    // Inside a number nothing is offered; Ctrl+Space offers every function.
    QTest::keyClicks(Field(), "12");
    EXPECT_FALSE(CompletionShown());
    QTest::keyClicks(Field(), ", ");
    QTest::keyClick(Field(), Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(CompletionShown());
    EXPECT_EQ(CompletionEntries().size(), ListFunctionSignatures().size());
    QTest::keyClick(Aids().GetCompleter()->popup(), Qt::Key_Escape);
    EXPECT_FALSE(CompletionShown());
    EXPECT_EQ(dlg.GetDlgItemText(IDC_EXPRESSION), "+(1, %xMax, sqrt(12, )");
}

TEST_F(FormulaAidsTest, TheBracketAtTheCursorAndItsPartnerAreHighlighted) {
    Type(IDC_EXPRESSION, "*(2, sin(%x))");
    EXPECT_EQ(Aids().GetMarkedBrackets(), std::pair(12, 1));  // the ')' before the cursor
    Field()->setCursorPosition(8);
    EXPECT_EQ(Aids().GetMarkedBrackets(), std::pair(8, 11));
    Field()->setCursorPosition(4);
    EXPECT_EQ(Aids().GetMarkedBrackets(), std::nullopt);
}

TEST_F(FormulaAidsTest, HoveringAFunctionNameShowsItsLineOfTheFunctionsPage) {
    Type(IDC_EXPRESSION, "*(2, sin(%x))");
    EXPECT_EQ(Aids().HintAt(6).toStdString(), "sin  -  Sine, in radians, sin(a). Params: a");
    EXPECT_EQ(Aids().HintAt(0).toStdString(), "*  -  Multiplication. Params: 2+");
    EXPECT_EQ(Aids().HintAt(10).toStdString(), "");

    // As the tooltip event brings it, at the place of the name.
    Field()->setCursorPosition(6);
    const QPoint at = Field()->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QHelpEvent event(QEvent::ToolTip, at, Field()->mapToGlobal(at));
    QApplication::sendEvent(Field(), &event);
    EXPECT_EQ(QToolTip::text().toStdString(), "sin  -  Sine, in radians, sin(a). Params: a");
    QToolTip::hideText();
}

TEST_F(FormulaAidsTest, APresetFromTheButtonReplacesAndCommitsTheTextAsOneUndoableChange) {
    const std::vector<CPreset> presets = MakePresets(kDataSizeWord, dlg.SettingsAsShown());
    const CPreset& cosine = presets.at(3);
    ASSERT_EQ(cosine.strCaption,
              "Cosine, one period, with an offset for unsigned use (0 to 65535)");

    Type(IDC_EXPRESSION, "pending text");
    std::string strBefore;
    WhenMenuOpens([&](QMenu& menu) {
        ASSERT_EQ(menu.actions().size(), static_cast<qsizetype>(presets.size()));
        SaveScreenshotWithPopup(dlg, menu, "preset_menu");
        QAction* pAction = FindAction(menu, cosine.strCaption);
        ASSERT_NE(pAction, nullptr);
        menu.close();
        // What the formula holds as the preset comes: the press of the
        // button may have committed the typed text before.
        strBefore = Formula(0).m_strExpression;
        pAction->trigger();
    });
    Click(IDC_PRESETS);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_EXPRESSION), cosine.strText);
    EXPECT_EQ(Formula(0).m_strExpression, cosine.strText);
    EXPECT_TRUE(dlg.IsProjectModified());
    EXPECT_NE(dlg.GetWindowText().find(" *"), std::string::npos);
    // The preset assumes unsigned words and sets them with its text: the
    // note finds every value fits, and the row shows Unsigned.
    ASSERT_EQ(cosine.bSigned, std::optional<bool>(false));
    EXPECT_FALSE(Formula(0).m_bSigned);
    EXPECT_EQ(dlg.GetDropDownList(IDC_INT_SIGNED)->GetCurSel(), 1);
    WaitForNote("ok: values from 0 to 65535");

    // One change of the history: undone, the formula and the field hold the
    // text committed before it, signed again.
    dlg.OnUndo();
    EXPECT_EQ(Formula(0).m_strExpression, strBefore);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_EXPRESSION), strBefore);
    EXPECT_TRUE(Formula(0).m_bSigned);
    EXPECT_EQ(dlg.GetDropDownList(IDC_INT_SIGNED)->GetCurSel(), 0);
    EXPECT_EQ(dlg.IsProjectModified(), strBefore != "0");
    dlg.OnRedo();
    EXPECT_EQ(Formula(0).m_strExpression, cosine.strText);
    EXPECT_FALSE(Formula(0).m_bSigned);
}

TEST_F(FormulaAidsTest, TheContextMenuOffersThePresetsBelowTheFieldsOwnCommands) {
    Click(IDC_SIZE_BYTE);
    Focus(IDC_EXPRESSION);
    std::vector<std::string> captions;
    WhenMenuOpens([&](QMenu& menu) {
        ASSERT_FALSE(menu.actions().isEmpty());
        QMenu* pPresets = menu.actions().last()->menu();
        ASSERT_NE(pPresets, nullptr);
        for (QAction* pAction : pPresets->actions()) {
            captions.push_back(pAction->text().toStdString());
        }
        QAction* pSine = FindAction(*pPresets, "Sine, one period, signed (-127 to 127)");
        menu.close();
        ASSERT_NE(pSine, nullptr);
        pSine->trigger();
    });
    const QPoint at = Field()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, Field()->mapToGlobal(at));
    QApplication::sendEvent(Field(), &event);
    ASSERT_EQ(captions.size(), 11u);
    EXPECT_EQ(captions.front(), "Sine, one period, signed (-127 to 127)");
    EXPECT_EQ(Formula(0).m_strExpression, "*(127, sin(*(%x, /(%pi, 128))))");
    WaitForNote("ok: values from -127 to 127");
}

}  // namespace
