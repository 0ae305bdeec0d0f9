/*
 * Tests trigger actions aimed at a fixture group: the mixer switches and levels, reset, colour and
 * group selection. GroupHost is installed as the trigger host, so an action finds its group there
 * and posts the main view refresh back to it. Most tests set up a group, feed one fixed event with
 * chosen settings to perform(), then compare the group's state, the feedback from currentValue()
 * and the number of refreshes. That number is right only once posted events have been delivered,
 * so it is read through refreshesAfterEvents(). Two tests go further out: one sends real OSC
 * messages through a mapping, the other runs a project's scene computation and reads the lamps'
 * dimmers.
 */
#include <QtTest>

#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXFixture.h"
#include "CFixtureGroup.h"
#include "CTriggerActionGroup.h"
#include "CTriggerHost.h"
#include "CTriggerMapping.h"
#include "CTriggerSettings.h"
#include "CZentrova5Project.h"
#include "QGlobalIni.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "TriggerActionCode.h"
#include "TriggerTestSupport.h"
#include "ZenTestMain.h"

#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The project's group list and the control panel's current group; counts
// the main view's refreshes. Groups "G0", "G1", "G2" unless a project is
// given, whose list it then answers with.
class GroupHost : public CTriggerHost
{
public:
    // With a project the own list stays empty and the lookups go to the project, so group(i) may
    // only be used on a host built without one. The project is held as a plain pointer and has to
    // outlive the host.
    explicit GroupHost(CZentrova5Project *project = nullptr) : m_project(project)
    {
        if (!project) {
            for (int i = 0; i < 3; ++i)
                groups.append(new CFixtureGroup(QStringLiteral("G%1").arg(i)));
        }
        CTriggerHost::install(this);
    }
    // The host is uninstalled before its groups are deleted, so no lookup through it can reach a
    // deleted group. Only the groups made in the constructor are deleted here; a project's groups
    // never enter this list.
    ~GroupHost() override
    {
        CTriggerHost::install(nullptr);
        qDeleteAll(groups);
    }

    int fixtureGroupIndex(const CFixtureGroup *group) const override
    {
        return m_project ? m_project->fixtureGroupIndex(group) : groups.indexOf(const_cast<CFixtureGroup *>(group));
    }
    CFixtureGroup *fixtureGroupAt(int index) const override
    {
        if (m_project)
            return m_project->fixtureGroupAt(index);
        // A bad index gives null instead of an assertion in at(), which matters once a test has
        // taken a group out and the remembered place may lie past the end.
        return index >= 0 && index < groups.size() ? groups.at(index) : nullptr;
    }
    int currentFixtureGroupIndex() const override { return current; }
    void setCurrentFixtureGroupIndex(int index) override { current = index; }
    void updateMainView() override { ++refreshes; }

    CFixtureGroup *group(int i) const { return groups.at(i); }

    QList<CFixtureGroup *> groups;
    int current = -1;
    int refreshes = 0;

private:
    CZentrova5Project *m_project;
};

// One combination of control mode, button mode and flash, kept together so that a data row can
// name it as a single column.
struct Rule
{
    int cMode;
    int sMode;
    bool flash;
};

// Fields not named in Rule keep the defaults of the settings class; tests that depend on the
// range, loop or invert set those afterwards.
CTriggerSettingsOSC settingsFor(const Rule &r, int tMode = 0)
{
    CTriggerSettingsOSC s;
    s.cMode = r.cMode;
    s.sMode = r.sMode;
    s.flash = r.flash;
    s.tMode = tMode;
    return s;
}

// Reads the switch that belongs to an action code, so the tables can speak in codes. Any code
// outside 235 to 239 falls to the exclusive flash, so callers must pass 240 for it and nothing
// else.
bool switchOf(const CFixtureGroup *g, int code)
{
    switch (code) {
    case 235:
        return g->blackout();
    case 236:
        return g->strobe();
    case 237:
        return g->full();
    case 238:
        return g->exclusiveFull();
    case 239:
        return g->flash();
    default:
        return g->exclusiveFlash();
    }
}

// Counterpart of switchOf() with the same mapping; the two have to be changed together, or a test
// would set one switch and check another.
void setSwitch(CFixtureGroup *g, int code, bool on)
{
    switch (code) {
    case 235:
        g->setBlackout(on);
        break;
    case 236:
        g->setStrobe(on);
        break;
    case 237:
        g->setFull(on);
        break;
    case 238:
        g->setExclusiveFull(on);
        break;
    case 239:
        g->setFlash(on);
        break;
    default:
        g->setExclusiveFlash(on);
        break;
    }
}

// The refresh is posted: it arrives when the event loop runs.
int refreshesAfterEvents(const GroupHost &host)
{
    // Called without a receiver, this delivers what is queued for all objects of the thread. The
    // count returned is the total since the host was made, so a second call in the same test
    // expects the earlier refreshes included.
    QCoreApplication::sendPostedEvents();
    return host.refreshes;
}

} // namespace

// Needed to carry Rule through addColumn and QFETCH. The macro specialises a Qt template and so
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Rule)

class TestTriggerActionGroup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Settings go to an ini file in a temporary directory, so a run neither reads nor changes
    // those of the user. The directory is checked first because the path is built from it.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QGlobalIni::setFilePath(m_dir.filePath(QStringLiteral("_global.ini")));
        // A builder that is already in place is kept; only a missing one is supplied.
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
    }
    void cleanupTestCase() { QGlobalIni::setFilePath(QString()); }
    // Runs after each test function and each data row. A refresh still queued at the end of one
    // would otherwise be delivered while the next one is counting.
    void cleanup() { QCoreApplication::sendPostedEvents(); }

    // The five intensity switches exclude each other; strobe stands apart.
    // The active flag is off exactly when the mixer is neutral, whatever
    // the strobe speed.
    void groupSetterInvariants()
    {
        const QList<int> exclusive{235, 237, 238, 239, 240};
        CFixtureGroup g(QStringLiteral("G"));
        g.setStrobe(true);
        // Each switch is turned on while the previous one is still on, without clearing in
        // between. The inner loop then requires exactly one of them to be on, which proves that
        // the setter itself turned the old one off.
        for (int code : exclusive) {
            setSwitch(&g, code, true);
            for (int other : exclusive)
                QCOMPARE(switchOf(&g, other), other == code);
            QVERIFY(g.strobe());
            QVERIFY(g.active());
        }
        // The loop leaves strobe and 240 on. Both have to go before the group counts as neutral,
        // since either alone keeps the active flag set.
        g.setStrobe(false);
        setSwitch(&g, 240, false);
        QVERIFY(!g.active());
        g.setStrobeFrequency(7.0f);
        QVERIFY(!g.active());
        g.setDimmer(0.5f);
        QVERIFY(g.active());
        // The neutral dimmer is 1.0, not 0, so going back to full makes the group inactive again.
        g.setDimmer(1.0f);
        QVERIFY(!g.active());
        // A hue alone, even "none", gives an unset saturation full.
        g.setHue(-1.0f);
        QCOMPARE(g.saturation(), 1.0f);
        QVERIFY(g.active());
        // A value of -1 stands for unset in both hue and saturation. The hue is still -1 here, so
        // unsetting the saturation is enough to reach neutral.
        g.setSaturation(-1.0f);
        QVERIFY(!g.active());
        // The saturation is set before the hue this time: 0.4 has to survive, because only an
        // unset saturation is filled with 1.0.
        g.setSaturation(0.4f);
        g.setHue(0.2f);
        QCOMPARE(g.saturation(), 0.4f);
    }

    // Moves every mixer value away from neutral, then resets. The toggle flag of a button is a
    // setting of the group and not a mixer value, so it must still be set at the end.
    void resetMixerKeepsTheButtonModes()
    {
        GroupHost host;
        CFixtureGroup *g = host.group(1);
        g->setToggle(CFixtureGroup::ToggleFull, true);
        g->setDimmer(0.3f);
        g->setHue(0.5f);
        g->setFlash(true);
        g->setStrobe(true);
        g->setStrobeFrequency(4.0f);
        CTriggerActionGroup reset(g, 230);
        CTriggerSettingsOSC s = settingsFor({ControlModeButton, ButtonModeToggle, false});
        // The feedback of the reset code follows the active flag: 1 while there is something to
        // reset, 0 once the mixer is neutral.
        QCOMPARE(reset.currentValue(s), 1.0f);

        // An off event resets nothing but still refreshes and succeeds.
        QVERIFY(reset.perform(FixedEvent(0, TriggerStateOff), s));
        QCOMPARE(g->dimmer(), 0.3f);
        QCOMPARE(refreshesAfterEvents(host), 1);

        QVERIFY(reset.perform(FixedEvent(1, TriggerStateOn), s));
        // The total goes from 1 to 2 because the first refresh was delivered before this event.
        // Without that delivery in between, the two requests would be merged into one.
        QCOMPARE(refreshesAfterEvents(host), 2);
        QCOMPARE(g->dimmer(), 1.0f);
        QCOMPARE(g->hue(), -1.0f);
        QCOMPARE(g->saturation(), -1.0f);
        QVERIFY(!g->flash());
        QVERIFY(!g->strobe());
        QCOMPARE(g->strobeFrequency(), 1.0f);
        QVERIFY(!g->active());
        QVERIFY(g->toggle(CFixtureGroup::ToggleFull));
        QCOMPARE(reset.currentValue(s), 0.0f);
    }

    // Switches under a button follow the switch rule (under flash the value
    // decides); an absolute control sets them from the value's sign.
    void mixerSwitches_data()
    {
        // Columns run from the switch under test and its rule, through the state before and the
        // event, to the expected outcome. The result column also decides whether a refresh is
        // expected; otherAfter is ignored where otherOn is 0.
        QTest::addColumn<int>("code");
        QTest::addColumn<Rule>("rule");
        QTest::addColumn<float>("maxValue");
        QTest::addColumn<bool>("before");
        QTest::addColumn<int>("otherOn"); // a switch on beforehand, 0 none
        QTest::addColumn<int>("state");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("after");
        QTest::addColumn<bool>("otherAfter");

        const Rule toggle{ControlModeButton, ButtonModeToggle, false};
        const Rule toggleFlash{ControlModeButton, ButtonModeToggle, true};
        const Rule value{ControlModeButton, ButtonModeValue, false};
        const Rule valueFlash{ControlModeButton, ButtonModeValue, true};
        const Rule absolute{ControlModeAbsolute, ButtonModeToggle, false};
        const Rule incremental{ControlModeIncremental, ButtonModeToggle, false};

        // A press toggles 237 from off to on, and the exclusion among the intensity switches turns
        // 235 off. The release row two lines down is refused, so there 235 stays on.
        QTest::newRow("full over blackout") << 237 << toggle << 1.0f << false << 235 << 1 << 1.0 << true << true << false;
        QTest::newRow("toggle off again") << 236 << toggle << 1.0f << true << 0 << 1 << 1.0 << true << false << false;
        QTest::newRow("toggle, release refused") << 237 << toggle << 1.0f << false << 235 << 0 << 0.0 << false << false << true;
        QTest::newRow("flash: press gives on") << 239 << toggleFlash << 1.0f << false << 0 << 1 << 1.0 << true << true << false;
        QTest::newRow("flash: release gives off") << 239 << toggleFlash << 1.0f << true << 0 << 0 << 0.0 << true << false << false;
        // In value mode the switch takes its state from maxValue and not from its previous state:
        // a maximum of 0 means off, a maximum of 1 means on.
        QTest::newRow("value: max 0 turns off") << 235 << value << 0.0f << true << 0 << 1 << 1.0 << true << false << false;
        QTest::newRow("value: release refused") << 236 << value << 1.0f << true << 0 << 0 << 0.0 << false << true << false;
        // With flash the release is accepted, but value mode still takes the state from maxValue,
        // here 1. The switch therefore stays on and perform() reports success, while the row
        // above, without flash, is refused.
        QTest::newRow("value, flash: release keeps") << 236 << valueFlash << 1.0f << true << 0 << 0 << 0.0 << true << true << false;
        // Any value above zero turns the switch on, so 0.3 is enough and there is no threshold at
        // one half. Setting 238 also clears 239, by the same exclusion as under a button.
        QTest::newRow("absolute 0.3 sets, clears flash") << 238 << absolute << 1.0f << false << 239 << 1 << 0.3 << true << true << false;
        QTest::newRow("absolute 0 clears") << 240 << absolute << 1.0f << true << 0 << 1 << 0.0 << true << false << false;
        // Incremental control means nothing for a switch: the state is left alone, yet the event
        // counts as handled and brings a refresh.
        QTest::newRow("incremental keeps") << 240 << incremental << 1.0f << false << 0 << 1 << 1.0 << true << false << false;
    }
    void mixerSwitches()
    {
        QFETCH(int, code);
        QFETCH(Rule, rule);
        QFETCH(float, maxValue);
        QFETCH(bool, before);
        QFETCH(int, otherOn);
        QFETCH(int, state);
        QFETCH(double, value);
        QFETCH(bool, result);
        QFETCH(bool, after);
        QFETCH(bool, otherAfter);
        GroupHost host;
        CFixtureGroup *g = host.group(0);
        // The other switch goes on first. The setters exclude each other, so if a row used both
        // columns the switch under test would win; no row does so at present.
        if (otherOn)
            setSwitch(g, otherOn, true);
        if (before)
            setSwitch(g, code, true);
        CTriggerActionGroup action(g, code);
        CTriggerSettingsOSC s = settingsFor(rule);
        s.maxValue = maxValue;
        QCOMPARE(action.perform(FixedEvent(value, TriggerState(state)), s), result);
        QCOMPARE(switchOf(g, code), after);
        if (otherOn)
            QCOMPARE(switchOf(g, otherOn), otherAfter);
        QCOMPARE(action.currentValue(s), after ? 1.0f : 0.0f);
        // A refused event must not post a refresh, so the count mirrors the result.
        QCOMPARE(refreshesAfterEvents(host), result ? 1 : 0);
    }

    // The level codes by the shared level rule; the feedback is the raw
    // value, not scaled to the settings' range.
    void mixerLevels_data()
    {
        // Rows give the level before, the event and the level after. The loop column only matters
        // for incremental control, where it chooses between stopping at a bound and jumping to the
        // opposite one.
        QTest::addColumn<int>("code");
        QTest::addColumn<Rule>("rule");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<float>("before");
        QTest::addColumn<int>("state");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("result");
        QTest::addColumn<float>("after");

        const Rule toggle{ControlModeButton, ButtonModeToggle, false};
        const Rule value{ControlModeButton, ButtonModeValue, false};
        const Rule mouse{ControlModeButton, ButtonModeMouse, false};
        const Rule absolute{ControlModeAbsolute, ButtonModeToggle, false};
        const Rule incremental{ControlModeIncremental, ButtonModeToggle, false};
        const Rule unknown{5, ButtonModeToggle, false};

        // Range 0.2..0.8 throughout.
        QTest::newRow("dimmer +0.5 from 0.5, bounded") << 231 << incremental << false << 0.5f << 1 << 0.5 << true << 0.8f;
        QTest::newRow("dimmer +0.1 from 0.95, loop") << 231 << incremental << true << 0.95f << 1 << 0.1 << true << 0.2f;
        QTest::newRow("dimmer -0.1 from 0.05, loop") << 231 << incremental << true << 0.05f << 1 << -0.1 << true << 0.8f;
        // Levels differ from the switches here: in value mode a release without flash is accepted
        // and sets the maximum, where a switch refuses it.
        QTest::newRow("dimmer value, release") << 231 << value << false << 0.3f << 0 << 0.0 << true << 0.8f;
        QTest::newRow("dimmer toggle, high to min") << 231 << toggle << false << 0.6f << 1 << 1.0 << true << 0.2f;
        QTest::newRow("dimmer toggle, release refused") << 231 << toggle << false << 0.6f << 0 << 0.0 << false << 0.6f;
        QTest::newRow("dimmer mouse mode refused") << 231 << mouse << false << 0.6f << 1 << 1.0 << false << 0.6f;
        // An absolute value is limited to the range but not stretched over it: 0.25 stays 0.25,
        // whereas scaling to 0.2..0.8 would give 0.2 + 0.25 * 0.6 = 0.35.
        QTest::newRow("saturation absolute") << 233 << absolute << false << 0.5f << 1 << 0.25 << true << 0.25f;
        QTest::newRow("strobe speed absolute") << 241 << absolute << false << 1.0f << 1 << 0.7 << true << 0.7f;
        // A control mode outside the known ones is accepted and brings a refresh but leaves the
        // level at 0.4, so success does not imply a change.
        QTest::newRow("unknown control mode keeps") << 231 << unknown << false << 0.4f << 1 << 0.9 << true << 0.4f;
    }
    void mixerLevels()
    {
        QFETCH(int, code);
        QFETCH(Rule, rule);
        QFETCH(bool, loop);
        QFETCH(float, before);
        QFETCH(int, state);
        QFETCH(double, value);
        QFETCH(bool, result);
        QFETCH(float, after);
        GroupHost host;
        CFixtureGroup *g = host.group(2);
        // Reads the level that the row's code stands for; codes other than 231 and 233 mean the
        // strobe speed. The chain of setters below has to follow the same mapping.
        auto level = [&] { return code == 231 ? g->dimmer() : code == 233 ? g->saturation() : g->strobeFrequency(); };
        if (code == 231)
            g->setDimmer(before);
        else if (code == 233)
            g->setSaturation(before);
        else
            g->setStrobeFrequency(before);
        CTriggerActionGroup action(g, code);
        CTriggerSettingsOSC s = settingsFor(rule);
        s.minValue = 0.2f;
        s.maxValue = 0.8f;
        s.loop = loop;
        // Invert is on in every row although no expected value is mirrored: 0.25 in gives 0.25 in
        // the group and in the feedback, so neither direction may apply it.
        s.invert = true;
        QCOMPARE(action.perform(FixedEvent(value, TriggerState(state)), s), result);
        // Sums such as 0.95 + 0.1 are not exact in floating point, hence a tolerance instead of
        // QCOMPARE. The message prints the level reached.
        QVERIFY2(std::abs(level() - after) < 1e-6f, qPrintable(QString::number(double(level()))));
        QVERIFY(std::abs(action.currentValue(s) - after) < 1e-6f);
        QCOMPARE(refreshesAfterEvents(host), result ? 1 : 0);
        // The strobe speed takes no part in the active flag.
        QCOMPARE(g->active(), code != 241);
    }

    // Whatever number an OSC sender puts on the wire, the dimmer gets a level
    // inside the mapping's range, or, for NaN, nothing at all.
    void oscValuesChecked_data()
    {
        // The dimmer starts at 0.5 in each row, so 0.5 after a refused event means untouched.
        // Values are held as double and narrowed to the row's OSC type only when the message is
        // built.
        QTest::addColumn<int>("cMode");
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<float>("min");
        QTest::addColumn<float>("max");
        QTest::addColumn<bool>("result");
        QTest::addColumn<float>("after");
        const double inf = std::numeric_limits<double>::infinity();
        const int f32 = QOscValue::Float32;
        const int f64 = QOscValue::Float64;
        const int i32 = QOscValue::Int32;
        const int i64 = QOscValue::Int64;
        // These locals shorten the table; inside this function abs is a control mode and hides the
        // function of that name.
        const int abs = ControlModeAbsolute;
        const int rel = ControlModeRelative;
        QTest::newRow("NaN ignored") << abs << f32 << std::nan("") << 0.0f << 1.0f << false << 0.5f;
        QTest::newRow("NaN double ignored") << abs << f64 << std::nan("") << 0.0f << 1.0f << false << 0.5f;
        QTest::newRow("+inf to max") << abs << f32 << inf << 0.0f << 1.0f << true << 1.0f;
        QTest::newRow("-inf to min") << abs << f64 << -inf << 0.0f << 1.0f << true << 0.0f;
        QTest::newRow("1e308 to max") << abs << f64 << 1e308 << 0.0f << 1.0f << true << 1.0f;
        QTest::newRow("3.4e38 to max") << abs << f32 << 3.4e38 << 0.2f << 0.8f << true << 0.8f;
        QTest::newRow("-3.4e38 to min") << abs << f32 << -3.4e38 << 0.2f << 0.8f << true << 0.2f;
        QTest::newRow("int32 max to max") << abs << i32 << 2147483647.0 << 0.0f << 1.0f << true << 1.0f;
        QTest::newRow("int32 min to min") << abs << i32 << -2147483648.0 << 0.0f << 1.0f << true << 0.0f;
        // 9.2e18 lies just under the largest 64-bit integer, about 9.223e18. The body converts it
        // to qint64, and a double beyond that limit would make the conversion undefined.
        QTest::newRow("int64 max to max") << abs << i64 << 9.2e18 << 0.0f << 1.0f << true << 1.0f;
        QTest::newRow("int64 min to min") << abs << i64 << -9.2e18 << 0.0f << 1.0f << true << 0.0f;
        // Minimum and maximum are equal, so the range has no width. The result must still be 0.6
        // and not the outcome of a division by zero.
        QTest::newRow("+inf over an empty range") << abs << f32 << inf << 0.6f << 0.6f << true << 0.6f;
        QTest::newRow("inside kept") << abs << f32 << 0.25 << 0.0f << 1.0f << true << 0.25f;
        // An infinite step is cut to the width of the range, 1.0, before it is added: 0.5 + 1.0 is
        // then held at the maximum 1.0.
        QTest::newRow("relative +inf: one whole range") << rel << f32 << inf << 0.0f << 1.0f << true << 1.0f;
        QTest::newRow("relative NaN ignored") << rel << f64 << std::nan("") << 0.0f << 1.0f << false << 0.5f;
    }
    // Unlike the tests above, this one goes through CTriggerMapping::process() with a real
    // message, so the checks on the incoming number are exercised together with the action.
    void oscValuesChecked()
    {
        QFETCH(int, cMode);
        QFETCH(int, type);
        QFETCH(double, value);
        QFETCH(float, min);
        QFETCH(float, max);
        GroupHost host;
        CFixtureGroup *g = host.group(1);
        g->setDimmer(0.5f);
        CTriggerActionGroup action(g, TriggerCode::MixerDimmer);
        // The mapping is given a pointer to the action on the stack, which is declared first and
        // so outlives it. The event's address has to equal that of the message sent below.
        CTriggerMapping mapping(&action, new CTriggerEventOSC(QOscMessage("/dimmer")));
        CTriggerSettings *s = mapping.getSettings();
        QVERIFY(s);
        s->cMode = cMode;
        s->minValue = min;
        s->maxValue = max;
        // Step, invert and loop are fixed here because the relative rows depend on them; loop in
        // particular would send an overshoot to the other end instead of holding it at the bound.
        s->increment = 1.0f;
        s->invert = false;
        s->loop = false;

        QOscMessage message("/dimmer");
        // The argument type picks the QOscValue constructor, and with it the type on the wire, so
        // each cast matters.
        switch (type) {
        case QOscValue::Float32:
            message.append(QOscValue(float(value)));
            break;
        case QOscValue::Float64:
            message.append(QOscValue(value));
            break;
        case QOscValue::Int32:
            message.append(QOscValue(int(value)));
            break;
        default:
            message.append(QOscValue(qint64(value)));
            break;
        }
        QTEST(mapping.process(CTriggerEventOSC(message)), "result");
        QFETCH(float, after);
        QVERIFY2(std::isfinite(g->dimmer()) && std::abs(g->dimmer() - after) < 1e-6f,
                 qPrintable(QString::number(double(g->dimmer()))));
        // The settings remember a value of their own between events. It has to stay finite even
        // when the event was refused, or a NaN kept there could spoil later ones.
        QVERIFY(std::isfinite(s->currentValue));
    }

    // Hue, saturation and colour are separate actions on one group, so a change made by one has to
    // show in the feedback of the others.
    void hueWithoutColourSetsSaturation()
    {
        GroupHost host;
        CFixtureGroup *g = host.group(0);
        CTriggerActionGroup hue(g, 232);
        CTriggerActionGroup saturation(g, 233);
        CTriggerActionGroup colour(g, 234);
        CTriggerSettingsOSC s = settingsFor({ControlModeAbsolute, ButtonModeToggle, false});
        // Without a colour the hue code answers with the raw -1, while the colour code answers
        // only whether there is a colour, 0 or 1.
        QCOMPARE(hue.currentValue(s), -1.0f);
        QCOMPARE(colour.currentValue(s), 0.0f);
        QVERIFY(hue.perform(FixedEvent(0.3, TriggerStateOn), s));
        QCOMPARE(g->hue(), 0.3f);
        // Only the hue was sent. The saturation was unset and became full, since a hue would
        // otherwise have no visible effect.
        QCOMPARE(g->saturation(), 1.0f);
        QCOMPARE(saturation.currentValue(s), 1.0f);
        QCOMPARE(colour.currentValue(s), 1.0f);

        // Mixer Color removes the colour on a press only.
        CTriggerSettingsOSC button = settingsFor({ControlModeButton, ButtonModeToggle, false});
        QVERIFY(colour.perform(FixedEvent(0, TriggerStateOff), button));
        QCOMPARE(g->hue(), 0.3f);
        QVERIFY(colour.perform(FixedEvent(1, TriggerStateOn), button));
        QCOMPARE(g->hue(), -1.0f);
        QCOMPARE(g->saturation(), -1.0f);
        QCOMPARE(colour.currentValue(s), 0.0f);
        QVERIFY(!g->active());
    }

    // "Group" names the group by identity and, once it is gone, by the
    // place it had; "Index" by the place alone; other modes name nothing.
    void groupByTargetMode_data()
    {
        QTest::addColumn<int>("tMode");
        QTest::addColumn<bool>("deleteTarget");
        QTest::addColumn<QString>("dimmed"); // empty: none

        QTest::newRow("group, present") << 0 << false << "G1";
        QTest::newRow("group, deleted: the group now at its index") << 0 << true << "G2";
        QTest::newRow("index") << 1 << false << "G1";
        QTest::newRow("unknown mode") << 2 << false << "";
    }
    // Checks which group an action reaches when its target may be gone. The action is made while
    // G1 still exists, because it has to note the place, 1, at that time.
    void groupByTargetMode()
    {
        QFETCH(int, tMode);
        QFETCH(bool, deleteTarget);
        QFETCH(QString, dimmed);
        GroupHost host;
        CTriggerActionGroup dimmer(host.group(1), 231);
        QCOMPARE(dimmer.getTarget().index, 1);
        // Taken out of the list before it is deleted, so the host no longer knows it. The list is
        // then G0, G2 and place 1 holds G2, while the action still remembers the old pointer and
        // may only compare it.
        if (deleteTarget)
            delete host.groups.takeAt(1);
        CTriggerSettingsOSC s = settingsFor({ControlModeAbsolute, ButtonModeToggle, false}, tMode);
        QCOMPARE(dimmer.perform(FixedEvent(0.5, TriggerStateOn), s), !dimmed.isEmpty());
        // Collects the names of all groups whose dimmer left 1.0, so a second group changed by
        // mistake shows up as well as a wrong one.
        QString found;
        for (CFixtureGroup *g : qAsConst(host.groups)) {
            if (g->dimmer() != 1.0f)
                found += g->name();
        }
        QCOMPARE(found, dimmed);
        // The feedback is -255 when no group is found, a number outside the range of the real
        // levels.
        QCOMPARE(dimmer.currentValue(s), dimmed.isEmpty() ? -255.0f : 0.5f);
    }

    // Selecting a group changes the host's current index only. Unlike the mixer codes, it refuses
    // an off event and posts no refresh.
    void groupSelect()
    {
        GroupHost host;
        host.current = 0;
        CTriggerActionGroup select(host.group(2), 30);
        CTriggerSettingsOSC s = settingsFor({ControlModeButton, ButtonModeToggle, false});
        QCOMPARE(select.currentValue(s), 0.0f);
        QVERIFY(!select.perform(FixedEvent(0, TriggerStateOff), s));
        QCOMPARE(host.current, 0);
        QVERIFY(select.perform(FixedEvent(1, TriggerStateOn), s));
        QCOMPARE(host.current, 2);
        QCOMPARE(select.currentValue(s), 1.0f);
        QCOMPARE(refreshesAfterEvents(host), 0);
    }

    void otherCodeDoesNothing()
    {
        GroupHost host;
        CTriggerActionGroup other(host.group(0), 242);
        CTriggerSettingsOSC s = settingsFor({ControlModeAbsolute, ButtonModeToggle, false});
        // Has to be announced before perform() runs; the test also fails if the message does not
        // come, so the wording including the group name is part of the check.
        QTest::ignoreMessage(QtDebugMsg, "Triggering other shortcut in mixer G0");
        QVERIFY(!other.perform(FixedEvent(1, TriggerStateOn), s));
        QCOMPARE(other.currentValue(s), -255.0f);
    }

    // A fader's stream of mixer values brings one refresh of the main view,
    // and what else was queued for the window still arrives.
    void mixerRefreshesOnceAndDropsNothingElse()
    {
        GroupHost host;
        QObject window;
        int delivered = 0;
        // One call is queued before the refresh and one after it, both for another object. If
        // merging the refreshes removed more than their own events, delivered would stay below 2.
        QMetaObject::invokeMethod(&window, [&delivered] { ++delivered; }, Qt::QueuedConnection);
        CTriggerActionGroup dimmer(host.group(0), 231);
        CTriggerSettingsOSC s = settingsFor({ControlModeAbsolute, ButtonModeToggle, false});
        for (double v : {0.1, 0.2, 0.3})
            QVERIFY(dimmer.perform(FixedEvent(v, TriggerStateOn), s));
        QMetaObject::invokeMethod(&window, [&delivered] { ++delivered; }, Qt::QueuedConnection);
        // Three values have been performed, but nothing may reach the view until events are
        // delivered.
        QCOMPARE(host.refreshes, 0);
        QCOMPARE(refreshesAfterEvents(host), 1);
        QCOMPARE(delivered, 2);
        QCOMPARE(host.group(0)->dimmer(), 0.3f);
        // A later value refreshes again.
        QVERIFY(dimmer.perform(FixedEvent(0.4, TriggerStateOn), s));
        QCOMPARE(refreshesAfterEvents(host), 2);
    }

    // Through the engine cycle: Full Exclusive on a group brings its lamps
    // to full and darkens the other groups' lamps in the next tick; the
    // first group ("All") is never darkened.
    void fullExclusiveThroughTheTick()
    {
        // Declared before the project and the lamps, which refer to it. The beam count is checked
        // because the test only sets and reads beam 0.
        CFPXFixture profile(QStringLiteral(ZEN_TEST_DATA "/ActionLamp.xml"), false);
        QCOMPARE(profile.beamCount(), 1);
        CZentrova5Project project(false);
        project.setParallelScenes(false);
        GroupHost host(&project);
        QList<CDmxFixture *> lamps;
        for (int i = 0; i < 3; ++i) {
            lamps.append(new CDmxFixture(&profile));
            lamps.last()->setAddress(CDmxAddr(quint16(1 + 10 * i), 1));
            project.AddFixture(lamps.last());
            // 0.6 differs from both full (1.0) and dark (0.0), so after a tick each lamp shows
            // whether it was raised, darkened or left alone.
            CShow::GetFixtureData(project.liveEditData(), lamps.last())->setBeamDimmer(0.6f, 0);
        }
        QList<CFixtureGroup *> groups;
        for (const QString &name : {QStringLiteral("All"), QStringLiteral("A"), QStringLiteral("B")}) {
            groups.append(new CFixtureGroup(name));
            // The order of insertion matters: "All" has to take the first place, the one that is
            // never darkened.
            project.insertFixtureGroup(groups.last(), -1);
        }
        // Lamp 2 belongs to "All" alone, so nothing but the exemption of the first group can keep
        // it lit. Lamp 0 is the one brought to full and lamp 1 the one darkened.
        groups.at(0)->append(lamps.at(2));
        groups.at(1)->append(lamps.at(0));
        groups.at(2)->append(lamps.at(1));
        auto dimmerOf = [&](int i) {
            const CDmxFixtureData *record = project.fixtureData().value(lamps.at(i));
            // A missing record gives -2, which no expected value equals, so it cannot pass for a
            // dark lamp.
            return record ? record->beamState(0).dimmer : -2.0f;
        };

        project.computeScenes();
        QCOMPARE(dimmerOf(0), 0.6f);
        QCOMPARE(dimmerOf(1), 0.6f);
        QCOMPARE(dimmerOf(2), 0.6f);

        CTriggerActionGroup exclusive(groups.at(1), 238);
        CTriggerSettingsOSC s = settingsFor({ControlModeButton, ButtonModeToggle, false});
        QVERIFY(exclusive.perform(FixedEvent(1, TriggerStateOn), s));
        // perform() only sets the switch on the group; the lamps' records change when the scenes
        // are computed again.
        project.computeScenes();
        QCOMPARE(dimmerOf(0), 1.0f);
        QCOMPARE(dimmerOf(1), 0.0f);
        QCOMPARE(dimmerOf(2), 0.6f);

        // The second press toggles the switch off. Both lamps return to 0.6, which shows that the
        // mixer is laid over the live edit values and does not overwrite them.
        QVERIFY(exclusive.perform(FixedEvent(1, TriggerStateOn), s));
        project.computeScenes();
        QCOMPARE(dimmerOf(0), 0.6f);
        QCOMPARE(dimmerOf(1), 0.6f);
    }
};

ZEN_TEST_MAIN(TestTriggerActionGroup)
#include "tst_TriggerActionGroup.moc"
