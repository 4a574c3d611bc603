// The values that the array exports keep while a run commits them: in
// memory up to a budget, beyond it in segments of a temporary file, and
// given back column by column in X order, whatever the pieces they came in.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "format/column_store.h"
#include "support/formulae.h"
#include "support/temp_dir.h"

namespace {

// Three formulae, the middle one not kept, over nCount X: formula f's value
// at X i is f * 1000 + i, and the byte formula's wraps past 127.
struct CFixture {
    explicit CFixture(std::size_t nCount) : nCount(nCount) {
        AddExpression(project, "a", "0", kDataSizeByte);
        AddExpression(project, "skipped", "0", kDataSizeByte, kByteOrderLeastSignificantFirst,
                      false);
        AddExpression(project, "c", "0", kDataSizeDoubleWord);
        for (std::size_t f = 0; f < 3; ++f) {
            for (std::size_t i = 0; i < nCount; ++i) {
                values.push_back(static_cast<double>(f * 1000 + i));
            }
        }
    }
    // Commits X nBegin up to nEnd, as a chunk of all the X would.
    bool Commit(CColumnStore& store, std::size_t nBegin, std::size_t nEnd) const {
        return store.Append({encoded, values.data(), nCount, 0, nBegin, nEnd});
    }
    std::vector<std::int64_t> Column(CColumnStore& store, std::size_t c) const {
        std::vector<std::int64_t> column;
        EXPECT_TRUE(store.ForEachPiece(c, [&](const std::int64_t* pValues, std::size_t n) {
            column.insert(column.end(), pValues, pValues + n);
        }));
        return column;
    }

    CProject project = CProject::MakeEmpty();
    std::size_t nCount;
    std::vector<double> values;
    CEncodedX encoded;
};

std::vector<std::int64_t> Expected(std::size_t f, std::size_t nCount, bool bByte) {
    std::vector<std::int64_t> column;
    for (std::size_t i = 0; i < nCount; ++i) {
        const auto n = static_cast<std::int64_t>(f * 1000 + i);
        column.push_back(bByte ? static_cast<std::int8_t>(n) : n);
    }
    return column;
}

TEST(ColumnStore, GivesEachColumnBackInOrderFromMemoryAndFromItsFile) {
    const CTempDir dir;
    const std::size_t nCount = 301;
    const CFixture fixture(nCount);
    // Budgets of whole segments in memory, of segments of 3 X (two columns
    // of 8 bytes in 48), and of one X.
    for (const std::size_t nBudget : {std::size_t{1} << 20, std::size_t{48}, std::size_t{1}}) {
        CColumnStore store(fixture.project, {0, 2}, {}, dir.Path().string() + "/", nCount, nBudget);
        // Pieces of every size, across the segments' ends.
        std::size_t nAt = 0;
        for (std::size_t nPiece = 1; nAt < nCount; ++nPiece) {
            const std::size_t nEnd = std::min(nCount, nAt + nPiece);
            ASSERT_TRUE(fixture.Commit(store, nAt, nEnd));
            nAt = nEnd;
        }
        EXPECT_EQ(store.GetCount(), nCount);
        EXPECT_EQ(fixture.Column(store, 0), Expected(0, nCount, true)) << nBudget;
        EXPECT_EQ(fixture.Column(store, 1), Expected(2, nCount, false)) << nBudget;
        // The byte column wraps: -128 and 127 are its extremes.
        EXPECT_EQ(store.GetMin(0), -128);
        EXPECT_EQ(store.GetMax(0), 127);
        EXPECT_EQ(store.GetMin(1), 2000);
        EXPECT_EQ(store.GetMax(1), 2300);
        // Read twice, a column is the same.
        EXPECT_EQ(fixture.Column(store, 1), Expected(2, nCount, false)) << nBudget;
    }
}

TEST(ColumnStore, AStoreWithoutValuesHasNoExtremes) {
    const CFixture fixture(0);
    CColumnStore store(fixture.project, {0}, {}, "", 100);
    EXPECT_EQ(store.GetCount(), 0u);
    EXPECT_EQ(store.GetMin(0), 0);
    EXPECT_EQ(store.GetMax(0), 0);
    EXPECT_TRUE(fixture.Column(store, 0).empty());
}

// Where neither the output's folder nor the temporary folder takes a file,
// the store says why and keeps nothing more.
TEST(ColumnStore, AFileThatCannotBeMadeIsReported) {
    const CTempDir dir;
    const CFixture fixture(10);
    const char* pszOld = std::getenv("TMPDIR");
    const std::string strOld = pszOld != nullptr ? pszOld : "";
    ::setenv("TMPDIR", dir.Path("missing").c_str(), 1);
    CColumnStore store(fixture.project, {0}, {}, dir.Path("gone") + "/", 10, 16);
    EXPECT_FALSE(fixture.Commit(store, 0, 10));
    EXPECT_EQ(store.GetErrno(), ENOENT);
    if (pszOld != nullptr) {
        ::setenv("TMPDIR", strOld.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
}

}  // namespace
