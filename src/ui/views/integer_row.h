// The row of the formula panel that says how a formula's values become the
// integers that are written: "Written as [Signed] [all] bits, [wrap],
// rounded [toward zero]". The row is a view of the document's current
// formula: it shows the formula's four settings, and each change of a list
// or of the bits field is one command on the document.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CDialog;
class CFormula;
class CProjectDocument;
class IBeeper;

class CIntegerRow : public QObject {
    Q_OBJECT
public:
    // Fills the row's three lists with the choices, in the order of their
    // tables, each with the text a screen reader reads for it, and binds
    // the row's controls. beeper sounds a refused width.
    CIntegerRow(CDialog& window, CProjectDocument& document, IBeeper& beeper, QObject* pParent);

    // Shows the formula's four settings in the row.
    void Show(const CFormula& formula);
    // The row applies to an expression: an input file's bytes are written
    // as they are, not as integers of a width. pFormula is none on the
    // "(New)" tab.
    static bool IsEnabledFor(const CFormula* pFormula);
    void ApplyEnablement(const CFormula* pFormula);
    // While a run holds the window the row takes no input.
    void SetLocked(bool bLocked);

    // Whether the focused bits field holds typed text that leaving it would
    // commit; and that width put into formula, when the field would take it.
    bool HasUncommittedTyping(const CFormula& formula) const;
    void ApplyTyping(CFormula& formula) const;

private:
    void OnSelChangeSigned();
    void OnKillFocusBits();
    void OnSelChangeOverflow();
    void OnSelChangeRounding();
    // Pushes the change that fn makes to the current formula, as one
    // command; false when it changes nothing.
    bool ChangeCurrentFormula(const char* pszWhat, const std::function<void(CFormula&)>& fn);

    CDialog& m_window;
    CProjectDocument& m_document;
    IBeeper& m_beeper;
};

// The bits field's text for a formula: "all" for every bit of its data
// size, else the bits written (a width larger than the data size, kept from
// a larger size, writes every bit and shows the size's bits).
std::string IntegerBitsText(const CFormula& formula);
// The width that strText asks of formula: kAllBits for "all" or nothing, a
// number from 1 to the data size's bits as it stands; none for anything
// else, which the field refuses.
std::optional<std::int32_t> ParseIntegerBits(const std::string& strText, const CFormula& formula);
