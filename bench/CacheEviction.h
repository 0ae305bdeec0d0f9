#pragma once

// Pushes a benchmark's data out of the caches between iterations, as the
// rest of the running program does between two ticks: a 32 MB walk, larger
// than this machine's last-level cache, touching one byte per line.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

class CacheEviction
{
public:
    void walk()
    {
        for (size_t i = 0; i < m_bytes.size(); i += 64)
            m_bytes[i] = char(m_bytes[i] + 1);
        benchmark::DoNotOptimize(m_bytes.data());
    }

private:
    std::vector<char> m_bytes = std::vector<char>(32 << 20, 1);
};
