// The tab strip, the report list and the inclusion counter of the main
// window: views of the formula list model, with the document's current
// formula selected in both. The tab strip has one more tab, "(New)", after
// the formulae. Selecting from code runs no handler of the user's events.
#pragma once

#include <QObject>
#include <string>

class CDialog;
class CFormulaListModel;
class CProjectDocument;
class CReportList;
class CTabStrip;

class CFormulaListViews : public QObject {
    Q_OBJECT
public:
    CFormulaListViews(CDialog& window, CProjectDocument& document, CFormulaListModel& model);

    // Fills the tabs, the rows and the counter from the model again, and
    // selects the document's current formula.
    void Rebuild();
    // Selects nIndex in the tab strip and the report list.
    void Select(int nIndex);
    // While a run holds the window the lists take no input.
    void SetLocked(bool bLocked);

    // The first kMaxTabCaption bytes of a name, never half a UTF-8 character.
    static std::string TabCaption(const std::string& strName);
    static constexpr std::size_t kMaxTabCaption = 511;

private:
    void UpdateRow(int nRow);
    void ShowCounter();

    CDialog& m_window;
    CProjectDocument& m_document;
    CFormulaListModel& m_model;
    CTabStrip* m_pTabs;
    CReportList* m_pList;
};
