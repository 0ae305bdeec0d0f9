#pragma once

#include <vector>

// A stream of mono samples brought from one rate to another, block by
// block, by linear interpolation between neighbouring samples (the last
// sample of a block is remembered for the first of the next). Enough for
// beat tracking, which listens to where sounds start, not to their tone;
// at equal rates the samples pass unchanged.
class CAudioRateConverter
{
public:
    CAudioRateConverter(int fromRate, int toRate);

    int fromRate() const { return m_fromRate; }
    int toRate() const { return m_toRate; }
    bool passesThrough() const { return m_fromRate == m_toRate; }
    // Forgets the stream so far.
    void reset();
    // The samples of the new rate that the block completes; valid until the
    // next call.
    const std::vector<float> &convert(const float *samples, int count);

private:
    int m_fromRate;
    int m_toRate;
    double m_step;
    // Where the next output sample lies, in input samples from the start of
    // the next block: -1 is the last sample of the block before.
    double m_position = 0.0;
    float m_last = 0.0f;
    std::vector<float> m_out;
};
