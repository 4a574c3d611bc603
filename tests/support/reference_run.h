// A generation run written out literally, as the run is described: X by X,
// formula by formula, with the literal evaluator (reference_evaluator.h),
// the one-value encoders and one read per item. The differential tests of
// the run and its fuzz target compare the product's run with it: the same
// files, the same box, the same m_dValue in every formula, the same
// percentages and positions, the same X handed to the observer and, when it
// takes them, the same lines of the values table; also when the observer
// ends the run after some X.
//
// Nothing here depends on the test framework, so that the fuzz build can use
// it as well.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "generate/generation_run.h"
#include "model/notice.h"
#include "model/project.h"
#include "model/project_settings.h"

// A project as data, so that the same one can be built for every run.
struct CFormulaShape {
    std::uint32_t nId;
    std::string strName;
    std::string strExpression;  // for a file input: the file name in the directory
    bool bIsFormula = true;
    bool bIncluded = true;
    int nDataSize = kDataSizeByte;
    int nByteOrder = kByteOrderMostSignificantFirst;
    double dValue = 0.0;  // before the run
    std::string strPov = "#declare %NAME=%VALUE";
    // How its values become integers.
    bool bSigned = true;
    int nBits = kAllBits;
    EOverflow eOverflow = EOverflow::Wrap;
    ERounding eRounding = ERounding::TowardZero;
};

struct CProjectShape {
    std::vector<CFormulaShape> formulae;
    int nFormat = kFormatRaw;
    std::int32_t nStart = 0;
    std::int32_t nEnd = 10;
    std::int32_t nStep = 1;
    bool bOverwrite = true;
    // Format 3: the index of an X whose frame file exists beforehand.
    std::optional<std::int32_t> nBlockedFrame;
};

// The project and settings of a shape whose files are in strDir.
CProject BuildShapeProject(const CProjectShape& shape, const std::string& strDir);
CProjectSettings BuildShapeSettings(const CProjectShape& shape, const std::string& strDir);

// How the product run's observer takes the values, and where it ends the
// run.
struct CObserving {
    IGenerationObserver::EValues values = IGenerationObserver::EValues::None;
    // The run index of the X after which the observer ends the run, as
    // OnEndOfX returning false does; none to let it go on. An observer that
    // takes no values never ends it.
    std::optional<std::uint64_t> nStopAfter;
};

// What a run leaves and tells.
struct CRunRecord {
    std::optional<CNotice> notice;
    std::map<std::string, std::string> files;  // by name within the directory
    std::vector<std::uint64_t> values;         // every m_dValue's bits
    std::vector<std::string> texts;
    std::vector<int> positions;  // each position once
    std::vector<std::int32_t> xs;
    std::vector<std::uint64_t> observed;  // every formula's value at each X observed, as bits
    std::string rows;                     // the lines of the values table of the X observed
    // After a successful run through the whole range in format 0 to 2: the
    // values of each included formula that do not fit its data size.
    std::vector<CFormulaMisfits> misfits;
    bool bCancelled = false;  // the product's run was cancelled: nothing to compare
};

// A summary for a failure message.
std::string DescribeRecord(const CRunRecord& record);
// The first difference between two records; empty when there is none.
std::string CompareRecords(const CRunRecord& got, const CRunRecord& expected);

// The sequential run as described, in memory, in strDir (which holds the
// input files), with an observer that ends it after run index nStopAfter when
// given. Checks and files that cannot be opened are not its business: the
// projects given pass them.
CRunRecord ReferenceRun(const CProjectShape& shape, const std::string& strDir,
                        std::optional<std::uint64_t> nStopAfter = std::nullopt);

// Runs the shape with the product's run in strWorkDir, an empty folder, with
// copies of the files in strInputs, and the reference run there into
// expected. pCancel, when given, is the product run's cancel flag (set by a
// watchdog that gives up on a slow input).
CRunRecord ProductRun(const CProjectShape& shape, const std::string& strInputs,
                      const std::string& strWorkDir, const CRunParallelism& parallelism,
                      const CObserving& observing, CRunRecord& expected,
                      const std::atomic<bool>* pCancel = nullptr);
