// Where a project's formulae fail, in their texts: what the formula field
// marks while a formula is written and what serivox-gen --check prints.
// Nothing here is written anywhere; the messages are the language's own.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generate/generation_run.h"
#include "generate/value_fit.h"
#include "model/project.h"
#include "model/project_settings.h"

// The formulae that fail: the one at which a run stopped (runFailure, when
// it stopped at a formula's evaluation), and every other expression formula
// whose text the language rejects. Such a text fails wherever an evaluation
// reaches it, so at the range's first X; it is given with the failure at
// which its text goes wrong. In list order.
std::vector<CEvaluationFailure> ListFormulaFailures(
    const CProject& project, const CProjectSettings& settings,
    const std::optional<CEvaluationFailure>& runFailure);

// A run of every formula over the range, as the preview runs it, for what
// the formula field shows.
struct CFormulaCheck {
    // ListFormulaFailures, or with nOnly only that formula's failure.
    std::vector<CEvaluationFailure> failures;
    // By list index: the values computed until the run ended.
    std::vector<CFitTally> tallies;
    // The run went over the whole range and reported nothing.
    bool bCompleted = false;
    bool bCancelled = false;
};

// Runs a copy of project over the range of settings, writing nothing: every
// formula counts as included, so that the check does not depend on what
// goes to the output, and the run makes no check of a format. pCancel, when
// set, ends the run early (bCancelled). With nOnly, the list index of the
// one formula whose note is asked for, the failures are only its own, which
// is all DescribeFormulaCheck reads of them for that formula: a big
// project's texts are then not all parsed a second time.
CFormulaCheck CheckFormulae(const CProject& project, const CProjectSettings& settings,
                            const CRunFileRules& rules, const std::atomic<bool>* pCancel,
                            std::optional<std::size_t> nOnly = std::nullopt);
// CheckFormulae on a project that is the check's own: every formula of it
// is set included in place, and nothing is copied, which a big project
// would pay for at every key.
CFormulaCheck CheckOwnFormulae(CProject& project, const CProjectSettings& settings,
                               const CRunFileRules& rules, const std::atomic<bool>* pCancel,
                               std::optional<std::size_t> nOnly = std::nullopt);

// What the field shows under a formula: the note, and the part of its text
// to mark (none when it does not fail).
struct CFormulaNote {
    std::string strText;
    std::optional<CTextSpan> span;
    // Marked too: the '(' without a partner of a call whose ')' is missing.
    std::optional<CTextSpan> bracket;
    // The formula does not fail, but some of its values lie beyond what its
    // written integer holds.
    bool bBeyondSize = false;
};

// The note for the formula at list index nFormula of the project that
// check ran: its failure in plain words and where ("At column 14: ...", or
// "At X = 100: ..." for a call that fails at some X); for a formula that
// does not fail, when the run completed, the range of its values as the file
// takes them ("ok: values from -127 to 127"), and whether they go beyond what
// its data size holds; nothing otherwise (the run stopped in another formula
// or before the range).
CFormulaNote DescribeFormulaCheck(const CFormulaCheck& check, const CProject& project,
                                  std::size_t nFormula);

// The same note from its parts: formula, at list index nFormula of project
// (whose list gives the names its text refers to; the formula itself may
// hold a text the list's does not), its failure if it has one, and the tally
// of its values when the run completed.
CFormulaNote DescribeFormulaNote(const CProject& project, const CFormula& formula,
                                 std::size_t nFormula, const CEvaluationFailure* pFailure,
                                 const CFitTally* pCompletedTally);

// A message on one line: its line breaks (the language puts one before the
// text it quotes) become spaces.
std::string MessageOnOneLine(std::string_view strMessage);
