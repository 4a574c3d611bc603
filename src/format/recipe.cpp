/*
 * Turns a run's setup into comment lines describing the export and the command that makes it
 * again. BuildRecipe works out one integer rule per included formula, then checks whether they
 * agree on rounding and overflow. That decides whether one line states both for all formulae or
 * each formula's line states its own. Every finished line goes through CommentSafe before it is
 * joined to the marker. No state is kept between calls, so the text depends on the arguments
 * alone.
 */
#include "format/recipe.h"

#include <algorithm>
#include <vector>
#include "archive/path_parts.h"

#include "model/data_sizes.h"

namespace {

// Asks whether appending c would complete pair at the end of out, so it must run before c is
// pushed. The size test makes an empty pair, the default in CommentSafe, match nothing.
bool Splits(const std::string& out, char c, std::string_view pair) {
    return pair.size() == 2 && !out.empty() && out.back() == pair[0] && c == pair[1];
}

// bRule: the line names the formula's rounding and overflow too, which the
// formulae do not all share.
std::string FormulaLine(const CFormula& formula, const CIntegerRule& rule, bool bRule) {
    std::string line = CommentSafe(formula.m_strName) + " = ";
    line += formula.m_bIsFormula ? "" : "input file ";
    // Signedness comes from the rule, which takes in the run's unsigned option, while size and
    // byte order are read from the formula itself.
    line += CommentSafe(formula.m_strExpression) + ": " + DataSizeName(formula.m_nDataSize) +
            (rule.bSigned ? ", signed" : ", unsigned") + DescribeRuleExtras(rule, bRule) + ", " +
            std::string(ByteOrderOf(formula.m_nByteOrder).name);
    return line;
}

// "Values are truncated toward zero; beyond their size they wrap (the low
// bits are written)." for a rounding and overflow that every formula shares.
std::string RuleLine(ERounding eRounding, EOverflow eOverflow) {
    std::string line = "Values are ";
    // The wordings differ in effect: 2.5 becomes 2, 3 and 2 in the order of the cases, and -2.5
    // becomes -2, -3 and -3.
    switch (eRounding) {
        case ERounding::TowardZero:
            line += "truncated toward zero";
            break;
        case ERounding::Nearest:
            line += "rounded to the nearest integer, halves away from zero";
            break;
        case ERounding::Down:
            line += "rounded down";
            break;
    }
    // For 300 in an unsigned byte, clamping gives 255 and wrapping gives 300 - 256 = 44.
    return line + (eOverflow == EOverflow::Saturate
                       ? " and clamped to the limits of their size."
                       : "; beyond their size they wrap (the low bits are written).");
}

std::string RangeLine(const CXRange& range) {
    return "X from " + std::to_string(range.nStart) +
           (range.nStep < 0 ? " down to, not including, " : " up to, not including, ") +
           std::to_string(range.nEnd) + ", in steps of " + std::to_string(range.nStep) + ": " +
           std::to_string(range.Count()) + " X";
}

std::string CommandLine(const CFormatSetup& setup, std::string_view formatName,
                        const CXRange& range) {
    const CFormatOptions& options = setup.options;
    std::string command = "serivox-gen -f " + std::string(formatName) + " -o " +
                          ShellQuote(setup.settings.m_strOutputFile) + " -r " +
                          std::to_string(range.nStart) + ":" + std::to_string(range.nEnd) + ":" +
                          std::to_string(range.nStep) + " --overwrite";
    // Options left at their defaults add nothing to the command; an address of 0 counts as not
    // given.
    command += options.bUnsigned ? " --unsigned" : "";
    command += options.bSaturate ? " --saturate" : "";
    command += options.nAddress != 0 ? " --address " + std::to_string(options.nAddress) : "";
    if (options.strProjectFile.empty()) {
        return "Made again, once the project is saved, by: " + command + " PROJECT.svx";
    }
    return "Made again by: " + command + " " + ShellQuote(options.strProjectFile);
}

}  // namespace

std::string DescribeRuleExtras(const CIntegerRule& rule, bool bOverflowAndRounding) {
    const CSizeView view(rule);
    std::string text;
    // A width is named only when it is narrower than the storage: 12 bits in a 2-byte size gives
    // ", 12 bits" as 12 < 16, while 16 bits gives nothing.
    if (view.IsValid() && view.GetBits() < 8 * DataSizeBytes(rule.nDataSize)) {
        text += ", " + std::to_string(view.GetBits()) + " bits";
    }
    if (!bOverflowAndRounding) {
        return text;
    }
    if (rule.eOverflow == EOverflow::Saturate) {
        text += ", saturated";
    }
    if (rule.eRounding == ERounding::Nearest) {
        text += ", rounded to nearest";
    } else if (rule.eRounding == ERounding::Down) {
        text += ", rounded down";
    }
    return text;
}

std::string CommentSafe(std::string_view text, std::string_view opener, std::string_view closer) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const char shown = byte < 0x20 || byte >= 0x7F ? '?' : c;
        if (Splits(out, shown, opener) || Splits(out, shown, closer)) {
            out.push_back(' ');
        }
        out.push_back(shown);
    }
    return out;
}

std::string ShellQuote(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        // A single-quoted shell string cannot hold a quote, so the string is closed, an escaped
        // quote added and the string reopened: it's becomes 'it'\''s'. Empty text still yields '',
        // one empty argument.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string BuildRecipe(const CFormatSetup& setup, std::string_view formatName,
                        std::string_view marker) {
    const CXRange range = CXRange::Of(setup.settings);
    const std::string& strProject = setup.options.strProjectFile;
    std::string text;
    const auto add = [&](const std::string& strLine) {
        // Cleaning the whole line keeps a line feed in a name or path from pushing the rest of it
        // out of the comment. The marker is added as given.
        text.append(marker).append(" ").append(CommentSafe(strLine)).append("\n");
    };
    add(FileNameOf(setup.settings.m_strOutputFile) + ": made by Serivox v1.1 from " +
        (strProject.empty() ? std::string("the project open in the window, not saved to a file")
                            : FileNameOf(strProject)));
    std::vector<CIntegerRule> rules;
    for (const auto& pFormula : setup.project.m_formulas) {
        if (pFormula->m_bIncluded) {
            rules.push_back(
                CIntegerRule::Of(*pFormula, setup.options.bUnsigned, setup.options.bSaturate));
        }
    }
    // Only rounding and overflow are compared, since width and signedness stay on each formula's
    // line. With no rules the result is true and front() is never reached.
    const bool bShared =
        std::all_of(rules.begin(), rules.end(), [&rules](const CIntegerRule& rule) {
            return rule.eRounding == rules.front().eRounding &&
                   rule.eOverflow == rules.front().eOverflow;
        });
    // Indexes rules, which has no entries for excluded formulae; both loops must keep the same
    // filter and order, or a line would show another formula's rule.
    std::size_t nRule = 0;
    for (const auto& pFormula : setup.project.m_formulas) {
        if (pFormula->m_bIncluded) {
            add(FormulaLine(*pFormula, rules[nRule++], !bShared));
        }
    }
    add(RangeLine(range));
    if (rules.empty() || bShared) {
        const CIntegerRule shared = rules.empty() ? CIntegerRule() : rules.front();
        add(RuleLine(shared.eRounding, shared.eOverflow));
    } else {
        add("Values are rounded, and wrapped or clamped beyond their size, as the line of their "
            "formula says.");
    }
    add(CommandLine(setup, formatName, range));
    return text;
}
