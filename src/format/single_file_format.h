// What the formats that write one file share: the output file text names
// the file, which is checked, opened through the safe replacement once the
// input files are open, written in X order and put in its place only when
// the run ends well. A format built on it says what goes at the start and at
// the end of the file, how the X of a chunk are encoded, and which formulae
// it refuses.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "format/output_format.h"
#include "format/output_target.h"

class CSingleFileFormat : public IOutputFormat {
public:
    // Every format of one file writes the integers of its included
    // formulae, each by its own rule with the setup's overrides.
    explicit CSingleFileFormat(const CFormatSetup& setup);

    std::optional<CNotice> CheckNames() const override;
    // The formulae first (CheckFormulae), then whether the file is one the
    // run reads.
    std::optional<CNotice> CheckTargets(const CReadFiles& readFiles) override;
    std::string CheckOpen() override;
    // Opens the file and writes Header().
    std::string Open() override;
    CTaken Take(const CCommittedX& committed) override;
    // Keep writes Trailer() and puts the file in its place.
    std::string Finish(EFinish finish) override;
    bool WritesInPlace() const override { return m_target.WritesInPlace(); }
    const CSizeView* WrittenIntegers(std::size_t nFormula) const override;

protected:
    const std::string& Path() const { return m_setup.settings.m_strOutputFile; }
    // Why the included formulae cannot be written; none when they can.
    virtual std::optional<CNotice> CheckFormulae() const { return std::nullopt; }
    virtual std::string Header() const { return {}; }
    // Takes committed X: by default writes their encoded bytes.
    virtual void TakeX(const CCommittedX& committed) {
        Write(committed.encoded.BytesOf(committed.nBegin, committed.nEnd));
    }
    virtual std::string Trailer() { return {}; }
    // Writes what ends the file, once the run has ended well: by default
    // Trailer().
    virtual void WriteTrailer() { Write(Trailer()); }
    void Write(std::string_view text) { WriteText(m_target, text); }
    // The file's contents could not be made (nErrno): the file is given up
    // as after a failed write.
    void FailWrite(int nErrno) { m_target.FailWrite(nErrno); }

    // The rule of the formula at list index nFormula (WrittenIntegers for an
    // included one of a named size).
    const CSizeView& View(std::size_t nFormula) const { return m_views[nFormula]; }

    const CFormatSetup m_setup;

private:
    std::vector<CSizeView> m_views;  // by list index
    COutputTarget m_target;
};
