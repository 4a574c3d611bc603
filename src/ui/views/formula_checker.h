// Checks the formula shown in the expression field on a thread of its own,
// so that typing never waits: a newer request cancels the older ones, and
// only the newest result is delivered, on the thread of this object. What a
// check finds is kept for the next: while the project stays as it is, a key
// costs the evaluation of the formula typed and of those that read it.
#pragma once

#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "generate/formula_check_cache.h"
#include "model/project.h"
#include "model/project_settings.h"

class CFormulaChecker : public QObject {
    Q_OBJECT
public:
    // What one check works on.
    struct CRequest {
        // The project as stored, read during the call only, and its revision:
        // equal revisions (with equal values from the last run), equal
        // contents, so that the copy the checks work on is made once.
        const CProject* pProject = nullptr;
        std::uint64_t nRevision = 0;
        // The formula whose note is asked for, as the window shows it (the
        // text being typed included), and its list index.
        std::unique_ptr<CFormula> pTyped;
        std::size_t nFormula = 0;
        CProjectSettings settings;
        CRunFileRules rules;
    };
    // Its note, for the formula and the text it was made for.
    struct CResult {
        std::size_t nFormula = 0;
        std::string strText;
        CFormulaNote note;
    };

    explicit CFormulaChecker(QObject* pParent = nullptr);
    // Cancels what runs and waits for it to stop.
    ~CFormulaChecker() override;

    void Check(CRequest request);

signals:
    void Checked(const CFormulaChecker::CResult& result);

private:
    void Deliver(std::uint64_t nSerial, bool bCancelled, const CResult& result);
    // The copy of project that the checks share, made again when it changed.
    std::shared_ptr<const CProject> Snapshot(const CProject& project, std::uint64_t nRevision);

    QThreadPool m_pool;
    std::shared_ptr<std::atomic<bool>> m_pCancel;
    // Ends the making of the evaluation that the checks keep, only when a
    // check of another project or settings follows: a newer key of the same
    // one lets that work go on for it.
    std::shared_ptr<std::atomic<bool>> m_pBuildCancel;
    std::shared_ptr<const CProject> m_pBuiltProject;
    CProjectSettings m_builtSettings;
    CRunFileRules m_builtRules;
    std::uint64_t m_nSerial = 0;
    std::shared_ptr<const CProject> m_pSnapshot;
    std::uint64_t m_nSnapshotRevision = 0;
    // Used by one check at a time: a cancelled one winding down holds it
    // until it stops.
    std::mutex m_cacheMutex;
    CFormulaCheckCache m_cache;
};
