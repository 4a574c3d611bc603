// The main window and the Preview on one screen at one scale: the screen and
// the scale come from the environment (ctest runs this on a 1280 x 900
// screen at QT_SCALE_FACTOR 1, 1.5 and 2). The main window fits the screen
// and grows with its stretching fields; its check boxes and radio buttons
// draw their whole indicator; the Preview stays on the screen however many
// formulae it shows and whatever size was saved. Screenshots of each go
// under the build tree, named after the screen and the scale.
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include "indicator_check.h"
#include "preview_fixture.h"
#include "screenshot.h"
#include "ui/resources/templates.h"

namespace {

// "1280x900_at_1.5x": the screen in device pixels and the scale.
std::string ScreenName() {
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    const QSize pixels = pScreen->geometry().size() * pScreen->devicePixelRatio();
    return std::to_string(pixels.width()) + "x" + std::to_string(pixels.height()) + "_at_" +
           QString::number(pScreen->devicePixelRatio()).toStdString() + "x";
}

QRect AvailableArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The controls that never hold others: every one but the group boxes and
// the tab strip, over whose display area the formula panel lies.
bool IsContainer(const CControlTemplate& ctl) {
    return ctl.kind == EControlKind::GroupBox || ctl.kind == EControlKind::TabStrip;
}

// No two controls of the window overlap, and all lie inside it. Controls
// that the template puts edge to edge may share a pixel, as each edge is
// rounded to whole pixels on its own.
void ExpectLaidOutCleanly(const CDialog& dialog) {
    const CDialogTemplate& tmpl = dialog.GetTemplate();
    for (const CControlTemplate& ctl : tmpl.controls) {
        const QRect rect = dialog.GetDlgItem(ctl.nId)->geometry();
        EXPECT_TRUE(dialog.rect().contains(rect)) << ctl.nId << " lies outside the window";
        if (IsContainer(ctl)) {
            continue;
        }
        const QRect inner = rect.adjusted(1, 1, -1, -1);
        for (const CControlTemplate& other : tmpl.controls) {
            if (other.nId < ctl.nId && !IsContainer(other)) {
                EXPECT_FALSE(inner.intersects(dialog.GetDlgItem(other.nId)->geometry()))
                    << ctl.nId << " overlaps " << other.nId;
            }
        }
    }
}

class ScaledWindowTest : public PreviewTest {
protected:
    QRect Geometry(int nId) { return dlg.GetDlgItem(nId)->geometry(); }
};

TEST_F(ScaledWindowTest, TheMainWindowFitsTheScreenAndGrowsWithItsStretchingFields) {
    const QRect area = AvailableArea();
    EXPECT_TRUE(area.contains(dlg.frameGeometry()))
        << ScreenName() << ": the window is " << dlg.frameGeometry().width() << "x"
        << dlg.frameGeometry().height() << " on " << area.width() << "x" << area.height();
    // The template fits at the font it names, or the font was made smaller.
    EXPECT_LE(dlg.font().pointSizeF(), 8.0);
    EXPECT_EQ(dlg.size(), dlg.TemplateSize());
    EXPECT_EQ(dlg.minimumSize(), dlg.TemplateSize());
    ExpectLaidOutCleanly(dlg);
    SaveScreenshot(dlg, "scaled_main_" + ScreenName());

    // As large as the screen leaves room for.
    const int nFields[] = {IDC_EXPRESSION, IDC_COMMENTS, IDC_OUTPUT_FILE, IDC_FORMULA_LIST};
    const int nButtons[] = {IDC_FORMULA_HELP, IDC_GENERATE, IDC_LOAD, IDC_UP, IDC_BROWSE_OUTPUT};
    std::map<int, QRect> before;
    for (const int nId : nFields) {
        before[nId] = Geometry(nId);
    }
    for (const int nId : nButtons) {
        before[nId] = Geometry(nId);
    }
    const QPoint generateToCorner = dlg.rect().bottomRight() - Geometry(IDC_GENERATE).bottomRight();
    const QSize grown = dlg.size() + QSize(400, 300);
    dlg.SetSizeInDialogUnits(QSize(10000, 10000));
    EXPECT_LE(dlg.frameGeometry().width(), area.width());
    EXPECT_LE(dlg.frameGeometry().height(), area.height());
    dlg.resize(grown.boundedTo(dlg.size()));
    ASSERT_GT(dlg.width(), dlg.TemplateSize().width());
    ASSERT_GT(dlg.height(), dlg.TemplateSize().height());

    for (const int nId : nFields) {
        SCOPED_TRACE("field " + std::to_string(nId));
        EXPECT_GT(Geometry(nId).width(), before[nId].width());
    }
    EXPECT_GT(Geometry(IDC_COMMENTS).height(), before[IDC_COMMENTS].height());
    EXPECT_GT(Geometry(IDC_FORMULA_LIST).height(), before[IDC_FORMULA_LIST].height());
    // The formula field and the output file field share the width.
    const int nExtra = dlg.width() - dlg.TemplateSize().width();
    EXPECT_EQ(Geometry(IDC_EXPRESSION).width() - before[IDC_EXPRESSION].width() +
                  Geometry(IDC_OUTPUT_FILE).width() - before[IDC_OUTPUT_FILE].width(),
              nExtra);
    for (const int nId : nButtons) {
        SCOPED_TRACE("button " + std::to_string(nId));
        EXPECT_EQ(Geometry(nId).size(), before[nId].size());
    }
    EXPECT_EQ(dlg.rect().bottomRight() - Geometry(IDC_GENERATE).bottomRight(), generateToCorner);
    ExpectLaidOutCleanly(dlg);
    SaveScreenshot(dlg, "scaled_main_grown_" + ScreenName());
}

// The darkest pixel of the window's picture along a line of device pixels
// that crosses a control's edge: from a pixel outside it to two inside.
int DarkestAcross(const QImage& image, QPoint from, QPoint step) {
    int nDarkest = 255;
    for (int i = 0; i < 4; ++i) {
        nDarkest = std::min(nDarkest, qGray(image.pixel(from + i * step)));
    }
    return nDarkest;
}

// Every field and list draws its frame on all four sides, wherever the
// window's size puts it: at a fractional scale a frame drawn around a child
// widget is lost on a side that does not start on a whole device pixel.
TEST_F(ScaledWindowTest, FieldsAndListsDrawTheirWholeFrame) {
    for (const int nGrow : {0, 1, 2, 3}) {
        dlg.resize(dlg.TemplateSize() + QSize(nGrow * 37, nGrow * 23));
        QApplication::processEvents();
        const QImage image = dlg.grab().toImage();
        const qreal d = image.devicePixelRatio();
        for (const CControlTemplate& ctl : dlg.GetTemplate().controls) {
            if (ctl.kind != EControlKind::Edit && ctl.kind != EControlKind::MultiLineEdit &&
                ctl.kind != EControlKind::ReportList) {
                continue;
            }
            SCOPED_TRACE("control " + std::to_string(ctl.nId) + " grown " + std::to_string(nGrow) +
                         " at " + ScreenName());
            const QRect rect = Geometry(ctl.nId);
            const int nMidX = static_cast<int>((rect.left() + rect.width() / 3) * d);
            const int nMidY = static_cast<int>((rect.top() + rect.height() / 2) * d);
            const int nLeft = static_cast<int>(rect.left() * d) - 1;
            const int nTop = static_cast<int>(rect.top() * d) - 1;
            const int nRight = static_cast<int>((rect.right() + 1) * d);
            const int nBottom = static_cast<int>((rect.bottom() + 1) * d);
            EXPECT_LT(DarkestAcross(image, QPoint(nLeft, nMidY), QPoint(1, 0)), 200) << "left";
            EXPECT_LT(DarkestAcross(image, QPoint(nMidX, nTop), QPoint(0, 1)), 200) << "top";
            EXPECT_LT(DarkestAcross(image, QPoint(nRight, nMidY), QPoint(-1, 0)), 200) << "right";
            EXPECT_LT(DarkestAcross(image, QPoint(nMidX, nBottom), QPoint(0, -1)), 200) << "bottom";
        }
    }
}

// At the font the window shows, every button's caption fits its button, and
// the formula list's columns fit the list.
TEST_F(ScaledWindowTest, CaptionsAndColumnsFitTheirControls) {
    for (const CControlTemplate& ctl : dlg.GetTemplate().controls) {
        auto* pButton = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(ctl.nId));
        if (pButton == nullptr) {
            continue;
        }
        SCOPED_TRACE("control " + std::to_string(ctl.nId) + " at " + ScreenName());
        const int nText =
            pButton->fontMetrics().horizontalAdvance(pButton->text().remove(QLatin1Char('&')));
        QStyleOptionButton option;
        option.initFrom(pButton);
        QRect room = pButton->rect();
        if (qobject_cast<QRadioButton*>(pButton)) {
            room =
                pButton->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, pButton);
        } else if (qobject_cast<QCheckBox*>(pButton)) {
            room = pButton->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, pButton);
        }
        EXPECT_LE(nText, room.width()) << pButton->text().toStdString();
    }
    const CReportList* pList = dlg.GetReportList(IDC_FORMULA_LIST);
    EXPECT_LE(pList->header()->length(), pList->viewport()->width());
}

// A size saved on a larger screen comes back no larger than this one, and
// the window opens centred on it.
TEST(ScaledWindow, ASavedSizeLargerThanTheScreenIsBroughtWithinIt) {
    CFakePlatform fakes;
    fakes.profile.values[{"Window", "Size"}] = "2000x1500";
    CMainDialog dlg(fakes.Get(), false);
    CDialog::SetMainWindow(&dlg);
    QRect frame;
    QTimer::singleShot(0, &dlg, [&] {
        frame = dlg.frameGeometry();
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    CDialog::SetMainWindow(nullptr);
    EXPECT_TRUE(AvailableArea().contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_GT(frame.width(), dlg.TemplateSize().width());
}

// Down the indicator's middle column, the first and the last pixel that
// differ from the window colour belong to the dark frame, not to the light
// inside: the whole indicator is drawn, at the device pixels of this scale.
TEST_F(ScaledWindowTest, CheckBoxesAndRadioButtonsDrawTheirWholeIndicator) {
    for (const CControlTemplate& ctl : dlg.GetTemplate().controls) {
        const bool bRadio = ctl.kind == EControlKind::RadioButton;
        if (!bRadio && ctl.kind != EControlKind::CheckBox) {
            continue;
        }
        SCOPED_TRACE("control " + std::to_string(ctl.nId) + " at " + ScreenName());
        auto* pButton = static_cast<QAbstractButton*>(dlg.GetDlgItem(ctl.nId));
        pButton->setEnabled(true);
        for (const bool bChecked : {false, true}) {
            pButton->setChecked(bChecked);
            QStyleOptionButton option;
            option.initFrom(pButton);
            const QRect indicator = pButton->style()->subElementRect(
                bRadio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option,
                pButton);
            const QImage image = pButton->grab().toImage();
            const qreal dScale = image.devicePixelRatio();
            const int x = static_cast<int>(indicator.center().x() * dScale);
            const int nWindow = qGray(pButton->palette().window().color().rgb());
            ExpectWholeIndicatorColumn(image, x, nWindow);
        }
    }
}

// Twelve formulae, each with a long readout: the window keeps within the
// screen, its readout and fit lines are cut and shown whole when hovered.
TEST_F(ScaledWindowTest, ThePreviewWithTwelveFormulaeStaysOnTheScreen) {
    while (dlg.GetProject().GetCount() < 12) {
        ClickNewTab();
        Type(IDC_EXPRESSION,
             "*(1000, sin(/(%x, " + std::to_string(dlg.GetProject().GetCount()) + ")))");
        Focus(IDC_COMMENTS);
    }
    CPreviewWindow& preview = OpenPreview();
    preview.ShowReadoutAt(100);
    QApplication::processEvents();
    const QRect area = AvailableArea();
    const QRect frame = preview.frameGeometry();
    EXPECT_TRUE(area.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
        << " minimum " << preview.minimumSizeHint().width() << "x"
        << preview.minimumSizeHint().height() << " main " << dlg.frameGeometry().x() << ","
        << dlg.frameGeometry().y() << " " << dlg.frameGeometry().width() << "x"
        << dlg.frameGeometry().height();
    EXPECT_TRUE(preview.GetReadoutLine()->IsCut());
    EXPECT_TRUE(preview.GetFitLines()->IsCut());
    // The current formula's accuracy takes one of the lines of the fit.
    EXPECT_EQ(
        preview.GetFitLines()->DrawnLines().size() + preview.GetAccuracyLine()->DrawnLines().size(),
        CPreviewWindow::kMaxFitLines);
    const QString whole = preview.GetReadoutLine()->WholeText();
    EXPECT_EQ(whole.count(QLatin1Char('\n')), 12) << whole.toStdString();
    EXPECT_TRUE(whole.contains(QStringLiteral("Formula_12: "))) << whole.toStdString();
    EXPECT_EQ(preview.GetFitLines()->text().count(QLatin1Char('\n')), 11);
    // Its first place leaves the formula field in view.
    const QWidget* pField = dlg.GetDlgItem(IDC_EXPRESSION);
    const QRect field(pField->mapToGlobal(QPoint(0, 0)), pField->size());
    EXPECT_FALSE(preview.frameGeometry().intersects(field))
        << "field " << field.y() << "-" << field.bottom() << ", preview from "
        << preview.frameGeometry().y() << " height " << preview.frameGeometry().height()
        << " minimum " << preview.minimumSizeHint().height();
    SaveScreenshot(preview, "scaled_preview_twelve_" + ScreenName());
}

TEST_F(ScaledWindowTest, APreviewSizeSavedLargerThanTheScreenIsBroughtWithinIt) {
    QWidget saved;
    saved.setGeometry(QRect(-400, 2500, 3321, 1400));
    fakes.profile.values[{"Preview", "Geometry"}] = saved.saveGeometry().toBase64().toStdString();
    CPreviewWindow& preview = OpenPreview();
    const QRect frame = preview.frameGeometry();
    EXPECT_TRUE(AvailableArea().contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    SaveScreenshot(preview, "scaled_preview_saved_too_large_" + ScreenName());
}

// Where no gap beside the window holds the Preview, the window moves aside:
// the formula field, its note, the range row and Generate stay clear of it,
// and both stay on the screen.
TEST_F(ScaledWindowTest, ThePreviewLeavesTheFieldItsNoteTheRangeAndGenerateInView) {
    CPreviewWindow& preview = OpenPreview();
    QApplication::processEvents();
    const QRect area = AvailableArea();
    const QRect frame = preview.frameGeometry();
    EXPECT_TRUE(area.contains(frame));
    EXPECT_TRUE(area.contains(dlg.frameGeometry()));
    for (int nId : {IDC_EXPRESSION, IDC_FORMULA_NOTE, IDC_RANGE_START, IDC_RANGE_STEP,
                    IDC_RANGE_HELP, IDC_GENERATE}) {
        SCOPED_TRACE(nId);
        const QWidget* pControl = dlg.GetDlgItem(nId);
        const QRect control(pControl->mapToGlobal(QPoint(0, 0)), pControl->size());
        EXPECT_FALSE(frame.intersects(control))
            << "control " << control.x() << "," << control.y() << " " << control.width() << "x"
            << control.height() << ", preview " << frame.x() << "," << frame.y() << " "
            << frame.width() << "x" << frame.height();
    }
    // Every row of it has its room, a row that wraps too: nothing lies over
    // the plot.
    EXPECT_GE(preview.height(), preview.layout()->minimumHeightForWidth(preview.width()));
    SaveScreenshot(preview, "scaled_preview_making_room_" + ScreenName());
}

// The note under the formula field in its three looks: a whole line of the
// window's font, clear of the headings below it.
TEST_F(ScaledWindowTest, TheNoteIsALineOfTheWindowsFontInEachOfItsLooks) {
    struct CCase {
        const char* pszName;
        std::string strText;
        ENoteLook look;
    };
    const CCase cases[] = {
        {"ok", "+(%x, -128)", ENoteLook::Plain},
        {"warning", "*(%x, 2)", ENoteLook::Warning},
        {"error", "*(%x, sin(", ENoteLook::Failure},
    };
    dlg.GetButton(IDC_SIZE_BYTE)->click();
    CStaticText* pNote = dlg.GetStatic(IDC_FORMULA_NOTE);
    EXPECT_EQ(pNote->font(), dlg.font());
    EXPECT_GE(pNote->contentsRect().height(), pNote->fontMetrics().height());
    EXPECT_LE(pNote->geometry().bottom(), dlg.GetDlgItem(IDC_DATA_SIZE_LABEL)->geometry().top());
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        dlg.GetEdit(IDC_EXPRESSION)->selectAll();
        Type(IDC_EXPRESSION, c.strText);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return dlg.GetNoteLook() == c.look && !dlg.GetDlgItemText(IDC_FORMULA_NOTE).empty();
            },
            10000))
            << dlg.GetDlgItemText(IDC_FORMULA_NOTE);
        EXPECT_FALSE(pNote->IsElided()) << dlg.GetDlgItemText(IDC_FORMULA_NOTE);
        SaveScreenshot(dlg, std::string("formula_note_") + c.pszName + "_" + ScreenName());
    }
}

}  // namespace

// The lists of how the values are written show each of their entries
// whole at every scale: the closed list is as wide as the style needs for
// the entry's caption and its arrow.
TEST_F(ScaledWindowTest, TheIntegerRowShowsEachOfItsChoicesWhole) {
    for (const int nId : {IDC_INT_SIGNED, IDC_INT_OVERFLOW, IDC_INT_ROUNDING}) {
        CDropDownList* pList = dlg.GetDropDownList(nId);
        ASSERT_GT(pList->GetCount(), 1) << nId;
        for (int nIndex = 0; nIndex < pList->GetCount(); ++nIndex) {
            QStyleOptionComboBox option;
            option.initFrom(pList);
            option.currentText = pList->itemText(nIndex);
            const QSize text(pList->fontMetrics().horizontalAdvance(option.currentText),
                             pList->fontMetrics().height());
            const QSize needed =
                pList->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, pList);
            EXPECT_LE(needed.width(), pList->width())
                << ScreenName() << ": " << option.currentText.toStdString();
        }
    }
    // The row with settings other than the defaults, for people to look at.
    dlg.GetDropDownList(IDC_INT_SIGNED)->setCurrentIndex(1);
    emit dlg.GetDropDownList(IDC_INT_SIGNED)->activated(1);
    dlg.GetDropDownList(IDC_INT_OVERFLOW)->setCurrentIndex(1);
    emit dlg.GetDropDownList(IDC_INT_OVERFLOW)->activated(1);
    dlg.GetDropDownList(IDC_INT_ROUNDING)->setCurrentIndex(1);
    emit dlg.GetDropDownList(IDC_INT_ROUNDING)->activated(1);
    EXPECT_FALSE(Formula(0).m_bSigned);
    EXPECT_EQ(Formula(0).m_eOverflow, EOverflow::Saturate);
    EXPECT_EQ(Formula(0).m_eRounding, ERounding::Nearest);
    SaveScreenshot(dlg, "scaled_integer_row_" + ScreenName());
}

// A rounded sine table, unsigned and saturating: the Preview's boxes show
// its settings, and its accuracy line is drawn whole, directly under the fit
// line and above the readout.
TEST_F(ScaledWindowTest, ThePreviewShowsTheAccuracyLineWholeUnderTheFit) {
    dlg.GetButton(IDC_SIZE_BYTE)->click();
    Type(IDC_EXPRESSION, "+(128, *(127, sin(*(%x, /(%pi, 128)))))");
    Focus(IDC_COMMENTS);
    for (const int nId : {IDC_INT_SIGNED, IDC_INT_OVERFLOW, IDC_INT_ROUNDING}) {
        dlg.GetDropDownList(nId)->setCurrentIndex(1);
        emit dlg.GetDropDownList(nId)->activated(1);
    }
    ASSERT_EQ(Formula(0).m_eRounding, ERounding::Nearest);
    CPreviewWindow& preview = OpenPreview();
    preview.ShowReadoutAt(64);
    QApplication::processEvents();
    EXPECT_TRUE(preview.GetUnsignedBox()->isChecked());
    EXPECT_TRUE(preview.GetSaturateBox()->isChecked());
    const CBoundedText* pAccuracy = preview.GetAccuracyLine();
    ASSERT_TRUE(pAccuracy->isVisible());
    EXPECT_EQ(preview.GetAccuracyText().rfind("Formula_1: largest error 0.", 0), 0u)
        << preview.GetAccuracyText();
    EXPECT_FALSE(pAccuracy->IsCut()) << ScreenName();
    const QRect accuracy = pAccuracy->geometry();
    EXPECT_TRUE(preview.rect().contains(accuracy));
    EXPECT_GE(accuracy.top(), preview.GetFitLines()->geometry().bottom());
    EXPECT_LE(accuracy.bottom(), preview.GetReadoutLine()->geometry().top());
    EXPECT_GE(accuracy.height(), pAccuracy->fontMetrics().height());
    SaveScreenshot(preview, "scaled_preview_accuracy_" + ScreenName());
}
