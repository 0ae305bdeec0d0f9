/*
 * Keeps an ordered list of beams, each paired with a selection number, and moves it to and from
 * XML. The list owns its heap-allocated items but not the beams they point to, so copying
 * duplicates items and removal deletes them. m_highest travels with the list as the source of the
 * next automatic number: additions raise it, single removals leave it alone, and clearing or
 * renumbering sets it afresh. Reading finds fixtures through the uuid registry, so they must be
 * registered before a selection that names them is read. The named variant adds a uuid and a name
 * around the same beam reading and writing.
 */
#include "CFixtureBeamSelections.h"

#include "CFixture.h"
#include "CFixtureAddr.h"
#include "CFixtureBeam.h"
#include "FPXAttributes.h"
#include "VexXmlWriters.h"

#include <QDebug>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <limits>

namespace {

const quint16 kMaxNumber = std::numeric_limits<quint16>::max();

// Stored files come from outside: a missing or unparsable number counts as 0.
// Beams of one fixture share its address, so the beam index decides there.
bool beamBefore(const CFixtureBeam *a, const CFixtureBeam *b)
{
    // A null beam sorts before a real one, and two nulls compare as equal, which keeps the order
    // strict as the sort requires.
    if (!a || !b)
        return !a && b;
    const CFixtureAddr *addrA = a->fixture() ? a->fixture()->addr() : nullptr;
    const CFixtureAddr *addrB = b->fixture() ? b->fixture()->addr() : nullptr;
    if (addrA && addrB) {
        // The universe outranks the address: universe 1, address 500 comes before universe 2,
        // address 1.
        if (addrA->universe != addrB->universe)
            return addrA->universe < addrB->universe;
        if (addrA->address != addrB->address)
            return addrA->address < addrB->address;
    }
    return a->index() < b->index();
}

} // namespace

CFixtureBeamSelections::CFixtureBeamSelections() = default;

CFixtureBeamSelections::CFixtureBeamSelections(const QList<CFixtureBeam *> &beams)
{
    m_items.reserve(beams.size());
    // The size is read before the append, so the first beam gets 1. From the 65535th beam on, all
    // get 65535 instead of wrapping to 0. Numbers never fall along the list, so the last item
    // holds the highest. Repeated beams are not filtered here.
    for (CFixtureBeam *beam : beams)
        appendItem(beam, quint16(qMin(m_items.size() + 1, int(kMaxNumber))));
    m_highest = m_items.isEmpty() ? 0 : m_items.last()->number;
}

// Allocates new items, because both lists delete their own; sharing the pointers would free them
// twice. The beams themselves are shared.
CFixtureBeamSelections::CFixtureBeamSelections(const CFixtureBeamSelections &other)
    : m_highest(other.m_highest)
{
    m_items.reserve(other.m_items.size());
    for (const SBeamSelectionItem *item : other.m_items)
        m_items.append(new SBeamSelectionItem(*item));
}

CFixtureBeamSelections &CFixtureBeamSelections::operator=(const CFixtureBeamSelections &other)
{
    // Without this test, self-assignment would delete the items it is about to copy.
    if (this == &other)
        return *this;
    qDeleteAll(m_items);
    m_items.clear();
    m_items.reserve(other.m_items.size());
    for (const SBeamSelectionItem *item : other.m_items)
        m_items.append(new SBeamSelectionItem(*item));
    m_highest = other.m_highest;
    return *this;
}

CFixtureBeamSelections::~CFixtureBeamSelections()
{
    qDeleteAll(m_items);
}

// Compares pointers in a linear scan and answers the first match, or -1.
int CFixtureBeamSelections::indexOf(const CFixtureBeam *beam) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i)->beam == beam)
            return i;
    }
    return -1;
}

QList<CFixtureBeam *> CFixtureBeamSelections::toList() const
{
    QList<CFixtureBeam *> beams;
    beams.reserve(m_items.size());
    for (const SBeamSelectionItem *item : m_items)
        beams.append(item->beam);
    return beams;
}

// Order counts: the same pairs in another sequence compare as different.
bool CFixtureBeamSelections::operator==(const CFixtureBeamSelections &other) const
{
    if (m_items.size() != other.m_items.size())
        return false;
    for (int i = 0; i < m_items.size(); ++i) {
        const SBeamSelectionItem *a = m_items.at(i);
        const SBeamSelectionItem *b = other.m_items.at(i);
        if (a->beam != b->beam || a->number != b->number)
            return false;
    }
    return true;
}

quint16 CFixtureBeamSelections::nextNumber() const
{
    return m_highest < kMaxNumber ? quint16(m_highest + 1) : kMaxNumber;
}

// Neither checks for duplicates nor touches m_highest; callers do both where they need it.
void CFixtureBeamSelections::appendItem(CFixtureBeam *beam, quint16 number)
{
    auto *item = new SBeamSelectionItem;
    item->beam = beam;
    item->number = number;
    m_items.append(item);
}

void CFixtureBeamSelections::addBeam(CFixtureBeam *beam, quint16 number)
{
    if (!beam || contains(beam))
        return;
    // With a highest number of 7, 0 becomes 8. An explicit 3 is kept as 3, and the highest stays
    // 7.
    if (number == 0)
        number = nextNumber();
    appendItem(beam, number);
    m_highest = qMax(m_highest, number);
}

void CFixtureBeamSelections::appendSelections(const CFixtureBeamSelections &other)
{
    m_highest = qMax(m_highest, other.m_highest);
    // Copied first: other may be this very selection.
    QList<SBeamSelectionItem *> copies;
    copies.reserve(other.m_items.size());
    for (const SBeamSelectionItem *item : other.m_items)
        copies.append(new SBeamSelectionItem(*item));
    // The list takes over the copied items here; the temporary list only held their pointers.
    m_items.append(copies);
}

void CFixtureBeamSelections::removeBeam(const CFixtureBeam *beam)
{
    removeIfPresent(beam);
}

// m_highest is not lowered, so a removed number is not handed out again: after removing number 5
// from 1 to 5, the next automatic number is 6.
bool CFixtureBeamSelections::removeIfPresent(const CFixtureBeam *beam)
{
    const int i = indexOf(beam);
    if (i < 0)
        return false;
    delete m_items.takeAt(i);
    return true;
}

void CFixtureBeamSelections::removeAt(int i)
{
    if (i < 0 || i >= m_items.size())
        return;
    delete m_items.takeAt(i);
}

// Resetting the highest number makes the next automatic one 1 again.
void CFixtureBeamSelections::clear()
{
    qDeleteAll(m_items);
    m_items.clear();
    m_highest = 0;
}

// Numbers follow list position alone, so beams that shared a number are separated: 2, 2, 5 becomes
// 1, 2, 3. Use sortAndCompact() to keep them together.
void CFixtureBeamSelections::renumber()
{
    for (int i = 0; i < m_items.size(); ++i)
        m_items.at(i)->number = quint16(qMin(i + 1, int(kMaxNumber)));
    m_highest = m_items.isEmpty() ? 0 : m_items.last()->number;
}

int CFixtureBeamSelections::sortAndCompact()
{
    // Stable, so items that tie on both number and beam order keep their present sequence.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const SBeamSelectionItem *a, const SBeamSelectionItem *b) {
                         if (a->number != b->number)
                             return a->number < b->number;
                         return beamBefore(a->beam, b->beam);
                     });

    quint16 counter = 0;
    quint16 previousOld = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        SBeamSelectionItem *item = m_items.at(i);
        const quint16 old = item->number;
        // A new number starts whenever the old one changes, so 3, 3, 7 becomes 1, 1, 2. The
        // comparison needs the saved old value because item->number is overwritten as the loop
        // goes. The i == 0 test lets a leading item numbered 0 still start at 1, though
        // previousOld also begins at 0.
        if ((i == 0 || old != previousOld) && counter < kMaxNumber)
            ++counter;
        item->number = counter;
        previousOld = old;
    }
    m_highest = counter;
    return m_items.size();
}

// Adds to the items already present rather than replacing them. Off a start element it does
// nothing.
void CFixtureBeamSelections::readBeams(QXmlStreamReader &reader)
{
    if (!reader.isStartElement())
        return;
    // Depth counts the unknown elements we are inside, so that reading ends
    // on this element's own end tag whatever its children are named.
    int depth = 0;
    // Selections of thousands of beams: a scan of the list per beam read
    // made opening such a project quadratic.
    QSet<const CFixtureBeam *> present;
    present.reserve(m_items.size());
    for (const SBeamSelectionItem *item : qAsConst(m_items))
        present.insert(item->beam);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid)
            break;
        if (token == QXmlStreamReader::EndElement) {
            // At depth 0 this is the end tag of BEAMS itself, since BEAM elements are consumed
            // whole below.
            if (depth == 0)
                break;
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() != QLatin1String("BEAM")) {
            ++depth;
            continue;
        }

        // Taken before the reader moves on: a copy of the attributes still
        // held makes it copy its own list and text at the next token.
        QString fixtureUuid;
        int beamIndex = 0;
        int selectionNumber = 0;
        {
            const QXmlStreamAttributes attributes = reader.attributes();
            fixtureUuid = attributes.value(QLatin1String("FIXTURE")).toString();
            beamIndex = fpxIntAttribute(attributes, QLatin1String("BEAMID"));
            selectionNumber = fpxIntAttribute(attributes, QLatin1String("IDSELECTION"));
        }
        // Moves to the matching end tag of BEAM, so its children are not examined and depth needs
        // no change.
        reader.skipCurrentElement();

        auto *fixture = dynamic_cast<CFixture *>(QVexUuidManager::findByUuid(fixtureUuid));
        // An entry whose uuid leads to no fixture, or to one without beams, is dropped and reading
        // goes on.
        if (!fixture || fixture->beamCount() == 0)
            continue;
        // Out of range on either side gives the first beam.
        if (beamIndex < 0)
            beamIndex = 0;
        CFixtureBeam *beam = fixture->beamAt(beamIndex);
        // The first entry for a beam wins; later ones are ignored along with their numbers.
        if (present.contains(beam))
            continue;
        present.insert(beam);
        // Only the low 16 bits are kept: 65537 becomes 1, while 65536 becomes 0 and so takes the
        // next automatic number.
        quint16 number = quint16(selectionNumber & 0xFFFF);
        if (number == 0)
            number = nextNumber();
        // addBeam() would scan the list again for duplicates. The set has already settled that, so
        // m_highest is updated here by hand.
        appendItem(beam, number);
        m_highest = qMax(m_highest, number);
    }
}

void CFixtureBeamSelections::writeBeams(QXmlStreamWriter &writer) const
{
    // An item without a beam or fixture still writes its element, so the number of BEAM elements
    // matches NB.
    for (const SBeamSelectionItem *item : m_items) {
        writer.writeStartElement(QStringLiteral("BEAM"));
        const CFixture *fixture = item->beam ? item->beam->fixture() : nullptr;
        writer.writeAttribute(QStringLiteral("FIXTURE"), fixture ? fixture->uuid() : QString());
        writeIntAttribute(writer, QStringLiteral("BEAMID"), item->beam ? item->beam->index() : 0);
        writeIntAttribute(writer, QStringLiteral("IDSELECTION"), item->number);
        writer.writeEndElement();
    }
}

bool CFixtureBeamSelections::readXml(QXmlStreamReader &reader)
{
    // An XML error stays recorded in the reader, so the caller has to ask the reader for it.
    readBeams(reader);
    return true;
}

bool CFixtureBeamSelections::writeXml(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("BEAMS"));
    // NB is not used by readBeams(), which counts on the end tag instead.
    writeIntAttribute(writer, QStringLiteral("NB"), m_items.size());
    writeBeams(writer);
    writer.writeEndElement();
    return true;
}

CFixtureBeamSelectionsShow::CFixtureBeamSelectionsShow(const QString &name)
    : m_name(name)
{
}

CFixtureBeamSelectionsShow::~CFixtureBeamSelectionsShow()
{
    qDebug() << "CFixtureBeamSelectionsShow";
}

bool CFixtureBeamSelectionsShow::readXml(QXmlStreamReader &reader)
{
    // Identity and name must be taken before readBeams() moves the reader off the start tag. The
    // block also releases the attribute copy before the next token is read.
    if (reader.isStartElement()) {
        const QXmlStreamAttributes attributes = reader.attributes();
        setUuid(attributes.value(QLatin1String("VEXUID")).toString());
        m_name = attributes.value(QLatin1String("NAME")).toString();
    }
    readBeams(reader);
    return true;
}

// Same element name as the plain form, plus the uuid and name that readXml() restores.
bool CFixtureBeamSelectionsShow::writeXml(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("BEAMS"));
    writer.writeAttribute(QStringLiteral("VEXUID"), uuid());
    writer.writeAttribute(QStringLiteral("NAME"), m_name);
    writeIntAttribute(writer, QStringLiteral("NB"), m_items.size());
    writeBeams(writer);
    writer.writeEndElement();
    return true;
}
