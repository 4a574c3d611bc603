// What a screen reader and a keyboard user find in every window: each
// control that takes the focus has a name of its own and the role of its
// kind, the lists and tabs expose their items, the plot describes its fit,
// and no two access keys of a window share a letter. The walks go over every
// control there is, so they check controls added later too.
#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <map>
#include <set>

#include "preview_fixture.h"
#include "ui/edit_string_dialog.h"
#include "ui/help_dialog.h"
#include "ui/note_dialog.h"

namespace {

// The role a control of each kind has.
std::optional<QAccessible::Role> RoleOfKind(const QWidget& widget) {
    if (qobject_cast<const QRadioButton*>(&widget)) {
        return QAccessible::RadioButton;
    }
    if (qobject_cast<const QCheckBox*>(&widget)) {
        return QAccessible::CheckBox;
    }
    if (qobject_cast<const QPushButton*>(&widget)) {
        return QAccessible::Button;
    }
    if (qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QPlainTextEdit*>(&widget)) {
        return QAccessible::EditableText;
    }
    if (qobject_cast<const QComboBox*>(&widget)) {
        return QAccessible::ComboBox;
    }
    if (qobject_cast<const QTabBar*>(&widget)) {
        return QAccessible::PageTabList;
    }
    if (qobject_cast<const QTreeWidget*>(&widget)) {
        return QAccessible::Tree;
    }
    if (qobject_cast<const CPreviewChartView*>(&widget)) {
        return QAccessible::Chart;
    }
    if (qobject_cast<const QProgressBar*>(&widget)) {
        return QAccessible::ProgressBar;
    }
    if (qobject_cast<const QGroupBox*>(&widget)) {
        return QAccessible::Grouping;
    }
    if (qobject_cast<const QLabel*>(&widget)) {
        return QAccessible::StaticText;
    }
    return std::nullopt;
}

struct CFound {
    QWidget* pWidget;
    QString name;
    QAccessible::Role role;
};

// Every control of a window, as the accessibility interfaces present them:
// the window's children and theirs, down to the controls themselves.
void Walk(QAccessibleInterface* pInterface, std::vector<CFound>& found) {
    for (int i = 0; i < pInterface->childCount(); ++i) {
        QAccessibleInterface* pChild = pInterface->child(i);
        auto* pWidget = pChild ? qobject_cast<QWidget*>(pChild->object()) : nullptr;
        if (pWidget == nullptr || pChild->object() == pInterface->object() ||
            !pWidget->isVisible()) {
            continue;  // an item of a control, or a part not shown
        }
        if (RoleOfKind(*pWidget)) {
            found.push_back({pWidget, pChild->text(QAccessible::Name), pChild->role()});
        } else {
            Walk(pChild, found);  // a container: the status bar, a row
        }
    }
}

// Every control has a name and the role of its kind; no two controls that
// take the focus share a name (a label shares its name with the field it
// names, and is no such control).
void ExpectNamedAndTold(QWidget& window) {
    std::vector<CFound> found;
    Walk(QAccessible::queryAccessibleInterface(&window), found);
    ASSERT_FALSE(found.empty());
    std::map<QString, const QWidget*> names;
    for (const CFound& control : found) {
        const std::string strWhat = control.pWidget->metaObject()->className() + std::string(" ") +
                                    control.pWidget->objectName().toStdString() + " \"" +
                                    control.name.toStdString() + "\"";
        SCOPED_TRACE(strWhat);
        const bool bTakesFocus = (control.pWidget->focusPolicy() & Qt::TabFocus) != 0;
        const bool bEmptyText = qobject_cast<QLabel*>(control.pWidget) &&
                                static_cast<QLabel*>(control.pWidget)->text().isEmpty();
        if (!bEmptyText) {
            EXPECT_FALSE(control.name.trimmed().isEmpty()) << "no name";
        }
        EXPECT_EQ(control.role, *RoleOfKind(*control.pWidget));
        if (bTakesFocus) {
            const auto [it, bNew] = names.emplace(control.name, control.pWidget);
            EXPECT_TRUE(bNew) << "the name is also that of another control";
        }
    }
}

// The letter after a single '&', or 0.
QChar AccessKeyOf(const QString& strCaption) {
    for (qsizetype i = 0; i + 1 < strCaption.size(); ++i) {
        if (strCaption[i] == QLatin1Char('&')) {
            if (strCaption[i + 1] != QLatin1Char('&')) {
                return strCaption[i + 1].toUpper();
            }
            ++i;
        }
    }
    return QChar();
}

// No two captions of the window claim one access key.
void ExpectUniqueAccessKeys(QWidget& window) {
    std::map<QChar, QString> claimed;
    for (QWidget* pWidget : window.findChildren<QWidget*>()) {
        QString caption;
        if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget)) {
            caption = pButton->text();
        } else if (auto* pLabel = qobject_cast<QLabel*>(pWidget); pLabel && pLabel->buddy()) {
            caption = pLabel->text();
        } else if (auto* pBox = qobject_cast<QGroupBox*>(pWidget)) {
            caption = pBox->title();
        }
        const QChar key = AccessKeyOf(caption);
        if (key.isNull()) {
            continue;
        }
        const auto [it, bNew] = claimed.emplace(key, caption);
        EXPECT_TRUE(bNew) << "Alt+" << QString(key).toStdString() << ": \"" << caption.toStdString()
                          << "\" and \"" << it->second.toStdString() << "\"";
    }
    EXPECT_FALSE(claimed.empty());
}

// The names of an interface's descendants.
void CollectNames(QAccessibleInterface* pInterface, std::set<QString>& names) {
    for (int i = 0; i < pInterface->childCount(); ++i) {
        if (QAccessibleInterface* pChild = pInterface->child(i)) {
            names.insert(pChild->text(QAccessible::Name));
            CollectNames(pChild, names);
        }
    }
}

class AccessibilityTest : public PreviewTest {};

TEST_F(AccessibilityTest, EveryControlOfTheMainWindowIsNamedAndTold) {
    ExpectNamedAndTold(dlg);
    ExpectUniqueAccessKeys(dlg);
    // The names the window's controls are known by, where their caption or
    // label alone would not tell them apart or there is none.
    const std::pair<int, const char*> names[] = {
        {IDC_EXPRESSION, "Expression or input file"},
        {IDC_COMMENTS, "Comments"},
        {IDC_RANGE_START, "Range of the variable, x, is from"},
        {IDC_RANGE_END, "to"},
        {IDC_RANGE_STEP, "in steps of"},
        {IDC_FORMULA_LIST, "Output"},
        {IDC_FORMULA_HELP, "Help on formulae"},
        {IDC_FORMAT_HELP, "Help on output formats"},
        {IDC_BROWSE_INPUT, "Browse for the input file"},
        {IDC_BROWSE_OUTPUT, "Browse for the output file"},
        {IDC_SIZE_WORD, "Words  (DW)"},
    };
    for (const auto& [nId, pszName] : names) {
        QAccessibleInterface* pControl = QAccessible::queryAccessibleInterface(dlg.GetDlgItem(nId));
        EXPECT_EQ(pControl->text(QAccessible::Name).toStdString(), pszName) << nId;
    }
}

// The keys of the headings take the user to what they head and change
// nothing: the Generation group's to the formula field, a radio group's to
// its checked button, the formula commands' heading to Remove, unpressed.
TEST_F(AccessibilityTest, TheHeadingsKeysMoveTheFocusAndChangeNothing) {
    Click(IDC_TYPE_FILENAME);  // the byte order applies to an input file
    Click(IDC_SIZE_DWORD);
    Click(IDC_ORDER_LITTLE);
    Focus(IDC_FORMULA_TABS);
    const int nHistory = dlg.GetUndoStack().count();
    const auto nDataSize = Formula(0).m_nDataSize;
    const auto nByteOrder = Formula(0).m_nByteOrder;
    const std::pair<QKeyCombination, int> cases[] = {
        {Qt::ALT | Qt::Key_R, IDC_EXPRESSION},     // "Gene&ration"
        {Qt::ALT | Qt::Key_Z, IDC_SIZE_DWORD},     // "Data type (si&ze)"
        {Qt::ALT | Qt::Key_T, IDC_ORDER_LITTLE},   // "Data &type (order)"
        {Qt::ALT | Qt::Key_Y, IDC_TYPE_FILENAME},  // "T&ype of formula"
        {Qt::ALT | Qt::Key_C, IDC_REMOVE},         // "&Control"
    };
    for (const auto& [keys, nFocused] : cases) {
        SCOPED_TRACE(nFocused);
        PressKeys(keys);
        EXPECT_EQ(dlg.GetFocusedId(), nFocused);
        EXPECT_FALSE(dlg.GetButton(IDC_REMOVE)->isDown());
    }
    EXPECT_EQ(dlg.GetUndoStack().count(), nHistory);
    ASSERT_EQ(dlg.GetProject().m_formulas.size(), 1u);
    EXPECT_EQ(Formula(0).m_nDataSize, nDataSize);
    EXPECT_EQ(Formula(0).m_nByteOrder, nByteOrder);
    EXPECT_FALSE(Formula(0).m_bIsFormula);
    EXPECT_TRUE(fakes.messageBox.shown.empty());

    // An expression under a format without byte order: the byte order
    // group is disabled, and its key leaves the focus where it is.
    Click(IDC_TYPE_FORMULA);
    ASSERT_FALSE(dlg.IsDlgItemEnabled(IDC_ORDER_LITTLE));
    PressKeys(Qt::ALT | Qt::Key_T);
    EXPECT_EQ(dlg.GetFocusedId(), IDC_TYPE_FORMULA);
}

// A radio button is read as one, checked or not, and pressing it through
// the screen reader chooses it as a click does.
TEST_F(AccessibilityTest, RadioButtonsAreReadAsRadioButtonsThatCanBeChosen) {
    QAccessibleInterface* pByte =
        QAccessible::queryAccessibleInterface(dlg.GetDlgItem(IDC_SIZE_BYTE));
    QAccessibleInterface* pWord =
        QAccessible::queryAccessibleInterface(dlg.GetDlgItem(IDC_SIZE_WORD));
    EXPECT_EQ(pByte->role(), QAccessible::RadioButton);
    EXPECT_TRUE(pByte->state().checkable);
    EXPECT_FALSE(pByte->state().checked);
    EXPECT_TRUE(pWord->state().checked);
    ASSERT_NE(pByte->actionInterface(), nullptr);
    pByte->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(pByte->state().checked);
    EXPECT_FALSE(pWord->state().checked);
    EXPECT_EQ(Formula(0).m_nDataSize, kDataSizeByte);
}

TEST_F(AccessibilityTest, TheTabsAndTheListExposeTheirItems) {
    ClickNewTab();
    std::set<QString> tabs;
    CollectNames(QAccessible::queryAccessibleInterface(dlg.GetDlgItem(IDC_FORMULA_TABS)), tabs);
    for (const char* pszTab : {"Formula_1", "Formula_2", "(New)"}) {
        EXPECT_TRUE(tabs.contains(QString::fromLatin1(pszTab))) << pszTab;
    }
    std::set<QString> rows;
    CollectNames(QAccessible::queryAccessibleInterface(dlg.GetDlgItem(IDC_FORMULA_LIST)), rows);
    for (const char* pszCell : {"Formula", "Inc?", "Formula_1", "Formula_2", "Yes"}) {
        EXPECT_TRUE(rows.contains(QString::fromLatin1(pszCell))) << pszCell;
    }
}

TEST_F(AccessibilityTest, EveryControlOfThePreviewIsNamedAndThePlotDescribesItsFit) {
    Click(IDC_INCLUDE);  // formula 1 is not included: its box shows
    ClickNewTab();
    CPreviewWindow& preview = OpenPreview();
    ExpectNamedAndTold(preview);
    ExpectUniqueAccessKeys(preview);

    QAccessibleInterface* pPlot = QAccessible::queryAccessibleInterface(preview.GetChartView());
    EXPECT_EQ(pPlot->role(), QAccessible::Chart);
    EXPECT_EQ(pPlot->text(QAccessible::Name), QStringLiteral("Plot"));
    // The fit and the accuracy of the current formula.
    ASSERT_FALSE(preview.GetFitText().empty());
    ASSERT_FALSE(preview.GetAccuracyText().empty());
    const std::string strFit = preview.GetFitText() + "\n" + preview.GetAccuracyText();
    EXPECT_EQ(pPlot->text(QAccessible::Description).toStdString(), strFit);
    // Moved to an X, it also tells the values there.
    preview.ShowReadoutAt(3);
    const std::string strDescription = pPlot->text(QAccessible::Description).toStdString();
    EXPECT_TRUE(strDescription.starts_with("X = 3\nFormula_2: ")) << strDescription;
    EXPECT_TRUE(strDescription.ends_with(strFit)) << strDescription;
}

TEST_F(AccessibilityTest, TheDialogsAreNamedAndTheirAccessKeysUnique) {
    CHelpDialog help(&dlg);
    help.OnInitDialog();
    help.show();
    ExpectNamedAndTold(help);

    CEditStringDialog edit(&dlg);
    edit.m_strCaption = "Rename this formula...  (ID# 1)";
    edit.OnInitDialog();
    edit.show();
    ExpectNamedAndTold(edit);
    ExpectUniqueAccessKeys(edit);

    CNoteDialog note(&dlg);
    note.m_strText = "A note";
    note.OnInitDialog();
    note.show();
    ExpectNamedAndTold(note);
}

}  // namespace
