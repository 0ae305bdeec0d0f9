/*
 * Resamples mono blocks by linear interpolation, carrying the fractional read position and the
 * last sample from one convert() to the next.
 */
#include "CAudioRateConverter.h"

#include <cmath>

CAudioRateConverter::CAudioRateConverter(int fromRate, int toRate)
    : m_fromRate(fromRate > 0 ? fromRate : toRate), m_toRate(toRate),
      m_step(toRate > 0 ? double(m_fromRate) / double(toRate) : 1.0)
{
}

void CAudioRateConverter::reset()
{
    m_position = 0.0;
    m_last = 0.0f;
    m_out.clear();
}

const std::vector<float> &CAudioRateConverter::convert(const float *samples, int count)
{
    m_out.clear();
    if (count <= 0 || !samples)
        return m_out;
    if (passesThrough()) {
        m_out.assign(samples, samples + count);
        return m_out;
    }
    double p = m_position;
    const double end = double(count - 1);
    while (p < end) {
        const double whole = std::floor(p);
        const int i = int(whole);
        const float a = i < 0 ? m_last : samples[i];
        const float b = samples[i + 1];
        m_out.push_back(a + (b - a) * float(p - whole));
        p += m_step;
    }
    // The loop leaves p at count - 1 or beyond, so the position never falls below -1. With a step
    // of 2 and 5 samples, p stops at 4 and the next block starts at -1, on m_last.
    m_position = p - double(count);
    m_last = samples[count - 1];
    return m_out;
}
