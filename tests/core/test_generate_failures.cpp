// The threads of a run: one pool reuses its threads, a group of jobs waits
// for all of them and carries an exception to its caller, the thread that
// commits makes items while the next one is not made, and an exception in a
// worker or in a commit ends a run with a clear error, leaving its output as
// a failed run does.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "format/format_table.h"
#include "generate/generation_run.h"
#include "generate/ordered_pipeline.h"
#include "generate/worker_pool.h"
#include "support/file_bytes.h"
#include "support/formulae.h"
#include "support/temp_dir.h"
#include "support/watchdog.h"

namespace {

// Lets n jobs go on only once all n have started: they run at once.
class CMeeting {
public:
    explicit CMeeting(int n) : m_nLeft(n) {}
    void Arrive() {
        std::unique_lock lock(m_mutex);
        if (--m_nLeft == 0) {
            m_all.notify_all();
        }
        m_all.wait(lock, [this] { return m_nLeft == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_all;
    int m_nLeft;
};

TEST(WorkerPool, JobsAtOnceGetThreadsOfTheirOwnAndLaterJobsReuseThem) {
    CWorkerPool pool;
    for (int nRound = 0; nRound < 20; ++nRound) {
        CMeeting meeting(3);
        std::atomic<int> nDone = 0;
        CJobGroup group(pool);
        for (int j = 0; j < 3; ++j) {
            group.Start([&] {
                meeting.Arrive();
                ++nDone;
            });
        }
        group.Wait();
        EXPECT_EQ(nDone, 3);
    }
    EXPECT_EQ(pool.CountThreads(), 3u);
}

TEST(WorkerPool, AGroupWaitsForEveryJobAndThrowsTheFirstFailure) {
    CWorkerPool pool;
    std::atomic<int> nDone = 0;
    CJobGroup group(pool);
    CMeeting meeting(4);
    for (int j = 0; j < 4; ++j) {
        group.Start([&, j] {
            meeting.Arrive();
            if (j == 2) {
                throw std::runtime_error("job 2 failed");
            }
            ++nDone;
        });
    }
    EXPECT_THROW(
        {
            try {
                group.Wait();
            } catch (const std::runtime_error& failure) {
                EXPECT_STREQ(failure.what(), "job 2 failed");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(nDone, 3) << "the others ran to their end";
    group.Wait();  // the failure was handed on once
}

// The one worker holds the first item it takes until the calling thread has
// made four: the calling thread must make items while it waits for the next
// one to commit, or the pipeline would never end. The ring of five slots
// leaves room for four made beside the held one, whichever item that is.
TEST(OrderedPipeline, TheCommittingThreadMakesItemsWhileTheNextOneIsNotMade) {
    CWatchdog watchdog(std::chrono::seconds(60), "a pipeline whose only worker is held");
    constexpr std::size_t kItems = 40;
    CWorkerPool pool;
    COrderedPipeline<std::size_t> pipeline(1, 5);
    std::mutex mutex;
    std::condition_variable made;
    int nByCaller = 0;
    bool bHeld = false;
    std::vector<std::size_t> committed;
    const std::size_t nCommitted = pipeline.Run(
        pool, kItems,
        [&](unsigned nMaker, std::size_t nItem, std::size_t& slot) {
            slot = nItem;
            std::unique_lock lock(mutex);
            if (nMaker == 1) {
                ++nByCaller;
                made.notify_all();
            } else if (!bHeld) {
                bHeld = true;
                made.wait(lock, [&] { return nByCaller >= 4; });
            }
            return true;
        },
        [&](std::size_t nItem, std::size_t& slot) {
            EXPECT_EQ(slot, nItem);
            committed.push_back(nItem);
            return true;
        });
    EXPECT_EQ(nCommitted, kItems);
    std::vector<std::size_t> inOrder(kItems);
    std::iota(inOrder.begin(), inOrder.end(), std::size_t{0});
    EXPECT_EQ(committed, inOrder);
    EXPECT_GE(nByCaller, 4);
}

// A worker that runs out of memory ends the work of the workers: the calling
// thread makes the items not yet committed itself, once what the workers
// held is given back, and every item is committed once, in order. The first
// item a worker makes fails, and the calling thread makes none before: no
// item is committed before the failure.
TEST(OrderedPipeline, AWorkerShortOfMemoryLeavesTheRestToTheCallingThread) {
    CWatchdog watchdog(std::chrono::seconds(60), "a pipeline whose worker ran out of memory");
    constexpr std::size_t kItems = 200;
    constexpr unsigned kWorkers = 3;
    CWorkerPool pool;
    COrderedPipeline<std::pair<std::size_t, unsigned>> pipeline(kWorkers, 2 * (kWorkers + 1) + 1);
    int nReleased = 0;
    pipeline.SetRelease([&] { ++nReleased; });
    std::mutex mutex;
    std::condition_variable failed;
    bool bFailed = false;
    std::vector<std::pair<std::size_t, unsigned>> committed;
    const std::size_t nCommitted = pipeline.Run(
        pool, kItems,
        [&](unsigned nMaker, std::size_t nItem, std::pair<std::size_t, unsigned>& slot) {
            std::unique_lock lock(mutex);
            if (nMaker < kWorkers) {
                bFailed = true;
                failed.notify_all();
                throw std::bad_alloc();
            }
            failed.wait(lock, [&] { return bFailed; });
            slot = {nItem, nMaker};
            return true;
        },
        [&](std::size_t nItem, std::pair<std::size_t, unsigned>& slot) {
            EXPECT_EQ(slot.first, nItem);
            committed.push_back(slot);
            return true;
        });
    EXPECT_EQ(nCommitted, kItems);
    EXPECT_EQ(nReleased, 1);
    ASSERT_EQ(committed.size(), kItems);
    for (std::size_t nItem = 0; nItem < kItems; ++nItem) {
        EXPECT_EQ(committed[nItem], std::make_pair(nItem, kWorkers));
    }
}

// The threads of this process, counted whenever the run reports progress.
class CThreadCounter : public IGenerationObserver {
public:
    void OnProgressPosition(int) override {
        m_nMost = std::max(m_nMost, DirectoryEntries("/proc/self/task").size());
    }
    void OnProgressText(const std::string&) override {}
    EValues TakesValues() const override { return EValues::None; }
    std::size_t Most() const { return m_nMost; }

private:
    std::size_t m_nMost = 0;
};

// A small table (one chunk of X) starts no worker, whatever the processors;
// a run on one thread starts none either, and its frames make their files
// themselves, with no thread to make them ahead.
TEST(RunThreads, ARunOfOneChunkOrOfOneThreadStartsNoThread) {
    const struct {
        const char* pszCase;
        int nFormat;
        const char* pszOutput;
        const char* pszEnd;
        unsigned nThreads;
    } cases[] = {
        {"256 values on four threads", kFormatRaw, "out.raw", "256", 4},
        {"many values on one thread", kFormatRaw, "out.raw", "300000", 1},
        {"200 frames on one thread", kFormatPov, "frame.pov", "200", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        CTempDir dir;
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "a", "*(%x, 3)", kDataSizeWord);
        const CProjectSettings settings =
            MakeSettings(c.nFormat, dir.Path(c.pszOutput), "0", c.pszEnd);
        CWorkerPool pool;
        CThreadCounter counter;
        CGenerationRun run(project, settings, &counter);
        run.SetParallelism({c.nThreads, 0, 512, &pool});
        const std::size_t nBefore = DirectoryEntries("/proc/self/task").size();
        EXPECT_EQ(run.Run(), std::nullopt);
        EXPECT_EQ(counter.Most(), nBefore);
        EXPECT_EQ(pool.CountThreads(), 0u);
    }
}

// The raw format, failing where the test says: in the encoding of the X from
// run index nFailAt (on a worker), or when it takes them (on the run's
// thread).
class CFailingRaw : public IOutputFormat {
public:
    // bOnWorkersOnly: the encoding fails only on threads other than the one
    // that made the format (the run's).
    CFailingRaw(const CFormatSetup& setup, std::uint64_t nFailAt, bool bInCommit, bool bMemory,
                bool bOnWorkersOnly = false)
        : m_pRaw(MakeOutputFormat(*FindFormat("raw"), setup)),
          m_nFailAt(nFailAt),
          m_bInCommit(bInCommit),
          m_bMemory(bMemory),
          m_bOnWorkersOnly(bOnWorkersOnly) {}

    std::optional<CNotice> CheckNames() const override { return m_pRaw->CheckNames(); }
    std::optional<CNotice> CheckTargets(const CReadFiles& files) override {
        return m_pRaw->CheckTargets(files);
    }
    std::string CheckOpen() override { return m_pRaw->CheckOpen(); }
    std::string Open() override { return m_pRaw->Open(); }
    std::size_t EstimateBytesPerX() const override { return m_pRaw->EstimateBytesPerX(); }
    void Encode(const CValueLanes& lanes, bool bEnds, CEncodedX& out) const override {
        if (!m_bInCommit && lanes.nFirst + lanes.nCount > m_nFailAt &&
            (!m_bOnWorkersOnly || std::this_thread::get_id() != m_runThread)) {
            Fail();
        }
        m_pRaw->Encode(lanes, bEnds, out);
    }
    CTaken Take(const CCommittedX& committed) override {
        if (m_bInCommit && committed.nFirst + committed.nEnd > m_nFailAt) {
            Fail();
        }
        return m_pRaw->Take(committed);
    }
    std::string Finish(EFinish finish) override { return m_pRaw->Finish(finish); }

private:
    void Fail() const {
        if (m_bMemory) {
            throw std::bad_alloc();
        }
        throw std::runtime_error("a test's failure");
    }

    std::unique_ptr<IOutputFormat> m_pRaw;
    std::uint64_t m_nFailAt;
    bool m_bInCommit;
    bool m_bMemory;
    bool m_bOnWorkersOnly;
    const std::thread::id m_runThread = std::this_thread::get_id();
};

TEST(RunFailures, AnExceptionInAWorkerOrACommitEndsTheRunWithAGenerationError) {
    const std::string kKept =
        ".\nIts output file has been left as it was (frames made before stay).";
    for (const bool bInCommit : {false, true}) {
        for (const bool bMemory : {false, true}) {
            for (const unsigned nThreads : {1u, 4u}) {
                SCOPED_TRACE(std::string(bInCommit ? "commit" : "worker") +
                             (bMemory ? ", no memory" : "") + ", threads " +
                             std::to_string(nThreads));
                CTempDir dir;
                const std::string strOutput = dir.Path("out.raw");
                WriteBytes(strOutput, "previous");
                CProject project = CProject::MakeEmpty();
                AddExpression(project, "a", "%x", kDataSizeByte);
                const CProjectSettings settings =
                    MakeSettings(kFormatRaw, strOutput, "0", "100000");
                CGenerationRun run(project, settings, nullptr);
                run.SetFormat(std::make_unique<CFailingRaw>(CFormatSetup{project, settings}, 50000,
                                                            bInCommit, bMemory));
                run.SetParallelism({nThreads, 1000, 100});
                EXPECT_EQ(run.Run(),
                          MakeWarning("Generation Error...",
                                      std::string("The run stopped because ") +
                                          (bMemory ? "it ran out of memory"
                                                   : "of an internal failure: a test's failure") +
                                          kKept));
                EXPECT_TRUE(project.m_bError);
                EXPECT_EQ(ReadBytes(strOutput), "previous");
                EXPECT_EQ(DirectoryEntries(dir.Path()), std::set<std::string>{"out.raw"});
            }
        }
    }
}

// Memory that only the workers cannot get: the run's thread does the rest,
// and the file is the one of a run on one thread.
TEST(RunFailures, MemoryTheWorkersCannotGetLeavesTheRunToItsOwnThread) {
    CTempDir dir;
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "*(%x, 3)", kDataSizeWord);
    const CProjectSettings alone = MakeSettings(kFormatRaw, dir.Path("alone.raw"), "0", "100000");
    CGenerationRun reference(project, alone, nullptr);
    reference.SetParallelism({1, 1000, 100});
    ASSERT_EQ(reference.Run(), std::nullopt);
    const CProjectSettings settings = MakeSettings(kFormatRaw, dir.Path("out.raw"), "0", "100000");
    CGenerationRun run(project, settings, nullptr);
    run.SetFormat(
        std::make_unique<CFailingRaw>(CFormatSetup{project, settings}, 50000, false, true, true));
    run.SetParallelism({4, 1000, 100});
    EXPECT_EQ(run.Run(), std::nullopt);
    EXPECT_TRUE(ReadBytes(dir.Path("out.raw")) == ReadBytes(dir.Path("alone.raw")));
}

// An observer's exception comes on the run's thread, between commits.
TEST(RunFailures, AnExceptionOfTheObserverEndsTheRunLikewise) {
    class CThrowing : public IGenerationObserver {
    public:
        void OnProgressPosition(int nPosition) override {
            if (nPosition > 5000) {
                throw std::runtime_error("the observer gave up");
            }
        }
        void OnProgressText(const std::string&) override {}
        EValues TakesValues() const override { return EValues::None; }
    } observer;
    CTempDir dir;
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "%x", kDataSizeByte);
    const CProjectSettings settings = MakeSettings(kFormatAsm, dir.Path("out.inc"), "0", "100000");
    CGenerationRun run(project, settings, &observer);
    run.SetParallelism({3, 1000, 100});
    const std::optional<CNotice> notice = run.Run();
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->strText.rfind("The run stopped because of an internal failure: the "
                                    "observer gave up.",
                                    0),
              0u);
    EXPECT_TRUE(DirectoryEntries(dir.Path()).empty());
}

}  // namespace
