// Templates built into windows: geometry through the font's base units, Tab
// order, radio groups, access keys, window style and placement.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>

#include "framework_fixture.h"

namespace {

// The conversion written out in floating point: a unit is a quarter of the
// average letter width across, an eighth of the font height down.
QRect Expected(const QFont& font, int x, int y, int cx, int cy) {
    const QFontMetrics metrics(font);
    const double dAverage = metrics.horizontalAdvance(QStringLiteral(
                                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                            52.0;
    const double bx = dAverage;
    const double by = metrics.height();
    auto h = [&](int n) { return static_cast<int>(std::round(n * bx / 4.0)); };
    auto v = [&](int n) { return static_cast<int>(std::round(n * by / 8.0)); };
    return QRect(h(x), v(y), h(cx), v(cy));
}

}  // namespace

TEST(DialogLayout, EveryControlSitsAtItsTemplateRectangleInPixels) {
    for (const int nTemplate : {IDD_MAIN, IDD_HELP, IDD_SPLASH, IDD_EDIT_STRING, IDD_NOTE}) {
        SCOPED_TRACE(nTemplate);
        CDialog dialog(GetDialogTemplate(nTemplate));
        const CDialogTemplate& tmpl = dialog.GetTemplate();
        const QRect size = Expected(dialog.font(), 0, 0, tmpl.cx, tmpl.cy);
        EXPECT_EQ(dialog.size(), size.size());
        // The template is the smallest size; along an axis where no control
        // grows, the only one.
        EXPECT_EQ(dialog.minimumSize(), size.size());
        EXPECT_EQ(dialog.maximumWidth() == size.width(), !tmpl.GrowsAcross());
        EXPECT_EQ(dialog.maximumHeight() == size.height(), !tmpl.GrowsDown());
        for (const CControlTemplate& ctl : tmpl.controls) {
            SCOPED_TRACE(ctl.nId);
            const QWidget* pWidget = dialog.GetDlgItem(ctl.nId);
            ASSERT_NE(pWidget, nullptr);
            QRect expected = Expected(dialog.font(), ctl.x, ctl.y, ctl.cx, ctl.cy);
            if (ctl.kind == EControlKind::DropDownList) {
                // The template height includes the opened list; the closed
                // box is at most the font's height and 8 pixels high.
                expected.setHeight(std::min(pWidget->sizeHint().height(),
                                            QFontMetrics(dialog.font()).height() + 8));
                EXPECT_LT(expected.height(), Expected(dialog.font(), 0, 0, 0, ctl.cy).height());
            }
            EXPECT_EQ(pWidget->geometry(), expected);
            EXPECT_TRUE(pWidget->isVisibleTo(&dialog));
        }
    }
}

// A closed drop-down list is as high as the style makes it, but never so high
// that it runs into a control that the template places beneath it.
TEST(DialogLayout, ClosedDropDownListsOverlapNoOtherControl) {
    for (const int nTemplate : {IDD_MAIN, IDD_HELP, IDD_SPLASH, IDD_EDIT_STRING, IDD_NOTE}) {
        SCOPED_TRACE(nTemplate);
        CDialog dialog(GetDialogTemplate(nTemplate));
        for (const CControlTemplate& list : dialog.GetTemplate().controls) {
            if (list.kind != EControlKind::DropDownList) {
                continue;
            }
            const QRect rect = dialog.GetDlgItem(list.nId)->geometry();
            for (const CControlTemplate& other : dialog.GetTemplate().controls) {
                // Group boxes and tab strips hold the lists they frame.
                if (other.nId == list.nId || other.kind == EControlKind::GroupBox ||
                    other.kind == EControlKind::TabStrip) {
                    continue;
                }
                EXPECT_FALSE(rect.intersects(dialog.GetDlgItem(other.nId)->geometry()))
                    << list.nId << " runs into " << other.nId;
            }
        }
    }
}

// The row of tabs ends above the first control that lies on the strip's
// display area: the help text, the expression field.
TEST(DialogLayout, TabRowsEndAboveTheControlsOnTheirDisplayArea) {
    struct CCase {
        int nTemplate;
        int nTabs;
        int nBelow;
    };
    const CCase cases[] = {{IDD_HELP, IDC_HELP_TABS, IDC_HELP_TEXT},
                           {IDD_MAIN, IDC_FORMULA_TABS, IDC_EXPRESSION}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.nTemplate);
        CDialog dialog(GetDialogTemplate(c.nTemplate));
        CTabStrip* pTabs = dialog.GetTabStrip(c.nTabs);
        for (const char* pszCaption : {"Formulae", "Files", "Output Format", "(New)"}) {
            pTabs->InsertItem(pTabs->GetItemCount(), pszCaption);
        }
        ASSERT_TRUE(ShowActive(dialog));
        const int nRowBottom = pTabs->geometry().top() + pTabs->TabRowHeight();
        EXPECT_LT(nRowBottom, dialog.GetDlgItem(c.nBelow)->geometry().top());
        // The captions still fit their tabs.
        const QFontMetrics metrics(pTabs->font());
        EXPECT_GE(pTabs->tabRect(0).height(), metrics.height());
    }
}

TEST(DialogLayout, ClassicBaseUnitsGiveTheSplashPictureSize) {
    // With the classic 8-point dialog font (6 x 13 base units) the splash's
    // 333 x 123 units are the picture's 500 x 200 pixels; halves round away
    // from zero.
    const CBaseUnits classic{6, 13};
    EXPECT_EQ(classic.MapRect(0, 0, 333, 123), QRect(0, 0, 500, 200));
    EXPECT_EQ(classic.MapX(1), 2);  // 1.5
    EXPECT_EQ(classic.MapX(2), 3);
    EXPECT_EQ(classic.MapY(4), 7);  // 6.5
    EXPECT_EQ(classic.MapY(3), 5);  // 4.875
    EXPECT_EQ(classic.MapX(-1), -2);
}

TEST(DialogLayout, TheDialogFontIsTheEightPointSansSerif) {
    CDialog dialog(GetDialogTemplate(IDD_MAIN));
    EXPECT_EQ(dialog.font().pointSize(), 8);
    EXPECT_EQ(QFontInfo(dialog.font()).family(), QStringLiteral("Liberation Sans"));
}

// A group of radio buttons is one stop: its checked button, or the first
// enabled one when none is checked.
TEST(DialogLayout, TabMovesThroughTheControlsInTemplateOrder) {
    CRecordingDialog dialog(IDD_MAIN);
    ASSERT_TRUE(ShowActive(dialog));
    std::map<int, int> groupStops;  // group: the button Tab stops at
    for (const CControlTemplate& ctl : dialog.GetTemplate().controls) {
        if (ctl.kind == EControlKind::RadioButton && ctl.nGroup != 0 &&
            dialog.IsDlgItemEnabled(ctl.nId) &&
            (!groupStops.contains(ctl.nGroup) || dialog.IsDlgButtonChecked(ctl.nId))) {
            groupStops[ctl.nGroup] = ctl.nId;
        }
    }
    std::vector<int> expected;
    for (const CControlTemplate& ctl : dialog.GetTemplate().controls) {
        const bool bStop = ctl.kind != EControlKind::Static && ctl.kind != EControlKind::GroupBox &&
                           ctl.kind != EControlKind::ProgressBar &&
                           (ctl.kind != EControlKind::RadioButton || ctl.nGroup == 0 ||
                            groupStops[ctl.nGroup] == ctl.nId);
        if (bStop && dialog.IsDlgItemEnabled(ctl.nId)) {
            expected.push_back(ctl.nId);
        }
    }
    dialog.GetDlgItem(expected.front())->setFocus(Qt::TabFocusReason);
    std::vector<int> visited{FocusedId(dialog)};
    for (std::size_t i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(FocusedId(dialog));
    }
    EXPECT_EQ(visited, expected);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(FocusedId(dialog), expected.front());  // round again
}

// Inside a group the arrow keys move to the next or previous enabled
// button, round, and check it; Tab then leaves the group.
TEST(DialogLayout, ArrowKeysMoveWithinARadioGroupAndCheckTheButton) {
    CRecordingDialog dialog(IDD_MAIN);
    ASSERT_TRUE(ShowActive(dialog));
    dialog.CheckDlgButton(IDC_SIZE_BYTE, true);
    dialog.GetDlgItem(IDC_SIZE_BYTE)->setFocus(Qt::TabFocusReason);
    struct CKey {
        Qt::Key key;
        int nFocused;
    };
    const CKey keys[] = {
        {Qt::Key_Down, IDC_SIZE_WORD}, {Qt::Key_Right, IDC_SIZE_DWORD},
        {Qt::Key_Down, IDC_SIZE_BYTE}, {Qt::Key_Up, IDC_SIZE_DWORD},
        {Qt::Key_Left, IDC_SIZE_WORD},
    };
    for (const CKey& key : keys) {
        QTest::keyClick(QApplication::focusWidget(), key.key);
        EXPECT_EQ(FocusedId(dialog), key.nFocused) << key.key;
        EXPECT_TRUE(dialog.IsDlgButtonChecked(key.nFocused));
    }
    EXPECT_FALSE(dialog.IsDlgButtonChecked(IDC_SIZE_BYTE));
    // Tab goes on past the group, and Shift+Tab comes back to its checked
    // button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    const int nAfter = FocusedId(dialog);
    EXPECT_NE(nAfter, IDC_SIZE_DWORD);
    EXPECT_NE(nAfter, IDC_SIZE_BYTE);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(FocusedId(dialog), IDC_SIZE_WORD);
}

TEST(DialogLayout, RadioButtonsClearEachOtherWithinTheirGroupOnly) {
    CRecordingDialog dialog(IDD_MAIN);
    ASSERT_TRUE(ShowActive(dialog));
    dialog.EnableDlgItem(IDC_ORDER_LITTLE, true);
    dialog.EnableDlgItem(IDC_ORDER_BIG, true);
    auto click = [&](int nId) { QTest::mouseClick(dialog.GetDlgItem(nId), Qt::LeftButton); };
    auto checked = [&] {
        std::vector<int> ids;
        for (int nId : {IDC_SIZE_BYTE, IDC_SIZE_WORD, IDC_SIZE_DWORD, IDC_ORDER_LITTLE,
                        IDC_ORDER_BIG, IDC_TYPE_FORMULA, IDC_TYPE_FILENAME}) {
            if (dialog.IsDlgButtonChecked(nId)) {
                ids.push_back(nId);
            }
        }
        return ids;
    };
    click(IDC_SIZE_BYTE);
    click(IDC_ORDER_BIG);
    click(IDC_TYPE_FORMULA);
    EXPECT_EQ(checked(), (std::vector<int>{IDC_SIZE_BYTE, IDC_ORDER_BIG, IDC_TYPE_FORMULA}));
    click(IDC_SIZE_DWORD);
    EXPECT_EQ(checked(), (std::vector<int>{IDC_SIZE_DWORD, IDC_ORDER_BIG, IDC_TYPE_FORMULA}));
    // The push button between the type buttons belongs to no group.
    click(IDC_POV_STRING);
    click(IDC_TYPE_FILENAME);
    EXPECT_EQ(checked(), (std::vector<int>{IDC_SIZE_DWORD, IDC_ORDER_BIG, IDC_TYPE_FILENAME}));
    // Clicking the set button keeps it set.
    click(IDC_TYPE_FILENAME);
    EXPECT_TRUE(dialog.IsDlgButtonChecked(IDC_TYPE_FILENAME));
    // Code sets each button on its own; the caller clears the others.
    dialog.CheckDlgButton(IDC_SIZE_BYTE, true);
    EXPECT_TRUE(dialog.IsDlgButtonChecked(IDC_SIZE_DWORD));
    dialog.CheckDlgButton(IDC_SIZE_DWORD, false);
    EXPECT_FALSE(dialog.IsDlgButtonChecked(IDC_SIZE_DWORD));
}

// A heading's key moves the focus to what it heads, and presses nothing: a
// radio group's heading to its checked button, a group box to the control
// its template names. A button's key presses the button.
TEST(DialogLayout, AccessKeysOfHeadingsMoveTheFocusAndOfButtonsPressThem) {
    CRecordingDialog dialog(IDD_MAIN);
    ASSERT_TRUE(ShowActive(dialog));
    // Checked buttons that are not the first of their groups.
    dialog.EnableDlgItem(IDC_BYTE_ORDER_LABEL, true);
    dialog.EnableDlgItem(IDC_ORDER_LITTLE, true);
    dialog.EnableDlgItem(IDC_ORDER_BIG, true);
    dialog.CheckDlgButton(IDC_SIZE_DWORD, true);
    dialog.CheckDlgButton(IDC_ORDER_BIG, true);
    dialog.CheckDlgButton(IDC_TYPE_FILENAME, true);
    struct CCase {
        char key;
        int nFocused;
    };
    const CCase headings[] = {
        {'X', IDC_RANGE_START},    // "Range of the variable, &x, is from"
        {'O', IDC_OUTPUT_FILE},    // "&Output file"
        {'F', IDC_FORMAT},         // "&Format"
        {'R', IDC_EXPRESSION},     // "Gene&ration", not its first control, the tabs
        {'Z', IDC_SIZE_DWORD},     // "Data type (si&ze)"
        {'T', IDC_ORDER_BIG},      // "Data &type (order)"
        {'Y', IDC_TYPE_FILENAME},  // "T&ype of formula"
        {'C', IDC_REMOVE},         // "&Control", over Remove
    };
    for (const CCase& c : headings) {
        SCOPED_TRACE(c.key);
        dialog.GetDlgItem(IDC_GENERATE)->setFocus();
        dialog.log.clear();
        QTest::keyClick(&dialog, static_cast<Qt::Key>(c.key), Qt::AltModifier);
        EXPECT_EQ(FocusedId(dialog), c.nFocused);
        // A button's key holds it down for a moment before it clicks: no
        // button is down, and none was clicked.
        for (const QAbstractButton* pButton : dialog.findChildren<QAbstractButton*>()) {
            EXPECT_FALSE(pButton->isDown()) << pButton->objectName().toStdString();
        }
        EXPECT_TRUE(dialog.log.empty()) << dialog.log.front();
    }
    // A disabled group keeps its heading's key from moving the focus.
    dialog.EnableDlgItem(IDC_BYTE_ORDER_LABEL, false);
    dialog.EnableDlgItem(IDC_ORDER_LITTLE, false);
    dialog.EnableDlgItem(IDC_ORDER_BIG, false);
    dialog.GetDlgItem(IDC_GENERATE)->setFocus();
    QTest::keyClick(&dialog, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(FocusedId(dialog), IDC_GENERATE);

    const CCase buttons[] = {
        {'E', IDC_RANGE_HELP}, {'G', IDC_GENERATE},     {'D', IDC_DOWN},        {'M', IDC_REMOVE},
        {'N', IDC_RENAME},     {'B', IDC_BROWSE_INPUT}, {'P', IDC_FORMAT_HELP},
    };
    for (const CCase& c : buttons) {
        SCOPED_TRACE(c.key);
        dialog.log.clear();
        QTest::keyClick(&dialog, static_cast<Qt::Key>(c.key), Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.log.empty(); }, 2000));
        EXPECT_EQ(dialog.log.front(), "click " + std::to_string(c.nFocused));
    }
}

TEST(DialogLayout, WindowStylesFollowTheTemplate) {
    CDialog mainWindow(GetDialogTemplate(IDD_MAIN));
    EXPECT_EQ(mainWindow.windowTitle(), QStringLiteral("Serivox  -  v1.1"));
    EXPECT_TRUE(mainWindow.windowFlags() & Qt::WindowMinimizeButtonHint);
    // It can be made larger, and so maximised.
    EXPECT_TRUE(mainWindow.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(mainWindow.windowFlags() & Qt::WindowCloseButtonHint);
    CDialog splash(GetDialogTemplate(IDD_SPLASH));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    CDialog note(GetDialogTemplate(IDD_NOTE));
    EXPECT_EQ(note.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_FALSE(note.windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST(DialogLayout, MainWindowCentresOnTheScreenAndOthersOverTheirOwner) {
    CDialog mainWindow(GetDialogTemplate(IDD_MAIN));
    CDialog::SetMainWindow(&mainWindow);
    QRect mainRect, helpRect;
    QTimer::singleShot(0, &mainWindow, [&] {
        mainRect = mainWindow.frameGeometry();
        CDialog help(GetDialogTemplate(IDD_HELP));  // no parent: the main window owns it
        QTimer::singleShot(0, &help, [&] {
            helpRect = help.frameGeometry();
            help.EndDialog(IDOK);
        });
        help.DoModal();
        mainWindow.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(mainWindow.DoModal(), IDCANCEL);
    CDialog::SetMainWindow(nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centres agree to the pixel that halving odd sizes loses.
    auto near = [](QPoint a, QPoint b) {
        return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1;
    };
    EXPECT_TRUE(near(mainRect.center(), screen.center()))
        << mainRect.x() << "," << mainRect.y() << " " << mainRect.width() << "x"
        << mainRect.height() << " screen " << screen.width() << "x" << screen.height();
    EXPECT_TRUE(near(helpRect.center(), mainRect.center()))
        << helpRect.x() << "," << helpRect.y() << " " << helpRect.width() << "x"
        << helpRect.height();
}
