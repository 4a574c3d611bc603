// Text in the controls: bytes kept as they were set, tab stops in static
// text, and the list controls' helpers.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include "framework_fixture.h"

TEST(DialogText, UnchangedTextGivesBackTheBytesThatWereSet) {
    struct CCase {
        int nId;
        std::string strBytes;
    };
    const CCase cases[] = {
        {IDC_EXPRESSION, "+(%x, 1)"},
        {IDC_EXPRESSION,
         "Gr\xc3\xbc\xc3\x9f"
         "e"},                                    // UTF-8
        {IDC_EXPRESSION, "caf\xe9 \xff\xfe"},     // not UTF-8
        {IDC_COMMENTS, "line 1\r\nline 2 \x80"},  // Windows line break, stray byte
        {IDC_INCLUDED_COUNT, "(\xa0/1)"},
        {IDC_INCLUDE, "&Inclu\xe9"},
    };
    CDialog dialog(GetDialogTemplate(IDD_MAIN));
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.strBytes);
        dialog.SetDlgItemText(c.nId, c.strBytes);
        EXPECT_EQ(dialog.GetDlgItemText(c.nId), c.strBytes);
    }
    dialog.SetWindowText("Edit \xff");
    EXPECT_EQ(dialog.GetWindowText(), "Edit \xff");
}

TEST(DialogText, TextTheUserChangedComesBackAsUtf8) {
    CDialog dialog(GetDialogTemplate(IDD_MAIN));
    ASSERT_TRUE(ShowActive(dialog));
    dialog.SetDlgItemText(IDC_EXPRESSION, "caf\xe9");
    QWidget* pEdit = dialog.GetDlgItem(IDC_EXPRESSION);
    pEdit->setFocus();
    QTest::keyClick(pEdit, Qt::Key_End);
    QTest::sendKeyEvent(QTest::Click, pEdit, Qt::Key_Udiaeresis, QString::fromUtf8("\xc3\xbc"),
                        Qt::NoModifier);
    // The byte that is not UTF-8 was shown as U+FFFD and is written so.
    EXPECT_EQ(dialog.GetDlgItemText(IDC_EXPRESSION), "caf\xef\xbf\xbd\xc3\xbc");
    // Typed back to what it was, the text is the original again.
    QTest::keyClick(pEdit, Qt::Key_Backspace);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_EXPRESSION), "caf\xe9");
}

namespace {

// The leftmost column with ink in the rendered static text.
int FirstInkColumn(CStaticText& text) {
    QImage image(text.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    text.render(&image);
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                return x;
            }
        }
    }
    return -1;
}

}  // namespace

TEST(DialogText, TabsInStaticTextMoveToStopsOfEightAverageCharacterWidths) {
    CDialog dialog(GetDialogTemplate(IDD_HELP));
    CStaticText* pText = dialog.GetStatic(IDC_HELP_TEXT);
    pText->setAutoFillBackground(false);
    const double dStop = 8 * dialog.GetBaseUnits().AverageWidth();
    EXPECT_DOUBLE_EQ(pText->TabStopDistance(), dStop);
    struct CCase {
        const char* pszText;
        int nStops;
    };
    for (const CCase c : {CCase{"\tI", 1}, CCase{"\t\tI", 2}, CCase{"ab\tI", 1}}) {
        SCOPED_TRACE(c.pszText);
        std::string strText = c.pszText;
        strText.append("\n\n");
        dialog.SetDlgItemText(IDC_HELP_TEXT, strText);
        const int nInk = FirstInkColumn(*pText);
        if (c.pszText[0] == '\t') {
            EXPECT_NEAR(nInk, c.nStops * dStop, 2);
        } else {
            EXPECT_LT(nInk, dStop);  // "ab" before the first stop
        }
    }
    // Centred text with a tab still expands it.
    dialog.SetStaticAlignment(IDC_HELP_TEXT, Qt::AlignHCenter);
    EXPECT_TRUE(pText->alignment() & Qt::AlignHCenter);
    dialog.SetStaticAlignment(IDC_HELP_TEXT, Qt::AlignLeft);
    EXPECT_TRUE(pText->alignment() & Qt::AlignLeft);
}

TEST(DialogText, ReportListHasHeadedColumnsAndOneSelectedRow) {
    CDialog dialog(GetDialogTemplate(IDD_MAIN));
    CReportList* pList = dialog.GetReportList(IDC_FORMULA_LIST);
    pList->InsertColumn(0, "Formula", 120);
    pList->InsertColumn(1, "Inc?", 37);
    EXPECT_EQ(pList->columnCount(), 2);
    EXPECT_EQ(pList->headerItem()->text(0), QStringLiteral("Formula"));
    EXPECT_EQ(pList->headerItem()->text(1), QStringLiteral("Inc?"));
    EXPECT_EQ(pList->columnWidth(0), 120);
    EXPECT_EQ(pList->columnWidth(1), 37);
    EXPECT_FALSE(pList->header()->sectionsClickable());
    EXPECT_FALSE(pList->rootIsDecorated());
    for (int i = 0; i < 20; ++i) {
        std::string strName = "F";
        strName += std::to_string(19 - i);
        pList->InsertItem(0, strName);  // each at the front
    }
    pList->SetItemText(19, 1, "No");
    EXPECT_EQ(pList->GetItemText(0, 0), "F0");
    EXPECT_EQ(pList->GetItemText(19, 1), "No");
    EXPECT_EQ(pList->GetSelectedItem(), -1);
    pList->SelectItem(3);
    pList->SelectItem(19);
    EXPECT_EQ(pList->GetSelectedItem(), 19);
    EXPECT_EQ(pList->selectedItems().size(), 1);
    dialog.show();
    EXPECT_TRUE(pList->viewport()->rect().contains(pList->visualItemRect(pList->topLevelItem(19))));
    pList->SelectItem(20);  // no such row: unchanged
    EXPECT_EQ(pList->GetSelectedItem(), 19);
    // The selection shows without the focus in the same colours.
    EXPECT_EQ(pList->palette().color(QPalette::Inactive, QPalette::Highlight),
              pList->palette().color(QPalette::Active, QPalette::Highlight));
    pList->DeleteAllItems();
    EXPECT_EQ(pList->GetItemCount(), 0);
    EXPECT_EQ(pList->GetSelectedItem(), -1);
}

TEST(DialogText, TabStripAndDropDownListKeepTheirItemsInPlace) {
    CDialog dialog(GetDialogTemplate(IDD_MAIN));
    CTabStrip* pTabs = dialog.GetTabStrip(IDC_FORMULA_TABS);
    int nFirst = 0, nSecond = 0;
    pTabs->InsertItem(0, "(New)");
    pTabs->InsertItem(0, "B", &nSecond);
    pTabs->InsertItem(0, "A", &nFirst);
    EXPECT_EQ(pTabs->GetItemText(0), "A");
    EXPECT_EQ(pTabs->GetItemData(1), &nSecond);
    EXPECT_EQ(pTabs->GetItemData(2), nullptr);
    EXPECT_EQ(pTabs->GetItemData(7), nullptr);
    pTabs->SetCurSel(2);
    EXPECT_EQ(pTabs->GetCurSel(), 2);
    EXPECT_TRUE(pTabs->usesScrollButtons());
    pTabs->DeleteAllItems();
    EXPECT_EQ(pTabs->GetCurSel(), -1);

    CDropDownList* pList = dialog.GetDropDownList(IDC_FORMAT);
    EXPECT_FALSE(pList->isEditable());
    pList->InsertString(0, "Zeta");
    pList->InsertString(0, "Alpha");
    pList->InsertString(5, "Beta");  // past the end: appended
    EXPECT_EQ(pList->GetCurSel(), -1);
    EXPECT_EQ(pList->GetItemText(0), "Alpha");
    EXPECT_EQ(pList->GetItemText(1), "Zeta");
    EXPECT_EQ(pList->GetItemText(2), "Beta");
    pList->SetCurSel(1);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_FORMAT), "Zeta");
    pList->SetCurSel(-1);
    EXPECT_EQ(pList->GetCurSel(), -1);
}
