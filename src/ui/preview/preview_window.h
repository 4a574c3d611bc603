// The Preview window: a plain Qt window beside the main window that plots the
// values of a copy of the project as it is being edited, computed or as the
// file will hold them, marks the values that do not fit their data size,
// saves the picture, copies the values and exports them in the export
// formats. It never writes a data file and never shows a message box: what
// goes wrong is said in its status line. Its Unsigned and Saturate boxes are
// two of the current formula's stored settings: they show the document's
// current formula, and ticking one is an undoable change of it, as the
// formula panel's row makes it.
//
//   preview_window.cpp   layout, updates, the plot, the status and fit lines
//   preview_settings.cpp the boxes of the current formula's settings, the
//                        accuracy line
//   preview_readout.cpp  the readout, its mark on the plot, the plot's description
//   preview_geometry.cpp the window's size and place
//   preview_exports.cpp  Save image, Copy values, Export
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/document/project_document.h"
#include "ui/platform/file_dialogs.h"
#include "ui/platform/profile.h"
#include "ui/preview/preview_evaluator.h"
#include "ui/preview/preview_plot.h"
#include "ui/preview/preview_widgets.h"

class QCheckBox;
class QComboBox;
class QGraphicsLineItem;
class QLabel;
class QPushButton;
class QValueAxis;

class CPreviewWindow : public QWidget {
    Q_OBJECT
public:
    // Gives what the preview shows: a copy of the project as the main window
    // holds it, with the text still being typed.
    using CSnapshot = std::function<CPreviewRequest()>;

    // The delay between the last edit and the evaluation.
    static constexpr int kDebounceMs = 200;
    // The readout's text before anything is pointed at.
    static constexpr const char* kReadoutHint =
        "Point at the plot, or press Left or Right while it has the focus, to read the values "
        "at an X.";
    // The size of a window that has none saved.
    static constexpr QSize kDefaultSize{860, 540};

    // At most this many lines show the fit and the accuracy together (the
    // accuracy takes one when it is shown); hovering over the fit lines
    // shows them all.
    static constexpr int kMaxFitLines = 3;

    // Copy values puts at most this many lines of X on the clipboard.
    static constexpr std::size_t kMaxCopiedRows = 1000000;

    // The boxes of the current formula's settings show document and change
    // it; the plot shows what snapshot gives.
    CPreviewWindow(IProfile& profile, IFileDialogs& fileDialogs, CProjectDocument& document,
                   CSnapshot snapshot, QWidget* pParent);
    // Remembers the window's size and position in the profile.
    ~CPreviewWindow() override;

    // Evaluates the snapshot once the edits pause.
    void ScheduleUpdate();
    // Evaluates the snapshot at once.
    void UpdateNow();
    // No edit is waiting and the newest evaluation is drawn.
    bool IsUpToDate() const;

    void SetView(EPreviewView view);
    // Shows or hides a formula that is not included, by its number.
    void ShowExcluded(std::uint32_t nId, bool bShow);
    // The readout for the X nearest to x, as hovering there shows it.
    void ShowReadoutAt(double x);
    // The readout moved by a key of the plot: Left and Right to the X
    // before and after, Page Up and Page Down a tenth of the range, Home and
    // End to the first and the last X. The first key shows the first X (End
    // the last).
    void MoveReadout(int nKey);

    // Where the window opens: its saved place, brought inside the screen it
    // lies on; or, when it has none, beside owner, which moves to an edge of
    // the screen to make room when no gap beside it holds the window, clear
    // of the parts of owner that must stay in view (keepInView, in the
    // screen's coordinates, the most important first).
    void PlaceForOpening(QWidget& owner, const std::vector<QRect>& keepInView);

    // What the window shows, for the tests.
    QChart* GetChart() const { return m_pChart; }
    std::string GetStatusText() const;
    std::string GetFitText() const;
    // The accuracy of the current formula's written integers, after its name.
    std::string GetAccuracyText() const;
    // The boxes of the current formula's signedness and overflow.
    QCheckBox* GetUnsignedBox() const { return m_pUnsigned; }
    QCheckBox* GetSaturateBox() const { return m_pSaturate; }
    std::string GetReadoutText() const;
    CPreviewChartView* GetChartView() const { return m_pChartView; }
    CBoundedText* GetReadoutLine() const { return m_pReadout; }
    CBoundedText* GetFitLines() const { return m_pFitLine; }
    CBoundedText* GetAccuracyLine() const { return m_pAccuracyLine; }

    // The table that Copy values puts on the clipboard: X and every shown
    // formula's values in the chosen view, tab-separated, with a header line.
    std::string BuildValuesTable() const;

    // The export commands.
    void OnSaveImage();
    void OnCopyValues();
    // Writes the values in the format of the export list, to a file the
    // user chooses.
    void OnExport();
    // The position of format in the export list; -1 for one it does not hold.
    int FindExportFormat(std::string_view name) const;
    void SelectExportFormat(int nIndex);

signals:
    // A newer evaluation is drawn.
    void Updated();
    // A box is about to change the current formula: what is being typed in
    // the main window is to be committed first, as a click there commits it.
    void AboutToChangeFormula();
    // A box has changed the current formula.
    void FormulaChangedHere();

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void BuildLayout();
    void OnFinished(std::shared_ptr<const CPreviewResult> pResult);
    void OnProgress(const QString& strText);
    void RebuildExcludedBoxes();
    void Redraw();
    void UpdateFitLine();
    // The accuracy line of the evaluated project's current formula.
    void UpdateAccuracyLine();
    // The boxes show the document's current formula; nothing is pushed.
    void ShowCurrentSettings();
    // A box ticked or cleared by the user: one command on the document.
    void OnUnsignedClicked(bool bChecked);
    void OnSaturateClicked(bool bChecked);
    // One command named pszWhat that fn makes to the current formula, after
    // what is being typed in the main window is committed.
    void ChangeCurrentFormula(const char* pszWhat, const std::function<void(CFormula&)>& fn);
    void UpdateReadout();
    // The line that marks the readout's X on the plot.
    void UpdateReadoutMark();
    // What screen readers are told of the plot: the readout and the fit.
    void UpdatePlotDescription();
    void ShowResultStatus();
    void SetStatus(const std::string& strText);
    bool IsShown(const CFormula& formula) const;
    EPreviewView GetView() const;
    void SaveGeometry();
    // The size and place saved in the profile, or the default size.
    void RestoreGeometry();
    // What the window shows can make it larger (more lines below the plot);
    // it is then moved, or made smaller, to stay inside its screen.
    void KeepInsideScreen();
    // The smallest frame of the window at a frame width of nFrameWidth: the
    // rows that wrap (the buttons above the plot, the lines below it) need
    // more height in a narrower window, which the window's minimum size does
    // not count.
    QSize SmallestFrameAt(int nFrameWidth, const QMargins& margins) const;
    // The index of the X that the readout shows (m_readoutX is set).
    std::size_t ReadoutIndex() const;
    // Saves the chart as a PNG or (by the extension .svg) SVG picture.
    bool WriteImage(const std::string& strPath);

    IProfile& m_profile;
    IFileDialogs& m_fileDialogs;
    CProjectDocument& m_document;
    CSnapshot m_snapshot;
    CPreviewEvaluator m_evaluator;
    QTimer m_debounce;
    QTimer m_redraw;  // coalesces resizes
    std::uint64_t m_nRequested = 0;
    std::uint64_t m_nShown = 0;
    std::shared_ptr<const CPreviewResult> m_pResult;
    std::set<std::uint32_t> m_shownExcluded;
    std::optional<double> m_readoutX;  // the X last pointed at

    QComboBox* m_pView = nullptr;
    QCheckBox* m_pUnsigned = nullptr;
    QCheckBox* m_pSaturate = nullptr;
    QPushButton* m_pSaveImage = nullptr;
    QPushButton* m_pCopyValues = nullptr;
    QComboBox* m_pExportFormat = nullptr;
    QPushButton* m_pExport = nullptr;
    QWidget* m_pExcludedRow = nullptr;
    CFlowLayout* m_pExcludedLayout = nullptr;
    QChart* m_pChart = nullptr;
    QValueAxis* m_pAxisX = nullptr;
    QValueAxis* m_pAxisY = nullptr;
    CPreviewChartView* m_pChartView = nullptr;
    QGraphicsLineItem* m_pReadoutMark = nullptr;
    CBoundedText* m_pFitLine = nullptr;
    CBoundedText* m_pAccuracyLine = nullptr;
    CBoundedText* m_pReadout = nullptr;
    CBoundedText* m_pStatus = nullptr;
    bool m_bGeometrySaved = false;  // the profile gave a size and place
};
