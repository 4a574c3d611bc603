// The reading of a parsed text project into the model, shared by the
// parsing of the text (text_project_parse.cpp): each table's keys through
// the rows of text_project_keys.h, with the first fault and its place.
#pragma once

#include <toml++/toml.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/formula.h"
#include "model/project_settings.h"

struct CTextFault {
    std::uint32_t nLine = 0;  // 0 when the place is not known
    std::uint32_t nColumn = 0;
    std::string strMessage;
};

inline CTextFault FaultAt(const toml::source_region& where, std::string strMessage) {
    return {where.begin.line, where.begin.column, std::move(strMessage)};
}

inline bool Before(const CTextFault& a, const CTextFault& b) {
    return a.nLine != b.nLine ? a.nLine < b.nLine : a.nColumn < b.nColumn;
}

// Keeps the fault that comes first in the file, so that the fault reported is
// the first one a reader meets whatever order the tables are walked in.
class CFaults {
public:
    // nLineOffset: the lines before the piece of text whose places are told.
    explicit CFaults(std::uint32_t nLineOffset = 0) : m_nLineOffset(nLineOffset) {}

    void Add(CTextFault fault) {
        if (fault.nLine > 0) {
            fault.nLine += m_nLineOffset;
        }
        ++m_nCount;
        if (!m_first || Before(fault, *m_first)) {
            m_first = std::move(fault);
        }
    }
    bool Any() const { return m_first.has_value(); }
    std::size_t Count() const { return m_nCount; }
    const std::optional<CTextFault>& First() const { return m_first; }

private:
    std::uint32_t m_nLineOffset;
    std::optional<CTextFault> m_first;
    std::size_t m_nCount = 0;
};

// The keys at the top of a parsed text, all but the formula tables.
void ReadTopKeys(const toml::table& root, CProjectSettings& settings, CFaults& faults);
// The formula tables under key, numbered from nFirstPosition, appended to
// formulae.
void ReadFormulae(const toml::key& key, const toml::node& node, std::uint32_t nFirstPosition,
                  std::vector<std::unique_ptr<CFormula>>& formulae, CFaults& faults);
