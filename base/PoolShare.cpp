#include "PoolShare.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

class PoolShare::Helper final : public QRunnable
{
public:
    explicit Helper(PoolShare *owner)
        : m_owner(owner)
    {
        // Started again every run: the pool must never delete it.
        setAutoDelete(false);
    }

    void run() override
    {
        m_owner->claimChunks();
        m_owner->helperDone();
    }

private:
    PoolShare *m_owner;
};

PoolShare::PoolShare(QThreadPool *pool)
    : m_pool(pool ? pool : QThreadPool::globalInstance())
{
    // Made once: the pool never runs more than this many at a time, and the
    // caller is one of the workers already.
    const int most = std::max(m_pool->maxThreadCount(), QThread::idealThreadCount());
    m_helpers.reserve(size_t(std::max(most, 1)));
    for (int i = 0; i < most; ++i)
        m_helpers.push_back(std::make_unique<Helper>(this));
}

PoolShare::~PoolShare()
{
    // A helper may still be leaving helperDone() after the last run saw it
    // finish; it holds the mutex until then.
    std::lock_guard<std::mutex> lock(m_mutex);
}

void PoolShare::run(std::size_t count, std::size_t chunk, std::size_t perHelper, ChunkFn fn, void *body)
{
    m_lastHelpers = 0;
    if (count == 0)
        return;
    m_fn = fn;
    m_body = body;
    m_count = count;
    m_chunk = std::max<std::size_t>(chunk, 1);
    m_chunks = (count + m_chunk - 1) / m_chunk;
    // Publishes the run to the helpers, which claim their first chunk from it.
    m_next.store(0, std::memory_order_release);

    std::size_t wanted = perHelper ? count / perHelper : 0;
    // No more than the pool runs side by side: a helper woken beyond that
    // would only find the chunks gone.
    const std::size_t most = std::min(m_helpers.size(), std::size_t(std::max(m_pool->maxThreadCount(), 0)));
    wanted = std::min({wanted > 0 ? wanted - 1 : 0, m_chunks - 1, most});
    for (std::size_t i = 0; i < wanted; ++i) {
        // Counted before it starts: it may be done before tryStart returns.
        m_pending.fetch_add(1, std::memory_order_relaxed);
        if (!m_pool->tryStart(m_helpers[i].get())) {
            // The pool is busy with other work: the caller and the helpers
            // already woken share the rest.
            m_pending.fetch_sub(1, std::memory_order_relaxed);
            break;
        }
        ++m_lastHelpers;
    }

    claimChunks();

    if (m_lastHelpers == 0)
        return;
    // The helpers claim chunks of the same size and usually end within a
    // chunk's time of the caller; sleeping for that would cost the caller a
    // switch of its own.
    for (int spin = 0; spin < 4000; ++spin) {
        if (m_pending.load(std::memory_order_acquire) == 0)
            return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_pending.load(std::memory_order_acquire) == 0; });
}

void PoolShare::claimChunks()
{
    for (;;) {
        const std::size_t c = m_next.fetch_add(1, std::memory_order_acquire);
        if (c >= m_chunks)
            return;
        const std::size_t first = c * m_chunk;
        m_fn(m_body, first, std::min(first + m_chunk, m_count));
    }
}

void PoolShare::helperDone()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pending.fetch_sub(1, std::memory_order_acq_rel) == 1)
        m_idle.notify_one();
}
