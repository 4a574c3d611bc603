// Writing a project as text. The text is the same for the same project and
// settings, byte for byte: every key of the tables, in table order, with the
// values in one form each.
#include <cstdio>
#include <memory>

#include "model/shown_text.h"
#include "projectfile/text_project.h"
#include "projectfile/text_project_keys.h"

namespace {

constexpr const char* kHeader =
    "# A Serivox project: serivox-gen FILE writes its output, serivox-gen --list FILE shows it.\n";
constexpr const char* kCommentedHeader =
    "# A Serivox project: serivox-gen FILE writes its output, serivox-gen --list FILE shows it.\n"
    "# Keys left out take the values of a new project and of a new formula; see\n"
    "# man serivox-gen for every key.\n";
constexpr const char* kRangeNote = "X from 'from' up to, not including, 'to'";
constexpr const char* kFormulaNote = "one table per formula, computed in this order";
// The column at which the notes of a commented project start.
constexpr std::size_t kNoteColumn = 24;

void AppendEscape(std::string& out, std::uint32_t nCode) {
    switch (nCode) {
        case '\b':
            out += "\\b";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\r':
            out += "\\r";
            return;
        default:
            break;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(nCode));
    out += buffer;
}

void AppendPlainCharacters(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
}

// A text that is not UTF-8: each byte as the character of its value.
void AppendBytes(std::string& out, std::string_view text) {
    out += "{ bytes = \"";
    for (const char c : text) {
        const auto nByte = static_cast<unsigned char>(c);
        if (nByte >= 0x20 && nByte < 0x7F) {
            AppendPlainCharacters(out, std::string_view(&c, 1));
        } else {
            AppendEscape(out, nByte);
        }
    }
    out += "\" }";
}

// A basic string: controls, and the characters that would make the text
// read otherwise than it is (direction overrides, separators), as escapes,
// so that a review of the file sees every character there is.
void AppendString(std::string& out, std::string_view text) {
    bool bUtf8 = true;
    ForEachShownPiece(text, [&bUtf8](const CShownPiece& piece) {
        bUtf8 = bUtf8 && piece.kind != CShownPiece::EKind::InvalidByte;
    });
    if (!bUtf8) {
        AppendBytes(out, text);
        return;
    }
    out += '"';
    ForEachShownPiece(text, [&out](const CShownPiece& piece) {
        if (piece.kind == CShownPiece::EKind::Control) {
            AppendEscape(out, piece.nCode);
        } else {
            AppendPlainCharacters(out, piece.text);
        }
    });
    out += '"';
}

void AppendValue(std::string& out, const CTextValue& value) {
    switch (value.kind) {
        case CTextValue::Boolean:
            out += value.bValue ? "true" : "false";
            break;
        case CTextValue::Integer:
            out += std::to_string(value.nValue);
            break;
        case CTextValue::String:
            AppendString(out, value.strValue);
            break;
    }
}

// Ends a line, with its note in a commented project.
void EndLine(std::string& out, std::size_t nLineStart, const char* pszNote, ETextStyle style) {
    if (style == ETextStyle::Commented && pszNote != nullptr) {
        const std::size_t nLength = out.size() - nLineStart;
        out.append(nLength < kNoteColumn ? kNoteColumn - nLength : 1, ' ');
        out += "# ";
        out += pszNote;
    }
    out += '\n';
}

template <typename Key, typename Target>
void AppendKeys(std::string& out, std::span<const Key> keys, Target target, ETextStyle style) {
    for (const Key& key : keys) {
        const std::optional<CTextValue> value = key.pfnWrite(target);
        if (!value) {
            continue;
        }
        const std::size_t nLineStart = out.size();
        out += key.pszName;
        out += " = ";
        AppendValue(out, *value);
        EndLine(out, nLineStart, key.pszNote, style);
    }
}

// range = { from = 0, to = 256, step = 1 }
void AppendRange(std::string& out, const CProjectSettings& settings, ETextStyle style) {
    const std::size_t nLineStart = out.size();
    out += kRangeTableName;
    out += " = {";
    bool bFirst = true;
    for (const CProjectKey& key : RangeKeys()) {
        if (const std::optional<CTextValue> value = key.pfnWrite(settings)) {
            out += bFirst ? " " : ", ";
            out += key.pszName;
            out += " = ";
            AppendValue(out, *value);
            bFirst = false;
        }
    }
    out += " }";
    EndLine(out, nLineStart, kRangeNote, style);
}

}  // namespace

std::string StoreProjectText(const CProject& project, const CProjectSettings& settings,
                             ETextStyle style) {
    std::string out = style == ETextStyle::Commented ? kCommentedHeader : kHeader;
    AppendKeys(out, ProjectKeys(), settings, style);
    AppendRange(out, settings, style);
    std::uint32_t nPosition = 0;
    for (const std::unique_ptr<CFormula>& pFormula : project.m_formulas) {
        ++nPosition;
        out += "\n";
        const std::size_t nLineStart = out.size();
        out += "[[";
        out += kFormulaTableName;
        out += "]]";
        EndLine(out, nLineStart, nPosition == 1 ? kFormulaNote : nullptr, style);
        AppendKeys(out, FormulaKeys(), CConstFormulaSlot{*pFormula, nPosition}, style);
    }
    return out;
}
