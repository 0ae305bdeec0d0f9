/*
 * Keeps one step's fade time, wait time and fixture data within the limits its rack relies on, and
 * moves them to and from XML. The setters, the copy and the reader all pass their times through
 * normalize, while the fixture data is deep-copied and freed with the step.
 */
#include "CStep.h"

#include "CShow.h"
#include "VexXmlWriters.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// A tick count from a file, taken no further than the longest time a step
// keeps: multiplying an unchecked count by 40 overflows into a negative
// number of milliseconds, which normalising would then keep.
VEXTime ticksAttribute(const QXmlStreamAttributes &attributes, QLatin1String name)
{
    bool ok = false;
    const qulonglong ticks = attributes.value(name).toULongLong(&ok);
    if (!ok)
        return VEXTime();
    // With 40 ms ticks this is 3599960 / 40 = 89999, so the cast to int below cannot overflow.
    const qulonglong maxTicks = CStep::maxTimeMs / VEXTime::msecsPerTick;
    return VEXTime::fromEngineTicks(int(qMin(ticks, maxTicks)));
}

} // namespace

CStep::CStep(CSceneLive *owner)
    : m_owner(owner)
    , m_waitTime(VEXTime::fromEngineTicks(25))
{
}

// The source may hold times out of range, since its non-const accessors hand out the fields
// themselves, so the copy is normalised. The owner is shared, and the start goes back to 0.
CStep::CStep(const CStep &other)
    : m_owner(other.m_owner)
    , m_fadeTime(other.fadeTime())
    , m_waitTime(other.waitTime())
    , m_fixtureDatas(copyFixtureDataHash(other.m_fixtureDatas))
{
    normalize();
}

CStep::~CStep()
{
    freeFixtureDataHash(m_fixtureDatas);
}

VEXTime CStep::duration() const
{
    return VEXTime::fromEngineTicks(m_fadeTime.ticks() + m_waitTime.ticks());
}

void CStep::normalize()
{
    // A negative time would move every later step of the rack backwards.
    if (m_fadeTime.msecs() < 0)
        m_fadeTime = VEXTime();
    else if (m_fadeTime.msecs() > maxTimeMs)
        m_fadeTime = VEXTime::fromMSecs(maxTimeMs);
    if (m_waitTime.msecs() < 0)
        m_waitTime = VEXTime();
    else if (m_waitTime.msecs() > maxTimeMs)
        m_waitTime = VEXTime::fromMSecs(maxTimeMs);
    // A step must last at least one tick: with fade and wait both 0, the wait becomes 1 tick and
    // the fade stays 0.
    if (duration().ticks() <= 0)
        m_waitTime = VEXTime::fromEngineTicks(1);
}

void CStep::setFadeTime(const VEXTime &time)
{
    m_fadeTime = time;
    normalize();
}

void CStep::setWaitTime(const VEXTime &time)
{
    m_waitTime = time;
    normalize();
}

void CStep::setFixtureDatas(const FixtureDataHash &table)
{
    // Assigning frees the old records, so a table passed to itself would be copied from freed
    // data.
    if (&table == &m_fixtureDatas)
        return;
    assignFixtureDataHash(m_fixtureDatas, table);
    CShow::arrangeInPatchOrder(m_fixtureDatas);
}

bool CStep::readXml(QXmlStreamReader &reader)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    // A missing attribute gives zero here, not the constructor's 25 ticks. The wait is replaced
    // next, so the second normalize settles the final pair.
    m_fadeTime = ticksAttribute(attributes, QLatin1String("FADETIME"));
    normalize();
    m_waitTime = ticksAttribute(attributes, QLatin1String("WAITTIME"));
    normalize();
    int depth = 0;
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // The loader has to consume its own end tag, or that tag would be taken for the end of
            // STEP at depth 0. Unknown elements are skipped by counting: one nested in another
            // takes depth to 2 and back to 0.
            if (reader.name() == QLatin1String("FIXTUREDATAS"))
                loadFixtureDatas(m_fixtureDatas, reader);
            else
                ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                break; // the STEP end tag
            --depth;
        }
    }
    return !reader.hasError();
}

void CStep::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("STEP"));
    // Times are stored as tick counts, the unit ticksAttribute expects.
    writeIntAttribute(writer, QStringLiteral("WAITTIME"), m_waitTime.ticks());
    writeIntAttribute(writer, QStringLiteral("FADETIME"), m_fadeTime.ticks());
    saveFixtureDatas(m_fixtureDatas, writer);
    writer.writeEndElement();
}
