/*
 * Stands for a live scene on a super scene track and derives its own length from that scene's
 * duration and a speed factor. Loading keeps the scene's UUID beside the pointer; the methods go
 * through scene(), which resolves it late, and have an answer ready for null. One pass lasts the
 * scene's duration divided by speed(), and recomputeSpeed() turns that around to find the speed
 * for a wanted length.
 */
#include "CSuperSceneTLBlockScene.h"

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "QtVexWord.h"
#include "VexXmlWriters.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace {

// Milliseconds as a whole number, truncated. A speed of 0 or a huge ratio
// gives a length no int holds: it saturates instead of being undefined.
int truncatedMs(float x)
{
    // NaN compares false with both bounds below and would reach the cast, so it goes first; a 0 ms
    // scene at speed 0 gives it, as 0/0.
    if (std::isnan(x))
        return 0;
    // The largest int rounds up to 2147483648 as a float, so the test needs >= to keep that value
    // from the cast.
    if (x >= float(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (x <= 0.0f)
        return 0;
    return int(x);
}

} // namespace

CSuperSceneTLBlockScene::CSuperSceneTLBlockScene(CSceneLive *scene, CTimeLine *timeLine)
    : CSuperSceneTLBlock(timeLine), m_scene(scene)
{
    if (scene) {
        setDuration(scene->racks().isEmpty() ? VEXTime::fromMSecs(5000) : VEXTime::fromMSecs(contentDuration()));
        m_name = scene->name();
        setFadeIn(scene->fadeInTime());
        setFadeOut(scene->fadeOutTime());
    } else {
        m_name = QStringLiteral("Empty block");
    }
    initSubLineKinds();
}

CSuperSceneTLBlockScene::CSuperSceneTLBlockScene(const CSuperSceneTLBlockScene &other)
    : CSuperSceneTLBlock(other), m_scene(other.scene()), m_sceneUuid(other.m_sceneUuid), m_speed(other.m_speed)
{
    // The stored reference goes with the copy: a block whose scene is not
    // found (yet) would otherwise be written without one and be dropped at
    // the next load.
    initSubLineKinds();
}

CSceneLive *CSuperSceneTLBlockScene::scene() const
{
    // A UUID that is not found is looked up again on the next call; only a found scene ends the
    // search.
    if (!m_scene && !m_sceneUuid.isEmpty())
        m_scene = dynamic_cast<CSceneLive *>(QVexUuidManager::findByUuid(m_sceneUuid));
    return m_scene;
}

double CSuperSceneTLBlockScene::subLineDefault(int i) const
{
    const CSceneLive *s = scene();
    if (i < 0 || i >= m_subLineKinds.size() || !s)
        return 0.0;
    switch (m_subLineKinds.at(i)) {
    case 0: return s->liveSettings().dimmer();
    case 1: return s->liveSettings().phase();
    default: return 0.0;
    }
}

int CSuperSceneTLBlockScene::contentDuration() const
{
    const CSceneLive *s = scene();
    // A 4000 ms scene at speed 2 gives 2000; speed 0 gives infinity, which truncatedMs() turns
    // into the largest int.
    return s ? truncatedMs(float(s->duration().msecs()) / speed()) : 1;
}

bool CSuperSceneTLBlockScene::isStatic() const
{
    const CSceneLive *s = scene();
    // An unresolved scene does not count as static, so speed() still hands out the stored speed
    // and writeXml() keeps it.
    return s && s->racks().isEmpty();
}

QColor CSuperSceneTLBlockScene::color() const
{
    const CSceneLive *s = scene();
    return s ? s->color() : QColor();
}

float CSuperSceneTLBlockScene::loopCount() const
{
    if (m_fixedLoopCount)
        return m_loopCount;
    const int content = contentDuration();
    // A 10000 ms block over a 4000 ms pass runs 2.5 loops; a pass of 0 ms cannot be divided by and
    // counts as one loop.
    return content > 0 ? float(duration().msecs()) / float(content) : 1.0f;
}

QString CSuperSceneTLBlockScene::name() const
{
    const CSceneLive *s = scene();
    return s ? s->name() : m_name;
}

void CSuperSceneTLBlockScene::initSubLineKinds()
{
    m_subLineKinds = {0, 1};
}

float CSuperSceneTLBlockScene::speed() const
{
    return isStatic() ? 1.0f : m_speed;
}

int CSuperSceneTLBlockScene::naturalContentDuration() const
{
    const CSceneLive *s = scene();
    return s ? s->duration().msecs() : 1;
}

void CSuperSceneTLBlockScene::recomputeSpeed(const VEXTime &newDuration, float loops)
{
    const CSceneLive *s = scene();
    if (!s || newDuration.msecs() == 0)
        return;
    // For 3 loops of a 4000 ms scene in 6000 ms the speed is 2: a pass then takes 2000 ms and
    // three fill the block.
    const float speed = float(s->duration().msecs()) * loops / float(newDuration.msecs());
    if (std::isfinite(speed) && speed > 0.0f)
        m_speed = speed;
}

QString CSuperSceneTLBlockScene::infoSourceLines() const
{
    const CSceneLive *s = scene();
    if (!s)
        return QString();
    const QString bank = s->bank() ? s->bank()->name() : QString();
    return QtVexWord::tr("Bank") + QStringLiteral(" : ") + bank + QLatin1Char('\n');
}

QString CSuperSceneTLBlockScene::infoSpeedLine() const
{
    const CSceneLive *s = scene();
    if (!s || s->racks().isEmpty())
        return QString();
    return QStringLiteral("\n") + QtVexWord::tr("Speed") + QStringLiteral(" : ")
           + QString::number(double(speed()), 'f', 2) + QStringLiteral("x");
}

bool CSuperSceneTLBlockScene::writeXml(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("BLOCK"));
    writeLeadingAttributes(writer);
    writeFloatAttribute(writer, QStringLiteral("SPEED"), speed());
    writeLoopAttributes(writer);
    const CSceneLive *s = scene();
    // An unresolved block writes back the UUID it was read with; one built from a pointer has none
    // stored and takes the scene's.
    writer.writeAttribute(QStringLiteral("SCENEUUID"), s ? s->uuid() : m_sceneUuid);
    writeSubLines(writer);
    writer.writeEndElement();
    return true;
}

bool CSuperSceneTLBlockScene::readXml(QXmlStreamReader &reader)
{
    const QXmlStreamAttributes a = reader.attributes();
    readSharedAttributes(a);
    if (a.hasAttribute(QLatin1String("SPEED")))
        m_speed = a.value(QLatin1String("SPEED")).toFloat();
    m_sceneUuid = a.value(QLatin1String("SCENEUUID")).toString();
    // Null is no failure here: scene() tries again when the block is used, so a scene that is
    // loaded later is still found.
    m_scene = m_sceneUuid.isEmpty() ? nullptr
                                    : dynamic_cast<CSceneLive *>(QVexUuidManager::findByUuid(m_sceneUuid));
    readChildren(reader);
    return true;
}
