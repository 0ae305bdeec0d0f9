#include "CTempoEstimator.h"

#include "AudioModule.h"

#include <algorithm>
#include <cmath>

namespace {

// The tracker's analysis window, in samples.
constexpr unsigned kTempoEstimatorWindow = 1024;
// Three beat periods at least: fewer beats fit any period.
constexpr std::size_t kTempoEstimatorMinBeats = 4;

// Beats at every other grid point that are this many times louder than
// the ones between them (on the mean) make a beat of two grid points. A
// click track's beats are alike; a kick over an off-beat hi-hat differs by
// far more.
constexpr double kTempoEstimatorAccentRatio = 4.0;

struct TempoEstimatorFit
{
    double period = 0.0;
    // Time of beat number 0 from the first beat, in s.
    double offset = 0.0;
    // Root mean square of the beats' distances from the fitted grid, in s.
    double misfit = 0.0;
};

// Numbers the beats by their gaps in units (a gap of about three units
// skips two numbers), then fits time over number by least squares: the
// slope is the beat period. Numbering gap by gap, not by the distance from
// the first beat, keeps a unit a little off from shifting later numbers.
TempoEstimatorFit tempoEstimatorFit(const std::vector<double> &beats, double unit)
{
    std::vector<double> numbers(beats.size(), 0.0);
    for (std::size_t i = 1; i < beats.size(); ++i)
        numbers[i] = numbers[i - 1] + std::round((beats[i] - beats[i - 1]) / unit);
    const double first = beats.front();
    double sumK = 0.0, sumT = 0.0, sumKK = 0.0, sumKT = 0.0;
    for (std::size_t i = 0; i < beats.size(); ++i) {
        const double t = beats[i] - first;
        sumK += numbers[i];
        sumT += t;
        sumKK += numbers[i] * numbers[i];
        sumKT += numbers[i] * t;
    }
    const double n = double(beats.size());
    const double spread = n * sumKK - sumK * sumK;
    TempoEstimatorFit fit;
    if (!(spread > 0.0))
        return fit;
    fit.period = (n * sumKT - sumK * sumT) / spread;
    const double offset = (sumT - fit.period * sumK) / n;
    fit.offset = offset;
    double squares = 0.0;
    for (std::size_t i = 0; i < beats.size(); ++i) {
        const double d = beats[i] - first - offset - fit.period * numbers[i];
        squares += d * d;
    }
    fit.misfit = std::sqrt(squares / n);
    return fit;
}

} // namespace

// aubio's beat tracker, from the audio module; none without the module.
struct CTempoEstimator::Tracker
{
    Tracker(float sampleRate, int step)
        : module(AudioModule::instance()),
          tempo(module.isLoaded() ? module.tempoOpen(kTempoEstimatorWindow, unsigned(step), unsigned(sampleRate))
                                  : nullptr)
    {
    }
    ~Tracker()
    {
        if (tempo)
            module.tempoClose(tempo);
    }
    Tracker(const Tracker &) = delete;
    Tracker &operator=(const Tracker &) = delete;

    const AudioModule &module;
    ZenAudioTempo *tempo;
};

CTempoEstimator::CTempoEstimator(float sampleRate, int step)
    : m_sampleRate(sampleRate), m_stepSize(std::clamp(step, 1, int(kTempoEstimatorWindow))),
      m_step(std::size_t(m_stepSize), 0.0f)
{
    reset();
}

CTempoEstimator::~CTempoEstimator() = default;

BpmEstimatorFactory CTempoEstimator::factory()
{
    return [](int rate, double minBpm, double maxBpm) -> std::unique_ptr<IBpmEstimator> {
        auto estimator = std::make_unique<CTempoEstimator>(float(rate));
        estimator->setBPMRange(minBpm, maxBpm);
        return estimator;
    };
}

void CTempoEstimator::reset()
{
    // aubio's tracker cannot be rewound; a new one forgets the old stream.
    m_tracker.reset(m_sampleRate >= 1.0f ? new Tracker(m_sampleRate, m_stepSize) : nullptr);
    m_stepFill = 0;
    m_beats.clear();
    m_stepEnergy.clear();
}

void CTempoEstimator::setBPMRange(double min, double max)
{
    m_min = min;
    m_max = max;
}

void CTempoEstimator::process(const float *samples, int count)
{
    if (!m_tracker || !m_tracker->tempo || !samples)
        return;
    float *step = nullptr;
    int used = 0;
    while (used < count) {
        if (m_stepFill == 0 && count - used >= m_stepSize) {
            // A whole step in the caller's samples is read where it lies.
            step = const_cast<float *>(samples + used);
            used += m_stepSize;
        } else {
            const int n = std::min(count - used, m_stepSize - m_stepFill);
            std::copy(samples + used, samples + used + n, m_step.begin() + m_stepFill);
            used += n;
            m_stepFill += n;
            if (m_stepFill < m_stepSize)
                return;
            m_stepFill = 0;
            step = m_step.data();
        }
        float energy = 0.0f;
        for (int i = 0; i < m_stepSize; ++i)
            energy += step[i] * step[i];
        m_stepEnergy.push_back(energy);
        // The tracker leaves out beats that fall on silence: a click track
        // keeps only some of its beats, which the fit does not mind.
        if (m_tracker->module.tempoDo(m_tracker->tempo, step, unsigned(m_stepSize)))
            m_beats.push_back(double(m_tracker->module.tempoLast(m_tracker->tempo)) / m_sampleRate);
    }
}

double CTempoEstimator::estimateTempo() const
{
    if (m_beats.size() < kTempoEstimatorMinBeats)
        return 0.0;

    // The typical gap among the short ones: the tracker leaves out beats
    // on silence and can slip to every other beat for a while.
    std::vector<double> gaps;
    gaps.reserve(m_beats.size() - 1);
    for (std::size_t i = 1; i < m_beats.size(); ++i)
        gaps.push_back(m_beats[i] - m_beats[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    const double shortGap = gaps[gaps.size() / 4];
    const std::size_t shortCount =
        std::size_t(std::upper_bound(gaps.begin(), gaps.end(), shortGap * 1.5) - gaps.begin());
    const double typical = gaps[shortCount / 2];
    if (!(typical > 0.0))
        return 0.0;

    // Where the tracker kept to every other beat most of the time, the
    // gaps of one beat fit the typical gap's grid badly and half of it well.
    const TempoEstimatorFit whole = tempoEstimatorFit(m_beats, typical);
    const TempoEstimatorFit half = tempoEstimatorFit(m_beats, typical / 2.0);
    const TempoEstimatorFit &fit = half.misfit < whole.misfit / 2.0 ? half : whole;
    double period = fit.period;
    if (!(period > 0.0))
        return 0.0;
    if (accentsEveryOther(fit.offset, period))
        period *= 2.0;

    double bpm = 60.0 / period;
    // A range that cannot hold any tempo leaves the tracker's octave.
    if (m_min > 0.0 && m_min <= m_max && std::isfinite(m_max)) {
        while (bpm < m_min)
            bpm *= 2.0;
        while (bpm > m_max)
            bpm /= 2.0;
    }
    return bpm;
}

float CTempoEstimator::loudestNear(double time, double reach) const
{
    const double stepTime = double(m_stepSize) / double(m_sampleRate);
    // Step j sounds around (j + 0.5) steps from the start.
    const long first = std::max(0L, long(std::ceil((time - reach) / stepTime - 0.5)));
    const long last = std::min(long(m_stepEnergy.size()) - 1, long(std::floor((time + reach) / stepTime - 0.5)));
    float loudest = 0.0f;
    for (long j = first; j <= last; ++j)
        loudest = std::max(loudest, m_stepEnergy[std::size_t(j)]);
    return loudest;
}

bool CTempoEstimator::accentsEveryOther(double offset, double period) const
{
    if (m_beats.empty() || m_stepEnergy.empty())
        return false;
    // The grid of the fitted beats over the whole span the tracker marked.
    const double origin = m_beats.front() + offset;
    const long count = long(std::floor((m_beats.back() - origin) / period + 0.5)) + 1;
    double sums[2] = {0.0, 0.0};
    int counts[2] = {0, 0};
    for (long k = 0; k < count; ++k) {
        sums[k % 2] += double(loudestNear(origin + double(k) * period, period / 4.0));
        ++counts[k % 2];
    }
    if (counts[0] < 2 || counts[1] < 2)
        return false;
    const double a = sums[0] / counts[0];
    const double b = sums[1] / counts[1];
    return std::max(a, b) > 0.0 && std::max(a, b) >= kTempoEstimatorAccentRatio * std::min(a, b);
}
