// The frame files of a POV-Ray run, one per X: named one by one when they
// are asked for (a run of 2^31 X has as many, which no list could hold), and
// found by their names: whether a file, reached by any path to its folder,
// is one of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "format/x_range.h"
#include "model/project_settings.h"

class CFrameSeries {
public:
    // The frames that a run of the settings writes, named from the output
    // file text.
    explicit CFrameSeries(const CProjectSettings& settings);
    CFrameSeries(std::string strOutputText, CXRange range);

    std::uint64_t Count() const { return m_range.Count(); }
    std::int32_t XAt(std::uint64_t k) const { return m_range.XAt(k); }
    // The name of the frame of run index k, as the run names it.
    std::string NameAt(std::uint64_t k) const { return NameOfX(XAt(k)); }
    std::string NameOfX(std::int32_t x) const;
    // A name that every frame's name is like but for its number (that of
    // the first X): for checks that hold for all of them.
    std::string SampleName() const { return NameAt(0); }

    // The folder of the frames, resolved (links, "." and ".."), as
    // CReadFiles::SplitResolved gives it.
    const std::string& ResolvedFolder() const { return m_strFolder; }
    // The X whose frame is named strName in the frames' folder, if one of
    // the run's X has such a frame.
    std::optional<std::int32_t> FindX(const std::string& strName) const;
    // The X whose frame the file at strPath is, whatever path leads to its
    // folder.
    std::optional<std::int32_t> FindPath(const std::string& strPath) const;

private:
    std::string m_strOutputText;
    CXRange m_range;
    std::string m_strFolder;      // resolved
    std::string m_strNamePrefix;  // of every frame's name in that folder, before the number
    std::string m_strSuffix;
};
