// POV-Ray frames: one scene file per X, named from the output file text and
// X, holding the banner, one line per included formula and the include of
// main.pov. Each frame is made whole before the next X goes on, so that an
// interruption or a failure leaves the frames before it, each complete; the
// frame of an X that fails holds the lines up to the failing formula's.
#include <algorithm>

#include "archive/folder_entries.h"
#include "archive/path_parts.h"
#include "archive/temporary_names.h"
#include "format/formats.h"
#include "format/frame_series.h"
#include "format/output_target.h"
#include "format/pov_text.h"
#include "model/formula.h"

namespace {

constexpr const char* kPovNameMessage =
    "Cannot save a formula name starting with a number to a POV file!";

class CPovFramesFormat : public IOutputFormat {
public:
    explicit CPovFramesFormat(const CFormatSetup& setup)
        : m_setup(setup), m_range(CXRange::Of(setup.settings)) {
        const auto& formulas = setup.project.m_formulas;
        for (std::size_t k = 0; k < formulas.size(); ++k) {
            if (formulas[k]->m_bIncluded) {
                m_pieces.push_back({k, formulas[k]->SplitPovString()});
            }
        }
    }

    std::optional<CNotice> CheckNames() const override { return CheckOutputFileName(Output()); }
    std::optional<CNotice> CheckTargets(const CReadFiles& readFiles) override;
    std::optional<CFormulaRefusal> RefusedFormula() const override;

    std::string Open() override;
    void AllowThreadOfItsOwn(bool bAllowed) override { m_frames.AllowFileSupply(bAllowed); }
    bool TakesEachX() const override { return true; }
    std::size_t EstimateBytesPerX() const override;
    void Encode(const CValueLanes& lanes, bool bEnds, CEncodedX& out) const override;
    bool EncodeFailedX(const CValueLanes& lanes, std::size_t nFailedFormula,
                       CEncodedX& out) const override;
    CTaken Take(const CCommittedX& committed) override;

private:
    struct CPiece {
        std::size_t nFormula;  // list index
        std::vector<std::string> povPieces;
    };

    const std::string& Output() const { return m_setup.settings.m_strOutputFile; }
    // A frame as messages name it: its file name and its label.
    std::string Shown(std::int32_t x) const {
        return BuildFrameFileName(Output(), x) + BuildFrameLabel(x);
    }
    // The frame of lane i: its name, and its banner, the lines of the
    // included formulae up to list index nLast and the trailer.
    void AppendFrame(const CValueLanes& lanes, std::size_t i, std::size_t nLast,
                     CEncodedX& out) const;
    CTaken Describe(const COutputTarget::CFrameResult& result, const std::string& strShown) const;
    std::function<std::string()> Refusal(const std::string& strName,
                                         const std::string& strShown) const {
        return [this, strName, strShown] {
            return m_pReadFiles != nullptr ? m_pReadFiles->CheckFrame(strName, strShown)
                                           : std::string();
        };
    }

    const CFormatSetup m_setup;
    const CXRange m_range;
    std::vector<CPiece> m_pieces;
    const CReadFiles* m_pReadFiles = nullptr;
    COutputTarget m_frames;
    // The chunk whose frames are handed over ahead, and the first of them
    // not handed over yet.
    const CEncodedX* m_pAheadOf = nullptr;
    std::uint64_t m_nAheadFirst = 0;
    std::size_t m_nAhead = 0;
};

// Every frame file is named prefix, number, suffix; a file read whose name
// in the frames' folder has that form, with the number of an X of the run,
// would be one of them. So would a file at a frame's name that is a link to
// a file read, or another name of it: the folder is looked through once,
// before any frame is made, so that no frame is written before the refusal.
std::optional<CNotice> CPovFramesFormat::CheckTargets(const CReadFiles& readFiles) {
    m_pReadFiles = &readFiles;
    const CFrameSeries frames(m_setup.settings);
    const auto refusal = [](std::string strText) {
        return MakeWarning(kFileErrorCaption, std::move(strText));
    };
    for (const CReadFiles::CReadFile& file : readFiles.Files()) {
        if (file.strFolder != frames.ResolvedFolder()) {
            continue;
        }
        if (const std::optional<std::int32_t> x = frames.FindX(file.strName)) {
            return refusal(CReadFiles::Refusal("frame file", file, Shown(*x)));
        }
    }
    if (readFiles.Files().empty()) {
        return std::nullopt;
    }
    std::optional<CNotice> found;
    ForEachEntry(frames.ResolvedFolder(), [&](const CFolderEntry& entry) {
        const std::optional<std::int32_t> x = frames.FindX(entry.strName);
        if (!x || !(entry.bMaybeLink || readFiles.HasInode(entry.nInode))) {
            return true;
        }
        const std::string strRefusal =
            readFiles.CheckFrame(PathInFolder(frames.ResolvedFolder(), entry.strName), Shown(*x));
        if (!strRefusal.empty()) {
            found = refusal(strRefusal);
        }
        return !found;
    });
    return found;
}

// Before the first frame: what a killed run left beside the frames (each
// whole or absent) goes, once for the folder rather than for each frame.
std::string CPovFramesFormat::Open() {
    const CFrameSeries frames(m_setup.settings);
    if (frames.Count() > 0) {
        RemoveLeftoverTemporaryFiles(FolderPrefixOf(frames.SampleName()),
                                     [&frames](std::string_view base) {
                                         return frames.FindX(std::string(base)).has_value();
                                     });
    }
    return {};
}

// Writing a formula whose name starts with a digit fails at every X.
std::optional<CFormulaRefusal> CPovFramesFormat::RefusedFormula() const {
    for (const CPiece& piece : m_pieces) {
        const std::string& strName = m_setup.project.m_formulas[piece.nFormula]->m_strName;
        if (!strName.empty() && strName[0] >= '0' && strName[0] <= '9') {
            return CFormulaRefusal{piece.nFormula, kPovNameMessage};
        }
    }
    return std::nullopt;
}

std::size_t CPovFramesFormat::EstimateBytesPerX() const {
    std::size_t nBytes = 2 * Output().size() + 300;
    for (const CPiece& piece : m_pieces) {
        for (const std::string& text : piece.povPieces) {
            nBytes += text.size() + 12;
        }
    }
    return nBytes;
}

void CPovFramesFormat::AppendFrame(const CValueLanes& lanes, std::size_t i, std::size_t nLast,
                                   CEncodedX& out) const {
    const std::int32_t x = m_range.XAt(lanes.nFirst + i);
    const std::string strName = BuildFrameFileName(Output(), x);
    out.names += strName;
    out.nameEnds.push_back(out.names.size());
    out.bytes += BuildFrameBanner(strName, BuildFrameLabel(x));
    for (const CPiece& piece : m_pieces) {
        if (piece.nFormula > nLast) {
            break;
        }
        CFormula::AppendPovLine(out.bytes, piece.povPieces, lanes.pValues[piece.nFormula][i]);
    }
    out.bytes += kFrameTrailer;
    out.EndX();
}

void CPovFramesFormat::Encode(const CValueLanes& lanes, bool bEnds, CEncodedX& out) const {
    (void)bEnds;  // each frame is taken on its own: its end is always marked
    for (std::size_t i = 0; i < lanes.nCount; ++i) {
        AppendFrame(lanes, i, m_setup.project.m_formulas.size(), out);
    }
}

// The failing X's frame holds the lines up to the failing formula's own and
// the trailer, as the frames before it are closed.
bool CPovFramesFormat::EncodeFailedX(const CValueLanes& lanes, std::size_t nFailedFormula,
                                     CEncodedX& out) const {
    AppendFrame(lanes, 0, nFailedFormula, out);
    return true;
}

CTaken CPovFramesFormat::Describe(const COutputTarget::CFrameResult& result,
                                  const std::string& strShown) const {
    if (!result.strRefusal.empty()) {
        return {CTaken::EStatus::Refused, result.strRefusal};
    }
    if (result.opened.status != EOpenStatus::Opened) {
        return {CTaken::EStatus::FrameNotOpened,
                DescribeOpenFailure(result.opened) + "\n" + strShown};
    }
    if (!result.strWriteFailure.empty()) {
        return {CTaken::EStatus::WriteFailed, result.strWriteFailure};
    }
    return {};
}

// After each frame, the frames after it in the chunk are handed over to be
// made ahead, as many as the target takes.
CTaken CPovFramesFormat::Take(const CCommittedX& committed) {
    const CEncodedX& encoded = committed.encoded;
    if (&encoded != m_pAheadOf || committed.nFirst != m_nAheadFirst) {
        m_pAheadOf = &encoded;
        m_nAheadFirst = committed.nFirst;
        m_nAhead = 0;
    }
    for (std::size_t i = committed.nBegin; i < committed.nEnd; ++i) {
        const std::string strName(encoded.NameOf(i));
        const std::string strShown = strName + BuildFrameLabel(m_range.XAt(committed.nFirst + i));
        const CTaken taken =
            Describe(m_frames.WriteFrame(strName, encoded.BytesOf(i, i + 1),
                                         m_setup.settings.m_bOverwrite, Refusal(strName, strShown)),
                     strShown);
        if (taken.status != CTaken::EStatus::Taken) {
            return taken;
        }
        for (m_nAhead = std::max(m_nAhead, i + 1);
             m_nAhead < encoded.nameEnds.size() && m_frames.WantsFrameAhead(); ++m_nAhead) {
            m_frames.FrameAhead(encoded.BytesOf(m_nAhead, m_nAhead + 1));
        }
    }
    return {};
}

}  // namespace

std::unique_ptr<IOutputFormat> MakePovFramesFormat(const CFormatSetup& setup) {
    return std::make_unique<CPovFramesFormat>(setup);
}
