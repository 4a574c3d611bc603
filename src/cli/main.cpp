// serivox-gen: the generation of a Serivox project from the command line.
// It loads a project file, applies the options, and drives the same
// generation run as the window's Generate button.
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "archive/path_parts.h"
#include "cli/depfile.h"
#include "cli/options.h"
#include "cli/progress_display.h"
#include "cli/report.h"
#include "cli/text_output.h"
#include "cli/values_table.h"
#include "format/format_table.h"
#include "format/pov_text.h"
#include "generate/generation_run.h"
#include "generate/run_files.h"
#include "generate/run_summary.h"
#include "generate/value_fit.h"
#include "projectfile/project_file.h"
#include "projectfile/text_project.h"

namespace {

// Exit codes, as --help lists them.
constexpr int kExitSuccess = 0;
constexpr int kExitReport = 1;  // the run reported an error
constexpr int kExitUsage = 2;   // bad command line or unreadable project file
constexpr int kExitMisfit = 3;  // --check: some value does not fit its data size
// -o -: the run failed after part of its output went to standard output.
constexpr int kExitPartOnStandardOutput = 4;
// Ended by a signal: 128 and the signal's number, as a shell reports it.
constexpr int kExitSignalBase = 128;

// What the handler of SIGINT, SIGTERM and SIGHUP touches, and nothing else:
// the signal and the run's cancel flag (lock-free, so safe in a handler).
volatile std::sig_atomic_t g_nSignal = 0;
std::atomic<bool> g_bCancel{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int nSignal) {
    g_nSignal = nSignal;
    g_bCancel.store(true, std::memory_order_relaxed);
}

// From here on those signals end the run as an interruption: it stops,
// keeps nothing of what it wrote, and the tool says so. A second signal
// ends the tool at once.
void CatchInterruptions() {
    struct sigaction action {};
    action.sa_handler = &OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (const int nSignal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(nSignal, &action, nullptr);
    }
}

// Input files that are pipes or character devices are read as streams here,
// so that process substitution (<(...)) works; no output may be the project.
CRunFileRules FileRulesOf(const COptions& options) {
    return {options.strProjectPath, true};
}

void PrintError(const std::string& text) {
    WriteStandardError("serivox-gen: " + text + "\n");
}

// A write to standard output that failed, for a reason other than its reader
// going away.
int ReportStandardOutputFailure(const CTextOutput& output) {
    PrintError(std::string("cannot write to standard output: ") + std::strerror(output.GetErrno()));
    return kExitReport;
}

// Writes text to standard output; a reader that went away is no error.
int WriteStandardOutput(const std::string& text) {
    CTextOutput output(STDOUT_FILENO);
    output.SetEscapeControls(::isatty(STDOUT_FILENO) != 0);
    output.Write(text);
    if (!output.Flush() && !output.ReaderGone()) {
        return ReportStandardOutputFailure(output);
    }
    return kExitSuccess;
}

// The progress line goes only to a terminal. The table of --values shares a
// terminal badly with it, so with --values it needs standard output elsewhere.
std::unique_ptr<CProgressDisplay> MakeProgressDisplay(EMode mode) {
    if (!::isatty(STDERR_FILENO)) {
        return nullptr;
    }
    if (mode == EMode::Values && ::isatty(STDOUT_FILENO)) {
        return nullptr;
    }
    return std::make_unique<CProgressDisplay>(STDERR_FILENO);
}

// The box of a load that failed, with the system's reason when the file
// could not even be opened.
void ReportLoadFailure(const CLoadResult& loaded, const std::string& strPath) {
    if (loaded.error) {
        PrintNotice(*loaded.error);
    }
    if (loaded.status == CLoadResult::Status::OpenFailed && loaded.nOpenErrno != 0) {
        PrintError(strPath + ": " + std::strerror(loaded.nOpenErrno));
    }
}

// SERIVOX_THREADS=N sets the number of threads a run uses (1: the calling
// thread alone); unset, empty or not a positive number: one per processor.
CRunParallelism ParallelismFromEnvironment() {
    CRunParallelism parallelism;
    const char* pszThreads = std::getenv("SERIVOX_THREADS");
    if (pszThreads != nullptr) {
        char* pEnd = nullptr;
        const unsigned long nThreads = std::strtoul(pszThreads, &pEnd, 10);
        if (pEnd != pszThreads && *pEnd == '\0' && nThreads > 0 && nThreads <= 1024) {
            parallelism.nThreads = static_cast<unsigned>(nThreads);
        }
    }
    return parallelism;
}

int RunTable(CProject& project, const CProjectSettings& settings, const COptions& options) {
    CTextOutput output(STDOUT_FILENO);
    output.ShowOnTerminal();
    std::unique_ptr<CProgressDisplay> pProgress = MakeProgressDisplay(options.mode);
    const std::optional<CNotice> report =
        RunValuesTable(project, settings, output, options.nRows, pProgress.get(),
                       ParallelismFromEnvironment(), FileRulesOf(options));
    const bool bWritten = output.Flush();
    if (pProgress) {
        pProgress->Clear();
    }
    if (!bWritten && !output.ReaderGone()) {
        return ReportStandardOutputFailure(output);
    }
    // A closed pipe ends the table quietly, whatever the run said after it.
    if (output.ReaderGone()) {
        return kExitSuccess;
    }
    if (report) {
        PrintNotice(*report);
        return kExitReport;
    }
    return kExitSuccess;
}

// The format the run writes: the export that -f names, or the project's.
const CFormatRow* FormatOf(const COptions& options, const CProjectSettings& settings) {
    return options.pExport != nullptr ? options.pExport : FindFormatOfIndex(settings.m_nFormat);
}

// What the run writes and reads, as its dependency file names them.
CRunFiles RunFilesOf(const CProject& project, const CProjectSettings& settings,
                     const COptions& options) {
    CRunFiles files = ListRunFiles(project, settings, FormatOf(options, settings));
    if (options.c.IsSplit()) {
        files.outputs.push_back(options.c.strSourceFile);
    }
    return files;
}

// The directory that relative prerequisites are taken from; none (and the
// reason on standard error) when it cannot be found.
std::optional<std::string> CurrentDirectory() {
    std::error_code ec;
    const std::string strCurrentDir = std::filesystem::current_path(ec).string();
    if (ec) {
        PrintError("cannot find the current directory: " + ec.message());
        return std::nullopt;
    }
    return strCurrentDir;
}

// Before the run: a dependency file over a file the run reads or writes
// would destroy it, and one of a name that Make or Ninja cannot read back
// would stop the build. Either is refused before anything is written.
int CheckDependencies(const CRunFiles& files, const COptions& options) {
    const std::optional<std::string> strCurrentDir = CurrentDirectory();
    if (!strCurrentDir) {
        return kExitReport;
    }
    std::string strRefusal = CheckDepfilePath(*options.strDepfile, files, options.strProjectPath);
    if (strRefusal.empty()) {
        strRefusal = CheckDepfileNames(files, options.strProjectPath, *strCurrentDir);
    }
    if (!strRefusal.empty()) {
        PrintNotice(MakeWarning(kFileErrorCaption, strRefusal));
        return kExitReport;
    }
    return kExitSuccess;
}

// --depfile: what the run wrote and what it read (ListRunFiles, from the
// project and the settings it ran with).
int WriteDependencies(const CRunFiles& files, const COptions& options) {
    const std::optional<std::string> strCurrentDir = CurrentDirectory();
    if (!strCurrentDir) {
        return kExitReport;
    }
    const std::string strError =
        WriteDepfile(*options.strDepfile, files, options.strProjectPath, *strCurrentDir);
    if (!strError.empty()) {
        PrintError(strError);
        return kExitReport;
    }
    return kExitSuccess;
}

// What an interrupted run left: the output file (for frames, the frame it
// had reached; those before it are complete) as it was.
void ReportInterruption(const CGenerationRun& run, const CProjectSettings& settings,
                        const CFormatRow* pFormat, bool bStandardOutput) {
    std::string strOutput = settings.m_strOutputFile;
    if (pFormat == nullptr) {
        PrintError("interrupted");
        return;
    }
    if (bStandardOutput) {
        PrintError(run.OutputIncomplete()
                       ? "interrupted; standard output got part of the output, which is incomplete"
                       : "interrupted; nothing was written to standard output");
        return;
    }
    if (pFormat->WritesFrames()) {
        strOutput = BuildFrameFileName(strOutput, run.GetCancelledX());
    }
    PrintError("interrupted; " + strOutput +
               (run.OutputIncomplete() ? " is incomplete (it could only be written in place)"
                                       : " left as it was"));
}

// Values that do not fit their formula's integers make a successful run, in
// every format that writes integers, but the file does not hold them:
// "serivox-gen: warning: cos.raw holds 256 values; 88 do not fit a signed
// byte (first at X = 0)". --check is the strict one.
void ReportMisfits(const CProject& project, const CProjectSettings& settings,
                   const std::vector<CFormulaMisfits>& misfits) {
    if (const std::string strMisfits = DescribeMisfitsInFile(project, settings, misfits);
        !strMisfits.empty()) {
        PrintError("warning: " + strMisfits);
    }
}

// After a failed run that wrote to standard output: whether the reader got
// part of the output (exit status 4) or none of it.
int ReportStandardOutputAfterFailure(const CGenerationRun& run) {
    if (run.OutputIncomplete()) {
        PrintError(
            "standard output got part of the output, which is incomplete (a build should "
            "write to a file: -o FILE)");
        return kExitPartOnStandardOutput;
    }
    PrintError("nothing was written to standard output");
    return kExitReport;
}

int RunGeneration(CProject& project, const CProjectSettings& settings, const COptions& options) {
    std::unique_ptr<CProgressDisplay> pProgress = MakeProgressDisplay(options.mode);
    CGenerationRun run(project, settings, pProgress.get());
    const CFormatRow* pFormat = FormatOf(options, settings);
    if (pFormat != nullptr && (options.pExport != nullptr || options.bStandardOutput)) {
        const CFormatOptions formatOptions{options.bUnsigned,
                                           options.bSaturate,
                                           options.nAddress.value_or(0),
                                           options.strProjectPath,
                                           options.c,
                                           options.bStandardOutput ? STDOUT_FILENO : -1};
        std::unique_ptr<IOutputFormat> pMade =
            MakeOutputFormat(*pFormat, {project, settings, formatOptions});
        if (options.pExport != nullptr) {
            run.SetFormat(std::move(pMade));
        } else {
            run.SetListedFormat(std::move(pMade));
        }
    }
    run.SetParallelism(ParallelismFromEnvironment());
    run.SetFileRules(FileRulesOf(options));
    run.SetCancelFlag(&g_bCancel);
    CatchInterruptions();
    const std::optional<CNotice> report = run.Run();
    if (pProgress) {
        pProgress->Clear();
    }
    if (run.WasCancelled()) {
        ReportInterruption(run, settings, pFormat, options.bStandardOutput);
        return kExitSignalBase + g_nSignal;
    }
    if (report) {
        PrintNotice(*report);
        if (options.bStandardOutput) {
            return ReportStandardOutputAfterFailure(run);
        }
        if (run.OutputIncomplete() && pFormat != nullptr && pFormat->WritesOneFile()) {
            // Named as -o (or the project) gives it, folder and all.
            PrintError(settings.m_strOutputFile +
                       " is incomplete (it could only be written in place)");
        }
        return kExitReport;
    }
    if (options.bStandardOutput) {
        CProjectSettings shown = settings;
        shown.m_strOutputFile = "standard output";
        ReportMisfits(project, shown, run.GetMisfits());
    } else {
        ReportMisfits(project, settings, run.GetMisfits());
    }
    return options.strDepfile ? WriteDependencies(RunFilesOf(project, settings, options), options)
                              : kExitSuccess;
}

int RunCheck(CProject& project, const CProjectSettings& settings, const COptions& options) {
    std::unique_ptr<CProgressDisplay> pProgress = MakeProgressDisplay(options.mode);
    const CFitCheck check = RunFitCheck(project, settings, {options.bUnsigned, options.bSaturate},
                                        pProgress.get(), FileRulesOf(options));
    if (pProgress) {
        pProgress->Clear();
    }
    // A formula that fails is shown where it fails, in place of the box.
    if (check.evaluationFailure) {
        WriteStandardError(FormatFormulaFailures(
            project, ListFormulaFailures(project, settings, check.evaluationFailure),
            ::isatty(STDERR_FILENO) != 0));
        return kExitReport;
    }
    if (check.notice) {
        PrintNotice(*check.notice);
        return kExitReport;
    }
    if (const int nStatus = WriteStandardOutput(FormatFitCheck(check)); nStatus != kExitSuccess) {
        return nStatus;
    }
    for (const CFitCheck::CEntry& entry : check.entries) {
        if (entry.tally.GetMisfitCount() != 0) {
            return kExitMisfit;
        }
    }
    return kExitSuccess;
}

// --new FILE: the start-up project, commented, as a starting point. An
// existing file is never replaced.
int WriteNewProject(const COptions& options) {
    const std::string& strPath = options.strProjectPath;
    if (ProjectFileKindOf(strPath) != EProjectFileKind::Text) {
        PrintError("--new writes a text project: give it a name ending in .serivox.toml, not '" +
                   strPath + "'");
        return kExitUsage;
    }
    const CSaveResult saved = SaveProjectFileBytes(
        strPath, StoreProjectText(CProject(), CProjectSettings(), ETextStyle::Commented), true);
    if (!saved.bSaved) {
        if (saved.error) {
            PrintNotice(*saved.error);
        }
        return kExitReport;
    }
    return kExitSuccess;
}

// The project of strPath, its notices printed; unset, with the reason
// printed, when it cannot be read.
std::optional<CLoadResult> LoadReported(const std::string& strPath) {
    CLoadResult loaded = LoadProjectFile(strPath);
    for (const CNotice& notice : loaded.notices) {
        PrintNotice(notice);
    }
    if (loaded.status != CLoadResult::Status::Loaded || !loaded.project) {
        ReportLoadFailure(loaded, strPath);
        return std::nullopt;
    }
    return loaded;
}

// --convert IN OUT: the project of IN (either kind, a version-1.0 file
// included) saved as the kind that OUT's name tells.
int ConvertProject(const COptions& options) {
    std::optional<CLoadResult> loaded = LoadReported(options.strProjectPath);
    if (!loaded) {
        return kExitUsage;
    }
    const CSaveResult saved =
        SaveProjectFile(options.strConvertedPath, *loaded->project, loaded->settings);
    if (!saved.bSaved) {
        if (saved.error) {
            PrintNotice(*saved.error);
        }
        return kExitReport;
    }
    return kExitSuccess;
}

int Main(const std::vector<std::string>& args) {
    const CParseResult parsed = ParseOptions(args);
    if (!parsed.options) {
        PrintError(parsed.strError);
        PrintError("try 'serivox-gen --help' for the options");
        return kExitUsage;
    }
    const COptions& options = *parsed.options;
    if (options.mode == EMode::Help) {
        return WriteStandardOutput(UsageText());
    }
    if (options.mode == EMode::Version) {
        return WriteStandardOutput(VersionText());
    }
    if (options.mode == EMode::New) {
        return WriteNewProject(options);
    }
    if (options.mode == EMode::Convert) {
        return ConvertProject(options);
    }

    std::optional<CLoadResult> loaded = LoadReported(options.strProjectPath);
    if (!loaded) {
        return kExitUsage;
    }
    CProject& project = *loaded->project;
    CProjectSettings settings = loaded->settings;
    ApplyOverrides(options.overrides, settings);
    // An export without -o goes beside the output file, with its own
    // extension.
    if (options.pExport != nullptr && !options.overrides.strOutputFile) {
        settings.m_strOutputFile =
            ReplaceExtension(settings.m_strOutputFile, options.pExport->extension);
    }

    if (options.bStandardOutput && FormatOf(options, settings) != nullptr &&
        FormatOf(options, settings)->WritesFrames()) {
        PrintError("-o - writes one file to standard output, and " +
                   std::string(FormatOf(options, settings)->name) + " writes a file per X");
        PrintError("try 'serivox-gen --help' for the options");
        return kExitUsage;
    }

    if (options.strDepfile) {
        if (const int nStatus = CheckDependencies(RunFilesOf(project, settings, options), options);
            nStatus != kExitSuccess) {
            return nStatus;
        }
    }

    switch (options.mode) {
        case EMode::List:
            return WriteStandardOutput(FormatProjectListing(project, settings));
        case EMode::Values:
            return RunTable(project, settings, options);
        case EMode::Check:
            return RunCheck(project, settings, options);
        default:
            return RunGeneration(project, settings, options);
    }
}

}  // namespace

// Whatever cannot get memory or a thread on the way ends the tool with a
// report, never an abort: by then every file it opened is closed again and
// its temporary files are gone, so the files that were there are as they
// were.
int main(int argc, char** argv) {
    // A closed pipe shows up as a failed write (EPIPE) instead of a signal.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        return Main(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        std::fputs("serivox-gen: out of memory\n", stderr);
    } catch (const std::system_error& failure) {
        std::fprintf(stderr, "serivox-gen: %s\n", failure.what());
    }
    return kExitReport;
}
