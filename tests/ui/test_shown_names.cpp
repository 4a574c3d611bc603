// Names with control characters as the window shows them: the pictures of
// the controls drawn as tall as the text, a character that sets the
// direction shown as a mark of its own, and a name left as shown handed back
// byte for byte.
#include <QLineEdit>

#include "main_window_fixture.h"
#include "screenshot.h"
#include "ui/control_pictures.h"
#include "ui/edit_string_dialog.h"
#include "ui/framework/qt_bytes.h"

namespace {

// Escape, "[2J", carriage return, a right-to-left override, "Evil".
const std::string kHostileName =
    "Wave\x1b[2J\r\xe2\x80\xae"
    "Evil";

}  // namespace

// OK on the name as it was shown keeps its bytes; a name typed anew is the
// text as typed, and the mark of the override is no override.
TEST(EditStringDialog, ANameLeftAsShownKeepsItsBytes) {
    struct CCase {
        const char* pszName;
        bool bType;
        std::string strExpected;
    };
    const CCase cases[] = {
        {"left as shown", false, kHostileName},
        {"edited", true,
         "Wave\x1b[2J\r\xe2\x87\x86"
         "Evil!"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        CEditStringDialog dlg;
        dlg.m_strValue = kHostileName;
        QString shown;
        QTimer::singleShot(0, &dlg, [&] {
            auto* pEdit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_EDIT_STRING));
            shown = pEdit->text();
            if (c.bType) {
                pEdit->end(false);
                QTest::keyClicks(pEdit, QStringLiteral("!"));
            }
            if (!c.bType) {
                QCoreApplication::processEvents();
                SaveScreenshot(dlg, "rename_control_characters");
            }
            QTest::keyClick(pEdit, Qt::Key_Return);
        });
        QTimer::singleShot(5000, &dlg, [&dlg] { dlg.EndDialog(-1); });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(shown, QString::fromUtf16(u"Wave\u241B[2J\u240D\u21C6Evil"));
        EXPECT_EQ(dlg.m_strValue, c.strExpected);
    }
}

// The direction mark is not the replacement character of a byte that is no
// UTF-8.
TEST(ShownText, ADirectionOverrideIsAMarkOfItsOwn) {
    const QString shown = ShownText("\xe2\x80\xae|\xff");
    ASSERT_EQ(shown.size(), 3);
    EXPECT_NE(shown[0], shown[2]);
    EXPECT_EQ(shown[2], QChar(char16_t{0xFFFD}));
    EXPECT_TRUE(shown[0].isPrint());
}

// Each run of control pictures gets one format with a larger font; text
// without them gets none.
TEST(ControlPictures, RunsOfPicturesGetALargerFont) {
    QLineEdit edit;
    const QFont font = edit.font();
    const QString text = ShownText(
        "a\x1b"
        "b\r\nc");
    const QList<QInputMethodEvent::Attribute> formats = ControlPictureFormats(text, font, 2);
    EXPECT_TRUE(ControlPictureFormats(QStringLiteral("plain"), font, 0).isEmpty());
    ASSERT_EQ(formats.size(), 2);
    // Counted from the cursor at 2: the escape at 1, the return and line
    // feed at 3 and 4.
    EXPECT_EQ(formats[0].start, -1);
    EXPECT_EQ(formats[0].length, 1);
    EXPECT_EQ(formats[1].start, 1);
    EXPECT_EQ(formats[1].length, 2);
    const QFont larger = qvariant_cast<QTextFormat>(formats[0].value).toCharFormat().font();
    EXPECT_NEAR(larger.pointSizeF(), font.pointSizeF() * kControlPictureScale, 0.01);
}

// The formula field draws the pictures of its text larger too, beside its
// marks: a screenshot to look at.
TEST_F(MainWindowTest, ScreenshotOfControlPicturesInTheFormulaField) {
    Formula(0).m_strExpression = "+(1, \x1b[2J)";
    dlg.RefreshFormulaPanel(&Formula(0));
    QLineEdit* pEdit = dlg.GetEdit(IDC_EXPRESSION);
    EXPECT_EQ(pEdit->text(), QString::fromUtf16(u"+(1, \u241B[2J)"));
    QCoreApplication::processEvents();
    SaveScreenshot(*pEdit, "formula_control_pictures");
}
