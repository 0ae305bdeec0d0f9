/*
 * Holds the shared state and behaviour of a timeline block: its span, looping, fades, and the
 * automation lines it owns. Editing goes through a settings snapshot: getSettings fills one from
 * the block, and applySettings writes one back, passing most values through the virtual setters so
 * that subclasses can step in. Fades are stored as set and cut to the duration only when asked
 * for, which fadeLevel builds on. Automation lines are saved and loaded as one counted XML
 * element.
 */
#include "CTimeLineBlock.h"

#include "CTimeLineAutomation.h"
#include "PendingEvents.h"
#include "VexXmlWriters.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtDebug>

CTimeLineBlock::CTimeLineBlock(CTimeLine *timeLine) : m_timeLine(timeLine) {}

CTimeLineBlock::CTimeLineBlock(const CTimeLineBlock &other)
    : QVexUuidManager(other),
      m_name(other.name()),
      m_timeLine(other.m_timeLine),
      m_position(other.m_position),
      m_start(other.m_start),
      m_duration(other.m_duration),
      m_fadeIn(other.effectiveFadeIn()),
      m_fadeOut(other.effectiveFadeOut()),
      m_loopCount(other.loopCount()),
      m_fixedLoopCount(other.m_fixedLoopCount),
      m_allowLoop(other.m_allowLoop)
{
    // Each line is cloned with this block as its owner. Sharing the pointers would make both
    // destructors delete the same lines.
    for (const CTimeLineAutomation *line : other.m_automationLines)
        addAutomationLine(new CTimeLineAutomation(*line, this));
}

CTimeLineBlock::~CTimeLineBlock()
{
    qDeleteAll(m_automationLines);
}

double CTimeLineBlock::subLineDefault(int) const
{
    return 0.0;
}

bool CTimeLineBlock::isActive() const
{
    return true;
}

bool CTimeLineBlock::isStatic() const
{
    return false;
}

QColor CTimeLineBlock::color() const
{
    return QColor();
}

VEXTime CTimeLineBlock::duration() const
{
    return m_duration;
}

VEXTime CTimeLineBlock::end() const
{
    return m_start + m_duration;
}

VEXTime CTimeLineBlock::effectiveFadeIn() const
{
    // The stored fade is left alone: a fade of 800 ms on a 500 ms block acts as 500, and as 800
    // again once the block is long enough.
    return m_duration < m_fadeIn ? m_duration : m_fadeIn;
}

VEXTime CTimeLineBlock::effectiveFadeOut() const
{
    return m_duration < m_fadeOut ? m_duration : m_fadeOut;
}

float CTimeLineBlock::loopCount() const
{
    return m_fixedLoopCount ? m_loopCount : 1.0f;
}

QString CTimeLineBlock::name() const
{
    return m_name;
}

VEXTime CTimeLineBlock::start() const
{
    return m_start;
}

void CTimeLineBlock::setAllowLoop(bool on)
{
    m_allowLoop = on;
}

void CTimeLineBlock::setDuration(const VEXTime &t)
{
    m_duration = t;
}

void CTimeLineBlock::setFadeIn(const VEXTime &t)
{
    m_fadeIn = t;
}

void CTimeLineBlock::setFadeOut(const VEXTime &t)
{
    m_fadeOut = t;
}

void CTimeLineBlock::setLoopCount(float count)
{
    m_loopCount = count;
}

void CTimeLineBlock::setTimeLine(CTimeLine *timeLine)
{
    m_timeLine = timeLine;
}

void CTimeLineBlock::setPosition(const VEXTime &t)
{
    m_position = t;
}

void CTimeLineBlock::setStart(const VEXTime &t)
{
    m_start = t;
}

QString CTimeLineBlock::infoText() const
{
    return QString();
}

void CTimeLineBlock::initSubLineKinds() {}

float CTimeLineBlock::fadeLevel(const VEXTime &t) const
{
    const double ms = t.msecs();
    const double d = duration().msecs();
    const double fadeIn = effectiveFadeIn().msecs();
    const double fadeOut = effectiveFadeOut().msecs();
    // A zero fade is no ramp at all; dividing by it would give infinities
    // for times before the start or past the end.
    const double a = fadeIn > 0.0 && ms < fadeIn ? ms / fadeIn : 1.0;
    // With a duration of 1000, a fade-in of 200 and a fade-out of 400, time 100 gives 0.5 from the
    // first ramp, and time 800 gives 1 - 200/400 = 0.5 from the second. Where the ramps overlap,
    // the lower one wins.
    if (ms <= d - fadeOut || fadeOut <= 0.0)
        return float(a);
    const double b = 1.0 - (ms + fadeOut - d) / fadeOut;
    return float(qMin(a, b));
}

void CTimeLineBlock::applySettings(const STimeLineBlockSettings &s)
{
    m_name = s.name;
    setTimeLine(s.timeLine);
    setDuration(s.duration);
    setStart(s.start);
    // Must precede the position step, which tests m_allowLoop to decide whether to fold.
    setAllowLoop(s.allowLoop);
    if (s.position != m_position) {
        const int content = contentDuration();
        // Without a content length there is no pass to fold the position
        // into, so it is taken as given.
        if (isStatic() || !m_allowLoop || content <= 0) {
            setPosition(s.position);
        } else {
            const qint64 p = s.position.msecs();
            // For a content of 1000 ms, 2300 folds to 300, while -300 counts back from the end of
            // the pass and gives 700.
            const qint64 folded = p >= 0 ? p % content : content - (-p % content);
            setPosition(VEXTime::fromMSecs(int(folded)));
        }
    }
    setFadeIn(s.fadeIn);
    setFadeOut(s.fadeOut);
    m_fixedLoopCount = s.fixedLoopCount;
    setLoopCount(s.loopCount);
}

CTimeLineAutomation *CTimeLineBlock::automationLine(int kind) const
{
    for (CTimeLineAutomation *line : m_automationLines) {
        if (line->kind() == kind)
            return line;
    }
    return nullptr;
}

void CTimeLineBlock::addAutomationLine(CTimeLineAutomation *line, int index)
{
    // A line listed twice would be deleted twice by the destructor.
    if (!line || m_automationLines.contains(line))
        return;
    if (index < 0 || index > m_automationLines.size())
        m_automationLines.append(line);
    else
        m_automationLines.insert(index, line);
}

void CTimeLineBlock::removeAutomationLine(CTimeLineAutomation *line)
{
    m_automationLines.removeOne(line);
}

void CTimeLineBlock::getSettings(STimeLineBlockSettings &s) const
{
    s.name = m_name;
    s.timeLine = m_timeLine;
    s.duration = m_duration;
    s.start = m_start;
    s.position = m_position;
    // Fades are taken uncut, so applying the snapshot later restores their full length even if the
    // block is short now.
    s.fadeIn = m_fadeIn;
    s.fadeOut = m_fadeOut;
    s.loopCount = loopCount();
    s.fixedLoopCount = m_fixedLoopCount;
    s.allowLoop = m_allowLoop;
}

bool CTimeLineBlock::writeSubLines(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("VEXTLSUBLINES"));
    writeIntAttribute(writer, QStringLiteral("VEXTLNB"), m_automationLines.size());
    bool ok = true;
    for (const CTimeLineAutomation *line : qAsConst(m_automationLines))
        ok = line->writeXml(writer) && ok;
    writer.writeEndElement();
    return ok;
}

bool CTimeLineBlock::readSubLines(QXmlStreamReader &reader)
{
    // Read before the loop, because readNext moves the reader off the start tag that carries the
    // count. A missing or unreadable count becomes 0.
    const int expected = reader.attributes().value(QLatin1String("VEXTLNB")).toInt();
    while (!reader.atEnd()) {
        reader.readNext();
        processPendingEvents();
        if (reader.isEndElement() && reader.name() == QLatin1String("VEXTLSUBLINES"))
            break;
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("VEXTLSUBLINE")) {
            auto *line = new CTimeLineAutomation(this, 0);
            line->readXml(reader);
            // A line read from a file is always a new object.
            m_automationLines.append(line);
        } else {
            // Skips the unknown element with its whole subtree, so nothing nested in it is taken
            // for a line of this block.
            reader.skipCurrentElement();
        }
    }
    // Compares against the whole list, so lines already in the block before the call count too.
    if (expected != m_automationLines.size()) {
        qDebug() << "Wrong number of sublines";
        return false;
    }
    return true;
}
