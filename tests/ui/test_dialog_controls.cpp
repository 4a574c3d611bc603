// How the framework's controls draw themselves: the tab strip's scroll
// buttons and the tab kept in view, and the indicators of check boxes and
// radio buttons at 1x, 1.5x and 2x scale.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QHelpEvent>
#include <QImage>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QToolTip>
#include <string>

#include "framework_fixture.h"
#include "indicator_check.h"

namespace {

// The main window's tab strip with more tabs than it can show.
class TabStripScrolling : public testing::Test {
protected:
    TabStripScrolling() : dialog(GetDialogTemplate(IDD_MAIN)) {
        pTabs = dialog.GetTabStrip(IDC_FORMULA_TABS);
    }
    void Fill(int nCount) {
        pTabs->DeleteAllItems();
        for (int i = 0; i < nCount; ++i) {
            pTabs->InsertItem(i, "Formula_" + std::to_string(i + 1));
        }
    }
    QToolButton* Button(const char* pszName) const {
        return pTabs->findChild<QToolButton*>(QLatin1String(pszName));
    }
    // Whether tab nIndex lies wholly in the part of the row left of the
    // scroll buttons.
    bool InView(int nIndex) const {
        const QRect tab = pTabs->tabRect(nIndex);
        return tab.left() >= 0 && tab.right() < Button("ScrollLeftButton")->geometry().left();
    }

    CDialog dialog;
    CTabStrip* pTabs = nullptr;
};

TEST_F(TabStripScrolling, ScrollButtonsStandAtTheEndOfTheRowAsHighAsTheRow) {
    Fill(13);
    ASSERT_TRUE(ShowActive(dialog));
    QToolButton* pLeft = Button("ScrollLeftButton");
    QToolButton* pRight = Button("ScrollRightButton");
    ASSERT_NE(pLeft, nullptr);
    ASSERT_NE(pRight, nullptr);
    ASSERT_TRUE(pLeft->isVisible());
    ASSERT_TRUE(pRight->isVisible());
    for (const QToolButton* pButton : {pLeft, pRight}) {
        EXPECT_EQ(pButton->geometry().top(), 0);
        EXPECT_EQ(pButton->height(), pTabs->TabRowHeight());
        EXPECT_GT(pButton->width(), 0);
    }
    EXPECT_EQ(pRight->geometry().right(), pTabs->width() - 1);
    EXPECT_LE(pLeft->geometry().right(), pRight->geometry().left());
    // Still so after the tabs change and the strip is laid out again.
    Fill(15);
    pTabs->SetCurSel(14);
    EXPECT_EQ(pLeft->height(), pTabs->TabRowHeight());
    EXPECT_EQ(pRight->height(), pTabs->TabRowHeight());
}

TEST_F(TabStripScrolling, TheSelectedTabIsAlwaysInView) {
    Fill(13);
    ASSERT_TRUE(ShowActive(dialog));
    pTabs->SetCurSel(12);
    EXPECT_TRUE(InView(12));
    pTabs->SetCurSel(0);
    EXPECT_TRUE(InView(0));

    // A rebuild that selects the index that was selected before.
    pTabs->SetCurSel(12);
    Fill(14);
    pTabs->SetCurSel(12);
    EXPECT_TRUE(InView(12));
    Fill(14);
    pTabs->SetCurSel(13);
    EXPECT_TRUE(InView(13));

    // The user scrolls the selected tab away; selecting it from code brings
    // it back.
    for (int i = 0; i < 20; ++i) {
        Button("ScrollLeftButton")->click();
    }
    ASSERT_FALSE(InView(13));
    pTabs->SetCurSel(13);
    EXPECT_TRUE(InView(13));

    // Rebuilt while hidden, then shown.
    dialog.hide();
    Fill(16);
    pTabs->SetCurSel(15);
    ASSERT_TRUE(ShowActive(dialog));
    EXPECT_TRUE(InView(15));
}

// Renders the control alone over its window colour at the given scale.
QImage Render(QWidget& widget, qreal dScale) {
    QImage image(widget.size() * dScale, QImage::Format_ARGB32);
    image.setDevicePixelRatio(dScale);
    image.fill(widget.palette().window().color());
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Every check box and radio button of every template draws the whole frame
// of its indicator, top and bottom edge included, at 1x, 1.5x and 2x scale: down
// the indicator's middle column, the first and the last pixel that differ
// from the window colour belong to the dark frame, not to the light inside.
TEST(DialogControls, CheckBoxesAndRadioButtonsDrawTheirWholeIndicator) {
    for (const int nTemplate : {IDD_MAIN, IDD_HELP, IDD_SPLASH, IDD_EDIT_STRING, IDD_NOTE}) {
        CDialog dialog(GetDialogTemplate(nTemplate));
        for (const CControlTemplate& ctl : dialog.GetTemplate().controls) {
            const bool bRadio = ctl.kind == EControlKind::RadioButton;
            if (!bRadio && ctl.kind != EControlKind::CheckBox) {
                continue;
            }
            auto* pButton = static_cast<QAbstractButton*>(dialog.GetDlgItem(ctl.nId));
            pButton->setEnabled(true);
            pButton->setChecked(false);
            QStyleOptionButton option;
            option.initFrom(pButton);
            const int nColumn = pButton->style()
                                    ->subElementRect(bRadio ? QStyle::SE_RadioButtonIndicator
                                                            : QStyle::SE_CheckBoxIndicator,
                                                     &option, pButton)
                                    .center()
                                    .x();
            const int nWindow = qGray(pButton->palette().window().color().rgb());
            for (const qreal dScale : {1.0, 1.5, 2.0}) {
                SCOPED_TRACE("control " + std::to_string(ctl.nId) + " at " +
                             QString::number(dScale).toStdString() + "x");
                const QImage image = Render(*pButton, dScale);
                const int x = static_cast<int>(nColumn * dScale);
                ExpectWholeIndicatorColumn(image, x, nWindow);
            }
        }
    }
}

}  // namespace

namespace {

// The colour in the middle of an edit field's right half, where no text is.
QColor FieldBackground(QWidget& field) {
    const QImage image = Render(field, 1.0);
    return image.pixelColor(field.width() * 3 / 4, field.height() / 2);
}

TEST(DialogControls, AFieldMarkedInvalidTurnsRedUntilTheMarkIsTakenOff) {
    CDialog dialog(GetDialogTemplate(IDD_MAIN));
    QWidget& field = *dialog.GetDlgItem(IDC_RANGE_START);
    dialog.SetDlgItemText(IDC_RANGE_START, "x");
    const QColor normal = FieldBackground(field);
    dialog.MarkDlgItemInvalid(IDC_RANGE_START, true);
    EXPECT_TRUE(dialog.IsDlgItemMarkedInvalid(IDC_RANGE_START));
    const QColor marked = FieldBackground(field);
    EXPECT_GT(marked.red() - marked.green(), 40) << marked.name().toStdString();
    EXPECT_FALSE(dialog.IsDlgItemMarkedInvalid(IDC_RANGE_END));
    dialog.MarkDlgItemInvalid(IDC_RANGE_START, false);
    EXPECT_FALSE(dialog.IsDlgItemMarkedInvalid(IDC_RANGE_START));
    EXPECT_EQ(FieldBackground(field), normal);
}

// A one-line text with a path ellipsis that does not fit is drawn cut before
// the file's name, keeping its beginning and the name, and hovering shows the
// whole text; one that fits is drawn as is.
TEST(DialogControls, ATextTooWideForItsPathEllipsisLineIsCutAndShownWholeAsTooltip) {
    // The main window's progress label made one such line.
    CDialogTemplate t = GetDialogTemplate(IDD_MAIN);
    for (CControlTemplate& control : t.controls) {
        if (control.nId == IDC_PROGRESS_LABEL) {
            control.nStyle |= CS_PATHELLIPSIS;
            control.cy = 8;
        }
    }
    CDialog dialog(t);
    ASSERT_TRUE(ShowActive(dialog));
    CStaticText* pLine = dialog.GetStatic(IDC_PROGRESS_LABEL);
    dialog.SetDlgItemText(IDC_PROGRESS_LABEL, "Wrote 2 values (4 bytes) to /tmp/a.dat");
    EXPECT_FALSE(pLine->IsElided());
    EXPECT_EQ(pLine->DrawnText().toStdString(), "Wrote 2 values (4 bytes) to /tmp/a.dat");
    const std::string strLong =
        "Wrote 256 values (2,416 bytes) to /home/me/" + std::string(200, 'd') + "/sine.inc";
    dialog.SetDlgItemText(IDC_PROGRESS_LABEL, strLong);
    EXPECT_TRUE(pLine->IsElided());
    const std::string strDrawn = pLine->DrawnText().toStdString();
    EXPECT_TRUE(strDrawn.starts_with("Wrote 256 values (2,416 bytes) to /home/me/")) << strDrawn;
    EXPECT_TRUE(strDrawn.ends_with("\u2026/sine.inc")) << strDrawn;
    EXPECT_LE(pLine->fontMetrics().horizontalAdvance(QString::fromStdString(strDrawn)),
              pLine->contentsRect().width());
    EXPECT_EQ(dialog.GetDlgItemText(IDC_PROGRESS_LABEL), strLong);
    QHelpEvent hover(QEvent::ToolTip, QPoint(4, 4), pLine->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(pLine, &hover);
    EXPECT_EQ(QToolTip::text().toStdString(), strLong);
    QToolTip::hideText();
    // The other texts keep their wrapping: no ellipsis without the style.
    EXPECT_FALSE(dialog.GetStatic(IDC_RANGE_LABEL)->IsElided());
}

}  // namespace
