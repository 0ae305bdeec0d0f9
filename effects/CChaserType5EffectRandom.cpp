/*
 * Draws a table of random beams per step ahead of time and looks it up for each tick. prepareSteps
 * stops a running draw, reseeds the generator and sizes the table; compute then fills a private
 * copy and swaps it in under the write lock. valueAtTick finds the step of a tick and lights its
 * beams for part of that step. The table has to be prepared before a run, since compute gives up
 * on one with too few rows.
 */
#include "CChaserType5EffectRandom.h"

#include "CEffectParameter.h"

#include <QReadLocker>
#include <QWriteLocker>

#include <cmath>

CChaserType5EffectRandom::CChaserType5EffectRandom(EffectCatalogueEntry entry)
    : CEffectChaser(std::move(entry)), m_generator(1u)
{
    m_fadingParam = new CEffectParameter;
    m_fadingParam->initBool(false, QStringLiteral("Fading"), this, 11);
    m_pixelsOnParam = new CEffectParameter;
    m_pixelsOnParam->initInt(0, 1, 1000, QStringLiteral("Nb pixels on"), this, 12);
    m_flashParam = new CEffectParameter;
    m_flashParam->initFloat(100.0f, 0.0f, 100.0f, QStringLiteral("Flash"), this, 13);
    m_sequenceParam = new CEffectParameter;
    m_sequenceParam->initInt(0, 0, 255, QStringLiteral("Random sequence"), this, 14);
    m_cyclesParam = new CEffectParameter;
    m_cyclesParam->initInt(1, 1, 255, QStringLiteral("Nb cycles"), this, 15);
    // The member starts from a fixed seed because the parameter holding the real one did not exist
    // yet.
    m_generator.seed(quint32(m_sequenceParam->intValue()));
}

CChaserType5EffectRandom::~CChaserType5EffectRandom()
{
    // The run reads our members, which are gone before the base waits.
    waitForCompute();
}

CEffect *CChaserType5EffectRandom::create(EffectCatalogueEntry entry)
{
    return new CChaserType5EffectRandom(std::move(entry));
}

int CChaserType5EffectRandom::naturalStepCount() const
{
    return int(qMin<quint64>(quint64(count()) * quint64(m_cyclesParam->intValue()), INT_MAX));
}

void CChaserType5EffectRandom::setCount(quint32 n)
{
    // Stops the draw first, as it reads the count and the run length without the lock.
    waitForCompute();
    {
        QReadLocker locker(&lock());
        capPixelsOn(int(qMin<quint32>(n, 0x7fffffffu)) - 1);
        resetPreview(n);
    }
    // Stores the count and recomputes, which prepares the steps for it.
    CEffect::setCount(n);
}

void CChaserType5EffectRandom::prepareSteps(bool lockHeld)
{
    // Waiting with the lock held is safe: a run gives up on the lock as soon
    // as it is asked to stop.
    QReadLocker locker(lockHeld ? nullptr : &lock());
    // compute copies the generator and the table without the lock, so neither may change while it
    // runs.
    waitForCompute();
    const int steps = int(qMin<quint64>(quint64(count()) * quint64(m_cyclesParam->intValue()),
                                        quint64(INT_MAX)));
    m_generator.seed(quint32(m_sequenceParam->intValue()));
    m_stepBeams.resize(steps);
    const int k = qMax(m_pixelsOnParam->intValue(), 0);
    // A slot of -1 means no beam, and valueAtTick skips it; until a draw is swapped in the steps
    // stay dark.
    for (QVector<qint32> &beams : m_stepBeams)
        beams.fill(-1, k);
}

void CChaserType5EffectRandom::recompute(CEffectParameter *changed)
{
    // A parameter change arrives with the lock held for reading; taking it
    // again could wait behind a queued value computation for ever.
    prepareSteps(changed != nullptr);
    CEffect::recompute(changed);
}

QVector<QVector<qint32>> CChaserType5EffectRandom::stepBeams()
{
    QReadLocker locker(&lock());
    return m_stepBeams;
}

void CChaserType5EffectRandom::compute()
{
    const quint32 n = count();
    if (n < 2) {
        setReady(true);
        return;
    }
    const quint64 steps = quint64(n) * quint64(m_cyclesParam->intValue());
    // Built apart and swapped in whole, so that a value query never sees a
    // half-drawn sequence.
    QVector<QVector<qint32>> table = m_stepBeams;
    if (quint64(table.size()) < steps)
        return;
    const quint32 k = quint32(qMax(m_pixelsOnParam->intValue(), 0));
    const quint32 half = n / 2;
    // The limit bounds how long a slot insists on the per-cycle quota below.
    const quint64 attemptLimit = 10u * steps;
    QRandomGenerator generator = m_generator;
    QVector<quint32> litCount(int(n), 0u);
    QVector<char> chosen(int(n), 0);
    QVector<char> previous(int(n), 0);

    for (quint64 f = 0; f < steps; ++f) {
        if (isCancelRequested())
            return;
        // Beams are counted per cycle of n steps. These offer n * k slots, so a quota of k for
        // each beam spreads the light evenly.
        if (f % n == 0)
            litCount.fill(0u);
        chosen.fill(0);
        QVector<qint32> &beams = table[int(f)];
        // Rows were sized when the steps were prepared; one too short for the present k is left as
        // it is.
        if (quint32(beams.size()) < k) {
            previous.fill(0);
            continue;
        }
        // More slots than beams could never be filled with different ones.
        const quint32 slotCount = qMin(k, n);
        for (quint32 slot = 0; slot < slotCount; ++slot) {
            if (isCancelRequested())
                return;
            quint64 attempts = 0;
            quint32 b = 0;
            for (;;) {
                if (isCancelRequested())
                    return;
                const quint64 r = generator.generate();
                // The scaling lowers a nonzero r by one before the remainder: r = 25 with n = 10
                // gives beam 4. Another mapping would change the sequence of every seed.
                b = quint32(((r * 4294967295ull) >> 32) % n);
                // Beams of the previous step are barred only while k is below half: at most 2k - 1
                // beams are then excluded, so a free one always remains.
                if (chosen.at(int(b)) || (k < half && f > 0 && previous.at(int(b)))) {
                    ++attempts;
                    continue;
                }
                // After too many misses the quota is dropped, but a beam is still never repeated
                // within a step.
                if (attempts > attemptLimit || litCount.at(int(b)) < k)
                    break;
                ++attempts;
            }
            litCount[int(b)] += 1;
            beams[int(slot)] = qint32(b);
            chosen[int(b)] = 1;
        }
        previous = chosen;
    }

    // Waits in short slices, because the holder of the lock may itself be waiting in prepareSteps
    // for this run to end; a plain blocking lock would then never return.
    while (!lock().tryLockForWrite(2)) {
        if (isCancelRequested())
            return;
    }
    m_stepBeams.swap(table);
    lock().unlock();
    setReady(true);
    emit ondataReady();
}

EffectValue CChaserType5EffectRandom::valueAtTick(quint32 tick)
{
    QWriteLocker locker(&lock());
    const quint32 n = count();
    if (n == 0)
        return EffectValue();
    QVector<float> &levels = levelsBuffer(int(n));
    const quint64 steps = quint64(n) * quint64(m_cyclesParam->intValue());
    const quint32 d = quint32(qMax(durationTicks(), 1));
    const quint32 a = tick % d;
    const float stepLength = float(d) / float(steps);
    const quint64 s = quint64(float(a) / stepLength);
    const qint64 start = qint64(float(s) * stepLength);
    // Offset of the step's last tick. With d = 100 and 10 steps, tick 37 falls in step 3, which
    // starts at 30, so last is 9 and u is 7.
    const qint64 last = qint64(float(s + 1) * stepLength - 1.0f) - start;
    const qint64 u = qint64(a) - start;
    const double flash = double(m_flashParam->floatValue());
    // With last = 9 and a flash of 50, u = 4 is at 44 percent and shows, u = 5 at 56 does not.
    // Testing u == 0 first also avoids 0 / 0 in a step of one tick.
    const bool shown = u == 0 || flash == 100.0 || double(u) * 100.0 / double(last) <= flash;
    if (shown && s < quint64(m_stepBeams.size())) {
        float level = 1.0f;
        if (m_fadingParam->boolValue()) {
            // The level climbs from 0 to 1 over the lit share: flash 50 and last 9 give 4.5, so u
            // = 4 yields 0.89.
            const float divisor = float(double(flash * double(last)) / 100.0);
            // A flash of no length lights its one tick fully instead of
            // dividing by nothing.
            level = divisor > 0.0f ? float(qBound(0.0, double(u) / double(divisor), 1.0)) : 1.0f;
        }
        for (qint32 b : m_stepBeams.at(int(s))) {
            // The table may have been drawn for another count, so its beams are checked against
            // the present one.
            if (b >= 0 && quint32(b) < n)
                levels[b] = level;
        }
    }
    return publishLevels(levels);
}

#include "moc_CChaserType5EffectRandom.cpp"
