#pragma once

#include "IBpmAudioInput.h"

#include <memory>
#include <vector>

// The tempo of a stretch of mono audio in beats per minute. aubio's beat
// tracker marks the beats in the samples fed since the last reset; the tempo
// is the beat period that fits those beat times best (least squares over
// their beat numbers, so a beat the tracker leaves out costs nothing), taken
// up or down by octaves into the accepted range. Where the beats of that
// period alternate loud and soft (a kick with an off-beat hi-hat, which the
// tracker follows at twice the kick's tempo), the loud ones are the beat a
// listener taps, and the period doubles. The tempo manager feeds it
// the audio input block by block, the audio-file player a whole file.
class CTempoEstimator : public IBpmEstimator
{
public:
    // The tracker counts a beat period in whole steps and rarely corrects
    // its phase within a few seconds, so the step bounds how close the
    // fitted period of a short stretch comes: at 44.1 kHz a step of 256
    // samples left a stretch of 4.6 s up to 1.2 BPM off at 128 BPM,
    // depending on where its beats fell, and 128 about half that. A whole
    // song corrects the phase often enough for the coarser, cheaper step.
    static constexpr int kStretchStep = 128;
    static constexpr int kWholeFileStep = 256;

    explicit CTempoEstimator(float sampleRate, int step = kStretchStep);
    // What the tempo manager makes its estimators with.
    static BpmEstimatorFactory factory();
    ~CTempoEstimator() override;
    CTempoEstimator(const CTempoEstimator &) = delete;
    CTempoEstimator &operator=(const CTempoEstimator &) = delete;

    float sampleRate() const { return m_sampleRate; }

    // Forgets the samples fed so far and the beats found in them.
    void reset() override;
    // 55 to 190 until set.
    void setBPMRange(double min, double max);

    // Any count; samples that do not fill the tracker's step wait for the
    // next call.
    void process(const float *samples, int count) override;
    // 0 while the beats found are too few to tell a tempo.
    double estimateTempo() const override;

private:
    struct Tracker;

    // The most energy of a step within reach (s) of the time (s).
    float loudestNear(double time, double reach) const;
    // Whether the grid's even beats are much louder than its odd ones, or
    // the other way round.
    bool accentsEveryOther(double offset, double period) const;

    const float m_sampleRate;
    const int m_stepSize;
    double m_min = 55.0;
    double m_max = 190.0;
    std::unique_ptr<Tracker> m_tracker;
    std::vector<float> m_step;
    int m_stepFill = 0;
    std::vector<double> m_beats;
    // The energy of every step fed since the reset: how strong the sound
    // is where the tracker's grid puts a beat.
    std::vector<float> m_stepEnergy;
};
