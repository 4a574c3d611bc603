// The room a run sets aside for a large output: the file holds exactly the
// bytes written, whether the run went through the whole range or its
// observer ended it early, and keeps no room beyond them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

#include "format/output_target.h"
#include "generate/generation_run.h"
#include "support/formulae.h"
#include "support/temp_dir.h"

namespace {

// Ends the run after X nLast.
class CStopAfter : public IGenerationObserver {
public:
    explicit CStopAfter(std::int32_t nLast) : m_nLast(nLast) {}
    void OnProgressPosition(int) override {}
    void OnProgressText(const std::string&) override {}
    bool OnEndOfX(std::int32_t x, const CProject&) override { return x < m_nLast; }

private:
    std::int32_t m_nLast;
};

// The bytes of formula a = X as bytes, for the X from 0 up to nEnd.
std::string ExpectedBytes(std::int32_t nEnd) {
    std::string bytes;
    for (std::int32_t x = 0; x < nEnd; ++x) {
        bytes += static_cast<char>(x & 0xFF);
    }
    return bytes;
}

// The bytes the file system holds for the file, its room included.
std::uint64_t AllocatedBytes(const std::string& strPath) {
    struct stat st {};
    EXPECT_EQ(::stat(strPath.c_str(), &st), 0);
    return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

struct CRoomCase {
    const char* pszName;
    std::optional<std::int32_t> nStopAfter;  // the observer ends the run after this X
    bool bPrevious;                          // a file is there before
    bool bOtherLink;                         // it has another hard link: written in place
};

class RunOutputRoom : public testing::TestWithParam<CRoomCase> {};

TEST_P(RunOutputRoom, TheFileHoldsTheBytesWrittenAndNoRoomBeyond) {
    const CRoomCase& c = GetParam();
    // Three times the size from which room is set aside.
    constexpr std::int32_t kEnd = 3 * static_cast<std::int32_t>(COutputTarget::kReserveFrom);
    CTempDir dir;
    const std::string strOutput = dir.Path("out.raw");
    const std::string strOther = dir.Path("other.raw");
    if (c.bPrevious) {
        WriteBytes(strOutput, "previous");
    }
    if (c.bOtherLink) {
        ASSERT_EQ(::link(strOutput.c_str(), strOther.c_str()), 0);
    }
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "%x", kDataSizeByte);
    const CProjectSettings settings =
        MakeSettings(kFormatRaw, strOutput, "0", std::to_string(kEnd), "1", true);
    std::optional<CStopAfter> stop;
    if (c.nStopAfter) {
        stop.emplace(*c.nStopAfter);
    }
    CGenerationRun run(project, settings, stop ? &*stop : nullptr);
    ASSERT_EQ(run.Run(), std::nullopt);

    const std::int32_t nWritten = c.nStopAfter ? *c.nStopAfter + 1 : kEnd;
    EXPECT_TRUE(ReadBytes(strOutput) == ExpectedBytes(nWritten))
        << ReadBytes(strOutput).size() << " bytes";
    if (c.bOtherLink) {
        EXPECT_TRUE(ReadBytes(strOther) == ExpectedBytes(nWritten));
    }
    // Well short of the room a complete run would have needed.
    EXPECT_LT(AllocatedBytes(strOutput),
              static_cast<std::uint64_t>(nWritten) + COutputTarget::kReserveFrom / 4);
}

INSTANTIATE_TEST_SUITE_P(Ends, RunOutputRoom,
                         testing::Values(CRoomCase{"CompleteWhereNoneWas", std::nullopt, false,
                                                   false},
                                         CRoomCase{"CompleteOverAFile", std::nullopt, true, false},
                                         CRoomCase{"EndedEarlyWhereNoneWas", 999, false, false},
                                         CRoomCase{"EndedEarlyOverAFile", 70000, true, false},
                                         CRoomCase{"EndedEarlyInPlace", 999, true, true}),
                         [](const auto& info) { return std::string(info.param.pszName); });

}  // namespace
