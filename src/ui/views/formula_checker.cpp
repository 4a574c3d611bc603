/*
 * Runs formula checks on a small thread pool and brings each result back to this object's thread
 * through a queued call. Check cancels the check before it, takes a shared constant copy of the
 * project and starts a job; the job works on the one cache under a mutex, and Deliver drops what
 * is outdated. Check must be called on this object's thread, because the serial and the snapshot
 * have no lock.
 */
#include "ui/views/formula_checker.h"

#include <QMetaObject>
#include <bit>

#include "model/project_copy.h"

namespace {

// One check at work and one cancelled one winding down: a cancelled run
// stops at its next look at the flag, which a single slow step can delay.
constexpr int kMaxThreads = 2;

// Whether every formula holds the same value (bit for bit: NaN as NaN),
// which a run sets without a new revision.
bool HaveSameValues(const CProject& a, const CProject& b) {
    if (a.m_formulas.size() != b.m_formulas.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.m_formulas.size(); ++k) {
        // By bits 0.0 and -0.0 differ too, so a change of sign alone leads to a new copy.
        if (std::bit_cast<std::uint64_t>(a.m_formulas[k]->m_dValue) !=
            std::bit_cast<std::uint64_t>(b.m_formulas[k]->m_dValue)) {
            return false;
        }
    }
    return true;
}

}  // namespace

CFormulaChecker::CFormulaChecker(QObject* pParent)
    : QObject(pParent),
      m_pCancel(std::make_shared<std::atomic<bool>>(false)),
      m_pBuildCancel(std::make_shared<std::atomic<bool>>(false)) {
    m_pool.setMaxThreadCount(kMaxThreads);
}

CFormulaChecker::~CFormulaChecker() {
    // Both flags come before the wait, which would otherwise last for whole evaluations. The wait
    // belongs here: the cache and its mutex are declared after the pool, so they are destroyed
    // before the pool's own destructor could wait for the jobs using them.
    m_pCancel->store(true);
    m_pBuildCancel->store(true);
    m_pool.waitForDone();
}

std::shared_ptr<const CProject> CFormulaChecker::Snapshot(const CProject& project,
                                                          std::uint64_t nRevision) {
    if (m_pSnapshot == nullptr || nRevision != m_nSnapshotRevision ||
        !HaveSameValues(*m_pSnapshot, project)) {
        // A new object, never an overwrite: a job winding down may still be reading the old copy.
        m_pSnapshot = std::make_shared<const CProject>(CopyProject(project));
        m_nSnapshotRevision = nRevision;
    }
    return m_pSnapshot;
}

void CFormulaChecker::Check(CRequest request) {
    m_pCancel->store(true);
    // A fresh flag instead of resetting the old one, which the older job still watches and must go
    // on seeing as true.
    m_pCancel = std::make_shared<std::atomic<bool>>(false);
    const std::uint64_t nSerial = ++m_nSerial;
    std::shared_ptr<const CProject> pProject = Snapshot(*request.pProject, request.nRevision);
    request.pProject = nullptr;
    // Comparing pointers is enough, as Snapshot returns the same object until the project changes.
    if (pProject != m_pBuiltProject || request.settings != m_builtSettings ||
        request.rules.strProjectPath != m_builtRules.strProjectPath ||
        request.rules.bStreamInputs != m_builtRules.bStreamInputs) {
        m_pBuildCancel->store(true);
        m_pBuildCancel = std::make_shared<std::atomic<bool>>(false);
        m_pBuiltProject = pProject;
        m_builtSettings = request.settings;
        m_builtRules = request.rules;
    }
    // CRequest holds a unique_ptr and cannot be copied; behind a shared pointer the lambda stays
    // copyable.
    auto pRequest = std::make_shared<CRequest>(std::move(request));
    m_pool.start([this, pRequest, pProject = std::move(pProject), pCancel = m_pCancel,
                  pBuildCancel = m_pBuildCancel, nSerial] {
        CFormulaCheckCache::CResult check;
        {
            const std::lock_guard<std::mutex> lock(m_cacheMutex);
            check =
                m_cache.Check(pProject, *pRequest->pTyped, pRequest->nFormula, pRequest->settings,
                              pRequest->rules, pCancel.get(), pBuildCancel.get());
        }
        CResult result{pRequest->nFormula, pRequest->pTyped->m_strExpression,
                       std::move(check.note)};
        // Dropped with this object, which waits for its threads first.
        QMetaObject::invokeMethod(
            this,
            [this, nSerial, bCancelled = check.bCancelled, result = std::move(result)] {
                Deliver(nSerial, bCancelled, result);
            },
            Qt::QueuedConnection);
    });
}

void CFormulaChecker::Deliver(std::uint64_t nSerial, bool bCancelled, const CResult& result) {
    // The flag alone would not do: check 4 may finish uncancelled and have its call queued when
    // Check starts number 5; 4 then differs from m_nSerial and is dropped.
    if (nSerial == m_nSerial && !bCancelled) {
        emit Checked(result);
    }
}
