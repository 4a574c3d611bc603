#include "cli/report.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "cli/options.h"
#include "format/x_range.h"
#include "model/data_sizes.h"
#include "model/integer_settings.h"
#include "model/shown_text.h"
#include "model/text.h"

namespace {

// A text this much longer than a line shows whole is shown around the part
// that fails, this many characters on either side.
constexpr std::size_t kCaretContext = 200;

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The formula's text as one line, and under it the caret line: '^' at the
// span's first character and '~' under the rest; a place gets the '^'
// alone. A control character is a blank in the line, or with bEscape its
// escape, under all of which the caret line marks.
std::string FormatCaretLines(std::string_view text, CTextSpan span, bool bEscape) {
    std::size_t nFrom = 0;
    std::size_t nTo = text.size();
    std::string line;
    if (text.size() > kShownLineLength) {
        nFrom = span.nBegin > kCaretContext ? span.nBegin - kCaretContext : 0;
        nTo = std::min(text.size(), span.nBegin + span.nLength + kCaretContext);
        while (nFrom > 0 && IsUtf8Continuation(text[nFrom])) {
            --nFrom;
        }
        while (nTo < text.size() && IsUtf8Continuation(text[nTo])) {
            ++nTo;
        }
        if (nFrom > 0) {
            line = "...";
        }
    }
    std::string caret(line.size(), ' ');
    // The marks under nColumns columns shown for the character at i.
    const auto mark = [&caret, span](std::size_t i, std::size_t nColumns) {
        for (std::size_t c = 0; c < nColumns; ++c) {
            if (i < span.nBegin) {
                caret += ' ';
            } else if (i < span.nBegin + span.nLength) {
                caret += i == span.nBegin && c == 0 ? '^' : '~';
            }
        }
    };
    const std::string_view shown = text.substr(nFrom, nTo - nFrom);
    ForEachShownPiece(shown, [&](const CShownPiece& piece) {
        const std::size_t nAt = nFrom + static_cast<std::size_t>(piece.text.data() - shown.data());
        if (piece.kind == CShownPiece::EKind::Text ||
            (!bEscape && (piece.kind == CShownPiece::EKind::InvalidByte || piece.nCode >= 0x20))) {
            for (std::size_t i = 0; i < piece.text.size(); ++i) {
                line += piece.text[i];
                if (!IsUtf8Continuation(piece.text[i])) {
                    mark(nAt + i, 1);
                }
            }
            return;
        }
        const std::string escaped = bEscape ? EscapeControlCharacters(piece.text, false) : " ";
        line += escaped;
        mark(nAt, escaped.size());
    });
    if (span.nLength == 0) {
        caret += '^';
    }
    if (nTo < text.size()) {
        line += "...";
    }
    return "  " + line + "\n  " + caret + "\n";
}

std::string SizeName(std::int32_t nDataSize) {
    const CDataSize* pSize = FindDataSize(nDataSize);
    // Only a damaged project file carries a code without a row.
    return pSize != nullptr ? std::string(pSize->shortName) : "size " + std::to_string(nDataSize);
}

std::string ByteOrderName(std::int32_t nByteOrder) {
    const CByteOrder* pOrder = FindByteOrder(nByteOrder);
    return pOrder != nullptr ? std::string(pOrder->name) : "order " + std::to_string(nByteOrder);
}

// A field of the listing: every control character an escape.
std::string ListedText(std::string_view text) {
    return EscapeControlCharacters(text, false);
}

// A path of the listing: in double quotes when it holds a blank or a quote
// or is empty, so that where it begins and ends shows, with its backslashes
// and quotes escaped then.
std::string ListedPath(std::string_view path) {
    if (!path.empty() && path.find_first_of(" \"") == std::string_view::npos) {
        return ListedText(path);
    }
    std::string quoted;
    for (const char c : path) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return "\"" + ListedText(quoted) + "\"";
}

}  // namespace

std::string ShownAt(int nFd, std::string_view text) {
    return ::isatty(nFd) != 0 ? EscapeControlCharacters(text) : std::string(text);
}

void WriteStandardError(std::string_view text) {
    const std::string shown = ShownAt(STDERR_FILENO, text);
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    std::fflush(stderr);
}

std::string FormatNotice(const CNotice& notice) {
    std::string text;
    if (notice.kind == CNotice::Kind::Information) {
        text = "note: ";
    }
    text += notice.strCaption;
    text += '\n';
    text += ShortenLongLines(notice.strText);
    text += '\n';
    return text;
}

void PrintNotice(const CNotice& notice) {
    WriteStandardError(FormatNotice(notice));
}

std::string FormatProjectListing(const CProject& project, const CProjectSettings& settings) {
    std::string text;
    for (const auto& pFormula : project.m_formulas) {
        const CFormula& formula = *pFormula;
        text += "formula\t" + std::to_string(formula.m_nId) + '\t' + ListedText(formula.m_strName) +
                '\t' + (formula.m_bIsFormula ? "expression" : "file") + '\t' +
                (formula.m_bIncluded ? "included" : "excluded") + '\t' +
                SizeName(formula.m_nDataSize) + '\t' + ByteOrderName(formula.m_nByteOrder) + '\t' +
                (formula.m_bIsFormula ? ListedText(formula.m_strExpression)
                                      : ListedPath(formula.m_strExpression)) +
                '\n';
        // The integer settings, on a line of their own where they are not
        // the defaults, so that the listing of a project without them stays
        // as it was.
        if (!HasDefaultIntegerSettings(formula)) {
            const COverflowChoice* pOverflow =
                FindOverflowChoice(static_cast<std::int32_t>(formula.m_eOverflow));
            const CRoundingChoice* pRounding =
                FindRoundingChoice(static_cast<std::int32_t>(formula.m_eRounding));
            text += "integers\t" + std::to_string(formula.m_nId) + '\t' +
                    std::string(SignednessChoiceOf(formula.m_bSigned).key) + '\t' +
                    (formula.m_nBits == kAllBits ? std::string("all")
                                                 : std::to_string(formula.m_nBits)) +
                    " bits\t" + std::string(pOverflow != nullptr ? pOverflow->key : "?") + '\t' +
                    std::string(pRounding != nullptr ? pRounding->key : "?") + '\n';
        }
    }
    text += "format\t" + FormatName(settings.m_nFormat) + '\n';
    text += std::string("overwrite\t") + (settings.m_bOverwrite ? "on" : "off") + '\n';
    text += "output\t" + ListedPath(settings.m_strOutputFile) + '\n';
    text += "start\t" + ListedText(settings.m_strRangeStart) + '\n';
    text += "end\t" + ListedText(settings.m_strRangeEnd) + '\n';
    text += "step\t" + ListedText(settings.m_strRangeStep) + '\n';
    // The three texts as the run reads them, for build tools.
    const CXRange range = CXRange::Of(settings);
    text += "range\t" + std::to_string(range.nStart) + ':' + std::to_string(range.nEnd) + ':' +
            std::to_string(range.nStep) + '\n';
    return text;
}

std::string FormatFitCheck(const CFitCheck& check) {
    const auto computed = [](const std::optional<double>& value) {
        return value ? FormatShortest(*value) : std::string("nan");
    };
    const auto written = [](const std::optional<std::int64_t>& value) {
        return value ? std::to_string(*value) : std::string("-");
    };
    const auto fixed = [](double value) {
        std::string text;
        AppendFixed(text, value, 3);
        return text;
    };
    std::string text =
        "formula\tsize\tcomputed min\tcomputed max\twritten min\twritten max\tnot fitting\t"
        "first X\tmax error (LSB)\tat X\tRMS error (LSB)\tmonotonic\n";
    for (const CFitCheck::CEntry& entry : check.entries) {
        const CFitTally& tally = entry.tally;
        const std::optional<std::int32_t> first = tally.GetFirstMisfitX();
        text += entry.pFormula->m_strName + '\t' + SizeName(tally.GetDataSize()) + '\t' +
                computed(tally.GetComputedMin()) + '\t' + computed(tally.GetComputedMax()) + '\t' +
                written(tally.GetWrittenMin()) + '\t' + written(tally.GetWrittenMax()) + '\t' +
                std::to_string(tally.GetMisfitCount()) + '\t' +
                (first ? std::to_string(*first) : std::string("-")) + '\t';
        // The accuracy of the written integers, of the finite values.
        const CAccuracy accuracy = tally.GetAccuracy();
        if (accuracy.nCount == 0) {
            text += "-\t-\t-\t-\n";
            continue;
        }
        text +=
            fixed(accuracy.dMaxError) + '\t' + std::to_string(accuracy.nMaxX) + '\t' +
            fixed(accuracy.dRmsError) + '\t' +
            (accuracy.bMonotonic ? std::string("yes")
                                 : "no (X = " + std::to_string(accuracy.nFirstUnorderedX) + ")") +
            '\n';
    }
    return text;
}

std::string FormatFormulaFailures(const CProject& project,
                                  const std::vector<CEvaluationFailure>& failures, bool bEscape) {
    std::string text;
    for (const CEvaluationFailure& failure : failures) {
        const CFormula& formula = *project.m_formulas[failure.nFormula];
        text += ShortenLongLines(formula.m_strName + ": fails at X = " + std::to_string(failure.x) +
                                 ": " + MessageOnOneLine(failure.strMessage));
        text += '\n';
        text += FormatCaretLines(formula.m_strExpression, failure.span, bEscape);
    }
    return text;
}
