// What the formats that write one file share: the output file text names
// the file, which is checked, opened through the safe replacement once the
// input files are open, written in X order and put in its place only when
// the run ends well. A format built on it says what goes at the start and at
// the end of the file, how the X of a chunk are encoded, and which formulae
// it refuses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/output_format.h"
#include "format/output_target.h"

class CSingleFileFormat : public IOutputFormat {
public:
    // With the options' output descriptor, the file is that descriptor.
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
    void SetCancelFlag(const std::atomic<bool>* pCancel) override { m_pCancel = pCancel; }
    // Keep writes Trailer() and puts the file in its place, unless the
    // cancel flag is set before or while the trailer is written: then what
    // was there stays.
    std::string Finish(EFinish finish) override;
    bool FinishCancelled() const override { return m_bFinishCancelled; }
    bool WritesInPlace() const override { return m_target.WritesInPlace(); }
    const CSizeView* WrittenIntegers(std::size_t nFormula) const override;

protected:
    // The output file text, which names the file in its text; with an output
    // descriptor no file is at it.
    const std::string& Path() const { return m_setup.settings.m_strOutputFile; }
    bool WritesToDescriptor() const { return m_setup.options.nOutputFd >= 0; }
    // Why the included formulae cannot be written; none when they can.
    virtual std::optional<CNotice> CheckFormulae() const { return std::nullopt; }
    virtual std::string Header() const { return {}; }
    // The bytes of the file after a complete run, where the format knows
    // them before it writes any (Open reserves room for them); 0 where it
    // does not.
    virtual std::uint64_t CompleteFileBytes() const { return 0; }
    // Takes committed X: by default writes their encoded bytes.
    virtual void TakeX(const CCommittedX& committed) {
        Write(committed.encoded.BytesOf(committed.nBegin, committed.nEnd));
    }
    virtual std::string Trailer() { return {}; }
    // Writes what ends the file, once the run has ended well: by default
    // Trailer().
    virtual void WriteTrailer() { Write(Trailer()); }
    // While the trailer is written, a set cancel flag ends the writing here
    // (Finish then keeps what was there).
    void Write(std::string_view text);
    // The file's contents could not be made (nErrno): the file is given up
    // as after a failed write.
    void FailWrite(int nErrno) { m_target.FailWrite(nErrno); }

    // The rule of the formula at list index nFormula (WrittenIntegers for an
    // included one of a named size).
    const CSizeView& View(std::size_t nFormula) const { return m_views[nFormula]; }

    const CFormatSetup m_setup;

private:
    bool IsCancelled() const {
        return m_pCancel != nullptr && m_pCancel->load(std::memory_order_relaxed);
    }

    std::vector<CSizeView> m_views;  // by list index
    COutputTarget m_target;
    const std::atomic<bool>* m_pCancel = nullptr;
    bool m_bWritingTrailer = false;
    bool m_bFinishCancelled = false;
};
