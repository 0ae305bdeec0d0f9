#pragma once

#include <functional>
#include <memory>

class QObject;

// What the tempo manager's audio source needs of the audio input.
class IBpmAudioInput
{
public:
    virtual ~IBpmAudioInput() = default;

    virtual bool hasInputDevice() const = 0;
    // Of the running input; the estimator is made for it.
    virtual int sampleRate() const = 0;
    // Emits audioDataReady(int, float*) for every block loud enough to count
    // and audioSilenceReady(int) for every other block, so that the
    // estimator hears the time between the sounds as silence.
    virtual QObject *blockSource() = 0;
};

// Estimates a tempo from the samples fed to it since its last reset.
class IBpmEstimator
{
public:
    virtual ~IBpmEstimator() = default;

    virtual void reset() = 0;
    virtual void process(const float *samples, int count) = 0;
    // 0 when there is no estimate.
    virtual double estimateTempo() const = 0;
};

// Makes an estimator for a sample rate and a range of tempi in BPM.
using BpmEstimatorFactory =
    std::function<std::unique_ptr<IBpmEstimator>(int sampleRate, double minBpm, double maxBpm)>;
