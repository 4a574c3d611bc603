// What an output format does in a generation run, as one interface, and what
// it is made from. The run owns one format object: it asks it to check its
// targets before anything is opened, to open them once the input files are
// open, to encode the values of chunks of X into memory (on any worker
// thread), to take the chunks in X order as they are committed, and at the
// end to put what it wrote in its target's place or to keep what was there.
// The run knows no format; a format knows the model and the safe
// replacement of files, never the run.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/c_placement.h"
#include "format/read_files.h"
#include "format/written_value.h"
#include "format/x_range.h"
#include "model/notice.h"
#include "model/project.h"
#include "model/project_settings.h"

// What the user chose besides the project's settings (serivox-gen's options,
// the preview's check boxes).
struct CFormatOptions {
    bool bUnsigned = false;      // value formats: the written values read unsigned
    bool bSaturate = false;      // value formats: clamped to the type instead of wrapped
    std::uint32_t nAddress = 0;  // record formats: the address of the first byte
    // The project's file, named in banners and recipes; empty when it has
    // none.
    std::string strProjectFile;
    // The C header export: where its arrays go.
    CCPlacement c;
    // An open descriptor that a format writing one file writes to instead
    // of a file at the output file text (serivox-gen -o -), which then only
    // names the output in its text. Nothing is checked or replaced there and
    // no temporary file is made: the bytes go out as the run commits them,
    // and a run that fails after some went out leaves them there. -1: none.
    int nOutputFd = -1;
};

// What a format object is made from: the project it writes (its formulae's
// names, sizes, orders and texts; the values come in the chunks), the
// settings of the run (the output file text is its target) and the options.
// Both must outlive the object.
struct CFormatSetup {
    const CProject& project;
    const CProjectSettings& settings;
    CFormatOptions options = {};
};

// The items of an input file as the run read them, which are some formula's
// values, of the formula's own data size: its value at lane i is the
// unsigned number of the nSize bytes at pBytes + i * nSize, the first the
// most significant with bMostSignificantFirst (ReadInputValue). pBytes is
// null for a formula whose values are no such items.
struct CItemLane {
    const unsigned char* pBytes = nullptr;
    std::size_t nSize = 0;
    bool bMostSignificantFirst = false;
};

// The values of n X of a run, for encoding: pValues[f][i] is the value of
// the formula at list index f at lane i, the X of run index nFirst + i.
struct CValueLanes {
    const double* const* pValues = nullptr;
    std::size_t nCount = 0;
    std::uint64_t nFirst = 0;
    // By list index, or null: the items that formulae's values are. For a
    // formula given here that the format encodes from its items
    // (EncodesItems), pValues may hold nothing.
    const CItemLane* pItems = nullptr;
    // By list index, or null, each entry null where not given: the low 32
    // bits of the integers of a formula's values at the lanes, by the rule
    // the format writes them by (WrittenIntegers, CSizeView::LowBits), made
    // by the run as it counts the values that do not fit.
    const std::uint32_t* const* pBits = nullptr;

    // The bits of the formula at list index f, or null.
    const std::uint32_t* BitsOf(std::size_t f) const {
        return pBits != nullptr ? pBits[f] : nullptr;
    }
};

// What a format makes of the X of one chunk, in memory.
struct CEncodedX {
    std::string bytes;
    // Where the bytes of each X end: always for a format that takes each X
    // on its own, otherwise only when the run asks for them.
    std::vector<std::size_t> ends;
    // A format that writes a file per X: the name of each one after the
    // other, and where each ends.
    std::string names;
    std::vector<std::size_t> nameEnds;

    void Clear();
    // The bytes of X nBegin up to nEnd, not included; without ends, those
    // of every X (nBegin 0, nEnd all of them).
    std::string_view BytesOf(std::size_t nBegin, std::size_t nEnd) const;
    std::string_view NameOf(std::size_t i) const;
    // After each X's bytes have been appended: marks where it ends.
    void EndX() { ends.push_back(bytes.size()); }
};

// The X nBegin to nEnd - 1 of a chunk that the run commits, in X order.
struct CCommittedX {
    const CEncodedX& encoded;
    // The values of the formula at list index f at the chunk's X i:
    // pValues[f * nStride + i]; null unless the format keeps values.
    const double* pValues = nullptr;
    std::size_t nStride = 0;
    std::uint64_t nFirst = 0;  // the run index of the chunk's X 0
    std::size_t nBegin = 0;
    std::size_t nEnd = 0;
};

// An included formula that a format cannot write at any X: writing it fails,
// as the run's evaluation of a formula fails, at the first X.
struct CFormulaRefusal {
    std::size_t nFormula = 0;  // its list index
    std::string strMessage;
};

// How taking X ended.
struct CTaken {
    enum class EStatus {
        Taken,
        // The X were taken, but not all their bytes went out: they count as
        // done, and the run ends with strText in a File Error box.
        WriteFailed,
        // Nothing of the X was taken: the run ends before it, with strText
        // in a File Error box (a file of the X is one the run reads)...
        Refused,
        // ... or with strText, why the X's own file could not be opened, in
        // the calculation error report.
        FrameNotOpened,
    };
    EStatus status = EStatus::Taken;
    std::string strText;
};

class IOutputFormat {
public:
    IOutputFormat() = default;
    virtual ~IOutputFormat() = default;
    IOutputFormat(const IOutputFormat&) = delete;
    IOutputFormat& operator=(const IOutputFormat&) = delete;

    // ---- Before anything is opened ----
    // The box for an output name that the system cannot take.
    virtual std::optional<CNotice> CheckNames() const { return std::nullopt; }
    // The box for a target that must not be written: a file the run reads,
    // or formulae that the format cannot hold (names, sizes).
    virtual std::optional<CNotice> CheckTargets(const CReadFiles& readFiles) {
        (void)readFiles;
        return std::nullopt;
    }
    // The first included formula that this format cannot write at any X.
    virtual std::optional<CFormulaRefusal> RefusedFormula() const { return std::nullopt; }

    // ---- Opening: the text of a failure without the file name, or empty ----
    // Whether the target can be written; nothing is written yet. Before the
    // input files are opened, so that its message comes first.
    virtual std::string CheckOpen() { return {}; }
    // Begins the new contents, once the input files are open.
    virtual std::string Open() { return {}; }
    // The flag that ends the run (set from another thread), or null. Told
    // before anything is opened; a format whose finishing writes much looks
    // at it between the pieces it writes.
    virtual void SetCancelFlag(const std::atomic<bool>* pCancel) { (void)pCancel; }
    // Whether the format may start a thread of its own to work ahead of
    // Take: only when the run has a processor to spare. Told before the
    // first X is taken.
    virtual void AllowThreadOfItsOwn(bool bAllowed) { (void)bAllowed; }

    // ---- Encoding, on any thread, at once for different chunks ----
    // Whether Take reads the values of the committed X.
    virtual bool KeepsValues() const { return false; }
    // The rule by which the format writes the values of the formula at list
    // index nFormula as integers; null when it writes none of them as
    // integers (frames, no format, a formula that is not included). The rule
    // of a data size code that names no size writes nothing, which no value
    // fits.
    virtual const CSizeView* WrittenIntegers(std::size_t nFormula) const {
        (void)nFormula;
        return nullptr;
    }
    // Whether each X is taken on its own (its file made before the next X
    // goes on), rather than a chunk at once.
    virtual bool TakesEachX() const { return false; }
    // About how many bytes one X makes, for sizing chunks.
    virtual std::size_t EstimateBytesPerX() const { return 0; }
    // Whether Encode reads nothing of the formula at list index nFormula
    // from pValues when CValueLanes::pItems gives its items: it writes it
    // from the items' bytes, or does not write it at all.
    virtual bool EncodesItems(std::size_t nFormula) const {
        (void)nFormula;
        return false;
    }
    // Appends what the X of lanes make to out; with bEnds, marks where each
    // X ends.
    virtual void Encode(const CValueLanes& lanes, bool bEnds, CEncodedX& out) const {
        (void)lanes;
        (void)bEnds;
        (void)out;
    }

    // The X of lane 0 of lanes failed at the formula of list index
    // nFailedFormula, which holds the value its failure gives: appends what
    // the X writes up to and including that formula, as the complete X are
    // appended, and gives true; or gives false, keeping nothing of the X. A
    // format that writes each X on its own writes it (its file then shows
    // how far the X went); one that writes one file discards that file
    // after a failure anyway.
    virtual bool EncodeFailedX(const CValueLanes& lanes, std::size_t nFailedFormula,
                               CEncodedX& out) const {
        (void)lanes;
        (void)nFailedFormula;
        (void)out;
        return false;
    }

    // ---- Committing, on the run's thread, in X order ----
    virtual CTaken Take(const CCommittedX& committed) {
        (void)committed;
        return {};
    }
    enum class EFinish {
        Keep,     // the run ended well: what was written takes the target's place
        Discard,  // the run failed or was interrupted: what was there stays
    };
    // The File Error box's text of a failure to keep what was written;
    // empty when there was none.
    virtual std::string Finish(EFinish finish) {
        (void)finish;
        return {};
    }
    // After Finish(Keep): whether the cancel flag stopped it part-way, so
    // that what was there stays (or, written in place, is incomplete).
    virtual bool FinishCancelled() const { return false; }
    // Whether the target itself was written (its folder takes no new file,
    // or it has other hard links), so that after a failure it is incomplete.
    virtual bool WritesInPlace() const { return false; }
};
