// The SCENE element of a live scene.
#include "CSceneLive.h"

#include "CRack.h"
#include "CTimeTrigger.h"
#include "PendingEvents.h"
#include "QtVexWord.h"
#include "VexXmlWriters.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace {

// A missing or unreadable attribute gives 0, and likewise in floatOf() and flagOf(). Where absence
// must differ from 0, readXml() tests hasAttribute() first.
int intOf(const QXmlStreamAttributes &a, const char *name)
{
    return a.value(QLatin1String(name)).toInt();
}

float floatOf(const QXmlStreamAttributes &a, const char *name)
{
    return a.value(QLatin1String(name)).toFloat();
}

bool flagOf(const QXmlStreamAttributes &a, const char *name)
{
    return intOf(a, name) != 0;
}

VEXTime ticksOf(const QXmlStreamAttributes &a, const char *name)
{
    return VEXTime::fromEngineTicks(intOf(a, name));
}

// LOOP is written as a float ("%g"), so a large count comes back as
// "1e+06"; it is taken as the whole number it stands for.
int wholeOf(const QXmlStreamAttributes &a, const char *name)
{
    const QStringRef text = a.value(QLatin1String(name));
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok)
        return value;
    // Reached only by text that is not a plain int: "1e+06" gives 1000000 and "2.7" gives 2.
    const double d = text.toDouble(&ok);
    if (!ok || std::isnan(d))
        return 0;
    // Bounded before the cast, because converting a double outside the int range is undefined.
    // "1e+10" becomes 2147483647.
    return int(qBound(double(std::numeric_limits<int>::min()), std::trunc(d),
                      double(std::numeric_limits<int>::max())));
}

void writeFlag(QXmlStreamWriter &writer, const QString &name, bool on)
{
    writeIntAttribute(writer, name, on ? 1 : 0);
}

// The inverse of ticksOf(). Parts of a tick are lost, so a time that is not a whole number of
// ticks comes back shorter.
void writeTicks(QXmlStreamWriter &writer, const QString &name, const VEXTime &time)
{
    writeIntAttribute(writer, name, time.msecs() / VEXTime::msecsPerTick);
}

void writeUuidChildren(QXmlStreamWriter &writer, const QString &element, const QStringList &uuids)
{
    for (const QString &uuid : uuids) {
        writer.writeStartElement(element);
        writer.writeAttribute(QStringLiteral("VEXUID"), uuid);
        writer.writeEndElement();
    }
}

} // namespace

// Expects the reader on the SCENE start tag and leaves it on the matching end tag, unless the XML
// breaks off. Attributes are read first, since the handling of the children depends on the modes
// they set. The result turns false only when a rack fails to read; an XML error just ends the loop
// and stays in the reader, where the caller can ask for it.
bool CSceneLive::readXml(QXmlStreamReader &reader)
{
    const QXmlStreamAttributes a = reader.attributes();
    setUuid(a.value(QLatin1String("VEXUID")).toString());
    setName(a.value(QLatin1String("NAME")).toString());
    showBusy(QtVexWord::tr("Load scene: ") + m_name);

    m_color = QColor(a.value(QLatin1String("COLOR")).toString());
    m_enabled = flagOf(a, "ENABLE");
    m_visible = flagOf(a, "VISIBLE");
    CLiveSettings &s = m_liveSettings;
    s.setLoopMode(intOf(a, "LOOP_MODE"));
    s.setLoop(float(wholeOf(a, "LOOP")));
    s.setPlayDirection(intOf(a, "PLAY_DIRECTION"));
    s.setPlayMode(intOf(a, "PLAY_MODE"));
    s.setFlash(flagOf(a, "FLASH"));
    s.setBounceMode(flagOf(a, "BOUNCE_MODE"));
    s.setPlayTrigger(intOf(a, "PLAY_TRIGGER"));
    s.setPlayDivision(floatOf(a, "PLAY_DIVISION"));
    s.setDimmer(floatOf(a, "DIMMER"));
    s.setSpeed(floatOf(a, "SPEED"));
    // Without the attribute the present mask stays. Taking it as 0 would make scaleDimmer() leave
    // everything unscaled.
    if (a.hasAttribute(QLatin1String("D_FEATURE")))
        s.setDimmerFeatures(intOf(a, "D_FEATURE"));
    s.setPhase(floatOf(a, "PHASE"));
    s.setSize(floatOf(a, "SIZE"));
    SceneReleaseSettings &r = m_releaseSettings;
    r.autoReleaseAtEnd = flagOf(a, "AUTO_RELEASE_END");
    r.jumpMode = intOf(a, "JUMP_MODE");
    s.setPhaseIn(ticksOf(a, "PHASE_IN"));
    s.setPhaseOut(ticksOf(a, "PHASE_OUT"));
    r.releaseMode = intOf(a, "RELEASE_MODE");
    // A single bank can also come as an attribute. writeXml() writes the banks as child elements,
    // which the loop below reads.
    if (r.releaseMode == SceneReleaseSettings::SpecificBanks && a.hasAttribute(QLatin1String("RELEASE_BANK")))
        r.addReleaseBank(a.value(QLatin1String("RELEASE_BANK")).toString());
    r.protectMode = intOf(a, "RELEASE_PROTECT_MODE");
    if (r.protectMode == SceneReleaseSettings::SpecificBanks && a.hasAttribute(QLatin1String("PROTECT_BANK")))
        r.addProtectBank(a.value(QLatin1String("PROTECT_BANK")).toString());
    m_fadeInTime = ticksOf(a, "FADE_IN");
    m_fadeOutTime = ticksOf(a, "FADE_OUT");
    if (a.hasAttribute(QLatin1String("ATTRIBUTEVALUE_MODE")))
        setAttributeValueMode(intOf(a, "ATTRIBUTEVALUE_MODE"));
    if (a.hasAttribute(QLatin1String("LTPPRIORITY")))
        m_ltpPriority = intOf(a, "LTPPRIORITY");
    // Can only set the pause: 0 or a missing attribute leaves the state as it is.
    if (intOf(a, "PAUSE") > 0)
        setPause(true);

    // Emptied before the loop adds targets, so reading into a used scene replaces them instead of
    // adding to them.
    r.clearJumpTargets();
    if (a.hasAttribute(QLatin1String("SAIMAGEPATH")))
        m_imagePath = a.value(QLatin1String("SAIMAGEPATH")).toString();
    // The presence of the attribute is what creates a trigger, to match writeXml(), which writes
    // it only when there is one.
    if (a.hasAttribute(QLatin1String("SATIMETRIGGER")))
        setStandAloneTimeTrigger(new CTimeTrigger(a.value(QLatin1String("SATIMETRIGGER")).toString()));

    bool ok = true;
    // Counts the open elements that have no branch below. RACKS is one: its start raises depth to
    // 1, the RACK elements inside are handled by name, and its end brings depth back to 0, so the
    // next end tag is that of SCENE. This needs each branch to consume its element up to and
    // including the end tag; one left over would end the read too early.
    int depth = 0;
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                break; // the SCENE end tag
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            const QStringRef name = reader.name();
            const QString uuid = reader.attributes().value(QLatin1String("VEXUID")).toString();
            if (name == QLatin1String("JUMP_TARGET")) {
                r.addJumpTarget(uuid);
                reader.skipCurrentElement();
            } else if (name == QLatin1String("RELEASE_BANK")) {
                // Banks are taken only in the mode that uses them. The mode is an attribute of
                // SCENE, so it is known by the time any child arrives.
                if (r.releaseMode == SceneReleaseSettings::SpecificBanks)
                    r.addReleaseBank(uuid);
                reader.skipCurrentElement();
            } else if (name == QLatin1String("PROTECT_BANK")) {
                if (r.protectMode == SceneReleaseSettings::SpecificBanks)
                    r.addProtectBank(uuid);
                reader.skipCurrentElement();
            } else if (name == QLatin1String("RACK")) {
                const int type = reader.attributes().value(QLatin1String("TYPE")).toInt();
                if (CRackForScene *rack = CRackForScene::create(type, this)) {
                    // The call stands before && so that it runs even after an earlier rack has
                    // failed. The rack is kept either way, and file order becomes list order,
                    // which matters because the first rack decides the scene's type.
                    ok = rack->readXml(reader) && ok;
                    m_racks.append(rack);
                } else {
                    // An unknown rack type is passed over and does not count as a failure.
                    reader.skipCurrentElement();
                }
            } else if (name == QLatin1String("FIXTUREDATAS")) {
                loadFixtureDatas(m_fixtureDatas, reader);
            } else if (name == QLatin1String("BEAMS")) {
                m_beamSelection.readXml(reader);
            } else {
                ++depth;
            }
        }
        processPendingEvents();
    }
    // Tested after the loop, since the targets come from child elements.
    if (r.jumpMode == SceneReleaseSettings::JumpTargets && r.jumpTargets.isEmpty())
        r.jumpMode = SceneReleaseSettings::JumpNone;
    return ok;
}

// The counterpart of readXml(), so a new setting needs a line in both. All attributes of SCENE
// come before the first child, because QXmlStreamWriter takes attributes only directly after a
// start tag.
bool CSceneLive::writeXml(QXmlStreamWriter &writer)
{
    showBusy(QtVexWord::tr("Save scene: ") + m_name);
    const CLiveSettings &s = m_liveSettings;
    const SceneReleaseSettings &r = m_releaseSettings;

    writer.writeStartElement(QStringLiteral("SCENE"));
    writer.writeAttribute(QStringLiteral("VEXUID"), uuid());
    writer.writeAttribute(QStringLiteral("NAME"), m_name);
    // An invalid colour has a name too, "#ff000000", which reads back as
    // black: no colour is written as no text, which reads back as none.
    writer.writeAttribute(QStringLiteral("COLOR"), m_color.isValid() ? m_color.name(QColor::HexArgb) : QString());
    writeFlag(writer, QStringLiteral("ENABLE"), m_enabled);
    writeFlag(writer, QStringLiteral("VISIBLE"), m_visible);
    writeIntAttribute(writer, QStringLiteral("LOOP_MODE"), s.loopMode());
    writeFloatAttribute(writer, QStringLiteral("LOOP"), s.loopCount());
    writeIntAttribute(writer, QStringLiteral("PLAY_DIRECTION"), s.playDirection());
    writeIntAttribute(writer, QStringLiteral("PLAY_MODE"), s.playMode());
    writeFlag(writer, QStringLiteral("FLASH"), s.flash());
    writeFlag(writer, QStringLiteral("BOUNCE_MODE"), s.bounceMode());
    writeIntAttribute(writer, QStringLiteral("PLAY_TRIGGER"), s.playTrigger());
    writeFloatAttribute(writer, QStringLiteral("PLAY_DIVISION"), s.playDivision());
    writeFloatAttribute(writer, QStringLiteral("DIMMER"), s.dimmer());
    writeIntAttribute(writer, QStringLiteral("D_FEATURE"), s.dimmerFeatures());
    writeFloatAttribute(writer, QStringLiteral("SPEED"), s.speed());
    writeFloatAttribute(writer, QStringLiteral("PHASE"), s.phase());
    writeFloatAttribute(writer, QStringLiteral("SIZE"), s.size());
    writeTicks(writer, QStringLiteral("PHASE_IN"), s.phaseIn());
    writeTicks(writer, QStringLiteral("PHASE_OUT"), s.phaseOut());
    writeFlag(writer, QStringLiteral("AUTO_RELEASE_END"), r.autoReleaseAtEnd);
    writeIntAttribute(writer, QStringLiteral("JUMP_MODE"), r.jumpMode);
    writeIntAttribute(writer, QStringLiteral("RELEASE_MODE"), r.releaseMode);
    writeIntAttribute(writer, QStringLiteral("RELEASE_PROTECT_MODE"), r.protectMode);
    writeTicks(writer, QStringLiteral("FADE_IN"), m_fadeInTime);
    writeTicks(writer, QStringLiteral("FADE_OUT"), m_fadeOutTime);
    writeIntAttribute(writer, QStringLiteral("ATTRIBUTEVALUE_MODE"), m_attributeValueMode);
    writeIntAttribute(writer, QStringLiteral("LTPPRIORITY"), m_ltpPriority);
    writeFlag(writer, QStringLiteral("PAUSE"), m_paused);
    writer.writeAttribute(QStringLiteral("SAIMAGEPATH"), m_imagePath);
    if (m_timeTrigger)
        writer.writeAttribute(QStringLiteral("SATIMETRIGGER"), m_timeTrigger->toText());

    // Written only in the mode in which readXml() accepts them. In any other mode the list is not
    // saved.
    if (r.releaseMode == SceneReleaseSettings::SpecificBanks)
        writeUuidChildren(writer, QStringLiteral("RELEASE_BANK"), r.releaseBanks);
    if (r.protectMode == SceneReleaseSettings::SpecificBanks)
        writeUuidChildren(writer, QStringLiteral("PROTECT_BANK"), r.protectBanks);
    // Unlike the banks, the targets are saved in every jump mode, so they outlast a spell in
    // another mode.
    writeUuidChildren(writer, QStringLiteral("JUMP_TARGET"), r.jumpTargets);
    if (!m_beamSelection.isEmpty())
        m_beamSelection.writeXml(writer);
    saveFixtureDatas(m_fixtureDatas, writer);
    // readXml() has no branch for this wrapper and descends through it. The racks keep their list
    // order, as the first one sets both type and duration.
    writer.writeStartElement(QStringLiteral("RACKS"));
    for (CRackForScene *rack : qAsConst(m_racks))
        rack->writeXml(writer);
    writer.writeEndElement();
    writer.writeEndElement();
    return true;
}
