// Checks the formula shown in the expression field on a thread of its own,
// so that typing never waits: a newer request cancels the older ones, and
// only the newest result is delivered, on the thread of this object.
#pragma once

#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "generate/formula_check.h"
#include "model/project.h"
#include "model/project_settings.h"

class CFormulaChecker : public QObject {
    Q_OBJECT
public:
    // What one check works on: its own copy of the project.
    struct CRequest {
        CProject project;
        CProjectSettings settings;
        CRunFileRules rules;
        std::size_t nFormula = 0;  // the formula whose note is asked for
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

    QThreadPool m_pool;
    std::shared_ptr<std::atomic<bool>> m_pCancel;
    std::uint64_t m_nSerial = 0;
};
