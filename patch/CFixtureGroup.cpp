/*
 * Runs a fixture group: its small mixer, its button modes, its list of named beam selections and
 * its XML form. Mixer setters store their field and then recompute the active flag from all the
 * fields that count. Reading resolves members by uuid, so the fixtures must already be registered,
 * and hands the BEAMSELECTION element to a second loop that builds the named selections. Those are
 * listed by the group and the show alike, and the beams in them get back-pointers that insertion
 * adds and removal takes away.
 */
#include "CFixtureGroup.h"

#include "CDmxFixture.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "CShow.h"
#include "FPXAttributes.h"
#include "PendingEvents.h"
#include "VexXmlWriters.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Attribute names of the six toggles, in toggle index order.
const char *const kToggleAttributes[CFixtureGroup::ToggleCount] = {
    "TOGGLE_BLACKOUT", "TOGGLE_STROBE", "TOGGLE_FULL",
    "TOGGLE_EXCLUSIVE_FULL", "TOGGLE_FLASH", "TOGGLE_EXCLUSIVE_FLASH",
};

// A long project load must not freeze the screens.
void keepScreensAlive()
{
    // Called once per token by both reading loops, so event handlers may run while a group is only
    // partly filled.
    processPendingEvents();
}

} // namespace

CFixtureGroup::CFixtureGroup(const QString &name)
    : m_name(name)
{
    // Gives m_toggles its six bytes. While it is empty, setToggle() would ignore every index.
    reset();
}

CFixtureGroup::~CFixtureGroup() = default;

void CFixtureGroup::reset()
{
    resetMixer();
    m_toggles = QByteArray(ToggleCount, '\0');
}

void CFixtureGroup::resetMixer()
{
    // -1 marks hue and saturation as unset; setHue() relies on the negative value to tell an unset
    // saturation from a chosen one.
    m_hue = -1.0f;
    m_saturation = -1.0f;
    m_dimmer = 1.0f;
    m_blackout = false;
    m_full = false;
    m_exclusiveFull = false;
    m_flash = false;
    m_exclusiveFlash = false;
    m_strobe = false;
    m_strobeFrequency = 1.0f;
    m_active = false;
}

void CFixtureGroup::updateActive()
{
    // Exact float comparison works because neutral means the very constants resetMixer() stores.
    // Keep the two in step when adding a field. The strobe frequency is left out, so changing it
    // alone does not make the mixer active.
    m_active = !(m_hue == -1.0f && m_saturation == -1.0f && m_dimmer == 1.0f && !m_blackout && !m_full
                 && !m_exclusiveFull && !m_flash && !m_exclusiveFlash && !m_strobe);
}

// All five flags are rewritten on every call. After setFull(true) only m_full is set; a following
// setFlash(false) leaves all five clear.
void CFixtureGroup::setMode(Mode mode, bool on)
{
    m_blackout = mode == Blackout && on;
    m_full = mode == Full && on;
    m_exclusiveFull = mode == ExclusiveFull && on;
    m_flash = mode == Flash && on;
    m_exclusiveFlash = mode == ExclusiveFlash && on;
    updateActive();
}

void CFixtureGroup::setBlackout(bool on) { setMode(Blackout, on); }
void CFixtureGroup::setFull(bool on) { setMode(Full, on); }
void CFixtureGroup::setExclusiveFull(bool on) { setMode(ExclusiveFull, on); }
void CFixtureGroup::setFlash(bool on) { setMode(Flash, on); }
void CFixtureGroup::setExclusiveFlash(bool on) { setMode(ExclusiveFlash, on); }

// Strobe stands outside the five exclusive modes and can be combined with any of them.
void CFixtureGroup::setStrobe(bool on)
{
    m_strobe = on;
    updateActive();
}

void CFixtureGroup::setDimmer(float dimmer)
{
    m_dimmer = dimmer;
    updateActive();
}

void CFixtureGroup::setHue(float hue)
{
    m_hue = hue;
    // From neutral, setHue(0.3) gives saturation 1.0. A saturation already set to 0.5 stays 0.5.
    if (m_saturation < 0.0f)
        m_saturation = 1.0f;
    updateActive();
}

void CFixtureGroup::setSaturation(float saturation)
{
    m_saturation = saturation;
    updateActive();
}

bool CFixtureGroup::toggle(int i) const
{
    // Checked against the array's real size, so an index is refused rather than read past the end.
    return i >= 0 && i < m_toggles.size() && m_toggles.at(i) != 0;
}

void CFixtureGroup::setToggle(int i, bool latching)
{
    if (i >= 0 && i < m_toggles.size())
        m_toggles[i] = latching ? 1 : 0;
}

void CFixtureGroup::insertBeamSelection(CFixtureBeamSelectionsShow *selection, int index)
{
    if (!selection)
        return;
    if (index < 0 || index > m_beamSelections.size())
        index = m_beamSelections.size();
    m_beamSelections.insert(index, selection);
    // Links only the beams the selection holds at this moment, so fill it before inserting it. One
    // back-pointer is added per insertion.
    for (int i = 0; i < selection->count(); ++i) {
        if (CFixtureBeam *beam = selection->itemAt(i)->beam)
            beam->selectionsShow().append(selection);
    }
}

void CFixtureGroup::removeBeamSelection(CFixtureBeamSelectionsShow *selection)
{
    // A selection the group does not list keeps the back-pointers that the
    // show's own insertion gave its beams.
    if (!m_beamSelections.removeOne(selection))
        return;
    // Removes one back-pointer per beam, matching the one this group's insertion added. The
    // selection itself is not deleted.
    for (int i = 0; i < selection->count(); ++i) {
        if (CFixtureBeam *beam = selection->itemAt(i)->beam)
            beam->selectionsShow().removeOne(selection);
    }
}

// Expects the reader on the BEAMSELECTION start tag and returns on its end tag, or early on an XML
// error.
void CFixtureGroup::readBeamSelection(QXmlStreamReader &reader)
{
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid)
            return;
        if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                return;
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            if (reader.name() == QLatin1String("BEAMS")) {
                auto *selection = new CFixtureBeamSelectionsShow(
                    reader.attributes().value(QLatin1String("NAME")).toString());
                // Must come before the insertions, which link the beams found in the selection. It
                // leaves the reader on the end tag of BEAMS, so depth is not raised for this
                // element.
                selection->readXml(reader);
                insertBeamSelection(selection, -1);
                if (CShow *show = CShow::instance())
                    show->insertBeamSelection(selection, -1);
            } else {
                ++depth;
            }
        }
        keepScreensAlive();
    }
}

bool CFixtureGroup::readXml(QXmlStreamReader &reader)
{
    // Off a start element nothing is changed, and the answer only tells whether the reader is in
    // error.
    if (!reader.isStartElement())
        return !reader.hasError();

    const QXmlStreamAttributes attributes = reader.attributes();
    setUuid(attributes.value(QLatin1String("VEXUID")).toString());
    m_name = attributes.value(QLatin1String("NAME")).toString();
    // A missing attribute counts as 0, so that button acts only while held.
    for (int i = 0; i < ToggleCount; ++i)
        setToggle(i, fpxIntAttribute(attributes, QLatin1String(kToggleAttributes[i])) != 0);

    // Depth counts the other elements we are inside (FIXTURES among them),
    // so reading stops on this group's own end tag and never runs on into
    // the elements that follow it.
    int depth = 0;
    // Groups of thousands of fixtures: a scan of the list per member read
    // made opening them quadratic.
    QSet<const CFixture *> members;
    // Starts from the present members, so reading into a filled group adds only fixtures it lacks.
    members.reserve(size());
    for (const CFixture *fixture : qAsConst(*this))
        members.insert(fixture);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid)
            break;
        if (token == QXmlStreamReader::EndElement) {
            // FIXTURES raises depth to 1 and its end tag brings it back to 0, so the next end tag
            // met at 0 is the group's own.
            if (depth == 0)
                break;
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            if (reader.name() == QLatin1String("FIXTURE")) {
                const QString uuid = reader.attributes().value(QLatin1String("VEXUID")).toString();
                // A fixture listed twice is a member once: the mixer and the
                // commands treat a group's members as a set.
                if (auto *fixture = dynamic_cast<CDmxFixture *>(QVexUuidManager::findByUuid(uuid))) {
                    if (!members.contains(fixture)) {
                        members.insert(fixture);
                        append(fixture);
                    }
                } else {
                    qDebug() << "CFixtureGroup::load fixture not found";
                }
                // Consumes the element to its end tag whether or not the fixture was found, so
                // depth stays right in both cases.
                reader.skipCurrentElement();
            } else if (reader.name() == QLatin1String("BEAMSELECTION")) {
                readBeamSelection(reader);
            } else {
                ++depth;
            }
        }
        keepScreensAlive();
    }
    // Malformed or cut-off XML gives false, but the members and selections read up to that point
    // stay in the group.
    return !reader.hasError();
}

bool CFixtureGroup::writeXml(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("FIXTUREGROUP"));
    writer.writeAttribute(QStringLiteral("VEXUID"), uuid());
    writer.writeAttribute(QStringLiteral("NAME"), m_name);
    for (int i = 0; i < ToggleCount; ++i)
        writeIntAttribute(writer, QLatin1String(kToggleAttributes[i]), toggle(i) ? 1 : 0);

    writer.writeStartElement(QStringLiteral("FIXTURES"));
    for (int i = 0; i < size(); ++i) {
        const CFixture *fixture = at(i);
        // Null entries are left out, so they do not come back as members after a reload.
        if (!fixture)
            continue;
        writer.writeStartElement(QStringLiteral("FIXTURE"));
        writer.writeAttribute(QStringLiteral("VEXUID"), fixture->uuid());
        writer.writeEndElement();
    }
    writer.writeEndElement();

    writer.writeStartElement(QStringLiteral("BEAMSELECTION"));
    // Writes the named form with uuid and name, which readBeamSelection() needs to rebuild the
    // selection. The wrapper element is written even when the list is empty.
    for (CFixtureBeamSelectionsShow *selection : m_beamSelections)
        selection->writeXml(writer);
    writer.writeEndElement();

    writer.writeEndElement();
    return true;
}
