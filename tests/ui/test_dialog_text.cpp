// Text in the controls: bytes kept as they were set, tab stops in static
// text, and the list controls' helpers.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include "framework_fixture.h"
#include "ui/framework/qt_bytes.h"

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

// What a project's text shows in a control: each character that would act
// on the text around it or hide itself as a visible symbol, one for one, so
// that places in the text stay where they were; line breaks and tabs stay
// where the text has several lines.
TEST(DialogText, ControlCharactersShowAsSymbols) {
    const struct {
        std::string strBytes;
        const char16_t* pszOneLine;
        const char16_t* pszSeveral;
    } cases[] = {
        {"a\rb", u"a\u240Db", u"a\u240Db"},
        {"\x1b[2J\x07\x7f", u"\u241B[2J\u2407\u2421", u"\u241B[2J\u2407\u2421"},
        {std::string("\0", 1), u"\u2400", u"\u2400"},
        {"two\nlines\tand\r\n", u"two\u240Alines\u2409and\u240D\u240A", u"two\nlines\tand\r\n"},
        {"c1 \xc2\x9b", u"c1 \uFFFD", u"c1 \uFFFD"},
        // What sets the direction is a mark of its own; a line separator is
        // the replacement character, as a byte that is no UTF-8 is.
        {"\xe2\x80\xaertl \xe2\x80\x8f \xe2\x81\xa6 \xe2\x80\xa8",
         u"\u21C6rtl \u21C6 \u21C6 \uFFFD", u"\u21C6rtl \u21C6 \u21C6 \uFFFD"},
        {"\xd8\x9c \xe2\x80\x8e", u"\u21C6 \u21C6", u"\u21C6 \u21C6"},
        {"bad \xff", u"bad \uFFFD", u"bad \uFFFD"},
        {"\xc3\xa9 \xf0\x9f\x98\x80 \xc2\xa0", u"\u00E9 \U0001F600 \u00A0",
         u"\u00E9 \U0001F600 \u00A0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownText(c.strBytes), QString::fromUtf16(c.pszOneLine)) << c.strBytes;
        EXPECT_EQ(ShownText(c.strBytes, EShownLines::Several), QString::fromUtf16(c.pszSeveral))
            << c.strBytes;
    }
    // The control pictures of a text the user edited are the controls again.
    EXPECT_EQ(BytesOfShownText(QString::fromUtf16(u"a\u240Db\u2400\u2421 \u00E9\uFFFD")),
              std::string("a\rb\0\x7f \xc3\xa9\xef\xbf\xbd", 11));

    CDialog dialog(GetDialogTemplate(IDD_MAIN));
    dialog.SetDlgItemText(IDC_EXPRESSION, "a\rb");
    EXPECT_EQ(dialog.GetEdit(IDC_EXPRESSION)->text(), QString::fromUtf16(u"a\u240Db"));
    EXPECT_EQ(dialog.GetDlgItemText(IDC_EXPRESSION), "a\rb");
    dialog.SetWindowText("title \x1b]0;x\x07");
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf16(u"title \u241B]0;x\u2407"));
    EXPECT_EQ(dialog.GetWindowText(), "title \x1b]0;x\x07");
}
