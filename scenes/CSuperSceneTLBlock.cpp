/*
 * Turns a super-scene block into tooltip text, an editor settings record and XML attributes, and
 * reads the last two back. Times are stored in XML as whole milliseconds, with the end in place of
 * the duration, so reading has to rebuild the duration from START and END. The reading side works
 * in two steps: the attributes come first, while the reader stands on the start tag, then
 * readChildren moves it on to the end tag. Writing needs the same order, because the stream writer
 * accepts attributes only before the first child.
 */
#include "CSuperSceneTLBlock.h"

#include "CSuperSceneTLBlockScene.h"
#include "QTimerLocker.h"
#include "QtVexWord.h"
#include "VexXmlWriters.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>

namespace {

// The label is looked up for translation; the value is appended as given, so fixed texts passed as
// values stay as written here.
QString line(const char *label, const QString &value)
{
    return QtVexWord::tr(label) + QStringLiteral(" : ") + value;
}

QString timeText(const VEXTime &t)
{
    return t.toString(false);
}

} // namespace

CSuperSceneTLBlock::CSuperSceneTLBlock(CTimeLine *timeLine) : CTimeLineBlock(timeLine) {}

CSuperSceneTLBlock::CSuperSceneTLBlock(const CSuperSceneTLBlock &other)
    : CTimeLineBlock(other), m_conformToTempo(other.m_conformToTempo)
{
}

CSuperSceneTLBlock::~CSuperSceneTLBlock() = default;

QString CSuperSceneTLBlock::infoText() const
{
    QString text = line("Name", name()) + QLatin1Char('\n');
    text += infoSourceLines();
    const bool still = isStatic();
    text += line("Content Duration", still ? QStringLiteral("No Duration (static scene)")
                                           : timeText(VEXTime::fromMSecs(contentDuration())))
            + QLatin1Char('\n');
    text += line("Start", timeText(start())) + QLatin1Char('\n');
    text += line("Duration", timeText(duration())) + QLatin1Char('\n');
    text += line("End", timeText(end())) + QLatin1Char('\n');
    text += line("Fade in", timeText(fadeIn())) + QLatin1Char('\n');
    text += line("Fade out", timeText(fadeOut()));
    // The Fade out line has no line break of its own, so a static scene's text ends cleanly there.
    // An infoSpeedLine override has to bring its own leading break.
    if (!still) {
        text += QLatin1Char('\n');
        text += line("Loop", allowLoop() ? QString::number(double(loopCount()), 'f', 2)
                                         : QStringLiteral("Desactivated"));
    }
    text += infoSpeedLine();
    return text;
}

void CSuperSceneTLBlock::getProperties(STimeLineBlockSettings &s) const
{
    getSettings(s);
    s.conformToTempo = m_conformToTempo;
}

void CSuperSceneTLBlock::setProperties(const STimeLineBlockSettings &s)
{
    // Must run before the assignments below: the test compares the new record with the values
    // still held, and recomputeSpeed is called while the block has its old duration and tempo
    // choice.
    if (kind() == KindScene
        && (s.duration != m_duration || s.conformToTempo != m_conformToTempo || s.loopCount != m_loopCount)) {
        if (auto *sceneBlock = dynamic_cast<CSuperSceneTLBlockScene *>(this))
            sceneBlock->recomputeSpeed(s.duration, s.loopCount);
    }
    m_conformToTempo = s.conformToTempo;
    applySettings(s);
}

void CSuperSceneTLBlock::writeLeadingAttributes(QXmlStreamWriter &writer) const
{
    writeIntAttribute(writer, QStringLiteral("TYPE"), kind());
    writer.writeAttribute(QStringLiteral("VEXUID"), uuid());
    writer.writeAttribute(QStringLiteral("NAME"), m_name);
    writeIntAttribute(writer, QStringLiteral("START"), m_start.msecs());
    // A start of 2000 and a duration of 3000 give END 5000; reading takes 5000 - 2000 to get 3000
    // back.
    writeIntAttribute(writer, QStringLiteral("END"), (m_start + m_duration).msecs());
    writeIntAttribute(writer, QStringLiteral("POSITION"), m_position.msecs());
    writeIntAttribute(writer, QStringLiteral("FADEIN"), effectiveFadeIn().msecs());
    writeIntAttribute(writer, QStringLiteral("FADEOUT"), effectiveFadeOut().msecs());
}

void CSuperSceneTLBlock::writeLoopAttributes(QXmlStreamWriter &writer) const
{
    writeIntAttribute(writer, QStringLiteral("ALLOWLOOP"), m_allowLoop ? 1 : 0);
    writeIntAttribute(writer, QStringLiteral("CONFORM_TO_TEMPO"), m_conformToTempo ? 1 : 0);
}

void CSuperSceneTLBlock::readSharedAttributes(const QXmlStreamAttributes &a)
{
    // A missing or unparsable number reads as 0.
    auto intOf = [&a](const char *name) { return a.value(QLatin1String(name)).toInt(); };
    setUuid(a.value(QLatin1String("VEXUID")).toString());
    m_name = a.value(QLatin1String("NAME")).toString();
    const int start = intOf("START");
    setStart(VEXTime::fromMSecs(start));
    setPosition(VEXTime::fromMSecs(intOf("POSITION")));
    // Subtracted in 64 bits, since two int ends can lie further apart than an int holds:
    // -2000000000 to 2000000000 is 4000000000, cut to 2147483647. An END before START gives a
    // negative duration, passed on as it is.
    setDuration(VEXTime::fromMSecs(int(qBound<qint64>(std::numeric_limits<int>::min(),
                                                      qint64(intOf("END")) - start,
                                                      std::numeric_limits<int>::max()))));
    setFadeIn(VEXTime::fromMSecs(intOf("FADEIN")));
    setFadeOut(VEXTime::fromMSecs(intOf("FADEOUT")));
    if (a.hasAttribute(QLatin1String("ALLOWLOOP")))
        m_allowLoop = intOf("ALLOWLOOP") != 0;
    if (a.hasAttribute(QLatin1String("CONFORM_TO_TEMPO")))
        m_conformToTempo = intOf("CONFORM_TO_TEMPO") != 0;
}

void CSuperSceneTLBlock::readChildren(QXmlStreamReader &reader)
{
    // Counts the open elements being skipped. For an unknown A holding a B it goes 1, 2, 1, 0, and
    // the next end tag is the block's own.
    int depth = 0;
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                break; // the BLOCK end tag
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            // depth is not raised here, so readSubLines has to consume its own end tag; otherwise
            // that tag would end this loop early. The same element nested inside an unknown one is
            // skipped.
            if (depth == 0 && reader.name() == QLatin1String("VEXTLSUBLINES"))
                readSubLines(reader);
            else
                ++depth;
        }
        QTimerLocker::processEventsWhenFree();
    }
}
