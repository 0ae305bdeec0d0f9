/*
 * Keeps an effect's timing, parameters and random seed, and runs its drawing on the thread pool.
 * Changes to count or duration first cancel and wait for the running computation, then store the
 * new value and go through the virtual recompute, which ends in a fresh run unless the effect is
 * frozen or has no duration yet. Loading freezes the effect, so that many parameter changes lead
 * to one run. The value methods here return empty values for subclasses to replace.
 */
#include "CEffect.h"

#include "CEffectParameter.h"
#include "VexXmlWriters.h"
#include "CrashThreadStack.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <QThreadPool>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The seed the next effect made takes; 0 while the draws are not seeded.
std::atomic<quint32> g_nextRandomSeed{0};

// Takes the current number and leaves the next one in a single atomic step, so two effects made at
// once cannot share a seed. Seeded with 7, three effects take 7, 8 and 9. A failed exchange
// reloads seed and tries again.
quint32 takeRandomSeed()
{
    quint32 seed = g_nextRandomSeed.load(std::memory_order_relaxed);
    // Counting past the top starts again at 1: 0 stands for "not seeded".
    while (seed != 0 && !g_nextRandomSeed.compare_exchange_weak(seed, seed == 0xFFFFFFFFu ? 1u : seed + 1u))
    {
    }
    return seed;
}

} // namespace

void CEffect::seedRandomDraws(quint32 seed)
{
    g_nextRandomSeed.store(seed, std::memory_order_relaxed);
}

// The result may point to own, which must then live as long as the draws go on. Different streams
// give one effect separate repeatable sequences.
QRandomGenerator *CEffect::randomDraws(QRandomGenerator *own, quint32 stream) const
{
    if (m_randomSeed == 0)
        return QRandomGenerator::global();
    const quint32 seeds[2] = {m_randomSeed, stream};
    *own = QRandomGenerator(seeds, 2);
    return own;
}

CEffect::CEffect(const EffectCatalogueEntry &entry)
    : m_name(entry.name),
      m_description(entry.description),
      m_iconPath(entry.iconPath),
      m_effectId(quint32(entry.effectId)),
      m_effectType(quint32(entry.effectType)),
      m_factory(entry.factory)
{
    m_randomSeed = takeRandomSeed();
}

CEffect::~CEffect()
{
    waitForCompute();
    qDeleteAll(m_parameters);
    m_parameters.clear();
}

int CEffect::naturalStepCount() const
{
    return 0;
}

void CEffect::setCount(quint32 n)
{
    // The old run has to end first, so that it does not see the count change halfway through.
    waitForCompute();
    m_count.store(n, std::memory_order_relaxed);
    recompute(nullptr);
}

quint32 CEffect::count() const
{
    return m_count.load(std::memory_order_relaxed);
}

EffectValue CEffect::valueNow()
{
    return valueAtTick(position());
}

EffectValue CEffect::valueAtTime(float)
{
    return EffectValue();
}

EffectValue CEffect::valueAtTick(quint32)
{
    return EffectValue();
}

EffectValue CEffect::valuesAtTime(float, float)
{
    return EffectValue();
}

EffectValue CEffect::valuesAtTick(quint32, float)
{
    return EffectValue();
}

bool CEffect::isInterpolated() const
{
    return false;
}

float CEffect::phasing()
{
    return 0.0f;
}

CEffectParameter *CEffect::phasingParameter() const
{
    return nullptr;
}

void CEffect::recompute(CEffectParameter *)
{
    recomputeBase();
}

QImage CEffect::currentImage()
{
    return QImage();
}

void CEffect::compute()
{
    // There is nothing to draw here, so the effect is ready at once. An override that draws has to
    // raise the flag itself, as recomputeBase only lowers it.
    setReady(true);
}

void CEffect::setPosition(quint32 tick)
{
    const qint32 d = durationTicks();
    // With 50 ticks, tick 120 is stored as 20. A later change of duration does not wrap the stored
    // position again; the next call does.
    m_position.store(d > 0 ? tick % quint32(d) : 0u, std::memory_order_relaxed);
}

void CEffect::setDuration(quint32 ms)
{
    // Whole ticks only: 1000 ms and 1010 ms are both 25 ticks, so going from one to the other
    // starts no computation.
    const quint32 q = ms / TickMs;
    // A first duration is always taken, even one below a tick.
    if (q == quint32(durationTicks()) && durationTicks() != 0)
        return;
    changeDurationTicks(q);
    recompute(nullptr);
}

void CEffect::changeDurationTicks(quint32 ticks)
{
    waitForCompute();
    setReady(false);
    // At least one tick is stored, because 0 means that no duration was set yet.
    m_durationTicks.store(qint32(qMax(ticks, 1u)), std::memory_order_relaxed);
}

void CEffect::setFrozen(bool frozen)
{
    m_frozen = frozen;
    // Starts a run even if nothing changed meanwhile. It bypasses the virtual recompute, so an
    // override's own work there is not repeated.
    if (!frozen)
        recomputeBase();
}

void CEffect::recomputeBase()
{
    // Without a duration there is nothing to draw, and the effect may still
    // be under construction (its parameters' first values land here).
    if (m_frozen || durationTicks() == 0)
        return;
    waitForCompute();
    // Lowered only once the old run has ended, so that its late finish
    // cannot leave the flag up for the run about to start.
    setReady(false);
    // The run holds a bare pointer to the effect, which is why deletion has to wait for it. Only
    // one run exists at a time, since the previous one was waited for above.
    m_computation = QtConcurrent::run(QThreadPool::globalInstance(), [this] {
        CrashThreadStack::prepare();
        compute();
    });
}

// Cancelling is cooperative: a compute body ends early only where it checks isCancelRequested. The
// flag is lowered after the wait, or the next run would cancel itself. Calling this from inside
// the computation would wait for itself.
void CEffect::waitForCompute()
{
    m_cancelRequested.storeRelaxed(1);
    m_computation.waitForFinished();
    m_cancelRequested.storeRelaxed(0);
}

void CEffect::destroy(CEffect *effect)
{
    if (!effect)
        return;
    effect->waitForCompute();
    delete effect;
}

void CEffect::finishCompute()
{
    // No cancel is requested here, unlike in waitForCompute.
    m_computation.waitForFinished();
}

CEffectParameter *CEffect::parameter(quint32 i) const
{
    return i < quint32(m_parameters.size()) ? m_parameters.at(int(i)) : nullptr;
}

// Takes ownership. A parameter with an id already listed replaces the old one in the same place
// and deletes it, which keeps the order that load and save depend on. Adding the same object again
// changes nothing.
void CEffect::addParameter(CEffectParameter *p)
{
    if (!p)
        return;
    for (int i = 0; i < m_parameters.size(); ++i) {
        CEffectParameter *old = m_parameters.at(i);
        if (old->id() != p->id())
            continue;
        if (old != p) {
            m_parameters[i] = p;
            delete old;
        }
        return;
    }
    m_parameters.append(p);
}

void CEffect::deleteAllParameters()
{
    waitForCompute();
    qDeleteAll(m_parameters);
    m_parameters.clear();
}

// Parameters behind the one taken move up by one index. Returns false if p is not in the list.
bool CEffect::takeParameter(CEffectParameter *p)
{
    return m_parameters.removeOne(p);
}

// Expects the reader on the EFFECT start element, whose attributes are read first, and reads on to
// the matching end element.
bool CEffect::load(QXmlStreamReader &reader)
{
    m_frozen = true;

    // A negative count is taken as the unsigned number it stands for, which
    // is how it is written again: both forms are read.
    const QStringRef durationText = reader.attributes().value(QLatin1String("DURATION"));
    bool unsignedForm = false;
    quint32 ms = durationText.toUInt(&unsignedForm);
    if (!unsignedForm)
        ms = quint32(durationText.toInt());
    // A missing or unreadable DURATION counts as 0 and ends up as one tick.
    if (ms / TickMs != quint32(durationTicks()) || durationTicks() == 0) {
        changeDurationTicks(ms / TickMs);
        recompute(nullptr);
    }

    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String("EFFECT"))
            break;
        if (!reader.isStartElement() || reader.name() != QLatin1String("PARAMS"))
            continue;
        // PARAM elements are matched to parameters by position, not by id. Surplus elements are
        // skipped, and parameters without an element keep their values.
        quint32 index = 0;
        while (!reader.atEnd() && !reader.hasError()) {
            reader.readNext();
            if (reader.isEndElement() && reader.name() == QLatin1String("PARAMS"))
                break;
            if (!reader.isStartElement() || reader.name() != QLatin1String("PARAM"))
                continue;
            if (CEffectParameter *p = parameter(index))
                p->load(reader);
            else
                reader.skipCurrentElement();
            ++index;
        }
    }

    m_frozen = false;
    recomputeBase();
    return true;
}

bool CEffect::save(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("EFFECT"));
    writeIntAttribute(writer, QStringLiteral("TYPE"), int(m_effectType));
    writeIntAttribute(writer, QStringLiteral("ID"), int(m_effectId));
    // The duration is written in whole ticks: one set as 1010 ms is saved as 1000.
    writeUIntAttribute(writer, QStringLiteral("DURATION"), duration());
    writer.writeStartElement(QStringLiteral("PARAMS"));
    writeUIntAttribute(writer, QStringLiteral("NB"), unsigned(m_parameters.size()));
    for (const CEffectParameter *p : m_parameters)
        p->save(writer);
    writer.writeEndElement();
    writer.writeEndElement();
    return true;
}

QImage CEffect::hoverImage() const
{
    QImage image(m_iconPath);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // The ratio changes the logical size, not the pixels: a 64 pixel icon at ratio 2 is laid out
    // as 32.
    if (screen && screen->devicePixelRatio() > 1.0)
        image.setDevicePixelRatio(screen->devicePixelRatio());
    return image;
}

#include "moc_CEffect.cpp"
