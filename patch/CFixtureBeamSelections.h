#pragma once

#include "QVexUuidManager.h"

#include <QList>
#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;
class CFixtureBeam;

// One selected beam and its selection number (from 1). Beams that share a
// number act as one element of an effect.
struct SBeamSelectionItem
{
    CFixtureBeam *beam = nullptr;
    quint16 number = 0;
};

// An ordered list of fixture beams with their selection numbers. Racks and
// scenes keep one by value; copies copy the items.
class CFixtureBeamSelections
{
public:
    CFixtureBeamSelections();
    // Numbered 1, 2, 3, ... in list order.
    explicit CFixtureBeamSelections(const QList<CFixtureBeam *> &beams);
    CFixtureBeamSelections(const CFixtureBeamSelections &other);
    CFixtureBeamSelections &operator=(const CFixtureBeamSelections &other);
    virtual ~CFixtureBeamSelections();

    // Called on a BEAMS start element; leaves the reader on its end element.
    virtual bool readXml(QXmlStreamReader &reader);
    virtual bool writeXml(QXmlStreamWriter &writer);

    int count() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    // A valid index is required.
    SBeamSelectionItem *itemAt(int i) const { return m_items.at(i); }
    bool contains(const CFixtureBeam *beam) const { return indexOf(beam) >= 0; }
    int indexOf(const CFixtureBeam *beam) const;
    QList<CFixtureBeam *> toList() const;
    quint16 highest() const { return m_highest; }

    // The highest number handed out is not compared.
    bool operator==(const CFixtureBeamSelections &other) const;
    bool operator!=(const CFixtureBeamSelections &other) const { return !(*this == other); }

    // Nothing when the beam is already selected; number 0 takes the next one.
    void addBeam(CFixtureBeam *beam, quint16 number = 0);
    // Copies the other's items as they are, duplicates included.
    void appendSelections(const CFixtureBeamSelections &other);
    void removeBeam(const CFixtureBeam *beam);
    bool removeIfPresent(const CFixtureBeam *beam);
    // Out-of-range indexes are ignored.
    void removeAt(int i);
    void clear();
    void renumber();
    // Orders the items by number, then by fixture address and beam index,
    // and closes the gaps between numbers. Answers the item count.
    int sortAndCompact();

protected:
    // The next automatic number. It stays at the top of the 16-bit range
    // rather than wrapping to 0, which no effect can index.
    quint16 nextNumber() const;
    void appendItem(CFixtureBeam *beam, quint16 number);
    // Reads the BEAM children of the BEAMS element the reader stands on.
    void readBeams(QXmlStreamReader &reader);
    void writeBeams(QXmlStreamWriter &writer) const;

    QList<SBeamSelectionItem *> m_items;
    quint16 m_highest = 0;
};

// A selection the user named and kept. The show's list owns it, the fixture
// group that lists it points to it, and each of its beams points back to it.
class CFixtureBeamSelectionsShow : public CFixtureBeamSelections, public QVexUuidManager
{
public:
    explicit CFixtureBeamSelectionsShow(const QString &name = QString());
    CFixtureBeamSelectionsShow(const CFixtureBeamSelectionsShow &) = delete;
    CFixtureBeamSelectionsShow &operator=(const CFixtureBeamSelectionsShow &) = delete;
    ~CFixtureBeamSelectionsShow() override;

    // Takes the items of a plain selection; the identity and name stay.
    using CFixtureBeamSelections::operator=;

    bool readXml(QXmlStreamReader &reader) override;
    bool writeXml(QXmlStreamWriter &writer) override;

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

private:
    QString m_name;
};
