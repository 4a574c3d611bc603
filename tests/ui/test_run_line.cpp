// The line a run leaves, fitted to the progress label with the window's own
// font: every line fits its width, the counts and the warning are whole,
// and the path gives way. A screenshot of the fitted lines to look at.
#include <QFontMetricsF>
#include <QLabel>
#include <QVBoxLayout>

#include "generate/run_line.h"
#include "main_window_fixture.h"
#include "screenshot.h"
#include "ui/framework/controls.h"
#include "ui/framework/qt_bytes.h"

TEST_F(MainWindowTest, TheRunLineFitsTheLabelWithoutCuttingItsNumbers) {
    const CStaticText* pLabel = dlg.GetStatic(IDC_PROGRESS_LABEL);
    const QFontMetricsF metrics(pLabel->font());
    const FTextWidth widthOf = [&metrics](std::string_view text) {
        return metrics.horizontalAdvance(ShownText(text));
    };
    const CRunLineParts parts{
        "Wrote 256 values (256 bytes) to ",
        "/home/someone/projects/synthesiser/tables/generated/sine_table_for_the_oscillator.raw",
        "; 88 do not fit a byte (first at X = 0)"};
    const std::string strCounts = "Wrote 256 values (256 bytes)";
    const std::string strWarning = "88 do not fit a byte (first at X = 0)";
    QWidget window;
    auto* pLayout = new QVBoxLayout(&window);
    for (const double nWidth : {double(pLabel->width()), 2.0 * pLabel->width(), 150.0}) {
        SCOPED_TRACE(nWidth);
        const std::vector<std::string> lines = FitRunLine(parts, nWidth, widthOf);
        ASSERT_FALSE(lines.empty());
        ASSERT_LE(lines.size(), 2u);
        std::string strAll;
        for (const std::string& strLine : lines) {
            // A line wider than the label only where its counts alone are.
            if (widthOf(strLine) > nWidth) {
                EXPECT_GT(widthOf(strCounts + " to "), nWidth) << strLine;
            }
            strAll += strLine + "\n";
        }
        EXPECT_NE(strAll.find(strCounts), std::string::npos) << strAll;
        EXPECT_NE(strAll.find(strWarning), std::string::npos) << strAll;
        EXPECT_NE(strAll.find(".raw"), std::string::npos) << strAll;
        auto* pShown = new QLabel(BytesToQString(strAll.substr(0, strAll.size() - 1)));
        pShown->setFont(pLabel->font());
        pShown->setFrameShape(QFrame::Box);
        pShown->setIndent(0);
        pShown->setFixedWidth(static_cast<int>(nWidth) + 2 * pShown->frameWidth() + 1);
        pLayout->addWidget(pShown);
    }
    SaveScreenshot(window, "run_line_fitted");
}
