#include "format/single_file_format.h"

CSingleFileFormat::CSingleFileFormat(const CFormatSetup& setup) : m_setup(setup) {
    const CValueRule overrides{setup.options.bUnsigned, setup.options.bSaturate};
    m_views.reserve(setup.project.m_formulas.size());
    for (const auto& pFormula : setup.project.m_formulas) {
        m_views.push_back(overrides.ViewOf(*pFormula));
    }
}

const CSizeView* CSingleFileFormat::WrittenIntegers(std::size_t nFormula) const {
    const bool bWritten =
        nFormula < m_views.size() && m_setup.project.m_formulas[nFormula]->m_bIncluded;
    return bWritten ? &m_views[nFormula] : nullptr;
}

std::optional<CNotice> CSingleFileFormat::CheckNames() const {
    return CheckOutputFileName(Path());
}

std::optional<CNotice> CSingleFileFormat::CheckTargets(const CReadFiles& readFiles) {
    if (std::optional<CNotice> refusal = CheckFormulae()) {
        return refusal;
    }
    const std::string strRefusal = readFiles.CheckOutput(Path());
    if (!strRefusal.empty()) {
        return MakeWarning(kFileErrorCaption, strRefusal);
    }
    return std::nullopt;
}

std::string CSingleFileFormat::CheckOpen() {
    return m_target.Check(Path(), m_setup.settings.m_bOverwrite);
}

std::string CSingleFileFormat::Open() {
    std::string strFailure = m_target.Open();
    if (strFailure.empty()) {
        WriteText(m_target, Header());
    }
    return strFailure;
}

CTaken CSingleFileFormat::Take(const CCommittedX& committed) {
    TakeX(committed);
    if (m_target.HasFailed()) {
        // Committing after a failed write gives up the new contents and tells
        // what became of the file.
        return {CTaken::EStatus::WriteFailed, m_target.Commit()};
    }
    return {};
}

std::string CSingleFileFormat::Finish(EFinish finish) {
    if (finish == EFinish::Discard) {
        m_target.Abandon();
        return {};
    }
    WriteTrailer();
    return m_target.Commit();
}
