// Items 0, 1, 2, ... made by worker jobs into a fixed ring of slots and
// handed to the calling thread strictly in order, as the output of a run must
// be written. At most as many items as there are slots are in flight, so the
// memory held stays bounded however many items there are. The calling thread
// makes items too whenever the next one to commit is not made yet, so that
// it never holds a processor only to wait: on two processors one worker and
// the calling thread share the work.
//
// The workers are jobs of a pool, waited for by a scope guard on every way
// out. The ring has room for the workers that started (the system may make
// fewer threads than asked for). A worker, or the calling thread, that runs
// out of memory while it makes an item ends the work of the workers: once
// they have stopped, their slots' memory is given back and the calling
// thread makes the items not yet committed itself, one in flight, as a run
// on one thread does; only a failure there ends the pipeline for want of
// memory. Any other exception in a worker ends the pipeline and is thrown on
// the calling thread once every worker has stopped; one in a commit stops
// the workers the same way on its way out.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "generate/worker_pool.h"

template <typename Slot>
class COrderedPipeline {
public:
    // nWorkers jobs make the items, and the calling thread (maker number
    // nWorkers) between its commits; with 0 workers the calling thread makes
    // each item itself just before it commits it, one item in flight.
    COrderedPipeline(unsigned nWorkers, std::size_t nSlots)
        : m_nWorkers(nWorkers), m_slots(nWorkers == 0 ? 1 : nSlots), m_done(m_slots.size()) {}

    // Called once the workers have stopped for want of memory, before the
    // calling thread goes on alone: gives back what they held besides their
    // slots (their threads, where nobody else needs them).
    void SetRelease(std::function<void()> release) { m_release = std::move(release); }

    // Runs make(maker, item, slot) for the items 0 to nItems - 1, each on
    // some worker or the calling thread (numbered from 0 to nWorkers), and
    // commit(item, slot) for each in order on the calling thread. make returns false when no item
    // after this one is needed; commit returns false to end the run there. Returns the number of
    // items committed.
    template <typename Make, typename Commit>
    std::size_t Run(CWorkerPool& pool, std::size_t nItems, Make make, Commit commit) {
        m_nItems = nItems;
        if (m_nWorkers == 0) {
            return RunHere(make, commit, 0);
        }
        std::size_t nCommitted = 0;
        {
            CJobGroup workers(pool);
            // Declared after the workers: on every way out it stops them
            // before the group waits for them.
            const CStopOnExit stop{*this};
            // Where the system makes fewer threads than asked for, the
            // workers that started do the work; with none, the calling
            // thread does it.
            unsigned nStarted = 0;
            for (; nStarted < m_nWorkers; ++nStarted) {
                try {
                    workers.Start([this, w = nStarted, &make] { Work(w, make); });
                } catch (const std::system_error&) {
                    break;
                } catch (const std::bad_alloc&) {
                    break;
                }
            }
            if (nStarted == 0) {
                return RunHere(make, commit, 0);
            }
            {
                // Two slots for each maker (the calling thread among them)
                // and one, as many as asked for when every worker started.
                std::lock_guard lock(m_mutex);
                m_nRing =
                    std::min(m_slots.size(), 2 * (static_cast<std::size_t>(nStarted) + 1) + 1);
            }
            m_free.notify_all();
            nCommitted = CommitInOrder(make, commit);
            Stop();
            workers.Wait();
        }
        if (m_failure) {
            std::rethrow_exception(m_failure);
        }
        if (m_bShortOfMemory && nCommitted < m_nItems) {
            for (Slot& slot : m_slots) {
                slot = Slot();  // its memory goes back
            }
            if (m_release) {
                m_release();
            }
            return RunHere(make, commit, nCommitted);
        }
        return nCommitted;
    }

private:
    // Each item from nFrom on made on the calling thread just before it is
    // committed; the number of items committed in all.
    template <typename Make, typename Commit>
    std::size_t RunHere(Make& make, Commit& commit, std::size_t nFrom) {
        for (std::size_t nItem = nFrom; nItem < m_nItems; ++nItem) {
            if (!make(m_nWorkers, nItem, m_slots[0])) {
                m_nItems = nItem + 1;
            }
            if (!commit(nItem, m_slots[0])) {
                return nItem + 1;
            }
        }
        return m_nItems;
    }

    struct CStopOnExit {
        COrderedPipeline& pipeline;
        ~CStopOnExit() { pipeline.Stop(); }
    };

    // Commits the items in order; while the next one is not made yet, makes
    // the next one that no worker has taken, if a slot is free for it.
    template <typename Make, typename Commit>
    std::size_t CommitInOrder(Make& make, Commit& commit) {
        std::size_t nCommitted = 0;
        for (;;) {
            const std::size_t nSlot = nCommitted % m_nRing;
            bool bMake = false;
            std::size_t nItem = 0;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [&] {
                    return nCommitted >= m_nItems || m_done[nSlot] || m_failure != nullptr ||
                           m_bShortOfMemory || CanTakeItem();
                });
                if (nCommitted >= m_nItems || m_failure != nullptr || m_bShortOfMemory) {
                    return nCommitted;
                }
                if (!m_done[nSlot]) {
                    bMake = true;
                    nItem = m_nNext++;
                }
            }
            if (bMake) {
                try {
                    MakeItem(m_nWorkers, nItem, make);
                } catch (const std::bad_alloc&) {
                    EndShortOfMemory();
                    return nCommitted;
                }
                continue;
            }
            const bool bGoOn = commit(nCommitted, m_slots[nSlot]);
            ++nCommitted;
            {
                std::lock_guard lock(m_mutex);
                m_done[nSlot] = false;
                m_nCommitted = nCommitted;
                if (!bGoOn) {
                    m_nItems = nCommitted;
                }
            }
            // One slot is free: one worker can go on. (The end wakes all.)
            m_free.notify_one();
            if (!bGoOn) {
                return nCommitted;
            }
        }
    }

    void Stop() {
        {
            std::lock_guard lock(m_mutex);
            m_bStop = true;
        }
        m_free.notify_all();
    }

    // The workers stop; the calling thread goes on alone.
    void EndShortOfMemory() {
        {
            std::lock_guard lock(m_mutex);
            m_bShortOfMemory = true;
            m_bStop = true;
        }
        m_ready.notify_all();
        m_free.notify_all();
    }

    template <typename Make>
    void Work(unsigned nWorker, Make& make) {
        try {
            MakeItems(nWorker, make);
        } catch (const std::bad_alloc&) {
            EndShortOfMemory();
        } catch (...) {
            {
                std::lock_guard lock(m_mutex);
                if (m_failure == nullptr) {
                    m_failure = std::current_exception();
                }
                m_bStop = true;
            }
            m_ready.notify_all();
            m_free.notify_all();
        }
    }

    // Whether an item is left to make and a slot is free for it (under the
    // lock).
    bool CanTakeItem() const { return m_nNext < m_nItems && m_nNext < m_nCommitted + m_nRing; }

    template <typename Make>
    void MakeItems(unsigned nWorker, Make& make) {
        for (;;) {
            std::size_t nItem = 0;
            {
                std::unique_lock lock(m_mutex);
                m_free.wait(lock, [&] { return m_bStop || m_nNext >= m_nItems || CanTakeItem(); });
                if (m_bStop || m_nNext >= m_nItems) {
                    return;
                }
                nItem = m_nNext++;
            }
            MakeItem(nWorker, nItem, make);
        }
    }

    // Makes item nItem into its slot and marks it made.
    template <typename Make>
    void MakeItem(unsigned nMaker, std::size_t nItem, Make& make) {
        const bool bMore = make(nMaker, nItem, m_slots[nItem % m_nRing]);
        bool bFewer = false;
        {
            std::lock_guard lock(m_mutex);
            m_done[nItem % m_nRing] = true;
            if (!bMore && nItem + 1 < m_nItems) {
                m_nItems = nItem + 1;
                bFewer = true;
            }
        }
        m_ready.notify_one();
        if (bFewer) {
            m_free.notify_all();  // the workers waiting for later items can end
        }
    }

    const unsigned m_nWorkers;
    std::vector<Slot> m_slots;
    // The slots in use, for the workers that started; none until they have
    // (no item can be taken before).
    std::size_t m_nRing = 0;
    std::vector<bool> m_done;  // by slot: made and not yet committed
    std::mutex m_mutex;
    std::condition_variable m_ready;  // an item is made, or a worker failed
    std::condition_variable m_free;   // a slot is free, or the run ends
    std::size_t m_nItems = 0;
    std::size_t m_nNext = 0;       // the next item to hand to a worker
    std::size_t m_nCommitted = 0;  // items committed so far
    bool m_bStop = false;
    bool m_bShortOfMemory = false;  // making an item ran out of memory
    std::function<void()> m_release;
    std::exception_ptr m_failure;  // the first exception of a worker
};
