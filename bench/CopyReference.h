#pragma once

// The yardstick an engine figure is read against: one memcpy of a buffer
// the size of the engine's merge table, timed in the same run as the
// figure. The same build has measured several times apart on two machines
// and on one machine under different loads, much of it the memory's doing;
// a tick's time over this copy's carries less of the machine than the time
// alone.
//
// The copies go round a pool of sources and destinations far larger than a
// last-level cache, so that each one reads and writes memory, as a tick
// does over tables the rest of the program has pushed out of the caches.
// No Qt and no benchmark library: bench/copy_reference runs it for the
// whole-program script.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <vector>

namespace copyreference {

// The merge table of bench_Engine's rig: 2,000 records of nine cache lines
// each (the record's fields, 25 channel entries and one beam state). A
// constant, not measured from the table, so that a smaller record is read
// against the same copy as the record before it.
constexpr std::size_t kTableBytes = 2000 * 9 * 64;

class Copy
{
public:
    Copy()
        : m_count(kPoolBytes / kTableBytes),
          m_source(m_count * kTableBytes, char(1)),
          m_destination(m_count * kTableBytes, char(0))
    {
    }

    // The next copy of the pool.
    void once()
    {
        const std::size_t at = m_next * kTableBytes;
        std::memcpy(m_destination.data() + at, m_source.data() + at, kTableBytes);
        m_next = (m_next + 1) % m_count;
        // The copy's result is never read: this keeps it from being dropped.
        asm volatile("" : : "r"(m_destination.data()) : "memory");
    }

    // The time of one copy, taken now: the median over two rounds of the
    // pool, after one round that only settles it.
    double seconds()
    {
        for (std::size_t i = 0; i < m_count; ++i)
            once();
        std::vector<double> times;
        times.reserve(2 * m_count);
        for (std::size_t i = 0; i < 2 * m_count; ++i) {
            const auto start = std::chrono::steady_clock::now();
            once();
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 2), times.end());
        return times[times.size() / 2];
    }

private:
    // Beyond the last-level cache of the machines this runs on, both sides.
    static constexpr std::size_t kPoolBytes = std::size_t(64) << 20;

    std::size_t m_count;
    std::size_t m_next = 0;
    std::vector<char> m_source;
    std::vector<char> m_destination;
};

inline Copy &copy()
{
    static Copy c;
    return c;
}

} // namespace copyreference
