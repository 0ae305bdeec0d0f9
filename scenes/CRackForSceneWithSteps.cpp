/*
 * Plays a looped list of owned steps by folding a position into the rack's length, finding the
 * step there and working out how far its fade has come. The three render entry points share that
 * search through spanAt and run it under the rack's mutex. Edits to the list go through methods
 * that invalidate the crossfade tables, which are built from the steps. The rest scales, stores,
 * copies and condenses the list.
 */
#include "CRackForSceneWithSteps.h"

#include "CSceneLive.h"
#include "CStep.h"
#include "VexXmlWriters.h"

#include <QMutexLocker>

#include <limits>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// A step's place in the rack's time line: its wait and fade as set, so that
// the crossfade window of render and the step's span agree.
qint64 spanMs(const CStep *step)
{
    return qint64(step->waitTime().msecs()) + step->fadeTime().msecs();
}

} // namespace

CRackForSceneWithSteps::CRackForSceneWithSteps(CSceneLive *owner)
    : CRackForScene(owner)
{
}

CRackForSceneWithSteps::~CRackForSceneWithSteps()
{
    qDeleteAll(m_steps);
}

VEXTime CRackForSceneWithSteps::duration() const
{
    qint64 ms = 0;
    for (const CStep *s : m_steps)
        ms += spanMs(s);
    // Summed in 64 bits and capped at the largest int, about 24.8 days, since fromMSecs is given
    // an int.
    return VEXTime::fromMSecs(int(qMin<qint64>(ms, std::numeric_limits<int>::max())));
}

void CRackForSceneWithSteps::setDuration(const VEXTime &duration)
{
    const int current = this->duration().ticks();
    // Nothing to scale from: a rack without length keeps its steps.
    if (current <= 0)
        return;
    // Fade and wait are scaled and rounded separately, with normalize run after each write. Going
    // from 100 to 150 ticks gives a factor of 1.5, so a wait of 10 becomes 15 and a fade of 3
    // becomes 5 (4.5 rounded) before normalize sees them.
    const double factor = double(duration.ticks()) / double(current);
    for (CStep *s : qAsConst(m_steps)) {
        s->fadeTime() = VEXTime::fromEngineTicks(qRound(factor * s->fadeTime().ticks()));
        s->normalize();
        s->waitTime() = VEXTime::fromEngineTicks(qRound(factor * s->waitTime().ticks()));
        s->normalize();
    }
}

int CRackForSceneWithSteps::indexOfStep(const CStep *step) const
{
    return m_steps.indexOf(const_cast<CStep *>(step));
}

CStep *CRackForSceneWithSteps::stepAtMs(qint64 ms)
{
    const qint64 length = qint64(duration().msecs());
    if (length <= 0)
        return nullptr;
    // The remainder keeps the sign of ms, so negative times are lifted by one length. With steps
    // of 300 and 200 ms, 700 folds to 200 in the first step, and -100 folds to 400 in the second,
    // whose start is set to 300.
    qint64 b = ms % length;
    if (b < 0)
        b += length;
    qint64 sum = 0;
    for (CStep *s : qAsConst(m_steps)) {
        const qint64 total = spanMs(s);
        // The end is exclusive: a time on the border belongs to the following step, and a step of
        // zero length is passed over.
        if (b < sum + total) {
            s->setStart(sum);
            return s;
        }
        sum += total;
    }
    return nullptr;
}

CStep *CRackForSceneWithSteps::stepAt(const VEXTime &time)
{
    return stepAtMs(time.msecs());
}

int CRackForSceneWithSteps::currentStepIndex()
{
    if (!scene())
        return -1;
    // A null step gives -1 here, because addStep and replaceStep refuse null entries.
    return indexOfStep(stepAt(scene()->currentTime()));
}

VEXTime CRackForSceneWithSteps::stepStartTime(const CStep *step) const
{
    qint64 ms = 0;
    // A step that is not in the rack runs the sum to the end and yields the whole length.
    for (const CStep *s : m_steps) {
        if (s == step)
            break;
        ms += spanMs(s);
    }
    return VEXTime::fromMSecs(int(qMin<qint64>(ms, std::numeric_limits<int>::max())));
}

void CRackForSceneWithSteps::addStep(CStep *step, int index)
{
    if (!step)
        return;
    step->setOwner(scene());
    if (index < 0 || index > m_steps.size())
        m_steps.append(step);
    else
        m_steps.insert(index, step);
    // The crossfade works with step indices, so a change to the order or number of steps must drop
    // what it has stored.
    m_crossfade.invalidate();
}

void CRackForSceneWithSteps::insertSteps(const QList<CStep *> &steps, int index)
{
    // Counting the index up keeps the given order: three steps inserted at 2 land at 2, 3 and 4. A
    // negative index appends them.
    for (int i = 0; i < steps.size(); ++i)
        addStep(steps.at(i), index < 0 ? -1 : index + i);
}

void CRackForSceneWithSteps::addNewStep(bool copyLast)
{
    CStep *step = nullptr;
    // A rack with one step or none gets a default step even when a copy is asked for.
    if (copyLast && m_steps.size() > 1) {
        step = new CStep(*m_steps.last());
        clearFixtureDataValues(step->editFixtureDatas());
    } else {
        step = new CStep(scene());
    }
    addStep(step, -1);
}

int CRackForSceneWithSteps::removeStep(CStep *step)
{
    // Removes duplicate entries of the pointer too. The step then has no owner scene and the
    // destructor will not reach it, so the caller must keep or delete it.
    const int removed = m_steps.removeAll(step);
    if (removed > 0 && step)
        step->setOwner(nullptr);
    m_crossfade.invalidate();
    return removed;
}

void CRackForSceneWithSteps::moveStep(CStep *step, int to)
{
    const int from = m_steps.indexOf(step);
    if (from < 0 || to < 0 || to >= m_steps.size())
        return;
    // The target is the index the step has after the move, so the last valid value is size - 1.
    m_steps.move(from, to);
    m_crossfade.invalidate();
}

void CRackForSceneWithSteps::replaceStep(int i, CStep *step)
{
    if (i < 0 || i >= m_steps.size() || !step)
        return;
    step->setOwner(scene());
    m_steps[i] = step;
    m_crossfade.invalidate();
}

bool CRackForSceneWithSteps::spanAt(qint64 positionMs, Span *span)
{
    const qint64 length = duration().msecs();
    if (length <= 0)
        return false;
    qint64 wrapped = positionMs % length;
    if (wrapped < 0)
        wrapped += length;
    const float x = float(wrapped);
    CStep *s = stepAtMs(qint64(x));
    if (!s)
        return false;
    span->step = s;
    const float start = float(s->start());
    const float wait = float(s->waitTime().msecs());
    const float fade = float(s->fadeTime().msecs());
    // During the wait, or without a fade, next stays null and progress 0, which tells the callers
    // to show the step alone.
    if (x < start + wait || fade <= 0.0f)
        return true;
    const int i = m_steps.indexOf(s);
    span->index = i;
    // The last step fades into the first, and a lone step into itself. For a start of 1000, a wait
    // of 300 and a fade of 200, position 1400 gives a progress of 0.5.
    span->nextIndex = i + 1 < m_steps.size() ? i + 1 : 0;
    span->next = m_steps.at(span->nextIndex);
    // The linear curve of the fade, bounded to 0..1.
    span->progress = qBound(0.0f, (x - start - wait) / fade, 1.0f);
    return true;
}

void CRackForSceneWithSteps::render(FixtureDataHash &output, qint64 positionMs, float)
{
    QMutexLocker locker(&m_mutex);
    Span span;
    if (spanAt(positionMs, &span))
        renderSpan(output, span);
}

void CRackForSceneWithSteps::renderAfresh(FixtureDataHash &output, qint64 positionMs, float)
{
    QMutexLocker locker(&m_mutex);
    Span span;
    const bool located = spanAt(positionMs, &span);
    // A successful crossfade leaves nothing more to write. Otherwise the table is cleared before
    // merging, also when no step was found, whereas render leaves the table as it was in that
    // case.
    if (located && span.next && m_crossfade.render(output, m_steps, span.index, span.nextIndex, span.progress))
        return;
    clearFixtureDataValues(output);
    if (located)
        renderSpan(output, span);
}

void CRackForSceneWithSteps::renderSpan(FixtureDataHash &output, const Span &span)
{
    // The held step must be merged first, since the fade then blends the next step over what is in
    // the table.
    mergeFixtureDataHash(output, span.step->fixtureDatas());
    // The next step's table is read in place: a scratch copy would allocate
    // on every tick.
    if (span.next)
        fadeMergeFixtureDataHash(output, span.next->fixtureDatas(), span.progress);
}

bool CRackForSceneWithSteps::renderKey(qint64 positionMs, RenderKey *key)
{
    QMutexLocker locker(&m_mutex);
    Span span;
    *key = RenderKey();
    // Positions within one wait give equal keys, as the progress stays 0. Without a step the key
    // keeps its defaults.
    if (spanAt(positionMs, &span)) {
        key->from = span.step;
        key->to = span.next;
        key->progress = span.progress;
    }
    return true;
}

CRackForScene *CRackForSceneWithSteps::clone(CSceneLive *owner) const
{
    auto *copy = new CRackForSceneWithSteps(owner);
    // Steps are copied one by one, so the two racks never share a step that both destructors would
    // delete.
    for (const CStep *s : m_steps)
        copy->addStep(new CStep(*s), -1);
    return copy;
}

bool CRackForSceneWithSteps::readXml(QXmlStreamReader &reader)
{
    // Counts open elements that are not understood, so that their end tags are not taken for those
    // of STEPS or RACK.
    int depth = 0;
    bool inSteps = false;
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (!inSteps && depth == 0 && reader.name() == QLatin1String("STEPS")) {
                inSteps = true;
            } else if (inSteps && depth == 0 && reader.name() == QLatin1String("STEP")) {
                auto *step = new CStep(scene());
                // Must consume the STEP end tag itself: depth was not raised for it, so that tag
                // would be read here as the end of STEPS.
                step->readXml(reader);
                addStep(step, -1);
            } else {
                ++depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth > 0) {
                --depth;
            } else if (inSteps) {
                inSteps = false; // the STEPS end tag
            } else {
                break; // the RACK end tag
            }
        }
    }
    return true;
}

bool CRackForSceneWithSteps::writeXml(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("RACK"));
    writeIntAttribute(writer, QStringLiteral("TYPE"), KindSteps);
    writer.writeStartElement(QStringLiteral("STEPS"));
    writeIntAttribute(writer, QStringLiteral("NB"), m_steps.size());
    for (const CStep *s : qAsConst(m_steps))
        s->writeXml(writer);
    writer.writeEndElement();
    writer.writeEndElement();
    return true;
}

QList<CStep *> &CRackForSceneWithSteps::compressSteps(QList<CStep *> &result, float tolerance) const
{
    // Drops the pointers already in the list without deleting them.
    result.clear();
    const int n = m_steps.size();
    if (n == 0)
        return result;
    const CStep *k = m_steps.first();
    CStep *K = new CStep(*k);
    result.append(K);
    // A single step stands for itself; taken as its own last step it would
    // count its time twice.
    if (n == 1)
        return result;
    // F and W gather the fade and wait of the current run in ticks; close writes them to the run's
    // copy K once the run has ended.
    int F = k->fadeTime().ticks();
    int W = k->waitTime().ticks();
    auto close = [&](CStep *target) {
        target->fadeTime() = VEXTime::fromEngineTicks(F);
        target->normalize();
        target->waitTime() = VEXTime::fromEngineTicks(W);
        target->normalize();
    };
    for (int i = 1; i <= n - 2; ++i) {
        const CStep *q = m_steps.at(i);
        // Compared with the first step of the run, not with the previous one, so a slow drift
        // still ends the run once it exceeds the tolerance. The exact test must come first, as
        // equal tables would also pass the tolerant one.
        if (fixtureDataEqual(q->fixtureDatas(), k->fixtureDatas(), 0.0f)) {
            W += q->duration().ticks();
        } else if (fixtureDataEqual(q->fixtureDatas(), k->fixtureDatas(), tolerance)) {
            F += q->duration().ticks();
        } else {
            close(K);
            K = new CStep(*q);
            result.append(K);
            F = q->fadeTime().ticks();
            W = q->waitTime().ticks();
            k = q;
        }
    }
    // The loop stops before the last step, which is settled here. For A, A, B with waits of 10, 10
    // and 5 and no fades, W reaches 20 in the loop; B differs, so the result is A with wait 20
    // followed by a copy of B.
    const CStep *q = m_steps.last();
    if (fixtureDataEqual(q->fixtureDatas(), k->fixtureDatas(), 0.0f)) {
        W += q->duration().ticks();
        close(K);
    } else if (fixtureDataEqual(q->fixtureDatas(), k->fixtureDatas(), tolerance)) {
        F += q->duration().ticks() - 1;
        close(K);
        result.append(new CStep(*q));
    } else {
        close(K);
        result.append(new CStep(*q));
    }
    return result;
}
