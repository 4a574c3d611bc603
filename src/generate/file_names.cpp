/*
 * Refuses file names that hold a NUL byte, before a run opens them. CheckFileNames tries the
 * output name first, then the input files in list order, and returns the box for the first bad
 * one.
 */
#include "generate/file_names.h"

#include <string>
#include <string_view>

namespace {

constexpr const char* kNulReason = "holds a NUL byte, which no file name can hold:\n";

// The name with each NUL byte written as \0, so that the box shows where.
std::string Visible(std::string_view name) {
    std::string shown;
    for (const char c : name) {
        if (c == '\0') {
            shown += "\\0";
        } else {
            shown += c;
        }
    }
    return shown;
}

bool HoldsNul(std::string_view name) {
    // The search covers the view's whole length and does not stop at a NUL as C string functions
    // do.
    return name.find('\0') != std::string_view::npos;
}

}  // namespace

std::optional<CNotice> CheckOutputFileName(const std::string& strPath) {
    if (!HoldsNul(strPath)) {
        return std::nullopt;
    }
    return MakeWarning(kFileErrorCaption,
                       std::string("The output file name ") + kNulReason + Visible(strPath));
}

std::optional<CNotice> CheckFileNames(const CProject& project, const CProjectSettings& settings) {
    const std::string& strOutput = settings.m_strOutputFile;
    // Relies on the numeric order of the format codes: outside kFormatRaw to kFormatPov the output
    // name is not checked.
    const bool bWritesOutput = settings.m_nFormat >= kFormatRaw && settings.m_nFormat <= kFormatPov;
    if (bWritesOutput) {
        if (std::optional<CNotice> refusal = CheckOutputFileName(strOutput)) {
            return refusal;
        }
    }
    for (const auto& pFormula : project.m_formulas) {
        // When m_bIsFormula is false, m_strExpression holds the input file's name, not an
        // expression.
        if (!pFormula->m_bIsFormula && HoldsNul(pFormula->m_strExpression)) {
            return MakeWarning(kFileErrorCaption,
                               "The input file name of formula " + std::to_string(pFormula->m_nId) +
                                   " " + kNulReason + Visible(pFormula->m_strExpression) + "\n" +
                                   Visible(strOutput));
        }
    }
    return std::nullopt;
}
