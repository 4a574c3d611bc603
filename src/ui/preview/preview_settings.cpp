// The Preview window's part of the current formula's settings: its Unsigned
// and Saturate boxes, which show the signedness and the overflow of the
// formula chosen in the main window and change them, one undoable command
// each, and the accuracy line of that formula's written integers.
//
// The window shows several formulae, but the boxes act on one: the current
// formula, the one the formula panel shows beside its row of the same
// settings. Their tooltips name it.
#include <QCheckBox>

#include "generate/value_fit.h"
#include "model/integer_settings.h"
#include "ui/document/commands.h"
#include "ui/framework/qt_bytes.h"
#include "ui/preview/preview_window.h"

namespace {

// The command names are those of the formula panel's row, so that the undo
// history reads alike whichever window made the change.
constexpr const char* kSignednessCommand = "Signedness";
constexpr const char* kOverflowCommand = "Overflow";

}  // namespace

void CPreviewWindow::ShowCurrentSettings() {
    const CFormula* pFormula = m_document.GetCurrentFormula();
    m_pUnsigned->setEnabled(pFormula != nullptr);
    m_pSaturate->setEnabled(pFormula != nullptr);
    m_pUnsigned->setChecked(pFormula != nullptr && !pFormula->m_bSigned);
    m_pSaturate->setChecked(pFormula != nullptr && pFormula->m_eOverflow == EOverflow::Saturate);
    if (pFormula == nullptr) {
        const QString strNone = QStringLiteral("Choose a formula in the main window to set this");
        m_pUnsigned->setToolTip(strNone);
        m_pSaturate->setToolTip(strNone);
        return;
    }
    const std::string& strName = pFormula->m_strName;
    m_pUnsigned->setToolTip(ShownText("Whether the integers of " + strName +
                                      ", the formula shown in the main window, are unsigned"));
    m_pSaturate->setToolTip(
        ShownText("Whether a value of " + strName +
                  " beyond the limits of its bits is clamped to the nearest limit instead of "
                  "keeping its low bits"));
}

void CPreviewWindow::ChangeCurrentFormula(const char* pszWhat,
                                          const std::function<void(CFormula&)>& fn) {
    emit AboutToChangeFormula();
    if (PushCurrentFormulaEdit(m_document, pszWhat, fn)) {
        emit FormulaChangedHere();
    }
    // Whatever was pushed, the boxes show what the formula holds.
    ShowCurrentSettings();
}

void CPreviewWindow::OnUnsignedClicked(bool bChecked) {
    ChangeCurrentFormula(kSignednessCommand, [bChecked](CFormula& f) { f.m_bSigned = !bChecked; });
}

void CPreviewWindow::OnSaturateClicked(bool bChecked) {
    const EOverflow eOverflow = bChecked ? EOverflow::Saturate : EOverflow::Wrap;
    ChangeCurrentFormula(kOverflowCommand, [eOverflow](CFormula& f) { f.m_eOverflow = eOverflow; });
}

// "Formula_1: largest error 0.500 LSB at X = 64, RMS 0.289 LSB, in order"
// for the current formula of the evaluated project, while the plot shows
// it; nothing when it has no finite value.
void CPreviewWindow::UpdateAccuracyLine() {
    std::string strText;
    if (m_pResult && m_pResult->collected.series.GetCount() != 0 && m_pResult->nCurrent >= 0 &&
        static_cast<std::size_t>(m_pResult->nCurrent) < m_pResult->project.m_formulas.size()) {
        const auto nCurrent = static_cast<std::size_t>(m_pResult->nCurrent);
        const CFormula& formula = *m_pResult->project.m_formulas[nCurrent];
        const std::string strAccuracy =
            DescribeAccuracy(m_pResult->summary.formulae.at(nCurrent).fit.GetAccuracy());
        if (IsShown(formula) && !strAccuracy.empty()) {
            strText = formula.m_strName + ": " + strAccuracy;
        }
    }
    m_pAccuracyLine->setText(ShownText(strText));
    m_pAccuracyLine->setVisible(!strText.empty());
    // The lines under the plot take no more room with the accuracy than
    // without it: the fit gives up one.
    m_pFitLine->SetMaxLines(strText.empty() ? kMaxFitLines : kMaxFitLines - 1);
    UpdatePlotDescription();
}

std::string CPreviewWindow::GetAccuracyText() const {
    return m_pAccuracyLine->text().toStdString();
}
