#include "ui/views/formula_checker.h"

#include <QMetaObject>

namespace {

// One check at work and one cancelled one winding down: a cancelled run
// stops at its next look at the flag, which a single slow step can delay.
constexpr int kMaxThreads = 2;

}  // namespace

CFormulaChecker::CFormulaChecker(QObject* pParent)
    : QObject(pParent), m_pCancel(std::make_shared<std::atomic<bool>>(false)) {
    m_pool.setMaxThreadCount(kMaxThreads);
}

CFormulaChecker::~CFormulaChecker() {
    m_pCancel->store(true);
    m_pool.waitForDone();
}

void CFormulaChecker::Check(CRequest request) {
    m_pCancel->store(true);
    m_pCancel = std::make_shared<std::atomic<bool>>(false);
    const std::uint64_t nSerial = ++m_nSerial;
    auto pRequest = std::make_shared<CRequest>(std::move(request));
    m_pool.start([this, pRequest, pCancel = m_pCancel, nSerial] {
        const CFormulaCheck check =
            CheckOwnFormulae(pRequest->project, pRequest->settings, pRequest->rules, pCancel.get(),
                             pRequest->nFormula);
        CResult result{pRequest->nFormula,
                       pRequest->project.m_formulas[pRequest->nFormula]->m_strExpression,
                       DescribeFormulaCheck(check, pRequest->project, pRequest->nFormula)};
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
    if (nSerial == m_nSerial && !bCancelled) {
        emit Checked(result);
    }
}
