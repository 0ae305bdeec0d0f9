#pragma once

#include <QRunnable>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

class QThreadPool;

// Work of one tick spread over the shared pool. A QtConcurrent map starts a
// pool thread for every free slot before any item is claimed, so even two
// items wake the whole pool, and the caller then sleeps until the last of
// them has gone back to sleep; on a virtual machine each of those switches
// costs about what a small share of the items does. Here the caller claims
// chunks like any helper, and a helper is woken only for work the caller
// would otherwise do alone for long: a helper for every `perHelper` items
// beyond the caller's own.
//
// One run at a time per instance: each call site keeps its own, and reuses
// it tick after tick.
class PoolShare
{
public:
    explicit PoolShare(QThreadPool *pool = nullptr);
    ~PoolShare();
    PoolShare(const PoolShare &) = delete;
    PoolShare &operator=(const PoolShare &) = delete;

    // Calls body(first, end) once for each chunk [first, end) of `chunk`
    // items (the last may be shorter) covering [0, count), in no set order
    // and possibly side by side: the chunks must write disjoint data.
    // Returns once every chunk is done. perHelper 0 keeps all on the caller.
    template <typename Body>
    void forChunks(std::size_t count, std::size_t chunk, std::size_t perHelper, Body &&body)
    {
        using Plain = std::remove_reference_t<Body>;
        run(count, chunk, perHelper,
            [](void *b, std::size_t first, std::size_t end) { (*static_cast<Plain *>(b))(first, end); },
            const_cast<void *>(static_cast<const void *>(&body)));
    }

    // Helpers the last run woke; fewer than asked for while the pool is busy.
    int lastHelpers() const { return m_lastHelpers; }

private:
    using ChunkFn = void (*)(void *body, std::size_t first, std::size_t end);
    class Helper;

    void run(std::size_t count, std::size_t chunk, std::size_t perHelper, ChunkFn fn, void *body);
    void claimChunks();
    void helperDone();

    QThreadPool *m_pool;
    std::vector<std::unique_ptr<Helper>> m_helpers;
    ChunkFn m_fn = nullptr;
    void *m_body = nullptr;
    std::size_t m_count = 0;
    std::size_t m_chunk = 1;
    std::size_t m_chunks = 0;
    int m_lastHelpers = 0;
    std::atomic<std::size_t> m_next{0};
    std::atomic<int> m_pending{0};
    std::mutex m_mutex;
    std::condition_variable m_idle;
};
