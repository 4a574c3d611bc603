#include "format/single_file_format.h"

// The name a descriptor has in reports.
constexpr const char* kDescriptorShown = "standard output";

CSingleFileFormat::CSingleFileFormat(const CFormatSetup& setup) : m_setup(setup) {
    if (WritesToDescriptor()) {
        m_target.UseDescriptor(setup.options.nOutputFd, kDescriptorShown);
    }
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
    return WritesToDescriptor() ? std::nullopt : CheckOutputFileName(Path());
}

std::optional<CNotice> CSingleFileFormat::CheckTargets(const CReadFiles& readFiles) {
    if (std::optional<CNotice> refusal = CheckFormulae()) {
        return refusal;
    }
    if (WritesToDescriptor()) {
        return std::nullopt;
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
        m_target.Reserve(CompleteFileBytes());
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

namespace {

// Thrown by Write when the cancel flag is set while the trailer is written:
// it ends the trailer wherever its format is (within the arrays of a header,
// say) and is caught by Finish.
struct CTrailerCancelled {};

}  // namespace

void CSingleFileFormat::Write(std::string_view text) {
    if (m_bWritingTrailer && IsCancelled()) {
        throw CTrailerCancelled{};
    }
    WriteText(m_target, text);
}

// The trailer of the exports of arrays is the whole file, millions of values
// long: a cancel is honoured between its pieces, as between chunks of X.
std::string CSingleFileFormat::Finish(EFinish finish) {
    if (finish == EFinish::Keep && !IsCancelled()) {
        m_bWritingTrailer = true;
        try {
            WriteTrailer();
        } catch (const CTrailerCancelled&) {
            // What the trailer had made so far is given up below.
        }
        m_bWritingTrailer = false;
    }
    if (finish == EFinish::Discard || IsCancelled()) {
        m_bFinishCancelled = finish == EFinish::Keep;
        m_target.Abandon();
        return {};
    }
    return m_target.Commit();
}
