/*
 * Exercises an ordered list of beams, each paired with a number, and a variant of it that also
 * carries a name and a uuid. Tests build lists from short texts such as "A0:3" (fixture letter,
 * beam index, number), change them, and compare the text that describe() returns, so item order
 * and numbers are checked together. Slots ending in _data() supply rows, and the slot of the same
 * name without that suffix runs once per row. The tests share one rig of fixtures, while the lists
 * are local to each test.
 */
#include "SelectionTestRig.h"

#include "CFixtureBeamSelections.h"
#include "ZenTestMain.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>

class TestCFixtureBeamSelections : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test and cleanupTestCase() once after the last. A
    // test that altered a fixture would therefore affect the ones after it.
    void initTestCase() { m_rig = std::make_unique<SelectionTestRig>(); }
    void cleanupTestCase() { m_rig.reset(); }

    void rigHasTwoBeamFixtures()
    {
        // Later rows depend on these facts: beams 0 and 1 exist on A, E offers none, and D lies in
        // universe 2, so it sorts behind universe 1.
        QCOMPARE(m_rig->fixture('A')->beamCount(), 2);
        QCOMPARE(m_rig->fixture('E')->beamCount(), 0);
        QCOMPARE(m_rig->fixture('D')->addr()->universe, quint16(2));
    }

    void constructionAndCopies()
    {
        // Deliberately not in address order: the numbers 1, 2, 3 must follow the position in the
        // given list, so B1 gets 1 although A0 has the lower address.
        const QList<CFixtureBeam *> beams = {m_rig->beam("B1"), m_rig->beam("A0"), m_rig->beam("C1")};
        CFixtureBeamSelections listed(beams);
        QCOMPARE(m_rig->describe(listed), QStringLiteral("B1:1 A0:2 C1:3"));
        QCOMPARE(listed.highest(), quint16(3));
        QCOMPARE(listed.toList(), beams);
        QCOMPARE(listed.indexOf(m_rig->beam("A0")), 1);
        // A1 belongs to the same fixture as A0, which is listed, so the lookup has to match the
        // beam and not just its fixture.
        QCOMPARE(listed.indexOf(m_rig->beam("A1")), -1);
        QVERIFY(listed.contains(m_rig->beam("C1")));
        QVERIFY(!listed.contains(m_rig->beam("C0")));

        CFixtureBeamSelections empty;
        QVERIFY(empty.isEmpty());
        QCOMPARE(empty.highest(), quint16(0));
        QVERIFY(empty != listed);

        // Copies own their items: changing the copy leaves the source alone.
        CFixtureBeamSelections copy(listed);
        QVERIFY(copy == listed);
        QVERIFY(copy.itemAt(0) != listed.itemAt(0));
        copy.itemAt(0)->number = 9;
        QCOMPARE(listed.itemAt(0)->number, quint16(1));
        QVERIFY(copy != listed);

        // Starts with another item and a highest number of 7, so the assignment must drop D0 and
        // also bring the highest number down to 3.
        CFixtureBeamSelections assigned = m_rig->build(QStringLiteral("D0:7"));
        assigned = listed;
        QVERIFY(assigned == listed);
        QCOMPARE(assigned.highest(), quint16(3));
        const CFixtureBeamSelections &alias = assigned;
        // Self-assignment through a reference. An operator that cleared its items before copying
        // would leave the list empty here.
        assigned = alias;
        QCOMPARE(m_rig->describe(assigned), QStringLiteral("B1:1 A0:2 C1:3"));

        // Equality looks at items only, not at the highest number handed out.
        CFixtureBeamSelections sameItems = m_rig->build(QStringLiteral("B1:1 A0:2 C1:3 D1:40"));
        // D1 raised the highest number to 40 and removing it does not lower that, so the two lists
        // now hold equal items but differ in highest (40 against 3).
        sameItems.removeBeam(m_rig->beam("D1"));
        QCOMPARE(sameItems.highest(), quint16(40));
        QVERIFY(sameItems == listed);
        // Same beams in another order differ.
        QVERIFY(m_rig->build(QStringLiteral("A0:2 B1:1 C1:3")) != listed);
    }

    // Each row applies "beam:number" additions in turn ("~" renumbers).
    void addBeam_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("items");
        QTest::addColumn<int>("highest");

        // A number of 0 asks for an automatic one, which is the highest number so far plus 1.
        QTest::newRow("first automatic number is 1") << "A0:0" << "A0:1" << 1;
        QTest::newRow("present beam is never added again") << "A0:0 A0:5 A0:0" << "A0:1" << 1;
        QTest::newRow("explicit number raises the next automatic one") << "A0:5 B0:0" << "A0:5 B0:6" << 6;
        // C0 gets 5 + 1 = 6 and not 3, because the automatic number continues from the highest one
        // and not from the item added last.
        QTest::newRow("lower explicit number keeps highest") << "A0:5 B0:2 C0:0" << "A0:5 B0:2 C0:6" << 6;
        QTest::newRow("shared numbers allowed") << "A0:3 A1:3" << "A0:3 A1:3" << 3;
        // renumber() goes by list position and ignores the old values: 9, 2, 20 become 1, 2, 3.
        // The highest number drops from 20 to 3, so D0 gets 4.
        QTest::newRow("after renumbering three, next is 4")
            << "A0:9 B0:2 C0:20 ~ D0:0" << "A0:1 B0:2 C0:3 D0:4" << 4;
        // The automatic number never wraps round to 0, which no effect
        // position can take.
        QTest::newRow("top of range stays at top") << "A0:65535 A1:0 B0:0" << "A0:65535 A1:65535 B0:65535" << 65535;
    }

    void addBeam()
    {
        QFETCH(QString, steps);
        QFETCH(QString, items);
        QFETCH(int, highest);

        CFixtureBeamSelections selection;
        const QStringList tokens = steps.split(QLatin1Char(' '));
        for (const QString &token : tokens) {
            if (token == QLatin1String("~")) {
                selection.renumber();
                continue;
            }
            const QStringList parts = token.split(QLatin1Char(':'));
            // The cast keeps only the low 16 bits, so numbers in the rows have to stay within
            // 65535 to arrive unchanged.
            selection.addBeam(m_rig->beam(parts.at(0)), quint16(parts.at(1).toUInt()));
        }
        QCOMPARE(m_rig->describe(selection), items);
        QCOMPARE(int(selection.highest()), highest);
    }

    void removals()
    {
        CFixtureBeamSelections s = m_rig->build(QStringLiteral("A0:1 B0:2 C0:3 D0:4"));
        s.removeBeam(m_rig->beam("B0"));
        QCOMPARE(m_rig->describe(s), QStringLiteral("A0:1 C0:3 D0:4"));
        // Removing a beam that is no longer listed does nothing, so the count stays at 3.
        s.removeBeam(m_rig->beam("B0"));
        QCOMPARE(s.count(), 3);

        QVERIFY(s.removeIfPresent(m_rig->beam("D0")));
        QVERIFY(!s.removeIfPresent(m_rig->beam("D0")));
        QCOMPARE(m_rig->describe(s), QStringLiteral("A0:1 C0:3"));

        // With two items the valid positions are 0 and 1. Both calls lie just outside and must be
        // ignored.
        s.removeAt(-1);
        s.removeAt(2);
        QCOMPARE(s.count(), 2);
        s.removeAt(0);
        QCOMPARE(m_rig->describe(s), QStringLiteral("C0:3"));
        // Removing leaves the highest number alone; clearing resets it.
        QCOMPARE(s.highest(), quint16(4));
        s.clear();
        QVERIFY(s.isEmpty());
        QCOMPARE(s.highest(), quint16(0));
        // Without a number the beam gets an automatic one. It is 1 here and would have been 5 had
        // clear() kept the highest number of 4.
        s.addBeam(m_rig->beam("A1"));
        QCOMPARE(m_rig->describe(s), QStringLiteral("A1:1"));
    }

    void appendSelections()
    {
        CFixtureBeamSelections s = m_rig->build(QStringLiteral("A0:1 B0:9"));
        // Leaves only A0:1 while the highest number stays 9. Appending items with numbers up to 4
        // must then not lower it, whereas the list "D0:1" below rises from 1 to 4.
        s.removeBeam(m_rig->beam("B0"));
        const CFixtureBeamSelections other = m_rig->build(QStringLiteral("A0:4 C1:2"));
        s.appendSelections(other);
        // Copied as they are, duplicates included.
        QCOMPARE(m_rig->describe(s), QStringLiteral("A0:1 A0:4 C1:2"));
        QCOMPARE(s.highest(), quint16(9));

        CFixtureBeamSelections low = m_rig->build(QStringLiteral("D0:1"));
        low.appendSelections(other);
        QCOMPARE(low.highest(), quint16(4));

        // Source and target are the same list. A loop that ran to the live end would never finish,
        // so exactly the three items present at the start must be copied.
        low.appendSelections(low);
        QCOMPARE(m_rig->describe(low), QStringLiteral("D0:1 A0:4 C1:2 D0:1 A0:4 C1:2"));
    }

    // Letters are fixtures at rising addresses (D in universe 2 at channel 1,
    // F at A's address); expected orders worked out by hand.
    void sortAndCompact_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("highest");

        // Items are ordered by number first, then each distinct number is replaced by its rank: 1,
        // 3, 7 become 1, 2, 3. A0 and B0 share 3 and so still share a number afterwards, 2.
        QTest::newRow("runs stay together, gaps close")
            << "A0:3 B0:3 C0:7 D0:1" << "D0:1 A0:2 B0:2 C0:3" << 3;
        QTest::newRow("universe before channel") << "D0:1 C0:1 A1:1 A0:1" << "A0:1 A1:1 C0:1 D0:1" << 1;
        // F0 and A1 have the same address, so beam index 0 goes before 1. B0 follows because its
        // address is higher. All three share the number 2, which closes up to 1.
        QTest::newRow("same address falls back to beam index") << "B0:2 A1:2 F0:2" << "F0:1 A1:1 B0:1" << 1;
        QTest::newRow("mixed runs") << "C0:9 A0:4 B0:4 A1:9 D0:20" << "A0:1 B0:1 A1:2 C0:2 D0:3" << 3;
        QTest::newRow("single high number") << "B1:500" << "B1:1" << 1;
        QTest::newRow("empty") << "" << "" << 0;
    }

    void sortAndCompact()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, highest);

        CFixtureBeamSelections s = m_rig->build(before);
        // The return value is the number of items, not of distinct numbers: the first row gives 4
        // although its highest number ends at 3. Sorting leaves the count unchanged, so the order
        // in which the two arguments are evaluated does not matter.
        QCOMPARE(s.sortAndCompact(), s.count());
        QCOMPARE(m_rig->describe(s), after);
        QCOMPARE(int(s.highest()), highest);
    }

    void readXml_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("items");
        QTest::addColumn<int>("highest");
        QTest::addColumn<bool>("complete");

        QTest::newRow("zero and missing numbers take the next")
            << "sel_auto_numbers.xml" << "A0:1 A1:2 B0:5 B1:6 C0:3 C1:7" << 7 << true;
        QTest::newRow("only the low 16 bits count (65536 is 0)")
            << "sel_wide_numbers.xml" << "A0:1 A1:3 B0:4 B1:2" << 4 << true;
        QTest::newRow("automatic number stops at the top")
            << "sel_top_number.xml" << "A0:65535 A1:65535 B0:65535" << 65535 << true;
        // Unknown fixture, duplicate beam (first kept), beam index out of
        // range on either side (beam 0), fixture without beams, an object
        // that is no fixture, no FIXTURE at all, unparsable numbers.
        QTest::newRow("items dropped or mended")
            << "sel_skipped.xml" << "A1:4 B0:2 C0:3 D0:5" << 5 << true;
        // BEAM at any depth; an inner BEAMS does not end the outer one.
        QTest::newRow("nested elements") << "sel_nested.xml" << "B1:2 A0:1 D1:3" << 3 << true;
        QTest::newRow("broken document keeps what was read") << "sel_broken.xml" << "A1:7 C0:8" << 8 << false;
    }

    void readXml()
    {
        QFETCH(QString, file);
        QFETCH(QString, items);
        QFETCH(int, highest);
        QFETCH(bool, complete);

        QFile f(SelectionTestRig::dataPath(QStringLiteral("selections/") + file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader reader(&f);
        // The first call enters the root element, the second its first child. readXml() expects
        // the reader to stand on the BEAMS start tag already.
        QVERIFY(reader.readNextStartElement());
        QVERIFY(reader.readNextStartElement());
        QCOMPARE(reader.name(), QLatin1String("BEAMS"));

        CFixtureBeamSelections s;
        // True is expected for the broken document as well. A caller learns of the damage only
        // from the reader's error state, checked below.
        QVERIFY(s.readXml(reader));
        QCOMPARE(m_rig->describe(s), items);
        QCOMPARE(int(s.highest()), highest);
        QCOMPARE(reader.hasError(), !complete);
        if (complete) {
            // The reader stands on the element's own end; what follows is
            // left for the caller.
            QVERIFY(reader.isEndElement());
            QCOMPARE(reader.name(), QLatin1String("BEAMS"));
            QVERIFY(reader.readNextStartElement());
            QCOMPARE(reader.name(), QLatin1String("SENTINEL"));
        }
    }

    void writeXml_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("expected");

        const QString a = SelectionTestRig::uuidOf('A');
        const QString d = SelectionTestRig::uuidOf('D');
        // Beams are written in list order, not sorted by number or address. The text is compared
        // exactly, so attribute order counts too.
        const QString beams = QStringLiteral("<BEAM FIXTURE=\"%1\" BEAMID=\"1\" IDSELECTION=\"12\"/>"
                                             "<BEAM FIXTURE=\"%2\" BEAMID=\"0\" IDSELECTION=\"65535\"/>"
                                             "<BEAM FIXTURE=\"%1\" BEAMID=\"0\" IDSELECTION=\"3\"/>")
                                  .arg(a, d);
        // NB is the number of items, 3 here, and not the highest number, which is 65535.
        QTest::newRow("plain") << false << QStringLiteral("<BEAMS NB=\"3\">") + beams + QStringLiteral("</BEAMS>");
        QTest::newRow("named") << true
                               << QStringLiteral("<BEAMS VEXUID=\"0a1b2c3d-0000-4000-8000-00000000beef\" "
                                                 "NAME=\"Odd &amp; &quot;even&quot; &lt;1&gt;\" NB=\"3\">")
                + beams + QStringLiteral("</BEAMS>");
    }

    void writeXml()
    {
        QFETCH(bool, named);
        QFETCH(QString, expected);

        CFixtureBeamSelections plain = m_rig->build(QStringLiteral("A1:12 D0:65535 A0:3"));
        CFixtureBeamSelectionsShow show(QStringLiteral("Odd & \"even\" <1>"));
        show.setUuid(QStringLiteral("0a1b2c3d-0000-4000-8000-00000000beef"));
        // Assigning a plain list replaces the items only. The name and uuid set above have to
        // survive, as the named row's expected text also shows.
        show = plain;
        QCOMPARE(show.name(), QStringLiteral("Odd & \"even\" <1>"));

        QByteArray bytes;
        QXmlStreamWriter writer(&bytes);
        QVERIFY(named ? show.writeXml(writer) : plain.writeXml(writer));
        QCOMPARE(QString::fromUtf8(bytes), expected);
    }

    void namedRoundTrip()
    {
        // Declared ahead of the inner scope so that it is there for the whole life of the
        // original, its destruction included. One line naming the class is expected by then.
        DebugLines lines;
        QByteArray bytes;
        QString uuid;
        {
            // The scope destroys this object before the text is read back, so its uuid is no
            // longer registered when the copy takes it over. The dash in the name also checks that
            // non-ASCII text survives.
            CFixtureBeamSelectionsShow original(QStringLiteral("Wash – left"));
            uuid = original.uuid();
            original = m_rig->build(QStringLiteral("C1:2 A0:2 B1:1 D0:5"));
            QXmlStreamWriter writer(&bytes);
            original.writeXml(writer);
        }
        QCOMPARE(lines.count(QStringLiteral("CFixtureBeamSelectionsShow")), 1);
        QCOMPARE(QVexUuidManager::findByUuid(uuid), static_cast<QVexUuidManager *>(nullptr));

        QXmlStreamReader reader(bytes);
        QVERIFY(reader.readNextStartElement());
        CFixtureBeamSelectionsShow copy;
        QVERIFY(copy.readXml(reader));
        QCOMPARE(copy.uuid(), uuid);
        // The lookup must now lead to the copy. The cast gives both sides of QCOMPARE the same
        // pointer type.
        QCOMPARE(QVexUuidManager::findByUuid(uuid), static_cast<QVexUuidManager *>(&copy));
        QCOMPARE(copy.name(), QStringLiteral("Wash – left"));
        QCOMPARE(m_rig->describe(copy), QStringLiteral("C1:2 A0:2 B1:1 D0:5"));
        // The written element has no attribute for the highest number, so it is rebuilt from the
        // items: the largest of 2, 2, 1 and 5.
        QCOMPARE(copy.highest(), quint16(5));
        QVERIFY(reader.isEndElement());
        QVERIFY(!reader.hasError());
    }

    void namedReadWithoutUuidKeepsItsOwn()
    {
        // NB is left out here and the beam is still expected, so reading does not depend on that
        // count.
        const QString xml = QStringLiteral("<BEAMS VEXUID=\"\" NAME=\"Spare\"><BEAM FIXTURE=\"%1\" BEAMID=\"1\" "
                                           "IDSELECTION=\"2\"/></BEAMS>")
                                .arg(SelectionTestRig::uuidOf('B'));
        QXmlStreamReader reader(xml);
        QVERIFY(reader.readNextStartElement());
        CFixtureBeamSelectionsShow s(QStringLiteral("Before"));
        // Taken before reading, so the checks can show that the name is replaced while the uuid
        // and its registration stay.
        const QString own = s.uuid();
        QVERIFY(s.readXml(reader));
        QCOMPARE(s.uuid(), own);
        QCOMPARE(QVexUuidManager::findByUuid(own), static_cast<QVexUuidManager *>(&s));
        QCOMPARE(s.name(), QStringLiteral("Spare"));
        QCOMPARE(m_rig->describe(s), QStringLiteral("B1:2"));
    }

private:
    // Null before initTestCase() and after cleanupTestCase(); the tests use it without checking.
    std::unique_ptr<SelectionTestRig> m_rig;
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output must be included below, after the
// class definition it refers to.
ZEN_TEST_MAIN(TestCFixtureBeamSelections)
#include "tst_CFixtureBeamSelections.moc"
