// Whole runs of a project read from the input in every format that writes
// one file: the project's raw and assembly formats and every export, with
// options read from it (--unsigned, --saturate, and an --address near the
// edges of 64 KiB, 16 MiB and 4 GiB). Properties: a run in chunks on several
// threads writes what the run on the calling thread alone writes, byte for
// byte, with the same box; and the records of Intel HEX and S-records,
// decoded (every checksum, the extended addresses, the header, the count and
// the end record), hold exactly the bytes of the raw file from the address
// on.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expr/functions.h"
#include "format/format_table.h"
#include "fuzz_check.h"
#include "fuzz_scratch.h"
#include "fuzz_time_limit.h"
#include "generate/worker_pool.h"
#include "support/file_bytes.h"
#include "support/reference_run.h"

namespace {

constexpr std::size_t kMaxText = 200;
constexpr std::size_t kMaxInput = 600;

// The threads of every input's runs, kept from one to the next.
CWorkerPool& Pool() {
    static CWorkerPool s_pool;
    return s_pool;
}

const CRunParallelism kWays[] = {
    {1, 0, 512},         // the calling thread alone
    {4, 7, 3, &Pool()},  // chunks of 7 X in blocks of 3
    {3, 1, 1, &Pool()},
};

// Addresses where the records change: their upper 16 bits, the size of
// their addresses, the end of 32 bits.
constexpr std::uint64_t kEdges[] = {0, 0x10000, 0x1000000, 0x100000000};

CProjectShape ReadShape(CFuzzBytes& bytes, const std::string& strDir) {
    CProjectShape shape;
    shape.nStart = static_cast<std::int8_t>(bytes.Next());
    const unsigned nCount = bytes.Next() % 64 + 1;
    const unsigned nStepByte = bytes.Next();
    shape.nStep = static_cast<std::int32_t>(nStepByte % 3 + 1) * (nStepByte & 0x80 ? -1 : 1);
    shape.nEnd = shape.nStart + static_cast<std::int32_t>(nCount) * shape.nStep;
    const unsigned nFormulae = bytes.Next() % 4 + 1;
    for (unsigned i = 0; i < nFormulae; ++i) {
        const unsigned nFlags = bytes.Next();
        const unsigned nLook = bytes.Next();
        CFormulaShape f;
        f.nId = 10 + i;
        // Names the languages take, mostly; sometimes one that differs from
        // another only in letter case, or none of a language.
        f.strName = nLook % 16 == 0   ? std::to_string(i) + "n"
                    : nLook % 16 == 1 ? "F" + std::to_string(i == 0 ? 0 : i - 1)
                                      : "f" + std::to_string(i);
        f.bIncluded = (nFlags & 1) != 0;
        f.bIsFormula = (nFlags & 6) != 6;
        f.nDataSize = static_cast<int>((nFlags >> 3) % 3);
        if ((nFlags & 0xC0) == 0xC0 && nLook % 8 == 7) {
            f.nDataSize = 3;  // names no size
        }
        f.nByteOrder = static_cast<int>((nFlags >> 5) & 1);
        shape.formulae.push_back(f);
    }
    shape.formulae.front().bIncluded = true;
    for (unsigned i = 0; i < nFormulae; ++i) {
        CFormulaShape& f = shape.formulae[i];
        if (f.bIsFormula) {
            f.strExpression = bytes.Line(kMaxText);
            continue;
        }
        f.strExpression = "in" + std::to_string(i) + ".bin";
        WriteBytes(strDir + "/" + f.strExpression, bytes.Line(kMaxInput));
    }
    return shape;
}

CFormatOptions ReadOptions(CFuzzBytes& bytes) {
    CFormatOptions options;
    const unsigned nFlags = bytes.Next();
    options.bUnsigned = (nFlags & 1) != 0;
    options.bSaturate = (nFlags & 2) != 0;
    // An edge, and up to 255 bytes before or after it, within 32 bits.
    const std::uint64_t nEdge = kEdges[(nFlags >> 2) % std::size(kEdges)];
    const std::uint64_t nAway = bytes.Next();
    const std::uint64_t nAddress =
        (nFlags & 0x10) != 0 || nEdge == 0 ? nEdge + nAway : nEdge - nAway;
    options.nAddress = static_cast<std::uint32_t>(nAddress > 0xFFFFFFFF ? 0xFFFFFFFF : nAddress);
    options.strProjectFile = "p.svx";
    return options;
}

struct COutcome {
    std::optional<CNotice> notice;
    std::optional<std::string> file;  // none when the run left no file
    bool bCancelled = false;
};

COutcome RunOnce(const CProjectShape& shape, const std::string& strDir, const CFormatRow& row,
                 const CFormatOptions& options, const CRunParallelism& way,
                 const std::atomic<bool>* pCancel) {
    CProject project = BuildShapeProject(shape, strDir);
    CProjectSettings settings = BuildShapeSettings(shape, strDir);
    settings.m_strOutputFile = strDir + "/out" + std::string(row.extension);
    CGenerationRun run(project, settings, nullptr);
    run.SetFormat(MakeOutputFormat(row, {project, settings, options}));
    run.SetParallelism(way);
    run.SetCancelFlag(pCancel);
    COutcome outcome;
    outcome.notice = run.Run();
    outcome.bCancelled = run.WasCancelled();
    if (std::filesystem::exists(settings.m_strOutputFile)) {
        outcome.file = ReadBytes(settings.m_strOutputFile);
        std::filesystem::remove(settings.m_strOutputFile);
    }
    return outcome;
}

// The record lines of a file, each without its line feed; the file ends
// with one.
std::vector<std::string_view> Lines(std::string_view text) {
    FUZZ_CHECK(text.empty() || text.back() == '\n');
    std::vector<std::string_view> lines;
    for (std::size_t nAt = 0; nAt < text.size();) {
        const std::size_t nEnd = text.find('\n', nAt);
        lines.push_back(text.substr(nAt, nEnd - nAt));
        nAt = nEnd + 1;
    }
    return lines;
}

unsigned HexDigit(char c) {
    FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
    return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'A' + 10);
}

// The bytes a record's hex digits give (after its first nSkip characters).
std::vector<unsigned> RecordBytes(std::string_view line, std::size_t nSkip) {
    FUZZ_CHECK(line.size() > nSkip && (line.size() - nSkip) % 2 == 0);
    std::vector<unsigned> bytes;
    for (std::size_t i = nSkip; i < line.size(); i += 2) {
        bytes.push_back(HexDigit(line[i]) * 16 + HexDigit(line[i + 1]));
    }
    return bytes;
}

std::uint64_t BigEndian(const std::vector<unsigned>& bytes, std::size_t nAt, std::size_t n) {
    std::uint64_t nValue = 0;
    for (std::size_t i = 0; i < n; ++i) {
        nValue = nValue << 8 | bytes[nAt + i];
    }
    return nValue;
}

// Intel HEX: data records from nAddress on, in order, none across 64 KiB,
// each checksum the two's complement of the record's sum, an extended linear
// address record wherever the upper address changes, the end record last.
std::string DecodeIntelHex(std::string_view text, std::uint64_t nAddress) {
    const std::vector<std::string_view> lines = Lines(text);
    FUZZ_CHECK(!lines.empty() && lines.back() == ":00000001FF");
    std::string data;
    std::uint64_t nUpper = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        FUZZ_CHECK(lines[i][0] == ':');
        const std::vector<unsigned> bytes = RecordBytes(lines[i], 1);
        FUZZ_CHECK(bytes.size() >= 5 && bytes.size() == bytes[0] + 5u);
        unsigned nSum = 0;
        for (const unsigned b : bytes) {
            nSum += b;
        }
        FUZZ_CHECK(nSum % 256 == 0);
        const std::uint64_t nOffset = BigEndian(bytes, 1, 2);
        if (bytes[3] == 0x04) {
            FUZZ_CHECK(bytes[0] == 2 && nOffset == 0);
            const std::uint64_t nNew = BigEndian(bytes, 4, 2);
            FUZZ_CHECK(nNew != nUpper);
            nUpper = nNew;
            continue;
        }
        FUZZ_CHECK(bytes[3] == 0x00 && bytes[0] > 0 && bytes[0] <= 16);
        FUZZ_CHECK((nUpper << 16 | nOffset) == nAddress + data.size());
        FUZZ_CHECK(nOffset + bytes[0] <= 0x10000);
        for (std::size_t b = 4; b + 1 < bytes.size(); ++b) {
            data.push_back(static_cast<char>(bytes[b]));
        }
    }
    return data;
}

// S-records: the header with the file's name, data records of the one type
// that the last address needs, from nAddress on, in order, each checksum the
// ones' complement of the record's sum, the count of data records where a
// count record holds it, the end record of the partner type at the first
// address.
std::string DecodeSRecords(std::string_view text, std::uint64_t nAddress,
                           std::string_view fileName) {
    const std::vector<std::string_view> lines = Lines(text);
    FUZZ_CHECK(lines.size() >= 2);
    std::string data;
    std::uint64_t nRecords = 0;
    int nDataType = 0;
    bool bCounted = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        FUZZ_CHECK(lines[i].size() >= 2 && lines[i][0] == 'S');
        const int nType = lines[i][1] - '0';
        const std::vector<unsigned> bytes = RecordBytes(lines[i], 2);
        FUZZ_CHECK(bytes.size() >= 2 && bytes.size() == bytes[0] + 1u);
        unsigned nSum = 0;
        for (const unsigned b : bytes) {
            nSum += b;
        }
        FUZZ_CHECK(nSum % 256 == 0xFF);
        const std::size_t nLength =
            bytes.size() - 2;  // what follows the count, before the checksum
        if (i == 0) {
            FUZZ_CHECK(nType == 0 && nLength >= 2 && BigEndian(bytes, 1, 2) == 0);
            std::string name;
            for (std::size_t b = 3; b + 1 < bytes.size(); ++b) {
                name.push_back(static_cast<char>(bytes[b]));
            }
            FUZZ_CHECK(name == fileName.substr(0, 60));
        } else if (nType >= 1 && nType <= 3) {
            FUZZ_CHECK(!bCounted && (nDataType == 0 || nDataType == nType));
            nDataType = nType;
            const std::size_t nAddressBytes = static_cast<std::size_t>(nType) + 1;
            FUZZ_CHECK(nLength > nAddressBytes && nLength - nAddressBytes <= 16);
            FUZZ_CHECK(BigEndian(bytes, 1, nAddressBytes) == nAddress + data.size());
            for (std::size_t b = 1 + nAddressBytes; b + 1 < bytes.size(); ++b) {
                data.push_back(static_cast<char>(bytes[b]));
            }
            ++nRecords;
        } else if (nType == 5 || nType == 6) {
            FUZZ_CHECK(!bCounted && i + 2 == lines.size());
            FUZZ_CHECK(nLength == (nRecords <= 0xFFFF ? 2u : 3u) &&
                       nType == (nLength == 2 ? 5 : 6));
            FUZZ_CHECK(BigEndian(bytes, 1, nLength) == nRecords);
            bCounted = true;
        } else {
            FUZZ_CHECK(nType >= 7 && nType <= 9 && i + 1 == lines.size());
            const std::uint64_t nLast = nAddress + (data.empty() ? 0 : data.size() - 1);
            const int nNeeded = nLast <= 0xFFFF ? 1 : nLast <= 0xFFFFFF ? 2 : 3;
            FUZZ_CHECK(nDataType == 0 || nDataType == nNeeded);
            FUZZ_CHECK(nType == 10 - nNeeded && nLength == static_cast<std::size_t>(nNeeded) + 1);
            FUZZ_CHECK(BigEndian(bytes, 1, nLength) == nAddress);
        }
    }
    FUZZ_CHECK(bCounted == (nRecords <= 0xFFFFFF));
    return data;
}

std::string Describe(const COutcome& outcome) {
    return (outcome.notice ? outcome.notice->strCaption + ": " + outcome.notice->strText
                           : std::string("no box")) +
           (outcome.file ? ", a file of " + std::to_string(outcome.file->size()) + " bytes"
                         : std::string(", no file"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    CFuzzBytes bytes(pData, nSize);
    const CScratchFolder scratch("serivox-fuzz-exports-");
    const CFormatOptions options = ReadOptions(bytes);
    const CProjectShape shape = ReadShape(bytes, scratch.Path());

    const CInputTimeLimit limit;
    const CFunctionCancelScope cancelScope(limit.Flag());
    std::optional<COutcome> raw;
    for (const CFormatRow* pRow : ExportFormats()) {
        std::optional<COutcome> alone;
        for (const CRunParallelism& way : kWays) {
            const COutcome outcome =
                RunOnce(shape, scratch.Path(), *pRow, options, way, limit.Flag());
            if (limit.Expired() || outcome.bCancelled) {
                return 0;  // cut short: nothing to compare
            }
            if (!alone) {
                alone = outcome;
                continue;
            }
            const bool bSame = outcome.notice == alone->notice && outcome.file == alone->file;
            if (!bSame) {
                std::fprintf(stderr, "%s on %u threads: %s\non one: %s\n",
                             std::string(pRow->name).c_str(), way.nThreads,
                             Describe(outcome).c_str(), Describe(*alone).c_str());
            }
            FUZZ_CHECK(bSame);
        }
        if (pRow->name == "raw") {
            raw = alone;
        }
        if (!pRow->bAddress || alone->notice || !raw || raw->notice) {
            continue;
        }
        FUZZ_CHECK(alone->file && raw->file);
        const std::string decoded = pRow->name == "ihex"
                                        ? DecodeIntelHex(*alone->file, options.nAddress)
                                        : DecodeSRecords(*alone->file, options.nAddress,
                                                         "out" + std::string(pRow->extension));
        FUZZ_CHECK(decoded == *raw->file);
    }
    return 0;
}
