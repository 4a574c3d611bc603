// The main window with its Preview window: opening it, waiting for it to
// catch up with the edits, and what its plot holds.
#pragma once

#include <QLineSeries>
#include <QScatterSeries>
#include <vector>

#include "generate/value_series.h"
#include "main_window_fixture.h"
#include "model/project_copy.h"

class PreviewTest : public MainWindowTest {
protected:
    CPreviewWindow& OpenPreview() {
        Click(IDC_PREVIEW);
        CPreviewWindow* pPreview = dlg.GetPreviewWindow();
        EXPECT_NE(pPreview, nullptr);
        WaitForPreview();
        EXPECT_TRUE(QTest::qWaitForWindowActive(pPreview));
        // Back to the main window, as a click into it would go.
        dlg.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &dlg; }));
        return *pPreview;
    }
    // Until the newest edit is evaluated and drawn.
    void WaitForPreview() {
        CPreviewWindow* pPreview = dlg.GetPreviewWindow();
        ASSERT_NE(pPreview, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([pPreview] { return pPreview->IsUpToDate(); }, 10000))
            << "the preview did not catch up";
    }
    // The curves of the plot, without the marks of values that do not fit.
    std::vector<QLineSeries*> Curves() {
        std::vector<QLineSeries*> curves;
        for (QAbstractSeries* pSeries : dlg.GetPreviewWindow()->GetChart()->series()) {
            if (pSeries->type() == QAbstractSeries::SeriesTypeLine) {
                curves.push_back(static_cast<QLineSeries*>(pSeries));
            }
        }
        return curves;
    }
    QScatterSeries* Marks() {
        for (QAbstractSeries* pSeries : dlg.GetPreviewWindow()->GetChart()->series()) {
            if (pSeries->type() == QAbstractSeries::SeriesTypeScatter) {
                return static_cast<QScatterSeries*>(pSeries);
            }
        }
        return nullptr;
    }
    // The core's own values for the project as the window holds it.
    CValueSeries CoreValues() {
        CProject copy = CopyProject(dlg.GetProject());
        CCollectResult result = CollectValues(copy, dlg.SettingsAsShown(), {});
        return result.series;
    }
    // Makes formula 1 a byte formula of strText, committed.
    void CommitByteFormula(const std::string& strText) {
        Click(IDC_SIZE_BYTE);
        Type(IDC_EXPRESSION, strText);
        Focus(IDC_COMMENTS);
        ASSERT_EQ(Formula(0).m_strExpression, strText);
    }
};
