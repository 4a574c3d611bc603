/*
 * Holds a generation run against a slow, literal model of it. ReferenceRun works out in memory,
 * one X and one formula at a time, the files, values, progress and notice that a run should give,
 * while ProductRun lets CGenerationRun write real files and gathers the same things into a
 * CRunRecord. Both build their project and settings from one CProjectShape and one folder, because
 * the output path ends up in banners and messages. ProductRun calls ReferenceRun itself before it
 * starts the real run, and CompareRecords then names the first difference.
 */
#include "support/reference_run.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "format/asm_text.h"
#include "format/pov_text.h"
#include "format/written_value.h"
#include "generate/value_fit.h"
#include "support/file_bytes.h"
#include "support/reference_evaluator.h"

namespace {

// Paths within a folder.
class CFolder {
public:
    explicit CFolder(std::string strPath) : m_strPath(std::move(strPath)) {}
    // An empty name gives the folder with a slash at its end. ProductRun hands that form to the
    // reference and to the real run alike, so paths quoted in banners and messages agree.
    std::string Path(const std::string& strName) const { return m_strPath + "/" + strName; }

private:
    std::string m_strPath;
};

// Positions count in ten-thousandths of the range and texts in whole percent, and a repeated one
// is dropped. With nSpan 3 and nDone 1 they are 3333 and "33%". In a descending range both numbers
// are negative or zero, so the quotients still rise from 0. The caller starts nLastPercent at -1
// so that "0%" is recorded too.
void RecordProgress(CRunRecord& record, std::int64_t nDone, std::int64_t nSpan,
                    std::int64_t& nLastPercent) {
    const auto nPosition = static_cast<int>(nDone * 10000 / nSpan);
    if (record.positions.empty() || record.positions.back() != nPosition) {
        record.positions.push_back(nPosition);
    }
    const std::int64_t nPercent = nDone * 100 / nSpan;
    if (nPercent != nLastPercent) {
        nLastPercent = nPercent;
        record.texts.push_back(std::to_string(nPercent) + "%");
    }
}

// Bits instead of doubles let two NaNs compare equal and keep 0 apart from -0.
void RecordValues(CRunRecord& record, const CProject& project) {
    for (const auto& pFormula : project.m_formulas) {
        record.values.push_back(std::bit_cast<std::uint64_t>(pFormula->m_dValue));
    }
}

// The values listed are those of formulae with a smaller number than the failing one, wherever
// they stand in the list. pFailing is null when the run ended before its first formula; the name
// is then empty and no values follow.
std::string ReportText(const CProject& project, const CFormula* pFailing, std::int32_t x) {
    std::string text =
        "An error has occured during the calculation of a formula. Details...\n\n------  "
        "Formula:  '" +
        (pFailing ? pFailing->m_strName : std::string()) + "'  ------\n" + project.m_strError +
        "\n\nX = " + FormatFixed(x, 6);
    for (const auto& pFormula : project.m_formulas) {
        if (pFailing != nullptr && pFormula->m_nId < pFailing->m_nId) {
            text += "\n" + pFormula->m_strName + " = " + FormatFixed(pFormula->m_dValue, 6);
        }
    }
    return text;
}

// The line of the values table for x: X and every formula's m_dValue, one
// value at a time.
std::string ValueRow(std::int32_t x, const CProject& project) {
    // The shortest text of a double that reads back the same takes at most 24 characters, so 32
    // are enough. to_chars writes no terminator, hence the appends by pointer range.
    char buffer[32];
    std::string line(buffer, std::to_chars(buffer, buffer + sizeof buffer, x).ptr);
    for (const auto& pFormula : project.m_formulas) {
        line += '\t';
        line.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, pFormula->m_dValue).ptr);
    }
    return line + "\n";
}

// Stores what the run reports in the order ReferenceRun uses: by X, and within an X by formula.
// The observer holds a reference to the record, so the record must outlive it.
class CRecordingObserver : public IGenerationObserver {
public:
    CRecordingObserver(CRunRecord& record, const CObserving& observing, std::size_t nFormulas)
        : m_record(record), m_observing(observing), m_nFormulas(nFormulas) {}
    void OnProgressPosition(int nPosition) override { m_record.positions.push_back(nPosition); }
    void OnProgressText(const std::string& strText) override { m_record.texts.push_back(strText); }
    EValues TakesValues() const override { return m_observing.values; }
    bool OnEndOfX(std::int32_t x, const CProject& project) override {
        // The index of this X, taken before it is added. The X at nStopAfter is therefore recorded
        // in full before false ends the run; with no nStopAfter the comparison at the end is true
        // for any index.
        const std::uint64_t k = m_record.xs.size();
        m_record.xs.push_back(x);
        for (const auto& pFormula : project.m_formulas) {
            m_record.observed.push_back(std::bit_cast<std::uint64_t>(pFormula->m_dValue));
        }
        return k != m_observing.nStopAfter;
    }
    // Takes the values of many X at once and must leave the same record as one X at a time. Lanes
    // are the outer loop because the columns are stored by formula while the record goes by X.
    std::optional<std::size_t> OnValues(const CValueBlock& block) override {
        for (std::size_t i = 0; i < block.nCount; ++i) {
            m_record.xs.push_back(block.XAt(i));
            for (std::size_t f = 0; f < m_nFormulas; ++f) {
                m_record.observed.push_back(std::bit_cast<std::uint64_t>(block.Column(f)[i]));
            }
            if (m_observing.values == EValues::RowText) {
                m_record.rows += block.Rows(i, i + 1);
            }
            // nStopAfter counts from the start of the run, the returned index from the start of
            // the block: with nFirst 64 and nStopAfter 70 the answer is 6. Lanes after it are not
            // recorded.
            if (block.nFirst + i == m_observing.nStopAfter) {
                return i;
            }
        }
        return std::nullopt;
    }

private:
    CRunRecord& m_record;
    CObserving m_observing;
    std::size_t m_nFormulas;
};

}  // namespace

// The integer of a formula's value, as its settings describe it, literally:
// rounded, then clamped to its width's limits or its low bits kept and read
// in its signedness. nWidth 0 (a size code that names no size) writes
// nothing; bFits tells whether the rounded value lay within the limits.
struct CReferenceInteger {
    std::int64_t nValue = 0;
    bool bFits = false;
};
CReferenceInteger ReferenceInteger(double value, const CFormula& formula, bool bSigned) {
    const int nSizeBits = 8 * DataSizeBytes(formula.m_nDataSize);
    // A bit count narrows the value only when it is smaller than the data size. In a word, 12
    // gives a width of 12, while 0, 16 and 20 all give 16.
    const int nWidth =
        formula.m_nBits >= 1 && formula.m_nBits < nSizeBits ? formula.m_nBits : nSizeBits;
    if (nWidth == 0) {
        return {};
    }
    // Toward zero unless the settings say otherwise: -2.5 becomes -2 here, -3 with Nearest, as
    // std::round takes halves away from zero, and -3 with Down. The limits are applied after
    // rounding, so 255.4 still fits an unsigned byte.
    double rounded = std::trunc(value);
    if (formula.m_eRounding == ERounding::Nearest) {
        rounded = std::round(value);
    } else if (formula.m_eRounding == ERounding::Down) {
        rounded = std::floor(value);
    }
    // For 8 bits the limits are -128 to 127 signed and 0 to 255 unsigned. The shifts are done in
    // 64 bits so that a width of 32 does not overflow.
    const std::int64_t nMin = bSigned ? -(std::int64_t{1} << (nWidth - 1)) : 0;
    const std::int64_t nMax =
        bSigned ? (std::int64_t{1} << (nWidth - 1)) - 1 : (std::int64_t{1} << nWidth) - 1;
    CReferenceInteger integer;
    // A NaN fails both comparisons and so counts as not fitting, even where saturation writes 0
    // for it.
    integer.bFits = rounded >= static_cast<double>(nMin) && rounded <= static_cast<double>(nMax);
    // Clamping happens on the double, before the cast, because converting a double outside the
    // range of the integer type is undefined.
    if (formula.m_eOverflow == EOverflow::Saturate) {
        if (std::isnan(rounded)) {
            integer.nValue = 0;
        } else if (rounded < static_cast<double>(nMin)) {
            integer.nValue = nMin;
        } else if (rounded > static_cast<double>(nMax)) {
            integer.nValue = nMax;
        } else {
            integer.nValue = static_cast<std::int64_t>(rounded);
        }
        return integer;
    }
    // Keeps the low nWidth bits and, for a signed formula, fills the bits above them when the top
    // kept bit is set. The integer 200 in 8 bits is 0xC8, which reads as -56 signed and stays 200
    // unsigned.
    const std::uint64_t nMask = (std::uint64_t{1} << nWidth) - 1;
    std::uint64_t nBits = static_cast<std::uint64_t>(ValueToInteger(rounded)) & nMask;
    if (bSigned && (nBits >> (nWidth - 1)) != 0) {
        nBits |= ~nMask;
    }
    integer.nValue = static_cast<std::int64_t>(nBits);
    return integer;
}

// Formulae are pushed directly instead of through AddNewFormula, so a shape can choose their
// numbers, with gaps or out of list order. Input files are named relative to strDir. The starting
// m_dValue matters: a formula that refers to a later one reads it at the first X.
CProject BuildShapeProject(const CProjectShape& shape, const std::string& strDir) {
    CProject project = CProject::MakeEmpty(1000);
    for (const CFormulaShape& f : shape.formulae) {
        auto pFormula = std::make_unique<CFormula>(f.nId);
        pFormula->m_strName = f.strName;
        pFormula->m_strExpression = f.bIsFormula ? f.strExpression : strDir + "/" + f.strExpression;
        pFormula->m_bIsFormula = f.bIsFormula;
        pFormula->m_bIncluded = f.bIncluded;
        pFormula->m_nDataSize = f.nDataSize;
        pFormula->m_nByteOrder = f.nByteOrder;
        pFormula->m_dValue = f.dValue;
        pFormula->m_strPovString = f.strPov;
        pFormula->m_bSigned = f.bSigned;
        pFormula->m_nBits = f.nBits;
        pFormula->m_eOverflow = f.eOverflow;
        pFormula->m_eRounding = f.eRounding;
        project.m_formulas.push_back(std::move(pFormula));
    }
    return project;
}

CProjectSettings BuildShapeSettings(const CProjectShape& shape, const std::string& strDir) {
    CProjectSettings settings;
    settings.m_nFormat = shape.nFormat;
    settings.m_bOverwrite = shape.bOverwrite;
    settings.m_strOutputFile = strDir + (shape.nFormat == kFormatPov ? "/frame.pov" : "/out.dat");
    settings.m_strRangeStart = std::to_string(shape.nStart);
    settings.m_strRangeEnd = std::to_string(shape.nEnd);
    settings.m_strRangeStep = std::to_string(shape.nStep);
    return settings;
}

// Gives sizes and counts instead of contents, to keep a failure message readable.
std::string DescribeRecord(const CRunRecord& record) {
    std::string text = record.notice ? record.notice->strCaption + ": " + record.notice->strText
                                     : std::string("no box");
    text += "\nfiles:";
    for (const auto& [name, bytes] : record.files) {
        text += " " + name + " (" + std::to_string(bytes.size()) + ")";
    }
    text += "\nX observed: " + std::to_string(record.xs.size()) +
            ", texts: " + std::to_string(record.texts.size()) +
            ", positions: " + std::to_string(record.positions.size());
    return text;
}

// Returns the first difference found, or an empty text when the records agree. The notice comes
// first since a run that ended differently usually differs in the rest as well. bCancelled takes
// no part, so a test that cancels must check it separately.
std::string CompareRecords(const CRunRecord& got, const CRunRecord& expected) {
    const auto text = [](const std::optional<CNotice>& notice) {
        return notice ? notice->strCaption + ": " + notice->strText : std::string("no box");
    };
    if (got.notice != expected.notice) {
        return "the box \"" + text(got.notice) + "\" instead of \"" + text(expected.notice) + "\"";
    }
    // With equal counts, finding each expected name below also proves that there is no extra file.
    if (got.files.size() != expected.files.size()) {
        return std::to_string(got.files.size()) + " files instead of " +
               std::to_string(expected.files.size());
    }
    for (const auto& [name, bytes] : expected.files) {
        const auto it = got.files.find(name);
        if (it == got.files.end()) {
            return "no " + name;
        }
        if (it->second != bytes) {
            return name + " differs, " + std::to_string(it->second.size()) + " bytes instead of " +
                   std::to_string(bytes.size());
        }
    }
    if (got.values != expected.values) {
        return "other values in the formulae";
    }
    if (got.texts != expected.texts) {
        return "other percentage texts";
    }
    if (got.positions != expected.positions) {
        return "other progress positions";
    }
    if (got.xs != expected.xs) {
        return "other X observed";
    }
    if (got.observed != expected.observed) {
        return "other values observed";
    }
    if (got.rows != expected.rows) {
        return "other lines of the values table";
    }
    if (got.misfits != expected.misfits) {
        return "other values that do not fit";
    }
    return {};
}

// The sequential run as described, in memory. Checks and files that cannot
// be opened are not its business: the projects here pass them.
CRunRecord ReferenceRun(const CProjectShape& shape, const std::string& strDir,
                        std::optional<std::uint64_t> nStopAfter) {
    CProject project = BuildShapeProject(shape, strDir);
    const CProjectSettings settings = BuildShapeSettings(shape, strDir);
    CReferenceEvaluator evaluator(project, settings);
    // Keyed by the name without the folder, so formulae that share a file share one entry.
    // ReadBytes gives an empty text for an unreadable file, which then reads as zeros.
    std::map<std::string, std::string> inputs;
    for (const CFormulaShape& f : shape.formulae) {
        if (!f.bIsFormula) {
            inputs[f.strExpression] = ReadBytes(strDir + "/" + f.strExpression);
        }
    }
    CRunRecord record;
    std::string out;
    if (shape.nFormat == kFormatAsm || shape.nFormat == kFormatAsmLf) {
        out = BuildAsmBanner(settings.m_strOutputFile);
    }
    // Widened first, as the distance between two 32-bit ends may not fit in 32 bits.
    const std::int64_t nSpan = static_cast<std::int64_t>(shape.nEnd) - shape.nStart;
    std::int64_t nLastPercent = -1;
    const CFormula* pFailing = nullptr;
    std::int32_t nFailingX = 0;
    const bool bDataFile = shape.nFormat >= kFormatRaw && shape.nFormat <= kFormatAsmLf;
    // The signed entry of a formula sits at an even index and its unsigned one directly after it;
    // the loop that picks between them at the end relies on this.
    std::vector<CFormulaMisfits> misfits;  // signed and unsigned, signed first
    for (std::size_t f = 0; f < project.m_formulas.size(); ++f) {
        if (bDataFile && project.m_formulas[f]->m_bIncluded) {
            misfits.push_back({f, 0, 0, false});
            misfits.push_back({f, 0, 0, true});
        }
    }
    bool bStopped = false;
    // k numbers the X from 0 whatever the step is, and also says which element of an input file is
    // read. x itself has 64 bits so that the step past the last value cannot overflow. The end is
    // exclusive: 0 to 3 in steps of 1 visits 0, 1 and 2.
    std::uint64_t k = 0;
    for (std::int64_t x = shape.nStart;
         !project.m_bError && (shape.nStep > 0 ? x < shape.nEnd : x > shape.nEnd);
         x += shape.nStep, ++k) {
        const auto nX = static_cast<std::int32_t>(x);
        // Equals no size code, so the first value of an X starts a new directive line.
        int nRowSize = 10000;
        std::string frame;
        std::string strFrameName;
        if (shape.nFormat == kFormatPov) {
            strFrameName = BuildFrameFileName(settings.m_strOutputFile, nX);
            // The block is taken from the shape alone, without a look at bOverwrite, so a shape
            // with a blocked frame needs that option off for the real run to stop here too.
            if (shape.nBlockedFrame == static_cast<std::int64_t>(k)) {
                project.ReportError(
                    "You have the 'Overwrite' option off and the output file already exists:\n" +
                    strFrameName + BuildFrameLabel(nX));
                // When earlier frames were made, the report keeps the last formula and X that were
                // calculated. With X 0, 1, 2 and the third frame blocked it says X = 1; the
                // blocked X is named only when it is the first.
                if (pFailing == nullptr) {
                    nFailingX = nX;
                }
                break;
            }
            frame = BuildFrameBanner(strFrameName, BuildFrameLabel(nX));
        }
        for (const auto& pFormula : project.m_formulas) {
            // Tested before a formula, not after it, so the one that fails still goes through
            // output and progress below.
            if (project.m_bError) {
                break;
            }
            CFormula& formula = *pFormula;
            pFailing = &formula;
            if (formula.m_bIsFormula) {
                // Stored at once, so later formulae in the list see the value of this X, while a
                // reference to a formula further down still finds the value of the X before.
                formula.m_dValue = evaluator.Evaluate(formula.m_strExpression, nX, formula.m_nId);
            } else {
                const std::string& bytes =
                    inputs[formula.m_strExpression.substr(strDir.size() + 1)];
                const int nSize = DataSizeBytes(formula.m_nDataSize);
                std::uint32_t value = 0;
                for (int b = 0; b < nSize; ++b) {
                    // Visits the bytes from most to least significant. For a word in least
                    // significant first order the file bytes 34 12 are read as offset 1, then 0,
                    // which gives 0x1234. Bytes past the end of the file count as 0.
                    const std::size_t nAt =
                        k * static_cast<std::size_t>(nSize) +
                        static_cast<std::size_t>(
                            formula.m_nByteOrder == kByteOrderMostSignificantFirst ? b
                                                                                   : nSize - 1 - b);
                    value = value << 8 |
                            (nAt < bytes.size() ? static_cast<unsigned char>(bytes[nAt]) : 0u);
                }
                formula.m_dValue = value;
            }
            nFailingX = nX;
            if (formula.m_bIncluded) {
                // Going through 64 unsigned bits and then cutting to 32 keeps the two's complement
                // pattern: -1 becomes 0xFFFFFFFF, of which the raw format writes the low nSize
                // bytes.
                const std::uint32_t bits = static_cast<std::uint32_t>(static_cast<std::uint64_t>(
                    ReferenceInteger(formula.m_dValue, formula, formula.m_bSigned).nValue));
                const int nSize = DataSizeBytes(formula.m_nDataSize);
                if (shape.nFormat == kFormatRaw) {
                    for (int b = 0; b < nSize; ++b) {
                        // For a word 0x1234 with the most significant byte first, b = 0 picks byte
                        // 1 and writes 0x12 before 0x34.
                        const int nByte = formula.m_nByteOrder == kByteOrderMostSignificantFirst
                                              ? nSize - 1 - b
                                              : b;
                        out.push_back(static_cast<char>(bits >> (8 * nByte)));
                    }
                } else if ((shape.nFormat == kFormatAsm || shape.nFormat == kFormatAsmLf) &&
                           nSize > 0) {
                    // Indexed by the size code; the nSize test above keeps out codes that name no
                    // size.
                    static const char* kDirectives[] = {"DB", "DW", "DD"};
                    // A value of the same size as the one before it continues the line after a
                    // comma; a change of size opens a new line with its own directive.
                    out += formula.m_nDataSize == nRowSize
                               ? std::string(", ")
                               : "\n\t" + std::string(kDirectives[formula.m_nDataSize]) + "\t";
                    char literal[kMaxAsmLiteral];
                    out.append(literal, FormatAsmBits(literal, bits, formula.m_nDataSize));
                    nRowSize = formula.m_nDataSize;
                } else if (shape.nFormat == kFormatPov) {
                    if (formula.m_strName[0] >= '0' && formula.m_strName[0] <= '9') {
                        project.ReportError(
                            "Cannot save a formula name starting with a number to a POV file!");
                    }
                    // Added even when the name was just refused: the error ends the run after this
                    // formula, and the frame is still stored.
                    frame += formula.ExpandPovString();
                }
            }
            // Runs once per formula although the position depends on x alone; RecordProgress drops
            // the repeats.
            RecordProgress(record, x - shape.nStart, nSpan, nLastPercent);
        }
        if (shape.nFormat == kFormatAsmLf) {
            out += "\n";
        }
        if (shape.nFormat == kFormatPov) {
            // The frame of a failing X is stored as well, with the text of the formulae reached. A
            // blocked frame left the loop earlier and is not.
            record.files[std::filesystem::path(strFrameName).filename()] =
                frame + std::string(kFrameTrailer);
        }
        // An X at which a formula failed adds nothing to the misfits, the observed values or the
        // table.
        if (!project.m_bError) {
            for (CFormulaMisfits& formula : misfits) {
                const CFormula& misfit = *project.m_formulas[formula.nFormula];
                // The count rises only for a value that does not fit, because && skips the
                // increment otherwise; its first rise fixes nFirstX.
                if (!ReferenceInteger(misfit.m_dValue, misfit, !formula.bUnsigned).bFits &&
                    formula.nCount++ == 0) {
                    formula.nFirstX = nX;
                }
            }
            record.xs.push_back(nX);
            for (const auto& pFormula : project.m_formulas) {
                record.observed.push_back(std::bit_cast<std::uint64_t>(pFormula->m_dValue));
            }
            record.rows += ValueRow(nX, project);
            // Comes after the output of this X, so a stopped run keeps it. An empty nStopAfter
            // equals no k. bStopped later leaves the misfits out of the record.
            if (k == nStopAfter) {
                bStopped = true;
                break;
            }
        }
    }
    // A calculation error keeps nothing of the data file: there was none.
    if (bDataFile && !project.m_bError) {
        record.files["out.dat"] = out;
        // Each formula's own signedness, and how many would not fit the
        // other one.
        for (std::size_t m = 0; m < misfits.size() && !bStopped; m += 2) {
            // Suppose an unsigned byte formula gave 200 once and fitting values otherwise: its own
            // entry is the odd one with count 0, and nOtherCount becomes 1 from the signed entry.
            const bool bSigned = project.m_formulas[misfits[m].nFormula]->m_bSigned;
            CFormulaMisfits own = misfits[m + (bSigned ? 0 : 1)];
            own.nOtherCount = misfits[m + (bSigned ? 1 : 0)].nCount;
            record.misfits.push_back(own);
        }
    }
    if (project.m_bError) {
        record.notice =
            MakeWarning("Calculation error...", ReportText(project, pFailing, nFailingX));
    }
    RecordValues(record, project);
    return record;
}

// Runs the real generator in strWorkDir and returns its record; expected receives the reference
// for the same folder. strWorkDir should start empty: a file of the same name as an input makes
// the copy throw, and another leftover would count as output.
CRunRecord ProductRun(const CProjectShape& shape, const std::string& strInputs,
                      const std::string& strWorkDir, const CRunParallelism& parallelism,
                      const CObserving& observing, CRunRecord& expected,
                      const std::atomic<bool>* pCancel) {
    const CFolder dir(strWorkDir);
    for (const auto& entry : std::filesystem::directory_iterator(strInputs)) {
        std::filesystem::copy(entry.path(), dir.Path(entry.path().filename()));
    }
    if (shape.nBlockedFrame) {
        // Turns the index of the frame into its X: start 10, step -3 and index 2 give 4.
        const std::int64_t x =
            shape.nStart + *shape.nBlockedFrame * static_cast<std::int64_t>(shape.nStep);
        WriteBytes(BuildFrameFileName(dir.Path("frame.pov"), static_cast<std::int32_t>(x)), "old");
    }
    // An observer that takes no values cannot end the run.
    const bool bObserves = observing.values != IGenerationObserver::EValues::None;
    // Done before the real run, while the folder holds just the inputs and a blocked frame. The
    // reference reads the inputs there but writes nothing.
    expected = ReferenceRun(shape, dir.Path(""), bObserves ? observing.nStopAfter : std::nullopt);
    CProject project = BuildShapeProject(shape, dir.Path(""));
    CRunRecord record;
    CRecordingObserver observer(record, observing, project.m_formulas.size());
    const CProjectSettings settings = BuildShapeSettings(shape, dir.Path(""));
    CGenerationRun run(project, settings, &observer);
    run.SetParallelism(parallelism);
    run.SetCancelFlag(pCancel);
    record.notice = run.Run();
    record.bCancelled = run.WasCancelled();
    record.misfits = run.GetMisfits();
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path(""))) {
        const std::string name = entry.path().filename();
        // A file that is not among the inputs counts as output, so an input must not bear the name
        // of an output file.
        if (!std::filesystem::exists(strInputs + "/" + name)) {
            record.files[name] = ReadBytes(entry.path());
        }
    }
    if (shape.nBlockedFrame) {
        // The file that was there is no output of the run.
        const std::int64_t x =
            shape.nStart + *shape.nBlockedFrame * static_cast<std::int64_t>(shape.nStep);
        record.files.erase(
            std::filesystem::path(BuildFrameFileName("frame.pov", static_cast<std::int32_t>(x))));
    }
    RecordValues(record, project);
    using EValues = IGenerationObserver::EValues;
    if (observing.values == EValues::None) {
        // Copying the expected values lets CompareRecords pass over what this observer never
        // received, without a special case there.
        record.xs = expected.xs;  // not observed
        record.observed = expected.observed;
    }
    if (observing.values != EValues::RowText) {
        record.rows = expected.rows;  // not made
    }
    return record;
}
