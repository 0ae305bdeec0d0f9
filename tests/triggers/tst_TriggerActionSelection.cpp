/*
 * Tests the trigger actions that change the beam selection: stored selections, single beams by
 * number and the entries of the select menu. SelectionHost supplies one group with known fixtures
 * and records the menu entries and mapping controls an action reaches, while the selection itself
 * is read back from the show. Tests that touch the selection create a CShowLive before the host
 * and start from one selected beam, so that "unchanged" can be told from "cleared". The last test
 * writes an action as XML and reads it back.
 */
#include <QtTest>

#include "CDmxFixture.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CShowLive.h"
#include "CTriggerActionSelection.h"
#include "CTriggerHost.h"
#include "CTriggerMappingControl.h"
#include "CTriggerSettings.h"
#include "ZenTestMain.h"

#include <memory>
#include <vector>

namespace {

// An event whose value is simply its state, whatever the settings say; these actions are tested
// for on and off only. Saving and loading are stubs required by the base class.
class FixedEvent : public CTriggerEvent
{
public:
    explicit FixedEvent(TriggerState state) : CTriggerEvent(TriggerEventOsc) { m_state = state; }
    bool save(QXmlStreamWriter &) override { return true; }
    bool load(QXmlStreamReader &) override { return true; }
    double valueFor(const CTriggerSettings *) const override { return m_state; }
    QString toString() const override { return QString(); }
};

// A fixture with a given number of beams and no profile.
class BeamsFixture : public CDmxFixture
{
public:
    // The beams get no profile data, only their fixture and their number, which is enough for
    // selecting them.
    explicit BeamsFixture(int beams)
    {
        for (int i = 0; i < beams; ++i)
            m_beams.append(new CDmxFixtureBeam(this, nullptr, i));
    }
};

// A mapping control that keeps every value it is sent. A list instead of the last value lets a
// test tell one update from two, or from none. Type and target index are set to those of the
// action under test, so that the action recognises the control as its own.
class Control : public CTriggerMappingControl
{
public:
    explicit Control(int type, int index = -1)
    {
        setActionType(type);
        setActionTarget(CTriggerTarget::fromIndex(index, CTriggerTarget::Selection));
    }
    void setMappingValue(float value) override { values.append(value); }
    float mappingValue() const override { return values.isEmpty() ? 0.0f : values.last(); }
    QList<float> values;
};

// The current group is group 0 of the host's list (fixtures of 4, 1 and 1
// beams, two stored selections); beam selections go to the show directly,
// as the default host does; select-menu entries are recorded.
class SelectionHost : public CTriggerHost
{
public:
    SelectionHost()
    {
        // The uneven beam counts make numbering across fixtures visible: numbers 0 to 3 fall in
        // the first fixture, 4 in the second and 5 in the third.
        fixtures.emplace_back(new BeamsFixture(4));
        fixtures.emplace_back(new BeamsFixture(1));
        fixtures.emplace_back(new BeamsFixture(1));
        for (auto &f : fixtures)
            group.append(f.get());
        for (int i = 0; i < 2; ++i) {
            stored.emplace_back(new CFixtureBeamSelectionsShow);
            group.insertBeamSelection(stored.back().get(), -1);
        }
        // Neither stored selection contains the beam of the second fixture. The tests use that
        // beam as the starting selection, so a recalled selection always differs from it.
        stored.at(0)->addBeam(beam(0, 1), 0);
        stored.at(0)->addBeam(beam(0, 2), 0);
        stored.at(1)->addBeam(beam(2, 0), 0);
        CTriggerHost::install(this);
    }
    // The group holds plain pointers to selections owned by the stored list, so they are taken out
    // before either is destroyed. The host is uninstalled first, so that no action can look the
    // group up meanwhile.
    ~SelectionHost() override
    {
        CTriggerHost::install(nullptr);
        for (auto &s : stored)
            group.removeBeamSelection(s.get());
    }

    CFixtureGroup *fixtureGroupAt(int index) const override
    {
        // Only place 0 has a group. A test gets the case of no current group by setting current to
        // any other number.
        return index == 0 ? const_cast<CFixtureGroup *>(&group) : nullptr;
    }
    int currentFixtureGroupIndex() const override { return current; }
    void planSelectMenu(int entry) override { entries.append(entry); }
    QList<CTriggerMappingControl *> mappingControls() const override { return controls; }

    CFixtureBeam *beam(int fixture, int i) const { return fixtures.at(size_t(fixture))->beamAt(i); }

    // Members are destroyed in reverse order, so the group goes before the selections and fixtures
    // it points to. Keep the group declared after them.
    std::vector<std::unique_ptr<BeamsFixture>> fixtures;
    std::vector<std::unique_ptr<CFixtureBeamSelectionsShow>> stored;
    CFixtureGroup group{QStringLiteral("G")};
    int current = 0;
    QList<int> entries;
    QList<CTriggerMappingControl *> controls;
};

QList<CFixtureBeam *> currentSelection()
{
    return CShow::instance()->currentBeamSelection().toList();
}

// AddToSelection extends what is already selected, so the selection is cleared first to leave
// exactly this beam.
void selectOnly(CFixtureBeam *beam)
{
    CFixtureBeamSelections selection;
    selection.addBeam(beam, 0);
    CShow::instance()->ClearSelection();
    CShow::instance()->AddToSelection(selection);
}

} // namespace

class TestTriggerActionSelection : public QObject
{
    Q_OBJECT
private slots:
    void offEventDoesNothing_data()
    {
        QTest::addColumn<int>("code");
        for (int code = 250; code <= 258; ++code)
            QTest::newRow(qPrintable(QString::number(code))) << code;
    }
    // An off event must be refused for each code and leave all three possible traces untouched:
    // the show's selection, the recorded menu entries and the control.
    void offEventDoesNothing()
    {
        QFETCH(int, code);
        CShowLive show;
        SelectionHost host;
        selectOnly(host.beam(1, 0));
        Control control(code);
        host.controls << &control;
        CTriggerActionSelection action(0, code);
        CTriggerSettingsOSC s;
        QVERIFY(!action.perform(FixedEvent(TriggerStateOff), s));
        QCOMPARE(currentSelection(), QList<CFixtureBeam *>{host.beam(1, 0)});
        QVERIFY(host.entries.isEmpty());
        QVERIFY(control.values.isEmpty());
    }

    // A stored selection of the current group by number; a number past the
    // list selects nothing but still shows on the control.
    void storedSelection_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("selected"); // stored selection, -1: unchanged
        QTest::addColumn<bool>("synced");

        QTest::newRow("first") << 0 << 0 << 0 << true;
        QTest::newRow("second") << 1 << 0 << 1 << true;
        // Two selections are stored, so 2 is the first number past the list. Nothing is selected,
        // but the control still gets its value; with no index or no group it gets none.
        QTest::newRow("index equal to the count") << 2 << 0 << -1 << true;
        QTest::newRow("no index") << -1 << 0 << -1 << false;
        QTest::newRow("no current group") << 0 << 3 << -1 << false;
    }
    void storedSelection()
    {
        QFETCH(int, index);
        QFETCH(int, current);
        QFETCH(int, selected);
        QFETCH(bool, synced);
        CShowLive show;
        SelectionHost host;
        host.current = current;
        selectOnly(host.beam(1, 0));
        Control control(250, index);
        host.controls << &control;
        CTriggerActionSelection action(index, 250);
        CTriggerSettingsOSC s;
        // perform() answers false even when a stored selection was recalled, so the outcome has to
        // be read from the selection and not from the result.
        QVERIFY(!action.perform(FixedEvent(TriggerStateOn), s));
        const QList<CFixtureBeam *> expected =
            selected < 0 ? QList<CFixtureBeam *>{host.beam(1, 0)} : host.stored.at(size_t(selected))->toList();
        QCOMPARE(currentSelection(), expected);
        QCOMPARE(control.values, synced ? QList<float>{1.0f} : QList<float>());
        // A stored selection gives no feedback: currentValue() is -255 whether or not it was
        // recalled.
        QCOMPARE(action.currentValue(s), -255.0f);
    }

    // Beams are numbered across the group's fixtures of 4, 1 and 1 beams.
    void beamByNumber_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("fixture"); // -1: no such beam
        QTest::addColumn<int>("beam");

        QTest::newRow("0") << 0 << 0 << 0;
        QTest::newRow("1") << 1 << 0 << 1;
        QTest::newRow("2") << 2 << 0 << 2;
        QTest::newRow("3") << 3 << 0 << 3;
        // Number 4 passes the four beams of the first fixture, 4 - 4 = 0, and becomes beam 0 of
        // the second. Number 5 passes 4 + 1 beams and becomes beam 0 of the third; 6 passes them
        // all and names nothing.
        QTest::newRow("4: second fixture") << 4 << 1 << 0;
        QTest::newRow("5: third fixture") << 5 << 2 << 0;
        QTest::newRow("6: none") << 6 << -1 << 0;
    }
    void beamByNumber()
    {
        QFETCH(int, number);
        QFETCH(int, fixture);
        QFETCH(int, beam);
        CShowLive show;
        SelectionHost host;
        selectOnly(host.beam(1, 0));
        CTriggerActionSelection action(number, 251);
        CTriggerSettingsOSC s;
        // Read before the action runs, to compare the feedback for the starting selection with
        // that after it.
        const float before = action.currentValue(s);
        QCOMPARE(action.perform(FixedEvent(TriggerStateOn), s), fixture >= 0);
        if (fixture < 0) {
            QCOMPARE(currentSelection(), QList<CFixtureBeam *>{host.beam(1, 0)});
            QCOMPARE(action.currentValue(s), -255.0f);
            return;
        }
        CFixtureBeam *expected = host.beam(fixture, beam);
        QCOMPARE(CTriggerActionSelection::beamOfGroup(&host.group, number), expected);
        QCOMPARE(currentSelection(), QList<CFixtureBeam *>{expected});
        // The starting selection is the beam of the second fixture, which is number 4, so only
        // that row already reads 1.
        QCOMPARE(before, number == 4 ? 1.0f : 0.0f);
        QCOMPARE(action.currentValue(s), 1.0f);
    }

    // Two ways for beam 0 not to exist: no current group, and a group without fixtures. Both must
    // be refused and give -255, without a beam being looked up.
    void beamNumberWithoutFixturesOrGroup()
    {
        CShowLive show;
        SelectionHost host;
        CTriggerActionSelection action(0, 251);
        CTriggerSettingsOSC s;
        host.current = 1;
        QVERIFY(!action.perform(FixedEvent(TriggerStateOn), s));
        QCOMPARE(action.currentValue(s), -255.0f);
        host.current = 0;
        host.group.clear();
        QVERIFY(!action.perform(FixedEvent(TriggerStateOn), s));
        QCOMPARE(action.currentValue(s), -255.0f);
    }

    // The plan view's menu lists "Shift up" before "Shift down"; the codes
    // have them the other way round.
    void selectMenu_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("entry");
        QTest::newRow("252 select all") << 252 << 0;
        QTest::newRow("253 invert") << 253 << 1;
        QTest::newRow("254 1/2") << 254 << 2;
        QTest::newRow("255 1/3") << 255 << 3;
        QTest::newRow("256 1/4") << 256 << 4;
        // Up to 256 the entry is the code minus 252. The last two are crossed: 257 gives 6 and 258
        // gives 5, so the subtraction must not be extended to them.
        QTest::newRow("257 shift down") << 257 << 6;
        QTest::newRow("258 shift up") << 258 << 5;
    }
    void selectMenu()
    {
        QFETCH(int, code);
        QFETCH(int, entry);
        CShowLive show;
        SelectionHost host;
        Control control(code);
        host.controls << &control;
        // The constructor with one argument takes the code and leaves the index at -1; the one
        // with two takes the index first.
        CTriggerActionSelection action(code);
        QCOMPARE(action.getTarget().index, -1);
        CTriggerSettingsOSC s;
        // The menu codes report success, unlike the stored selections, though they give no
        // feedback value either.
        QVERIFY(action.perform(FixedEvent(TriggerStateOn), s));
        QCOMPARE(host.entries, QList<int>{entry});
        QCOMPARE(control.values, QList<float>{1.0f});
        QCOMPARE(action.currentValue(s), -255.0f);
    }

    // Without a plan view (the default host) the menu codes still succeed.
    void selectMenuWithoutPlan()
    {
        CShowLive show;
        CTriggerSettingsOSC s;
        // No SelectionHost is made here, so the default host receives the menu entries. The result
        // must not depend on whether anything acted on them.
        for (int code = 252; code <= 258; ++code) {
            CTriggerActionSelection action(code);
            QVERIFY(action.perform(FixedEvent(TriggerStateOn), s));
        }
        QVERIFY(currentSelection().isEmpty());
    }

    void actionElement_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("readIndex");
        QTest::newRow("beam 5") << 251 << 5 << "<ACTION TYPE=\"251\" TARGETINDEX=\"5\"/>" << 5;
        QTest::newRow("stored selection 0") << 250 << 0 << "<ACTION TYPE=\"250\" TARGETINDEX=\"0\"/>" << 0;
        // No index is written as no attribute, and must not come back as
        // the first stored selection.
        QTest::newRow("stored selection, no index") << 250 << -1 << "<ACTION TYPE=\"250\"/>" << -1;
        QTest::newRow("menu, no index") << 252 << -1 << "<ACTION TYPE=\"252\"/>" << -1;
    }
    void actionElement()
    {
        QFETCH(int, code);
        QFETCH(int, index);
        QFETCH(QString, xml);
        QFETCH(int, readIndex);
        CTriggerActionSelection action(index, code);
        QByteArray bytes;
        QXmlStreamWriter writer(&bytes);
        action.save(writer);
        // The writer starts no document, so the bytes hold the bare element and can be compared as
        // a whole, attribute order included.
        QCOMPARE(QString::fromUtf8(bytes), xml);
        QXmlStreamReader reader(bytes);
        // load() expects the reader to stand on the ACTION element already, so it is moved there
        // first.
        reader.readNextStartElement();
        // Starts with type 0 and no index, so the type checked below can only come from the XML,
        // and -1 remains where the attribute is absent.
        CTriggerActionSelection loaded(0);
        loaded.load(reader);
        QCOMPARE(loaded.getType(), code);
        QCOMPARE(loaded.getTarget().index, readIndex);
        // The kind is not written to the XML, so the loaded action has to supply it itself.
        QCOMPARE(loaded.getTarget().kind, int(CTriggerTarget::Selection));
    }
};

ZEN_TEST_MAIN(TestTriggerActionSelection)
#include "tst_TriggerActionSelection.moc"
