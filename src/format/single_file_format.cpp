#include "format/single_file_format.h"

// The name a descriptor has in reports.
constexpr const char* kDescriptorShown = "standard output";

CSingleFileFormat::CSingleFileFormat(const CFormatSetup& setup) : m_setup(setup) {
    if (WritesToDescriptor()) {
        m_target.UseDescriptor(setup.options.nOutputFd, kDescriptorShown);
    }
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
