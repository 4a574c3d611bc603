#include "projectfile/project_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>

#include "archive/archive.h"
#include "archive/descriptor.h"
#include "archive/file_replacement.h"
#include "model/formula_serialize.h"
#include "model/text.h"
#include "projectfile/integer_block.h"
#include "projectfile/text_project.h"

namespace {

// The first integer of a marked file; any other first integer is the count of
// a version-1.0 file.
constexpr std::int32_t kMarker = -1;
// The version written and the only marked version read: 100 times 1.10.
constexpr std::int32_t kCurrentVersion = 110;
// Version-1.0 files: the class record after the count and the tag before each
// record, passed over unread.
constexpr std::uint64_t kVersion10SkipAfterCount = 12;
constexpr std::uint64_t kVersion10SkipBeforeRecord = 2;
// The fewest bytes that the parts of a version-1.10 file after the count can
// take: a record (its class reference, four integers, four empty texts and
// the formula flag), the class record that the first one has instead of the
// reference, and the tail (two integers and four empty texts).
constexpr std::uint64_t kSmallestRecord = 2 + 4 * 4 + 4 * 1 + 4;
constexpr std::uint64_t kSmallestClassRecordExtra = 14 - 2;
constexpr std::uint64_t kSmallestTail = 2 * 4 + 4 * 1;
// The same for a version-1.0 file: a record (its tag, four integers, two
// empty texts and the formula flag), and the class record with the tail
// (four integers and four empty texts).
constexpr std::uint64_t kVersion10SmallestRecord = kVersion10SkipBeforeRecord + 4 * 4 + 1 + 1 + 4;
constexpr std::uint64_t kVersion10SmallestRest = kVersion10SkipAfterCount + 4 * 4 + 4 * 1;

constexpr const char* kImportingCaption = "Importing...";
constexpr const char* kCannotOpenCaption = "Cannot open file...";

CNotice MakeInformation(std::string strCaption, std::string strText) {
    return {CNotice::Kind::Information, std::move(strCaption), std::move(strText)};
}

std::string Capitalized(std::string str) {
    if (!str.empty() && str[0] >= 'a' && str[0] <= 'z') {
        str[0] = static_cast<char>(str[0] - 'a' + 'A');
    }
    return str;
}

CLoadResult OpenFailed(const std::string& strPath, int nErrno) {
    CLoadResult result;
    result.status = CLoadResult::Status::OpenFailed;
    result.error = MakeWarning(kFileErrorCaption, "Couldn't open the following file:\n" + strPath);
    result.nOpenErrno = nErrno;
    return result;
}

CNotice MakeDamagedNotice(const std::string& strPath, const std::string& strReason) {
    return MakeWarning(kFileErrorCaption, "Couldn't read the following file:\n" + strPath + "\n\n" +
                                              Capitalized(strReason) +
                                              ".\n\nThe open project has not been changed.");
}

CLoadResult Damaged(CLoadResult result, const std::string& strPath, const std::string& strReason) {
    result.status = CLoadResult::Status::Damaged;
    result.project.reset();
    result.error = MakeDamagedNotice(strPath, strReason);
    return result;
}

// Whether nCount records of at least nSmallestRecord bytes each, followed by
// at least nSmallestRest bytes, fit in the nLeft bytes that the input still
// holds. A count of 0 or less has no records.
bool RecordsFit(std::int32_t nCount, std::uint64_t nSmallestRecord, std::uint64_t nSmallestRest,
                std::uint64_t nLeft) {
    const std::uint64_t nRecords = nCount > 0 ? static_cast<std::uint64_t>(nCount) : 0;
    return nLeft >= nSmallestRest && (nLeft - nSmallestRest) / nSmallestRecord >= nRecords;
}

// The reason for refusing a version-1.10 count that the rest of the file
// could never hold; none when it fits, or when the size is unknown. A count
// of 0 or less is never too many: such a file has no record and no class
// record, and a tail that is cut short is told as such when it is read.
std::optional<std::string> CheckCountFits(const CArchive& ar, std::int32_t nCount) {
    const std::optional<std::uint64_t> nLeft = ar.BytesLeft();
    if (!nLeft || nCount <= 0 ||
        RecordsFit(nCount, kSmallestRecord, kSmallestClassRecordExtra + kSmallestTail, *nLeft)) {
        return std::nullopt;
    }
    return "it counts " + std::to_string(nCount) + " formulae, more than the " +
           std::to_string(*nLeft) + " bytes after the count could hold";
}

// Reads the formula records of either version into project, with the next
// number one more than the largest number read. nCount of 0 or less reads
// none. On failure, returns the reason; the project is then to be dropped.
std::optional<std::string> ReadFormulae(CArchive& ar, std::int32_t nCount, bool bVersion10,
                                        CProject& project) {
    // Room for the records only as far as the input can hold them: a count
    // never makes the list larger than the file could fill.
    const std::optional<std::uint64_t> nLeft = ar.BytesLeft();
    if (nCount > 0 && nLeft) {
        project.m_formulas.reserve(static_cast<std::size_t>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(nCount), *nLeft / kSmallestRecord)));
    }
    std::uint32_t nLargest = 0;
    for (std::int32_t i = 0; i < nCount; ++i) {
        std::unique_ptr<CFormula> pFormula;
        if (bVersion10) {
            pFormula = std::make_unique<CFormula>();
            ar.Skip(kVersion10SkipBeforeRecord, "an object tag");
            SerializeFormulaHead(ar, *pFormula);
            pFormula->m_strName = std::to_string(pFormula->m_nId);
        } else {
            std::unique_ptr<CObject> pObject = ar.ReadObject(CFormula::classCFormula);
            // ReadObject gives only objects of the class it was asked for.
            pFormula.reset(static_cast<CFormula*>(pObject.release()));
        }
        if (ar.Failed() || !pFormula) {
            return ar.Failure()->Describe() + " (formula " + std::to_string(i + 1) + " of " +
                   std::to_string(nCount) + ")";
        }
        if (pFormula->m_nId > nLargest) {
            nLargest = pFormula->m_nId;
        }
        project.m_formulas.push_back(std::move(pFormula));
    }
    project.m_nNextId = nLargest + 1;  // unsigned: wraps to 0 after 4294967295
    return std::nullopt;
}

void ReadSettingsTexts(CArchive& ar, CProjectSettings& settings) {
    settings.m_bOverwrite = ar.ReadFlag("the Overwrite setting");
    settings.m_strOutputFile = ar.ReadString("the output file text");
    settings.m_strRangeStart = ar.ReadString("the range start text");
    settings.m_strRangeEnd = ar.ReadString("the range end text");
    settings.m_strRangeStep = ar.ReadString("the range step text");
}

// The notices of a marked file of another version, in the order to show.
std::vector<CNotice> OtherVersionNotices(std::int32_t nVersion) {
    const std::string strVersion = FormatProjectVersion(nVersion);
    if (nVersion < kCurrentVersion) {
        return {
            MakeInformation(kImportingCaption, "This file is from Serivox v" + strVersion +
                                                   "!\n\nAttempting to import..."),
            MakeWarning(kCannotOpenCaption, "Hold on, there isn't a Serivox v" + strVersion +
                                                "!\nanThis isn't really a Serivox file, is it?")};
    }
    return {MakeWarning(kCannotOpenCaption,
                        "This file is from Serivox v" + strVersion +
                            "!\n\nThis is a later version that this version of Serivox!\nTry "
                            "downloading a newer version from:\n     " +
                            kSerivoxDownloadAddress)};
}

CLoadResult ReadProject(CArchive& ar, const std::string& strPath) {
    CLoadResult result;
    const std::int32_t nFirst = ar.ReadInt32("the first number");
    if (ar.Failed()) {
        return Damaged(std::move(result), strPath, ar.Failure()->Describe());
    }
    CProject project = CProject::MakeEmpty();
    CProjectSettings settings;
    const bool bVersion10 = nFirst != kMarker;
    std::int32_t nCount = nFirst;
    if (bVersion10) {
        // Any first number but the marker is taken for a count, so a file
        // that is no project file (a text, say) usually counts far more
        // records than it could ever hold: it is refused as what it is,
        // without the import notice.
        const std::optional<std::uint64_t> nLeft = ar.BytesLeft();
        if (nLeft &&
            !RecordsFit(nCount, kVersion10SmallestRecord, kVersion10SmallestRest, *nLeft)) {
            return Damaged(std::move(result), strPath, "it is not a Serivox project file");
        }
        result.notices.push_back(MakeInformation(
            kImportingCaption, "This file is from Serivox v1.0!\n\nAttempting to import..."));
        ar.Skip(kVersion10SkipAfterCount, "the class record");
    } else {
        const std::int32_t nVersion = ar.ReadInt32("the version");
        if (!ar.Failed() && nVersion != kCurrentVersion) {
            result.status = CLoadResult::Status::Refused;
            result.notices = OtherVersionNotices(nVersion);
            return result;
        }
        nCount = ar.ReadInt32("the number of formulae");
        if (!ar.Failed()) {
            if (std::optional<std::string> strReason = CheckCountFits(ar, nCount)) {
                return Damaged(std::move(result), strPath, *strReason);
            }
        }
    }
    if (ar.Failed()) {
        return Damaged(std::move(result), strPath, ar.Failure()->Describe());
    }
    if (std::optional<std::string> strReason = ReadFormulae(ar, nCount, bVersion10, project)) {
        return Damaged(std::move(result), strPath, *strReason);
    }
    if (bVersion10) {
        // Three integers where the current version has the format index:
        // assembly or raw, an unused one, and (for assembly) the line feeds.
        const bool bAssembly = ar.ReadInt32("the output kind") != 0;
        ar.Skip(4, "the unused output value");
        if (bAssembly) {
            const bool bLineFeed = ar.ReadInt32("the line-feed choice") != 0;
            settings.m_nFormat = bLineFeed ? kFormatAsmLf : kFormatAsm;
        } else {
            ar.Skip(4, "the line-feed choice");
            settings.m_nFormat = kFormatRaw;
        }
    } else {
        settings.m_nFormat = ar.ReadInt32("the output format");
    }
    ReadSettingsTexts(ar, settings);
    if (ar.Failed()) {
        return Damaged(std::move(result), strPath, ar.Failure()->Describe());
    }
    // What follows the last text is this program's own; a version-1.0 file
    // has nothing of it.
    if (!bVersion10) {
        if (std::optional<CNotice> notice = ReadIntegerBlock(ar, project, strPath)) {
            result.notices.push_back(std::move(*notice));
        }
    }
    if (project.m_formulas.empty()) {
        project = CProject();  // the list is never empty: the start-up formula
    }
    result.status = CLoadResult::Status::Loaded;
    result.bImported = bVersion10;
    result.project = std::move(project);
    result.settings = std::move(settings);
    return result;
}

void WriteProject(CArchive& ar, const CProject& project, const CProjectSettings& settings) {
    ar.WriteInt32(kMarker);
    ar.WriteInt32(kCurrentVersion);
    ar.WriteInt32(project.GetCount());
    for (const std::unique_ptr<CFormula>& pFormula : project.m_formulas) {
        ar.WriteObject(*pFormula);
    }
    ar.WriteInt32(settings.m_nFormat);
    ar.WriteFlag(settings.m_bOverwrite);
    ar.WriteString(settings.m_strOutputFile, "the output file text");
    ar.WriteString(settings.m_strRangeStart, "the range start text");
    ar.WriteString(settings.m_strRangeEnd, "the range end text");
    ar.WriteString(settings.m_strRangeStep, "the range step text");
    WriteIntegerBlock(ar, project);
}

// ---- Saving ----

// What became of the file that was there when a save failed.
enum class ETargetAfterFailure { Absent, Kept, Incomplete };

ETargetAfterFailure TargetAfterFailure(const CFileReplacement& replacement) {
    if (!replacement.TargetExisted()) {
        return ETargetAfterFailure::Absent;
    }
    return replacement.WritesInPlace() ? ETargetAfterFailure::Incomplete
                                       : ETargetAfterFailure::Kept;
}

CSaveResult SaveFailed(const std::string& strPath, const std::string& strReason,
                       ETargetAfterFailure target) {
    std::string strText = "Couldn't save the following file:\n" + strPath + "\n\n" + strReason;
    const std::string strTarget = DescribeTargetAfterFailure(
        target != ETargetAfterFailure::Absent, target == ETargetAfterFailure::Incomplete);
    if (!strTarget.empty()) {
        strText += "\n\n" + strTarget;
    }
    return {false, MakeWarning(kFileErrorCaption, std::move(strText))};
}

std::string StepFailed(const char* pszStep, int nErrno) {
    return std::string(pszStep) + " failed: " + std::strerror(nErrno) + ".";
}

// The box of a replacement step that failed.
CSaveResult ReplacementFailed(const std::string& strPath, const CFileReplacement& replacement) {
    const CFileReplacement::CFailure& failure = *replacement.Failure();
    const char* pszStep = "Writing the file";
    switch (failure.step) {
        case CFileReplacement::EStep::Creating:
        case CFileReplacement::EStep::OpeningTarget:
            return {false, MakeWarning(kFileErrorCaption, "Couldn't open the following file:\n" +
                                                              strPath + "\n\n" +
                                                              std::strerror(failure.nErrno) + ".")};
        case CFileReplacement::EStep::Checking:
            return SaveFailed(strPath,
                              "It is " + DescribeFileType(failure.nFileType) +
                                  ", not a regular file, so a project cannot be saved as it.",
                              ETargetAfterFailure::Kept);
        case CFileReplacement::EStep::Naming:
            pszStep = "Naming the file";
            break;
        case CFileReplacement::EStep::Exists:
        case CFileReplacement::EStep::Replacing:
            pszStep = "Replacing the file";
            break;
        case CFileReplacement::EStep::Emptying:
            pszStep = "Emptying the file";
            break;
        case CFileReplacement::EStep::KeepingPermissions:
            pszStep = "Keeping the file's permissions";
            break;
        case CFileReplacement::EStep::Flushing:
            pszStep = "Flushing the file to disk";
            break;
        case CFileReplacement::EStep::Closing:
            pszStep = "Closing the file";
            break;
    }
    return SaveFailed(strPath, StepFailed(pszStep, failure.nErrno),
                      TargetAfterFailure(replacement));
}

// Writes through a replacement of strPath: write(descriptor) puts every byte
// out and returns 0, or the error number of the failure.
template <typename Write>
CSaveResult SaveThroughReplacement(const std::string& strPath, CFileReplacement::EExisting existing,
                                   Write write) {
    CFileReplacement replacement;
    if (!replacement.Open(strPath, existing)) {
        if (existing == CFileReplacement::EExisting::Keep &&
            replacement.Failure()->step == CFileReplacement::EStep::Exists) {
            return SaveFailed(strPath, "It exists already and is not replaced.",
                              ETargetAfterFailure::Absent);
        }
        return ReplacementFailed(strPath, replacement);
    }
    int nErrno = 0;
    try {
        nErrno = write(replacement.Descriptor());
    } catch (const std::exception&) {
        nErrno = ENOMEM;
    }
    if (nErrno != 0) {
        return SaveFailed(strPath, StepFailed("Writing the file", nErrno),
                          TargetAfterFailure(replacement));
    }
    if (!replacement.Commit()) {
        return ReplacementFailed(strPath, replacement);
    }
    return {true, std::nullopt};
}

CSaveResult SaveBinary(const std::string& strPath, const CProject& project,
                       const CProjectSettings& settings) {
    return SaveThroughReplacement(strPath, CFileReplacement::EExisting::Replace, [&](int nFd) {
        CArchive ar = CArchive::StoreToDescriptor(nFd);
        WriteProject(ar, project, settings);
        if (!ar.Close()) {
            const CArchiveFailure& failure = *ar.Failure();
            return failure.nErrno != 0 ? failure.nErrno : EINVAL;
        }
        return 0;
    });
}

CSaveResult SaveBytes(const std::string& strPath, std::string_view bytes,
                      CFileReplacement::EExisting existing) {
    return SaveThroughReplacement(strPath, existing, [&](int nFd) {
        return WriteAllToDescriptor(nFd, bytes.data(), bytes.size()).nErrno;
    });
}

// The whole of a text project from an open regular file of nSize bytes, read
// to its end (it may have grown since it was looked at) but never beyond the
// largest text that is read.
CLoadResult ReadTextFile(int nFd, std::uint64_t nSize, const std::string& strPath) {
    if (nSize > kMaxProjectTextBytes) {
        return RefuseLargeProjectText(nSize, strPath);
    }
    if (!ClearNonBlocking(nFd)) {
        return OpenFailed(strPath, errno);
    }
    std::string text(static_cast<std::size_t>(nSize) + 1, '\0');
    std::size_t nRead = 0;
    while (true) {
        if (nRead == text.size()) {
            if (text.size() > kMaxProjectTextBytes) {
                break;
            }
            text.resize(std::min(text.size() * 2, kMaxProjectTextBytes + 1));
        }
        const ssize_t n = ::read(nFd, text.data() + nRead, text.size() - nRead);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return Damaged(CLoadResult{}, strPath,
                           std::string("reading it failed: ") + std::strerror(errno));
        }
        if (n == 0) {
            break;
        }
        nRead += static_cast<std::size_t>(n);
    }
    if (nRead > kMaxProjectTextBytes) {
        return RefuseLargeProjectText(nRead, strPath);  // it grew while it was read
    }
    text.resize(nRead);
    return LoadProjectText(text, strPath);
}

}  // namespace

std::string FormatProjectVersion(std::int32_t nVersion) {
    // "%3.2f" of V times 0.01; the width never pads, as "%.2f" gives at
    // least four characters.
    return FormatFixed(nVersion * 0.01, 2);
}

CLoadResult LoadProjectBytes(std::span<const std::uint8_t> bytes, const std::string& strPath) {
    try {
        CArchive ar = CArchive::LoadFromMemory(bytes);
        return ReadProject(ar, strPath);
    } catch (const std::exception&) {
        return Damaged(CLoadResult{}, strPath, "there is not enough memory to read it");
    }
}

EProjectFileKind ProjectFileKindOf(const std::string& strPath) {
    const std::string_view name(strPath);
    return name.ends_with(".serivox.toml") || name.ends_with(".toml") ? EProjectFileKind::Text
                                                                      : EProjectFileKind::Binary;
}

CLoadResult LoadProjectFile(const std::string& strPath) {
    return LoadProjectFile(strPath, ProjectFileKindOf(strPath));
}

CLoadResult LoadProjectFile(const std::string& strPath, EProjectFileKind kind) {
    try {
        // Non-blocking, so that a named pipe cannot hold the window; it is
        // refused below, and regular files ignore the flag.
        CDescriptor file(::open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (file.Get() < 0) {
            return OpenFailed(strPath, errno);
        }
        struct stat st {};
        if (::fstat(file.Get(), &st) != 0) {
            return OpenFailed(strPath, errno);
        }
        if (!S_ISREG(st.st_mode)) {
            return OpenFailed(strPath, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        }
        if (kind == EProjectFileKind::Text) {
            return ReadTextFile(file.Get(), static_cast<std::uint64_t>(st.st_size), strPath);
        }
        CArchive ar = CArchive::LoadFromDescriptor(file.Get());
        return ReadProject(ar, strPath);
    } catch (const std::exception&) {
        return Damaged(CLoadResult{}, strPath, "there is not enough memory to read it");
    }
}

std::vector<std::uint8_t> StoreProjectBytes(const CProject& project,
                                            const CProjectSettings& settings) {
    CArchive ar = CArchive::StoreToMemory();
    WriteProject(ar, project, settings);
    // In memory the only failure is a text too long for any length prefix
    // (4 GiB or more); the bytes then end before it, as the header says.
    (void)ar.Close();
    return ar.StoredBytes();
}

CSaveResult SaveProjectFile(const std::string& strPath, const CProject& project,
                            const CProjectSettings& settings) {
    return SaveProjectFile(strPath, project, settings, ProjectFileKindOf(strPath));
}

CSaveResult SaveProjectFileBytes(const std::string& strPath, std::string_view bytes,
                                 bool bKeepExisting) {
    try {
        return SaveBytes(strPath, bytes,
                         bKeepExisting ? CFileReplacement::EExisting::Keep
                                       : CFileReplacement::EExisting::Replace);
    } catch (const std::exception&) {
        return SaveFailed(strPath, StepFailed("Writing the file", ENOMEM),
                          ETargetAfterFailure::Absent);
    }
}

CSaveResult SaveProjectFile(const std::string& strPath, const CProject& project,
                            const CProjectSettings& settings, EProjectFileKind kind) {
    try {
        if (kind == EProjectFileKind::Text) {
            return SaveBytes(strPath, StoreProjectText(project, settings),
                             CFileReplacement::EExisting::Replace);
        }
        return SaveBinary(strPath, project, settings);
    } catch (const std::exception&) {
        return SaveFailed(strPath, StepFailed("Writing the file", ENOMEM),
                          ETargetAfterFailure::Absent);
    }
}
