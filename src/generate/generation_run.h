// One generation run: from the inclusion check to closing the files. The
// window and serivox-gen both drive this object; it never shows anything and
// returns the one box to show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/notice.h"
#include "model/project.h"
#include "model/project_settings.h"

class IGenerationObserver {
public:
    virtual ~IGenerationObserver() = default;
    // After every formula: the progress bar position, 0 to 9999 (of 10000).
    virtual void OnProgressPosition(int nPosition) = 0;
    // Only when the whole percentage changes: its text, such as "42%".
    virtual void OnProgressText(const std::string& strText) = 0;
    // After every X whose formulae were all computed without an error, with
    // each formula's m_dValue holding its value at x. Returning false ends
    // the run after this X, silently (serivox-gen --values --rows N).
    virtual bool OnEndOfX(std::int32_t x, const CProject& project) {
        (void)x;
        (void)project;
        return true;
    }
};

class CGenerationRun {
public:
    // settings are fixed for the whole run; pObserver may be null.
    CGenerationRun(CProject& project, const CProjectSettings& settings,
                   IGenerationObserver* pObserver);

    // Performs the run and returns the box to show (always a warning with an
    // OK button), or none after a successful run. Every formula's m_dValue is
    // left at the value of the last X that reached it.
    std::optional<CNotice> Run();

private:
    CProject& m_project;
    const CProjectSettings& m_settings;
    IGenerationObserver* m_pObserver;
};
