// The Preview window's exports: the picture (PNG or SVG), the values to the
// clipboard as serivox-gen --values prints them, and the C header. Each says
// in the status line what it did or why it could not.
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>

#include <QComboBox>

#include "format/format_table.h"
#include "generate/export.h"
#include "generate/run_summary.h"
#include "generate/value_fit.h"
#include "model/text.h"
#include "ui/framework/qt_bytes.h"
#include "ui/preview/preview_window.h"

namespace {

// The size test comes first because the subtraction would wrap for a text shorter than the suffix.
// For "plot.SVG" and ".svg" the tail from 8 - 4 = 4 is ".SVG", and the two agree once upper-cased.
bool EndsWithNoCase(const std::string& strText, const std::string& strSuffix) {
    return strText.size() >= strSuffix.size() &&
           ToUpperAscii(strText.substr(strText.size() - strSuffix.size())) ==
               ToUpperAscii(strSuffix);
}

// A save dialog that asks before it replaces a file.
CFileDialogRequest SaveRequest(std::string strTitle, std::string strFilter,
                               std::string strDefaultExt) {
    CFileDialogRequest request;
    request.strTitle = std::move(strTitle);
    request.strFilter = std::move(strFilter);
    request.strDefaultExt = std::move(strDefaultExt);
    request.bConfirmOverwrite = true;
    return request;
}

}  // namespace

// Builds tab-separated lines from the stored result: a header of X and the shown formulas' names,
// then one line per X, at most kMaxCopiedRows of them. Header and rows skip the same formulas, so
// the columns line up. Gives an empty string when there is no result.
std::string CPreviewWindow::BuildValuesTable() const {
    if (!m_pResult) {
        return {};
    }
    const CValueSeries& series = m_pResult->collected.series;
    const auto& formulas = m_pResult->project.m_formulas;
    std::string text = "X";
    for (const auto& pFormula : formulas) {
        if (IsShown(*pFormula)) {
            text += '\t' + pFormula->m_strName;
        }
    }
    text += '\n';
    const EPreviewView view = GetView();
    for (std::size_t n = 0; n < series.GetCount() && n < kMaxCopiedRows; ++n) {
        text += std::to_string(series.XAt(n));
        // Runs over all formulas by index because columns[i] belongs to formulas[i], hidden ones
        // included.
        for (std::size_t i = 0; i < formulas.size(); ++i) {
            if (!IsShown(*formulas[i])) {
                continue;
            }
            const double value = series.columns[i][n];
            // The tab is written before the value is known to have a form: in the written view a
            // formula whose size rule is invalid gets an empty cell, and the later columns keep
            // their places.
            text += '\t';
            if (view == EPreviewView::Computed) {
                text += FormatShortest(value);
            } else if (const CSizeView rule = CValueRule{}.ViewOf(*formulas[i]); rule.IsValid()) {
                text += std::to_string(rule.Written(value));
            }
        }
        text += '\n';
    }
    return text;
}

void CPreviewWindow::OnCopyValues() {
    if (!m_pResult || m_pResult->collected.series.GetCount() == 0) {
        SetStatus("There are no values to copy.");
        return;
    }
    QGuiApplication::clipboard()->setText(BytesToQString(BuildValuesTable()));
    const std::size_t nCount = m_pResult->collected.series.GetCount();
    // The count is of X values, without the header line. The comparison mirrors the bound in
    // BuildValuesTable, so exactly kMaxCopiedRows lines still count as a full copy.
    if (nCount > kMaxCopiedRows) {
        SetStatus("Copied the first " + std::to_string(kMaxCopiedRows) + " of " +
                  std::to_string(nCount) +
                  " lines of values; serivox-gen --values prints them all.");
    } else {
        SetStatus("Copied " + std::to_string(nCount) + " lines of values to the clipboard.");
    }
}

void CPreviewWindow::OnSaveImage() {
    const std::optional<std::string> path = m_fileDialogs.GetSaveFileName(
        this, SaveRequest("Save image as...", "PNG Images (*.png)|*.png|SVG Images (*.svg)|*.svg|",
                          "png"));
    // Cancelled: the status line keeps its text.
    if (!path) {
        return;
    }
    SetStatus(WriteImage(*path) ? "Saved the plot to " + *path
                                : "Could not save the plot to " + *path);
}

// Chooses the format by the path's ending and not by the filter picked in the dialog: "plot.SVG"
// becomes a vector drawing, and any other ending gets PNG data.
bool CPreviewWindow::WriteImage(const std::string& strPath) {
    if (EndsWithNoCase(strPath, ".svg")) {
        QSvgGenerator svg;
        svg.setFileName(BytesToQString(strPath));
        // Size and view box both take the chart view's own dimensions, so the drawing is not
        // rescaled.
        svg.setSize(m_pChartView->size());
        svg.setViewBox(m_pChartView->rect());
        svg.setTitle(QStringLiteral("Serivox preview"));
        QPainter painter;
        if (!painter.begin(&svg)) {
            return false;
        }
        m_pChartView->render(&painter);
        return painter.end();
    }
    return m_pChartView->grab().save(BytesToQString(strPath), "PNG");
}

// The index counts in ExportFormats() order, by which OnExport also reads the combo box; -1 means
// no format has that name.
int CPreviewWindow::FindExportFormat(std::string_view name) const {
    const std::vector<const CFormatRow*> formats = ExportFormats();
    for (std::size_t i = 0; i < formats.size(); ++i) {
        if (formats[i]->name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// An index of -1, as FindExportFormat gives for an unknown name, clears the combo box's selection,
// and OnExport then returns without doing anything.
void CPreviewWindow::SelectExportFormat(int nIndex) {
    m_pExportFormat->setCurrentIndex(nIndex);
}

void CPreviewWindow::OnExport() {
    const std::vector<const CFormatRow*> formats = ExportFormats();
    const int nFormat = m_pExportFormat->currentIndex();
    if (!m_pResult || nFormat < 0 || static_cast<std::size_t>(nFormat) >= formats.size()) {
        return;
    }
    const CFormatRow& format = *formats[static_cast<std::size_t>(nFormat)];
    const std::string strCaption(format.caption);
    const CCollectResult& collected = m_pResult->collected;
    // Stops before the dialog opens, so no path is asked for when the run left a notice or too
    // many values.
    if (collected.notice || collected.bTooMany) {
        SetStatus("No " + strCaption + " written: " + GetStatusText());
        return;
    }
    // For an extension of ".h" the filter pattern is "*.h" and the default extension "h";
    // substr(1) drops the dot and would throw on an empty extension.
    const std::string strExtension(format.extension);
    const std::optional<std::string> path = m_fileDialogs.GetSaveFileName(
        this, SaveRequest("Export " + strCaption + " as...",
                          strCaption + " Files (*" + strExtension + ")|*" + strExtension +
                              "|All Files (*.*)|*.*|",
                          strExtension.substr(1)));
    if (!path) {
        return;
    }
    // Each formula's values are written by its own settings, as Generate
    // and serivox-gen write them.
    const CFormatOptions options{};
    std::vector<CFormulaMisfits> misfits;
    // Takes the series already collected, together with the project and settings it was run with,
    // and not the window's present input; an empty optional means success.
    const std::optional<CNotice> failure =
        ExportValues(m_pResult->project, m_pResult->settings, collected.series, format,
                     {*path, m_pResult->strProjectFile, true}, options, &misfits);
    if (failure) {
        SetStatus(failure->strCaption + "  " + failure->strText);
        return;
    }
    // The file holds what its integers hold: say so, as a run does.
    const std::string strMisfits =
        DescribeMisfits(m_pResult->project, m_pResult->settings, misfits);
    SetStatus("Wrote the " + strCaption + " to " + *path +
              (strMisfits.empty() ? std::string() : "; " + strMisfits));
}
