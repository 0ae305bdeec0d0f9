/*
 * Tests the show: the order of its fixtures, address checks and moves, beam selections, shared
 * profiles, the saved patch and the rendering of beams. init() gives each test a new show in
 * m_show, the test library and an answer that cancels the question about a missing profile; most
 * tests then patch through addFixture(). Tests that load a saved patch into a local show destroy
 * m_show first. The last test applies random changes over many frames and compares each beam with
 * a twin that is refreshed on its own.
 */
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "CShow.h"
#include "ProfileLibrary.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexGlobals.h"
#include "ZenTestMain.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

QString dataPath(const QString &name)
{
    // ZEN_TEST_DATA is a string literal that the compiler joins with the "/". The absolute path
    // makes the result independent of later changes of the working directory.
    return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/") + name).absoluteFilePath();
}

QString library()
{
    return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/../../profiles/data/Tessary")).absoluteFilePath();
}

// A file that cannot be opened gives an empty array, so the failure shows up in the checks on the
// loaded content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// savePatch() writes elements without a common root, so a SHOW element is put around them. The
// result can go straight into loadInto().
QByteArray savedPatch(const CShow &show)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement(QStringLiteral("SHOW"));
    show.savePatch(writer);
    writer.writeEndElement();
    return xml;
}

// The reader is handed over before its first element, and LoadFile() steps onto the root by
// itself. LoadPatch(), in olderLibraryForm(), is called with the reader already on SHOW.
void loadInto(CShow &show, const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    show.LoadFile(reader);
}

// Each entry reads universe.address#index, so "2.2#4" is the fixture with index 4 on address 2 of
// universe 2.
QStringList addressesInOrder(const CShow &show)
{
    QStringList list;
    for (const CFixture *fixture : show.GetFixtures())
        list << QStringLiteral("%1.%2#%3").arg(fixture->addr()->universe).arg(fixture->addr()->address).arg(fixture->index());
    return list;
}

// The time that testClock() reports. It stands still until refreshMatchesTheWalk() adds to it, so
// two beams refreshed one after the other see the same moment.
qint64 g_nowMs = 1000;

qint64 testClock()
{
    return g_nowMs;
}

} // namespace

class tst_CShow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void newShow();
    void fixtureOrder();
    void fixturesAtOneAddressKeepTheirOrder();
    void isAddressFree_data();
    void isAddressFree();
    void changeAddress_data();
    void changeAddress();
    void changeAddressUpToChannel512_data();
    void changeAddressUpToChannel512();
    void changeAddressesCountsWhatMoved();
    void deleteFixtureAt();
    void deleteAndReAddRestoresSelections();
    void currentSelection();

    void patchRoundTrip();
    void profilesSharedAcrossFixturesElements();
    void olderLibraryForm();
    void customProfiles();
    void groupWithoutSelectionStopsAtItsEnd();
    void getProfile();
    void generatedProfiles();
    void renderFixtureBeams();
    void refreshMatchesTheWalk_data();
    void refreshMatchesTheWalk();

private:
    // Gives null when the profile cannot be had. The show owns the returned fixture until the
    // fixture is taken out of the patch.
    CDmxFixture *addFixture(const QString &libraryPath, int address, int index = 0, int universe = 1);

    std::unique_ptr<CShow> m_show;
};

void tst_CShow::initTestCase()
{
    // Beam images are 36 pixels wide here, and renderFixtureBeams() reads the pixel at 18, 18 as
    // their middle.
    setBeamImageSize(36);
    QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
    // The rows of changeAddress() for universes 100 and 101 rest on this limit.
    CFixtureAddr::setUniverseMaximum(100);
    setProfileLibraryPathOverride(library());
    QtVexCore::instance()->connectQuestion();
}

void tst_CShow::cleanupTestCase()
{
    // The override and the answer outlive a single show, so both are put back at the end.
    setProfileLibraryPathOverride(QString());
    QtVexCore::instance()->setMissingProfileAnswer({});
}

void tst_CShow::init()
{
    m_show = std::make_unique<CShow>();
    // Set again for each test because generatedProfiles() points the library to directories of its
    // own.
    setProfileLibraryPathOverride(library());
    // An empty string means that the question was cancelled. It is set again for each test because
    // olderLibraryForm() installs other answers, one of which refers to a local list that ends
    // with that test.
    QtVexCore::instance()->setMissingProfileAnswer([](const QString &) { return QString(); });
}

void tst_CShow::cleanup()
{
    // Destroys the show before the next init() makes one. For a test that has already reset m_show
    // this does nothing.
    m_show.reset();
}

CDmxFixture *tst_CShow::addFixture(const QString &libraryPath, int address, int index, int universe)
{
    // Mode 0 is the first mode of the profile. Fixtures made from the same path share one profile
    // object, as GetProfile() returns the one it already has.
    CFPXFixture *profile = m_show->GetProfile(libraryPath, 0);
    if (!profile)
        return nullptr;
    auto *fixture = new CDmxFixture(profile);
    // Index and address are set before AddFixture(), because they decide the place of the fixture
    // in the show's order.
    fixture->setIndex(index);
    fixture->setAddress(CDmxAddr(quint16(address), quint8(universe)));
    m_show->AddFixture(fixture);
    return fixture;
}

void tst_CShow::newShow()
{
    QCOMPARE(CShow::instance(), m_show.get());
    QCOMPARE(m_show->GetUniverseCount(), 1);
    QCOMPARE(m_show->GetFixtureCount(), 0);
    m_show->AddUniverse();
    m_show->AddUniverse();
    // The show starts with one universe; two more and one less leave two.
    m_show->DeleteUniverse();
    QCOMPARE(m_show->GetUniverseCount(), 2);
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    QVERIFY(!m_show->Save(writer));
    QVERIFY(xml.isEmpty());
}

void tst_CShow::fixtureOrder()
{
    addFixture(QStringLiteral("_user/Dimmer.fpx2"), 10, 1);
    addFixture(QStringLiteral("_user/Dimmer.fpx2"), 1, 2);
    addFixture(QStringLiteral("_user/Dimmer.fpx2"), 5, 9);
    addFixture(QStringLiteral("_user/Dimmer.fpx2"), 5, 3);
    addFixture(QStringLiteral("_user/Dimmer.fpx2"), 2, 4, 2);
    // The order is universe, then address, then index. On address 5 index 3 comes before index 9,
    // and universe 2 comes last in spite of its low address.
    QCOMPARE(addressesInOrder(*m_show), QStringList({"1.1#2", "1.5#3", "1.5#9", "1.10#1", "2.2#4"}));
    // Records exist for every fixture.
    for (CFixture *fixture : m_show->GetFixtures())
        QVERIFY(m_show->fixtureData().value(fixture));
    // The argument is a position in the sorted list, not the index of the fixture: position 1
    // holds the fixture with index 3. Positions outside the list, here 5 and -1, give null.
    QCOMPARE(m_show->GetFixtureByIndex(1)->index(), 3);
    QCOMPARE(m_show->GetFixtureByIndex(5), static_cast<CFixture *>(nullptr));
    QCOMPARE(m_show->GetFixtureByIndex(-1), static_cast<CFixture *>(nullptr));
}

// Fixtures equal in kind, address and index have no order of their own:
// they keep the order they came in, or a patch saved, opened and saved again
// would list them differently (a sort of more than a handful reorders ties).
void tst_CShow::fixturesAtOneAddressKeepTheirOrder()
{
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        names << QStringLiteral("F%1").arg(i);
        addFixture(QStringLiteral("_user/Dimmer.fpx2"), 7, 1)->setName(names.last());
    }
    // Added last but with the lowest address, so it has to go to the front without disturbing the
    // 40 equal ones behind it.
    addFixture(QStringLiteral("_user/Dimmer.fpx2"), 3, 1)->setName(QStringLiteral("first"));
    auto order = [](const CShow &show) {
        QStringList list;
        for (const CFixture *fixture : show.GetFixtures())
            list << fixture->name();
        return list;
    };
    QCOMPARE(order(*m_show), QStringList{QStringLiteral("first")} + names);

    const QByteArray first = savedPatch(*m_show);
    // The first show and its fixtures are gone before a second show reads the same UUIDs.
    m_show.reset();
    CShow loaded;
    loadInto(loaded, first);
    QCOMPARE(order(loaded), QStringList{QStringLiteral("first")} + names);
    // Comparing the bytes covers everything in the patch, not only the order of the names.
    QCOMPARE(savedPatch(loaded), first);
}

void tst_CShow::isAddressFree_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("universe");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("free");

    // The show holds a 5-channel fixture on 20..24 of universe 1.
    QTest::newRow("505 + 9 past the universe") << 505 << 1 << 10 << false;
    // 503 + 10 - 1 = 512, the last channel of a universe, so the block just fits. The row before
    // it would end on 514.
    QTest::newRow("503 ends on 512") << 503 << 1 << 10 << true;
    // 10 + 10 - 1 = 19 is the last channel before the block. Starting at 11, the next row reaches
    // channel 20 and collides.
    QTest::newRow("touching before") << 10 << 1 << 10 << true;
    QTest::newRow("overlapping the start") << 11 << 1 << 10 << false;
    QTest::newRow("overlapping the end") << 24 << 1 << 3 << false;
    QTest::newRow("right after") << 25 << 1 << 3 << true;
    // Channels 20 to 24 are taken in universe 1 only, so the same numbers are free in universe 2.
    QTest::newRow("other universe") << 20 << 2 << 5 << true;
    // Address 0 means unpatched and takes up no channels, so it counts as free.
    QTest::newRow("address 0") << 0 << 1 << 4 << true;
}

void tst_CShow::isAddressFree()
{
    QFETCH(int, address);
    QFETCH(int, universe);
    QFETCH(int, channels);
    QFETCH(bool, free);
    // The block is built from three fixtures: three channels on 20 to 22, then one each on 23 and
    // 24.
    QVERIFY(addFixture(QStringLiteral("_user/RgbPar.fpx2"), 20));
    QCOMPARE(m_show->GetFixtureByIndex(0)->channelCount(), 3); // the profile's first mode
    m_show->GetFixtureByIndex(0)->setAddress(CDmxAddr(20, 1));
    // Make the block five channels: a second fixture right after it.
    QVERIFY(addFixture(QStringLiteral("_user/Dimmer.fpx2"), 23));
    QVERIFY(addFixture(QStringLiteral("_user/Dimmer.fpx2"), 24));
    QCOMPARE(m_show->IsAddressFree(CDmxAddr(quint16(address), quint8(universe)), channels), free);
    // The show answers for DMX addresses; an address of another kind is reported as not free.
    CDaliAddr dali;
    QVERIFY(!m_show->IsAddressFree(dali, 1));
}

void tst_CShow::changeAddress_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("universe");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("landsAt");
    QTest::addColumn<int>("landsInUniverse");
    QTest::addColumn<bool>("moved");

    // A 10-channel block sits on 1..10 of universe 1; the fixture moved has 3
    // channels and starts unpatched, unless "from" says otherwise.
    QTest::newRow("free") << 0 << 100 << 1 << false << 100 << 1 << true;
    // Channels 5 to 7 lie inside the block. The scan goes up from 5, and 11 is the first start
    // with three free channels.
    QTest::newRow("collision lands at the next free block") << 0 << 5 << 1 << false << 11 << 1 << true;
    QTest::newRow("force overlaps") << 0 << 5 << 1 << true << 5 << 1 << true;
    // Without force, address 0 asks for a free place: 1 to 10 are taken, so the fixture lands on
    // 11. The next row uses force, and there 0 is taken literally.
    QTest::newRow("address 0 without force patches") << 0 << 0 << 1 << false << 11 << 1 << true;
    QTest::newRow("address 0 with force unpatches") << 20 << 0 << 1 << true << 0 << 1 << true;
    // The fixture sits on 30 to 32 itself. Starting at 31 or 32 would touch its own channels, so
    // it lands on 33.
    QTest::newRow("own block counts as taken") << 30 << 31 << 1 << false << 33 << 1 << true;
    QTest::newRow("address 600 ignored") << 30 << 600 << 1 << false << 30 << 1 << false;
    QTest::newRow("universe 101 ignored") << 30 << 40 << 101 << false << 30 << 1 << false;
    QTest::newRow("universe 100 taken") << 30 << 40 << 100 << false << 40 << 100 << true;
    // 510 + 3 - 1 = 512, so three channels still fit at the end of the universe.
    QTest::newRow("last block of the universe") << 30 << 510 << 1 << false << 510 << 1 << true;
    // Nothing fits from 511 on: the fixture stays where it was instead of
    // overlapping or leaving the universe.
    QTest::newRow("past the last block, no force") << 30 << 511 << 1 << false << 30 << 1 << false;
    QTest::newRow("past the last block, force") << 30 << 511 << 1 << true << 511 << 1 << true;
}

void tst_CShow::changeAddress()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, universe);
    QFETCH(bool, force);
    QFETCH(int, landsAt);
    QFETCH(int, landsInUniverse);
    QFETCH(bool, moved);
    // The loop below ignores what addFixture() returns, so a missing profile is caught here first.
    CFPXFixture *dimmer = m_show->GetProfile(QStringLiteral("_user/Dimmer.fpx2"), 0);
    QVERIFY(dimmer);
    // Ten fixtures of one channel each form the block, with indices 1 to 10 that differ from the
    // 99 of the moved one.
    for (int a = 1; a <= 10; ++a)
        addFixture(QStringLiteral("_user/Dimmer.fpx2"), a, a);
    CDmxFixture *fixture = addFixture(QStringLiteral("_user/RgbPar.fpx2"), from, 99);
    QVERIFY(fixture);
    QCOMPARE(fixture->channelCount(), 3);
    // The return value tells whether the fixture moved, not whether it got the address asked for,
    // so the address it landed on is read back below.
    QCOMPARE(m_show->ChangeAddress(fixture, CDmxAddr(quint16(to), quint8(universe)), force), moved);
    QCOMPARE(int(fixture->dmxAddr().address), landsAt);
    QCOMPARE(int(fixture->dmxAddr().universe), landsInUniverse);
    // The order follows the new address.
    const QList<CFixture *> order(m_show->GetFixtures().begin(), m_show->GetFixtures().end());
    QList<CFixture *> sorted = order;
    // The rule of the show, written out again: address first, index for equal addresses. The
    // indices in this test all differ, so there are no ties and the sorted result is unique.
    std::sort(sorted.begin(), sorted.end(), [](const CFixture *a, const CFixture *b) {
        return *a->addr() == *b->addr() ? a->index() < b->index() : *a->addr() < *b->addr();
    });
    QCOMPARE(order, sorted);
}

void tst_CShow::changeAddressUpToChannel512_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QList<int>>("taken"); // one-channel fixtures on these channels of universe 1
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("landsAt");
    QTest::addColumn<bool>("moved");

    const QString rgb = QStringLiteral("_user/RgbPar.fpx2"); // 3 channels
    const QString dimmer = QStringLiteral("_user/Dimmer.fpx2"); // 1 channel
    // Every block from 500 to 509 holds a taken channel: the scan goes on to
    // 510, whose block ends on 512.
    QTest::newRow("scan to the block ending on 512") << rgb << QList<int>{500, 503, 506, 509} << 500 << 510 << true;
    // Channels 510 and 511 are taken, so a single channel first fits on 512.
    QTest::newRow("scan to channel 512") << dimmer << QList<int>{510, 511} << 510 << 512 << true;
    QTest::newRow("channel 512 itself") << dimmer << QList<int>() << 512 << 512 << true;
    // Nothing is free from 512 on. The scan neither starts over at 1 nor goes on to the next
    // universe, so the fixture stays on 30.
    QTest::newRow("channel 512 taken") << dimmer << QList<int>{512} << 512 << 30 << false;
}

// The last channel of a universe is a channel like any other: a block may
// end on it and a one-channel fixture may sit on it.
void tst_CShow::changeAddressUpToChannel512()
{
    QFETCH(QString, profile);
    QFETCH(QList<int>, taken);
    QFETCH(int, to);
    QFETCH(int, landsAt);
    QFETCH(bool, moved);
    for (int channel : taken)
        QVERIFY(addFixture(QStringLiteral("_user/Dimmer.fpx2"), channel, channel));
    // The fixture starts on 30, away from the channels in use, so its own block has no influence
    // on the scan.
    CDmxFixture *fixture = addFixture(profile, 30, 99);
    QVERIFY(fixture);
    QCOMPARE(m_show->ChangeAddress(fixture, CDmxAddr(quint16(to), 1), false), moved);
    QCOMPARE(int(fixture->dmxAddr().address), landsAt);
    QCOMPARE(int(fixture->dmxAddr().universe), 1);
}

void tst_CShow::changeAddressesCountsWhatMoved()
{
    CDmxFixture *a = addFixture(QStringLiteral("_user/Dimmer.fpx2"), 1, 1);
    CDmxFixture *b = addFixture(QStringLiteral("_user/Dimmer.fpx2"), 2, 2);
    // Fixtures and addresses are paired by position. 600 is no valid address, so the first fixture
    // stays on 1, the second moves to 7 and the count is 1.
    QCOMPARE(m_show->ChangeAddresses({a, b}, {CDmxAddr(600, 1), CDmxAddr(7, 1)}, false), 1);
    QCOMPARE(int(a->dmxAddr().address), 1);
    QCOMPARE(int(b->dmxAddr().address), 7);
    QCOMPARE(m_show->ChangeDmxAddresses({a}, {CDmxAddr(9, 1)}, false), 1);
}

void tst_CShow::deleteFixtureAt()
{
    // Three channels from address 10 cover 10 to 12. A fixture is found by any channel of its
    // block, so 12 removes it and 13, one past the end, does not.
    CDmxFixture *rgb = addFixture(QStringLiteral("_user/RgbPar.fpx2"), 10);
    QVERIFY(!m_show->DeleteFixtureAt(CDmxAddr(13, 1)));
    QVERIFY(m_show->DeleteFixtureAt(CDmxAddr(12, 1)));
    QCOMPARE(m_show->GetFixtureCount(), 0);
    // The record in the show's table goes together with the fixture, while the fixture object
    // stays alive.
    QVERIFY(!m_show->fixtureData().contains(rgb));
    delete rgb; // removal never deletes
}

void tst_CShow::deleteAndReAddRestoresSelections()
{
    CDmxFixture *first = addFixture(QStringLiteral("_user/TwoBeam.fpx2"), 1, 1);
    CDmxFixture *second = addFixture(QStringLiteral("_user/TwoBeam.fpx2"), 40, 2);
    QVERIFY(first && second);
    auto *selection = new CFixtureBeamSelectionsShow(QStringLiteral("Wash"));
    // The three beams are numbered 1, 2 and 3 in this order, which the numbers after the undo
    // build on.
    selection->addBeam(first->beamAt(0));
    selection->addBeam(first->beamAt(1));
    selection->addBeam(second->beamAt(0));
    m_show->insertBeamSelection(selection);
    QCOMPARE(first->beamAt(1)->selectionsShow().size(), 1);
    // The same beams also go into the current selection, which is kept apart from the stored one
    // and has to lose them as well.
    m_show->AddToSelection(*selection);

    QVERIFY(m_show->DeleteFixtures({first}));
    QCOMPARE(selection->count(), 1);
    // The current selection holds no beam of a fixture that may be freed.
    QCOMPARE(m_show->currentBeamSelection().toList(), QList<CFixtureBeam *>{second->beamAt(0)});
    QCOMPARE(m_show->selectedFixtures(), QList<CFixture *>{second});
    QCOMPARE(m_show->selectedProfiles(), QList<CFPXFixture *>{second->profile()});
    QCOMPARE(first->beamAt(0)->selectionsShow().size(), 1); // kept for a later undo
    m_show->AddFixture(first);
    // The beam that stayed has number 3. The two that come back are appended after it with the
    // next numbers, 4 and 5, and do not get their old 1 and 2 again.
    QCOMPARE(selection->count(), 3);
    QCOMPARE(selection->itemAt(1)->beam, first->beamAt(0));
    QCOMPARE(int(selection->itemAt(1)->number), 4);
    QCOMPARE(int(selection->itemAt(2)->number), 5);

    // The stored selection goes out of the show before it is deleted, and this also clears the
    // pointers that the beams hold to it.
    m_show->removeBeamSelection(selection);
    QVERIFY(m_show->beamSelections().isEmpty());
    QVERIFY(first->beamAt(0)->selectionsShow().isEmpty());
    delete selection;
}

void tst_CShow::currentSelection()
{
    CDmxFixture *head = addFixture(QStringLiteral("_user/TwoBeam.fpx2"), 1);
    CDmxFixture *par = addFixture(QStringLiteral("_user/RgbPar.fpx2"), 50);
    m_show->SelectBeam(head->beamAt(1));
    // Selecting the same beam again adds nothing. With the two other beams from the list below,
    // the count is 3.
    m_show->SelectBeam(head->beamAt(1));
    CFixtureBeamSelections more(QList<CFixtureBeam *>{par->beamAt(0), head->beamAt(0)});
    m_show->AddToSelection(more);
    QCOMPARE(m_show->currentBeamSelection().count(), 3);
    QVERIFY(m_show->IsBeamSelected(head->beamAt(0)));
    // Two beams of head are selected, but its fixture and its profile are each listed once.
    QCOMPARE(m_show->selectedFixtures(), QList<CFixture *>({head, par}));
    QCOMPARE(m_show->selectedProfiles(), QList<CFPXFixture *>({head->profile(), par->profile()}));
    // The beams come in the order they were selected, so beam 1 stands before beam 0.
    QCOMPARE(m_show->selectedBeamsOfProfile(head->profile()), QList<CFixtureBeam *>({head->beamAt(1), head->beamAt(0)}));
    m_show->ClearSelection();
    QCOMPARE(m_show->currentBeamSelection().count(), 0);
    // The highest number goes back to 0 as well, so numbering starts afresh with the next
    // selection.
    QCOMPARE(m_show->currentBeamSelection().highest(), quint16(0));
    QVERIFY(m_show->selectedFixtures().isEmpty() && m_show->selectedProfiles().isEmpty());
}

// A patch round-trips unchanged, with one FIXTURES element per profile in
// use and each profile embedded in its current mode only.
void tst_CShow::patchRoundTrip()
{
    addFixture(QStringLiteral("_user/RgbPar.fpx2"), 1, 1)->setName(QStringLiteral("A"));
    // This fixture comes between two that share a profile. The patch is grouped by profile, so the
    // save still has two FIXTURES elements and not three.
    addFixture(QStringLiteral("_user/MovingHead.fpx2"), 20, 2);
    addFixture(QStringLiteral("_user/RgbPar.fpx2"), 10, 3);
    m_show->GetProfile(QStringLiteral("_user/TwoBeam.fpx2"), 0); // in use by no fixture
    const QByteArray first = savedPatch(*m_show);
    QCOMPARE(first.count("<FIXTURES>"), 2);
    QCOMPARE(first.count("<FPXLIBRARY"), 2);
    QCOMPARE(first.count("<FPXMODE "), 2);
    QVERIFY(first.contains("<PATCH NBFIXTURE=\"3\">"));
    // Without custom profiles the CUSTOM element is left out.
    QVERIFY(!first.contains("CUSTOM"));

    m_show.reset();
    CShow loaded;
    loadInto(loaded, first);
    QCOMPARE(loaded.GetFixtureCount(), 3);
    QCOMPARE(loaded.profiles().size(), 2);
    QCOMPARE(loaded.GetFixtureByIndex(0)->name(), QStringLiteral("A"));
    // After sorting, positions 0 and 1 are the fixtures on addresses 1 and 10. Both must point to
    // one profile object, not to two equal ones.
    QCOMPARE(loaded.GetFixtureByIndex(0)->profile(), loaded.GetFixtureByIndex(1)->profile());
    QCOMPARE(savedPatch(loaded), first);
}

void tst_CShow::profilesSharedAcrossFixturesElements()
{
    addFixture(QStringLiteral("_user/RgbPar.fpx2"), 1, 1);
    QByteArray xml = savedPatch(*m_show);
    // The same embedded profile twice, as two FIXTURES elements.
    const int start = xml.indexOf("<FIXTURES>");
    const int end = xml.indexOf("</FIXTURES>") + int(strlen("</FIXTURES>"));
    // The cut includes the end tag, so the copy is a complete element of its own.
    QByteArray block = xml.mid(start, end - start);
    QByteArray second = block;
    // The copy gets another index and, in the next step, another UUID. The embedded profile stays
    // the same, so it alone is the duplicate that the load has to recognise.
    second.replace("INDEX=\"1\"", "INDEX=\"2\"");
    second.replace(m_show->GetFixtureByIndex(0)->uuid().toLatin1(), "{7d1f0c2e-0000-4000-8000-0000000009ff}");
    xml.insert(end, second);
    m_show.reset();

    CShow loaded;
    loadInto(loaded, xml);
    QCOMPARE(loaded.GetFixtureCount(), 2);
    QCOMPARE(loaded.profiles().size(), 1);
    QCOMPARE(loaded.GetFixtureByIndex(0)->profile(), loaded.GetFixtureByIndex(1)->profile());
}

// The older form names the profile by its library path; a missing file
// whose question is cancelled drops the fixtures that follow it.
void tst_CShow::olderLibraryForm()
{
    QStringList asked;
    // The list keeps the name behind each question, which shows later that there was just one.
    QtVexCore::instance()->setMissingProfileAnswer([&asked](const QString &name) {
        asked << name;
        return QString();
    });
    // The wrapper gives LoadPatch() a parent element to read in, and SENTINEL after the patch
    // shows where the reading stopped.
    QByteArray xml = "<SHOW>" + readFile(dataPath(QStringLiteral("patch/old_library.xml"))) + "<SENTINEL/></SHOW>";
    QXmlStreamReader reader(xml);
    reader.readNextStartElement();
    QVERIFY(m_show->LoadPatch(reader));
    // One question was asked. The fixtures whose profile was found are loaded, and two remain.
    QCOMPARE(asked, QStringList({"_user/Gone.fpx2"}));
    QCOMPARE(m_show->GetFixtureCount(), 2);
    QCOMPARE(addressesInOrder(*m_show), QStringList({"1.1#1", "1.4#2"}));
    QCOMPARE(m_show->GetFixtureByIndex(1)->size(), 30);
    QVERIFY(m_show->GetFixtureByIndex(0)->profile()->path().endsWith(QLatin1String("_user/RgbPar.fpx2")));
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("SENTINEL"));

    // A replacement answer is used in its place.
    m_show = std::make_unique<CShow>();
    QtVexCore::instance()->setMissingProfileAnswer([](const QString &) {
        return library() + QStringLiteral("/_user/Dimmer.fpx2");
    });
    loadInto(*m_show, readFile(dataPath(QStringLiteral("patch/old_library.xml"))));
    // With a replacement profile the fixture that was dropped before is loaded too, which makes
    // three.
    QCOMPARE(m_show->GetFixtureCount(), 3);
}

void tst_CShow::customProfiles()
{
    // The second name differs from the first in case alone and is taken as the same profile; the
    // unknown and the empty name are skipped. One profile is left of four entries. The 9 in the
    // element does not matter for reading.
    const QByteArray xml = "<SHOW><PATCH NBFIXTURE=\"0\"/><CUSTOM NBFIXTURE=\"9\">"
                           "<FIXTURE NAME=\"_user/RgbPar.fpx2\"/><FIXTURE NAME=\"_USER/RGBPAR.FPX2\"/>"
                           "<FIXTURE NAME=\"_user/Nothing.fpx2\"/><FIXTURE NAME=\"\"/></CUSTOM></SHOW>";
    loadInto(*m_show, xml);
    QCOMPARE(m_show->customProfiles().size(), 1);
    QCOMPARE(m_show->profiles().size(), 1);
    const QByteArray saved = savedPatch(*m_show);
    QVERIFY(saved.contains("<CUSTOM NBFIXTURE=\"0\"><FIXTURE NAME=\""));
}

void tst_CShow::groupWithoutSelectionStopsAtItsEnd()
{
    loadInto(*m_show, readFile(dataPath(QStringLiteral("patch/group_without_selection.xml"))));
    // The broken group does not swallow the next one.
    QCOMPARE(m_show->beamSelections().size(), 1);
    QCOMPARE(m_show->beamSelections().first()->name(), QStringLiteral("Wash"));
}

void tst_CShow::getProfile()
{
    CFPXFixture *rgb = m_show->GetProfile(QStringLiteral("_user/RgbPar.fpx2"), 0);
    QVERIFY(rgb);
    QCOMPARE(m_show->GetProfile(QStringLiteral("_user/RgbPar.fpx2"), 0), rgb);
    // Path and mode together identify a profile, so mode 1 of the same file is another object,
    // with five channels instead of three.
    CFPXFixture *mode1 = m_show->GetProfile(QStringLiteral("_user/RgbPar.fpx2"), 1);
    QVERIFY(mode1 && mode1 != rgb);
    QCOMPARE(mode1->channelCount(), 5);
    QVERIFY(!m_show->GetProfile(QStringLiteral("_user/RgbPar.fpx2"), 7));
    QVERIFY(!m_show->GetProfile(QStringLiteral("_user/Missing.fpx2"), 0));
    QVERIFY(!m_show->GetProfile(QStringLiteral("_damaged/Garbage.fpx2"), 0));
    // The mode that does not exist, the missing file and the damaged file left no entry behind, so
    // the two good profiles are all there is.
    QCOMPARE(m_show->profiles().size(), 2);
}

void tst_CShow::generatedProfiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Generated profiles are written below the library path, so a temporary directory keeps them
    // out of the test library.
    setProfileLibraryPathOverride(dir.path());
    CFPXFixture base(QStringLiteral(":/FPXFiles/RGB.fpx2"), false);
    QVERIFY(base.isLoaded());
    CFPXFixture *matrix = m_show->GetMatrixProfile(&base, 4, 2, 1);
    QVERIFY(matrix);
    // 4 times 2 cells with one beam each make eight beams.
    QCOMPARE(matrix->beamCount(), 8);
    // The same request gives the same object, so asking again neither generates nor adds a
    // profile.
    QCOMPARE(m_show->GetMatrixProfile(&base, 4, 2, 1), matrix);
    CFPXFixture *strip = m_show->GetStripProfile(&base, 5);
    QVERIFY(strip && strip != matrix);
    QCOMPARE(m_show->GetStripProfile(&base, 5), strip);
    QCOMPARE(m_show->profiles().size(), 2);
    // The file name carries the name of the base profile and the number of cells, so strips of
    // different length do not overwrite each other.
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("_temp/STRIP_RGB_5.fpx2"))));

    // Where the file cannot be written, every request generates anew.
    QTemporaryDir noLibrary;
    // The directory "absent" is not created inside the temporary one, so there is no library to
    // write into.
    setProfileLibraryPathOverride(noLibrary.filePath(QStringLiteral("absent")));
    CFPXFixture *first = m_show->GetStripProfile(&base, 3);
    QVERIFY(first);
    CFPXFixture *second = m_show->GetStripProfile(&base, 3);
    QVERIFY(second && second != first);
}

void tst_CShow::renderFixtureBeams()
{
    CDmxFixture *par = addFixture(QStringLiteral("_user/RgbPar.fpx2"), 1);
    CDmxFixture *head = addFixture(QStringLiteral("_user/TwoBeam.fpx2"), 20);
    QVERIFY(par && head);
    CDmxFixtureData *record = m_show->fixtureData().value(par);
    // The values are set on the record, not on the beam. They reach the beam when the show
    // renders.
    record->setBeamDimmer(1.0f, 0);
    record->setBeamColor(QVexColor::fromQColor(Qt::red), 0);
    m_show->RenderFixtureBeams();
    // Every fixture's beams took their look from the show's own records on
    // the pool; the table itself is left as it was.
    QCOMPARE(m_show->fixtureData().size(), 2);
    const QColor lit = par->beamAt(0)->color();
    QVERIFY2(lit.red() > 200 && lit.green() == 0 && lit.blue() == 0, qPrintable(lit.name()));
    // The image must carry the same colour as the beam, which is checked at its middle.
    QCOMPARE(par->beamAt(0)->beamImage().pixelColor(18, 18).rgb(), lit.rgb());
    // The record of this fixture was not touched, so its beam stays black. A mix-up of records
    // between the fixtures would light it.
    QCOMPARE(head->beamAt(0)->color(), QColor(Qt::black));
}

void tst_CShow::refreshMatchesTheWalk_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("change");
    // The seed is fixed for each set of files, so a failing row can be run again with the same
    // changes.
    QTest::addColumn<quint32>("seed");
    const QStringList cells = {":/FPXFiles/RGB.fpx2"};
    // Names starting with ":" are Qt resources, the others are files in the test data directory;
    // the load lambda tells them apart by this first character.
    const QStringList mixed = {":/FPXFiles/RGB.fpx2", ":/FPXFiles/RGBW.fpx2", ":/FPXFiles/SINGLE.fpx2",
                               "fixturebeam/RgbShutters.xml", "fixturebeam/FourSlotWheel.xml",
                               "fixturebeam/TwoCells.xml", "fixturebeam/SharedWheel.xml",
                               "fixturebeam/NoPresets.xml"};
    // "still": most records keep their values from one frame to the next,
    // and now and then a beam is updated from other values between two
    // refreshes.
    // "fine levels": any level between 0 and 1, where the other rows take a
    // few round ones; every rounding of a colour to 16 and 8 bits is met.
    const char *changes[] = {"none",  "dimmer range", "address", "patch",      "profile",
                             "table", "everything",   "still",   "fine levels"};
    // Nine kinds of change for each of the two file sets make 18 rows.
    for (const char *change : changes) {
        QTest::addRow("rgb cells, %s", change) << cells << QString::fromLatin1(change) << quint32(3);
        QTest::addRow("mixed, %s", change) << mixed << QString::fromLatin1(change) << quint32(17);
    }
}

// The show's refresh keeps what it learnt of the patch from one frame to the
// next; whatever changes between frames (values, dimmer ranges, addresses,
// fixtures added, taken out and put back, profiles replaced or changed, the
// table swapped), every beam reads as a twin beam refreshed by walking its
// own fixture with the same values at the same moments reads.
void tst_CShow::refreshMatchesTheWalk()
{
    QFETCH(QStringList, files);
    QFETCH(QString, change);
    QFETCH(quint32, seed);
    // Beams take the time from testClock() from here on, so a slow machine cannot make a beam and
    // its twin differ.
    CDmxFixtureBeam::setClock(testClock);
    struct Restore
    {
        std::unique_ptr<CShow> &show;
        // QVERIFY leaves the test function by returning on the first failure. A destructor does
        // the tidying on that way out as well.
        ~Restore()
        {
            // The show's fixtures point into the profiles below.
            show.reset();
            CDmxFixtureBeam::setClock(nullptr);
        }
    };
    // The fixtures only point to these profiles. The list grows and is not cut during the run,
    // because a profile that one fixture gave up may still be in use by another.
    std::vector<std::unique_ptr<CFPXFixture>> profiles;
    // Remembers the file each profile came from, so that the same file can be read again for a
    // fixture.
    std::map<const CFPXFixture *, QString> fileOf;
    // A twin keeps its own fixture and record, outside any show.
    struct Twin
    {
        std::unique_ptr<CDmxFixture> fixture;
        // Built from the fixture above and declared after it, so it is destroyed before the
        // fixture.
        std::unique_ptr<CDmxFixtureData> record;
    };
    // The key is the show's fixture. An entry stays when its fixture is taken out of the patch, so
    // those beams are still compared.
    std::map<CDmxFixture *, Twin> twins;
    // Taken out of the patch; the test owns them until they go back.
    std::vector<std::unique_ptr<CDmxFixture>> outside;
    // Declared after the containers above and therefore destroyed first: the show goes, then the
    // fixtures outside it and the twins, and last the profiles they point to.
    Restore restore{m_show};
    const auto load = [&](const QString &file) {
        const QString path = file.startsWith(QLatin1Char(':')) ? file : dataPath(file);
        profiles.emplace_back(new CFPXFixture(path, false));
        fileOf[profiles.back().get()] = file;
        return profiles.back().get();
    };
    std::vector<CFPXFixture *> kinds;
    for (const QString &file : files) {
        kinds.push_back(load(file));
        QVERIFY2(kinds.back()->isLoaded(), qPrintable(file));
    }
    QRandomGenerator random(seed);
    int nextNumber = 1;
    const auto add = [&](CFPXFixture *profile) {
        auto *fixture = new CDmxFixture(profile);
        fixture->setIndex(nextNumber++);
        // Addresses run from 1 to 500 in universes 1 to 3. They are drawn at random and may
        // overlap.
        fixture->setAddress(CDmxAddr(quint16(1 + random.bounded(500)), quint16(1 + random.bounded(3))));
        // The twin shares the profile but gets neither index nor address. What it shows depends on
        // the values copied into its record.
        twins[fixture] = {std::make_unique<CDmxFixture>(profile), nullptr};
        twins[fixture].record = std::make_unique<CDmxFixtureData>(twins[fixture].fixture.get());
        m_show->AddFixture(fixture);
    };
    m_show->SetUniverseCount(3);
    // Enough beams for several runs on the pool.
    for (int i = 0; i < 300; ++i)
        add(kinds[size_t(i) % kinds.size()]);

    const bool all = change == QLatin1String("everything");
    const bool still = change == QLatin1String("still");
    // A change of the row's own kind happens in about one frame of three. For other kinds the test
    // stops before random is called, so they use up no random number.
    const auto changing = [&](const char *kind) { return (all || change == QLatin1String(kind)) && random.bounded(3) == 0; };
    // Needs at least one fixture in the patch, which is why the "patch" change takes one out only
    // while there is more than one.
    const auto anyFixture = [&] {
        return static_cast<CDmxFixture *>(m_show->GetFixtures().at(int(random.bounded(m_show->GetFixtureCount()))));
    };
    // -1 is a level below the range from 0 to 1, so the clamping or skipping of such values is
    // compared as well.
    const float levels[] = {0.0f, 1.0f, 0.5f, 0.25f, 0.75f, -1.0f, 0.1f};
    const bool fine = change == QLatin1String("fine levels");
    const auto level = [&] {
        // Seven draws of eight give any level. The eighth falls through to the round ones, so that
        // exact 0 and 1 and the -1 still turn up.
        if (fine && random.bounded(8) != 0)
            return float(random.generateDouble());
        return levels[random.bounded(int(sizeof levels / sizeof *levels))];
    };
    for (int frame = 0; frame < 40; ++frame) {
        // Collects the changes of this frame for the failure message, as the same kind of change
        // can hit several fixtures over the run.
        QString what;
        if (changing("dimmer range")) {
            CDmxFixture *fixture = anyFixture();
            // Draws from the first three levels, 0, 1 and 0.5. Low becomes 0, 0.5 or 0.25 and the
            // upper end 1, 0.75 or 0.875, so the range stays the right way round.
            const float low = levels[random.bounded(3)] * 0.5f;
            for (CDmxFixture *f : {fixture, twins[fixture].fixture.get()}) {
                f->setMinDimmer(low);
                f->setMaxDimmer(1.0f - low * 0.5f);
            }
            what += QStringLiteral(" range #%1").arg(fixture->index());
        }
        if (changing("address")) {
            CDmxFixture *fixture = anyFixture();
            // With force the fixture goes to the drawn address even if it is taken. The twin is
            // not told, since neither address nor angle may change what a beam shows.
            m_show->ChangeAddress(fixture, CDmxAddr(quint16(1 + random.bounded(500)), quint16(1 + random.bounded(3))),
                                  true);
            fixture->setAngle(float(random.bounded(360)));
            what += QStringLiteral(" moved #%1").arg(fixture->index());
        }
        if (changing("patch")) {
            // 0 takes a fixture out, 1 puts the last one back and 2 adds a new one. If the drawn
            // step is not possible, a new fixture is added instead.
            const int step = int(random.bounded(3));
            if (step == 0 && m_show->GetFixtureCount() > 1) {
                CDmxFixture *fixture = anyFixture();
                m_show->DeleteFixture(fixture);
                // Taking a fixture out does not delete it. The list owns it from here and keeps it
                // alive, because its beams are compared further on.
                outside.emplace_back(fixture);
                what += QStringLiteral(" out #%1").arg(fixture->index());
            } else if (step == 1 && !outside.empty()) {
                // release() comes before pop_back(), or the list would delete the fixture that the
                // show is about to take over.
                CDmxFixture *fixture = outside.back().release();
                outside.pop_back();
                m_show->AddFixture(fixture);
                what += QStringLiteral(" back #%1").arg(fixture->index());
            } else {
                add(kinds[random.bounded(int(kinds.size()))]);
                what += QStringLiteral(" new #%1").arg(nextNumber - 1);
            }
        }
        if (changing("profile")) {
            CDmxFixture *fixture = anyFixture();
            Twin &twin = twins[fixture];
            if (random.bounded(2) == 0) {
                // The same file read again: the beams stay, their profile beams change.
                CFPXFixture *reread = load(fileOf[fixture->profile()]);
                QVERIFY(fixture->replaceProfile(reread));
                // The twin gets the same profile object, not a second reading of the file. The
                // channel values copied below hold pointers to presets, and these must belong to
                // the profile of both fixtures.
                QVERIFY(twin.fixture->replaceProfile(reread));
                what += QStringLiteral(" reread #%1").arg(fixture->index());
            } else {
                // Another profile: new beams, and the records take its sizes.
                CFPXFixture *other = kinds[random.bounded(int(kinds.size()))];
                for (CDmxFixture *f : {fixture, twin.fixture.get()}) {
                    f->setProfile(other);
                    // Runs for both fixtures, so they have the same number of beams again before
                    // any loop goes over the two side by side.
                    f->initFromProfile();
                }
                // Comes after the fixture has its new beams, since the record takes its counts
                // from there. The loops below run over these counts.
                m_show->fixtureData().value(fixture)->setFixture(fixture);
                twin.record->setFixture(twin.fixture.get());
                what += QStringLiteral(" profile of #%1").arg(fixture->index());
            }
        }
        if (changing("table")) {
            // The copy is made before the old records are freed. The values are the same
            // afterwards but sit at other addresses, so a refresh that held on to record pointers
            // from the last frame would be found out.
            FixtureDataHash copy = copyFixtureDataHash(m_show->fixtureData());
            freeFixtureDataHash(m_show->fixtureData());
            m_show->fixtureData() = std::move(copy);
            what += QStringLiteral(" table");
        }
        if (still && frame > 0 && random.bounded(2) == 0) {
            // The beams take other values than their record's; the record
            // stays, and the next refresh reads it again.
            CDmxFixture *fixture = anyFixture();
            CDmxFixture *twin = twins[fixture].fixture.get();
            // Two temporary records with the same values, a beam dimmer of 1 everywhere, update
            // the beam and its twin. Both then show something that their lasting records do not
            // hold.
            CDmxFixtureData other(fixture);
            CDmxFixtureData twinOther(twin);
            for (CDmxFixtureData *record : {&other, &twinOther}) {
                for (int b = 0; b < record->beamCount(); ++b)
                    record->beamState(b).dimmer = 1.0f;
            }
            for (int b = 0; b < fixture->beamCount(); ++b) {
                fixture->beamAt(b)->updateFromData(other);
                twin->beamAt(b)->updateFromData(twinOther);
            }
            what += QStringLiteral(" other values #%1").arg(fixture->index());
        }
        // New values for the patch's fixtures, the same for their twins.
        std::vector<CDmxFixture *> refreshed;
        for (CFixture *f : m_show->GetFixtures()) {
            auto *fixture = static_cast<CDmxFixture *>(f);
            CDmxFixtureData *record = m_show->fixtureData().value(fixture);
            QVERIFY(record);
            CDmxFixtureData *twinRecord = twins[fixture].record.get();
            // In the "still" row about three records of four keep their values. Frame 0 is
            // excluded, so each record is filled once. The fixture is listed as refreshed all the
            // same, because its twin has to be updated as often as the show refreshes.
            if (still && frame > 0 && random.bounded(4) != 0) {
                refreshed.push_back(fixture);
                continue;
            }
            for (int c = 0; c < record->channelCount(); ++c) {
                // About a quarter of the channels keep the value of an earlier frame.
                if (random.bounded(4) == 0)
                    continue;
                const CFPXChannel *channel = fixture->profile()->channelAt(c);
                const int presets = channel ? channel->presetCount() : 0;
                // n runs from 0 up to and including the number of presets. The last value means no
                // preset and gives a null pointer. With no channel or no presets n is 0, so
                // findPreset() is not called on a null channel.
                const int n = int(random.bounded(presets + 1));
                record->channelValueAt(c) = {n < presets ? channel->findPreset(n) : nullptr, level()};
            }
            for (int b = 0; b < record->beamCount(); ++b)
                record->beamState(b).dimmer = level();
            // The finished values are copied as a whole, including those that were not drawn anew,
            // so the twin's record is equal to the show's.
            for (int c = 0; c < record->channelCount(); ++c)
                twinRecord->channelValueAt(c) = record->channelValueAt(c);
            for (int b = 0; b < record->beamCount(); ++b)
                twinRecord->beamState(b) = record->beamState(b);
            refreshed.push_back(fixture);
        }
        // Each frame is 20 to 59 ms later than the one before. The clock moves before both
        // refreshes and not between them.
        g_nowMs += 20 + random.bounded(40);
        m_show->RenderFixtureBeams();
        // The twins are updated one by one from their own records, for the fixtures in the patch
        // only. Fixtures outside get no refresh on either side and must keep their last look.
        for (CDmxFixture *fixture : refreshed) {
            Twin &twin = twins[fixture];
            for (CFixtureBeam *beam : twin.fixture->beams())
                beam->updateFromData(*twin.record);
        }
        // Every beam, of fixtures in the patch and out of it.
        const quint64 listing = m_show->planListing();
        // Read after the refresh, so the list matches the patch as this frame left it.
        const QRgb *planColours = m_show->planColours();
        QVERIFY(listing != 0 && planColours);
        std::set<int> slotsSeen;
        // Goes over the twins rather than the show's fixtures, which brings in the fixtures that
        // were taken out.
        for (auto &pair : twins) {
            CDmxFixture *fixture = pair.first;
            CDmxFixture *twin = pair.second.fixture.get();
            const bool inPatch = m_show->GetFixtures().contains(fixture);
            QCOMPARE(fixture->beamCount(), twin->beamCount());
            for (int b = 0; b < fixture->beamCount(); ++b) {
                const auto *s = static_cast<const CDmxFixtureBeam *>(fixture->beamAt(b));
                const auto *w = static_cast<const CDmxFixtureBeam *>(twin->beamAt(b));
                // Names the frame, the fixture, the beam and the changes of this frame, which with
                // the fixed seed is enough to find the failing step.
                const QByteArray where =
                    QStringLiteral("frame %1 #%2 beam %3:%4").arg(frame).arg(fixture->index()).arg(b).arg(what).toUtf8();
                QVERIFY2(s->color() == w->color(),
                         (where + " colour " + s->color().name().toUtf8() + " vs " + w->color().name().toUtf8())
                             .constData());
                // The plan reads the colour from the show's flat list: every
                // beam in the patch has a place of its own there, holding its
                // colour, and a beam taken out has none.
                const int slot = m_show->planSlot(s);
                QVERIFY2(inPatch == (slot >= 0), where.constData());
                if (slot >= 0) {
                    // insert() reports false when the slot was seen before in this frame, which
                    // would mean that two beams share one place.
                    QVERIFY2(slotsSeen.insert(slot).second, where.constData());
                    QVERIFY2(planColours[slot] == w->color().rgba(),
                             (where + " flat " + QByteArray::number(planColours[slot], 16)).constData());
                }
                // The values are compared without a tolerance. Both sides work from equal inputs,
                // so even the smallest difference means that the show's way computes something
                // else.
                QVERIFY2(s->dimmer() == w->dimmer() && s->pulse() == w->pulse() && s->iris() == w->iris()
                             && s->zoom() == w->zoom() && s->focus() == w->focus() && s->red() == w->red()
                             && s->green() == w->green() && s->blue() == w->blue(),
                         where.constData());
                // The number of ticks and the elapsed time must agree too. A record that did not
                // change still has to count as a refresh, as it does for the twin.
                QVERIFY2(s->shutterOpen() == w->shutterOpen() && s->lightPhase() == w->lightPhase()
                             && s->isDark() == w->isDark() && s->tickCount() == w->tickCount()
                             && s->elapsedMs() == w->elapsedMs(),
                         where.constData());
                // Both pixels start at 0, so they compare equal when neither picture is flat and
                // flatPicture() writes nothing.
                QRgb sPixel = 0;
                QRgb wPixel = 0;
                const bool sFlat = s->flatPicture(&sPixel);
                // Compared for each beam in each frame, while the full image below is read for
                // about one beam in five, and the frame number shifts which ones.
                QVERIFY2(sFlat == w->flatPicture(&wPixel) && sPixel == wPixel, where.constData());
                // A picture read pays its owed fill: only now and then, as
                // most refreshes of a running plan are not read.
                if ((frame + b + fixture->index()) % 5 == 4)
                    QVERIFY2(s->beamImage() == w->beamImage(), where.constData());
            }
        }
    }
}

ZEN_TEST_MAIN(tst_CShow)
#include "tst_CShow.moc"
