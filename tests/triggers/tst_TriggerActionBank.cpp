/*
 * Exercises CTriggerActionBank on a show of three banks, with action codes 33 for selecting a
 * bank, 150 for pausing, 151 and 152 for stepping scenes and 153 for adding one. A test sets up
 * BankHost first and Stage second, then builds an action from a bank and a code. Most tests feed
 * it a FixedEvent through perform() and compare the bank, the host's records and the values a
 * Control received. The feedback test reads only currentValue(), and the last test sends an action
 * through XML and back.
 */
#include <QtTest>

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CShowLive.h"
#include "CTriggerActionBank.h"
#include "CTriggerHost.h"
#include "CTriggerMappingControl.h"
#include "CTriggerSettings.h"
#include "TriggerTestSupport.h"
#include "ZenTestMain.h"

#include <memory>

namespace {

// Records what the bank actions ask of the main window and the live screen;
// adding a scene is left to the default host.
class BankHost : public CTriggerHost
{
public:
    // Installation is global, and destruction installs nullptr, so only one BankHost should live
    // at a time. Tests declare it before Stage, so it is destroyed after the stage and the
    // actions.
    BankHost() { CTriggerHost::install(this); }
    ~BankHost() override { CTriggerHost::install(nullptr); }

    int currentBankIndex() const override { return currentBank; }
    void setCurrentBankIndex(int index) override { currentBank = index; }
    int editLockIndex() const override { return lock; }
    // Logs the request with the bank's name and moves nothing, so one list comparison checks the
    // bank, the number of calls and their order against "view".
    void playNextScenes(CSceneBank *bank) override { calls << QStringLiteral("next ") + bank->name(); }
    void playPreviousScenes(CSceneBank *bank) override { calls << QStringLiteral("previous ") + bank->name(); }
    void showAddedScene(CSceneLive *scene) override { shown.append(scene); }
    void updateMainView() override { calls << QStringLiteral("view"); }
    QList<CTriggerMappingControl *> mappingControls() const override { return controls; }

    int currentBank = -1;
    // 0 leaves editing open; the edit-locked row of sceneAdd sets 1 and expects no new scene.
    int lock = 0;
    QStringList calls;
    QList<CSceneLive *> shown;
    // Borrowed pointers: a test must keep its Control alive while perform() runs.
    QList<CTriggerMappingControl *> controls;
};

// Keeps every value sent to it, not just the latest, so a test can tell no feedback (empty list)
// from feedback of 0 (one entry). Tests give it the same code and bank as the action whose
// feedback it should receive.
class Control : public CTriggerMappingControl
{
public:
    Control(int type, const CTriggerTarget &target)
    {
        setActionType(type);
        setActionTarget(target);
    }
    void setMappingValue(float value) override { values.append(value); }
    float mappingValue() const override { return values.isEmpty() ? 0.0f : values.last(); }
    QList<float> values;
};

// Banks "A", "B", "C" with two scenes each, owned by the show.
struct Stage
{
    Stage()
    {
        for (const char *name : {"A", "B", "C"}) {
            auto *bank = new CSceneBank;
            bank->setUniqueName(QString::fromLatin1(name));
            // Insertion order fixes the indexes the tests rely on: A is 0, B is 1 and C is 2.
            show.insertBank(bank);
            for (int i = 0; i < 2; ++i)
                addScene(bank);
        }
    }
    CSceneLive *addScene(CSceneBank *bank)
    {
        auto *scene = new CSceneLive;
        show.InsertScene(scene, -1);
        bank->addScene(scene);
        return scene;
    }
    CSceneBank *bank(int i) const { return show.bankAt(i); }

    CShowLive show;
};

// Builds button settings; fields not set here keep the defaults of CTriggerSettingsOSC. A tMode of
// 0 selects the target by bank identity.
CTriggerSettingsOSC settingsFor(int sMode, bool flash, int tMode = 0)
{
    CTriggerSettingsOSC s;
    s.cMode = ControlModeButton;
    s.sMode = sMode;
    s.flash = flash;
    s.tMode = tMode;
    return s;
}

} // namespace

// Qt Test calls each slot that has a _data partner once per row, so host and stage are rebuilt and
// no state leaks between rows.
class TestTriggerActionBank : public QObject
{
    Q_OBJECT
private slots:
    // "Bank" names the bank by identity and, once it is gone, by the place
    // it had; "Index" by the place alone; any other mode names nothing.
    void bankByTargetMode_data()
    {
        QTest::addColumn<int>("tMode");
        QTest::addColumn<bool>("deleteTarget");
        QTest::addColumn<QString>("paused"); // empty: none

        QTest::newRow("bank, present") << 0 << false << "B";
        // Removing B at index 1 moves C from 2 to 1, so the fallback by index pauses C.
        QTest::newRow("bank, deleted: the bank now at its index") << 0 << true << "C";
        QTest::newRow("index") << 1 << false << "B";
        QTest::newRow("index, target deleted") << 1 << true << "C";
        QTest::newRow("unknown mode") << 2 << false << "";
    }
    // Presses pause once, then joins the names of all paused banks. A wrongly paused extra bank
    // would therefore show up too, as in "BC", and an empty string means none was paused.
    void bankByTargetMode()
    {
        QFETCH(int, tMode);
        QFETCH(bool, deleteTarget);
        QFETCH(QString, paused);
        BankHost host;
        Stage stage;
        CTriggerActionBank pause(stage.bank(1), 150);
        // The index is taken at construction, before the bank may be deleted below.
        QCOMPARE(pause.getTarget().index, 1);
        if (deleteTarget) {
            CSceneBank *gone = stage.bank(1);
            // The bank leaves the show before it is deleted, so the show never holds a dangling
            // pointer. The action outlives it and has to resolve its target again.
            stage.show.removeBank(gone);
            delete gone;
        }
        CTriggerSettingsOSC s = settingsFor(ButtonModeValue, false, tMode);
        QVERIFY(!pause.perform(FixedEvent(1, TriggerStateOn), s));
        QString found;
        for (int i = 0; i < stage.show.bankCount(); ++i) {
            if (stage.bank(i)->isPaused())
                found += stage.bank(i)->name();
        }
        QCOMPARE(found, paused);
        // -255 is the reading when no bank is found; a paused bank reads 1.
        QCOMPARE(pause.currentValue(s), paused.isEmpty() ? -255.0f : 1.0f);
    }

    // The pause is an on/off switch; the view refreshes and the control
    // shows the flag unless the event was refused.
    void pause_data()
    {
        QTest::addColumn<int>("sMode");
        QTest::addColumn<bool>("flash");
        QTest::addColumn<float>("maxValue");
        QTest::addColumn<bool>("before");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("after");
        QTest::addColumn<bool>("refreshed");

        QTest::newRow("toggle, press") << 0 << false << 1.0f << false << 1 << true << true;
        QTest::newRow("toggle, press again") << 0 << false << 1.0f << true << 1 << false << true;
        QTest::newRow("toggle, release refused") << 0 << false << 1.0f << true << 0 << true << false;
        QTest::newRow("flash, press pauses") << 0 << true << 1.0f << false << 1 << true << true;
        QTest::newRow("flash, release resumes") << 0 << true << 1.0f << true << 0 << false << true;
        QTest::newRow("value, press, max 1") << 1 << false << 1.0f << false << 1 << true << true;
        QTest::newRow("value, press, max 0") << 1 << false << 0.0f << true << 1 << false << true;
        // Refresh does not depend on a change: the release leaves the bank paused, yet the view
        // updates and the control receives 1.
        QTest::newRow("value, release keeps") << 1 << false << 0.0f << true << 0 << true << true;
        QTest::newRow("mouse mode keeps") << 2 << false << 1.0f << false << 1 << false << true;
    }
    void pause()
    {
        QFETCH(int, sMode);
        QFETCH(bool, flash);
        QFETCH(float, maxValue);
        QFETCH(bool, before);
        QFETCH(int, state);
        QFETCH(bool, after);
        QFETCH(bool, refreshed);
        BankHost host;
        Stage stage;
        CSceneBank *bank = stage.bank(0);
        bank->setPaused(before);
        CTriggerActionBank pause(bank, 150);
        Control control(150, CTriggerTarget::fromBank(bank));
        host.controls << &control;
        CTriggerSettingsOSC s = settingsFor(sMode, flash);
        s.maxValue = maxValue;
        // The row's state serves as both the event's value and, by the cast, its TriggerState: 1
        // is a press, 0 a release.
        QVERIFY(!pause.perform(FixedEvent(state, TriggerState(state)), s));
        QCOMPARE(bank->isPaused(), after);
        QCOMPARE(host.calls, refreshed ? QStringList{QStringLiteral("view")} : QStringList());
        QCOMPARE(control.values, refreshed ? QList<float>{after ? 1.0f : 0.0f} : QList<float>());
    }

    // With a range of 0.2 to 0.8 and invert set, a scaled reading could not be exactly 1 or 0, so
    // these results show the raw flag comes back.
    void pauseFeedbackIsNotScaled()
    {
        BankHost host;
        Stage stage;
        stage.bank(2)->setPaused(true);
        CTriggerActionBank pause(stage.bank(2), 150);
        CTriggerSettingsOSC s = settingsFor(ButtonModeToggle, false);
        s.minValue = 0.2f;
        s.maxValue = 0.8f;
        s.invert = true;
        QCOMPARE(pause.currentValue(s), 1.0f);
        stage.bank(2)->setPaused(false);
        QCOMPARE(pause.currentValue(s), 0.0f);
        // Stepping scenes has no state to show, so even on an existing bank the reading is -255.
        CTriggerActionBank next(stage.bank(2), 151);
        QCOMPARE(next.currentValue(s), -255.0f);
    }

    // The reading compares the host's current bank with the target: 0 while bank 0 is current, 1
    // once bank 2 is. A release leaves the selection alone.
    void bankSelection()
    {
        BankHost host;
        host.currentBank = 0;
        Stage stage;
        CTriggerActionBank select(stage.bank(2), 33);
        CTriggerSettingsOSC s = settingsFor(ButtonModeToggle, false);
        QCOMPARE(select.currentValue(s), 0.0f);
        QVERIFY(!select.perform(FixedEvent(0, TriggerStateOff), s));
        QCOMPARE(host.currentBank, 0);
        // A press that selects a bank returns true, whereas the pause, step and add actions return
        // false even when they act.
        QVERIFY(select.perform(FixedEvent(1, TriggerStateOn), s));
        QCOMPARE(host.currentBank, 2);
        QCOMPARE(select.currentValue(s), 1.0f);
    }

    void nextAndPrevious_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QList<float>>("synced");

        // The step must come before the view refresh, and the control gets a single 1.
        QTest::newRow("next") << 151 << 1 << QStringList{"next B", "view"} << QList<float>{1};
        QTest::newRow("previous") << 152 << 1 << QStringList{"previous B", "view"} << QList<float>{1};
        QTest::newRow("next, release") << 151 << 0 << QStringList() << QList<float>();
        QTest::newRow("previous, release") << 152 << 0 << QStringList() << QList<float>();
    }
    // The action and the control share code and bank B, so a press should reach both the host and
    // the control, and a release neither.
    void nextAndPrevious()
    {
        QFETCH(int, code);
        QFETCH(int, state);
        QFETCH(QStringList, calls);
        QFETCH(QList<float>, synced);
        BankHost host;
        Stage stage;
        CTriggerActionBank action(stage.bank(1), code);
        Control control(code, CTriggerTarget::fromBank(stage.bank(1)));
        host.controls << &control;
        CTriggerSettingsOSC s = settingsFor(ButtonModeToggle, false);
        QVERIFY(!action.perform(FixedEvent(state, TriggerState(state)), s));
        QCOMPARE(host.calls, calls);
        QCOMPARE(control.values, synced);
    }

    // A bank holds at most 1000 scenes; a locked window or a release adds
    // none. Without an application host the scene joins the show and the
    // bank directly, in the bank's colour.
    void sceneAdd_data()
    {
        QTest::addColumn<int>("scenes");
        QTest::addColumn<int>("lock");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("expected");

        QTest::newRow("999 scenes: the thousandth") << 999 << 0 << 1 << 1000;
        QTest::newRow("1000 scenes: none") << 1000 << 0 << 1 << 1000;
        QTest::newRow("edit-locked") << 5 << 1 << 1 << 5;
        QTest::newRow("release") << 5 << 0 << 0 << 5;
        QTest::newRow("empty bank") << 0 << 0 << 1 << 1;
    }
    // Fills a separate bank to the row's count, triggers one add and checks that bank and show
    // grow by the same amount.
    void sceneAdd()
    {
        QFETCH(int, scenes);
        QFETCH(int, lock);
        QFETCH(int, state);
        QFETCH(int, expected);
        BankHost host;
        host.lock = lock;
        Stage stage;
        // A new bank starts empty, unlike the stage's banks with two scenes each, so the row's
        // count is exact at the limit of 1000.
        auto *bank = new CSceneBank;
        bank->setColor(QColor(10, 20, 30));
        stage.show.insertBank(bank);
        for (int i = 0; i < scenes; ++i)
            stage.addScene(bank);
        const int inShow = stage.show.GetNumberofScene(false);
        CTriggerActionBank add(bank, 153);
        CTriggerSettingsOSC s = settingsFor(ButtonModeToggle, false);
        QVERIFY(!add.perform(FixedEvent(state, TriggerState(state)), s));
        QCOMPARE(bank->count(), expected);
        // The show's count was taken after filling, so the 999 row expects growth of 1000 - 999 =
        // 1 and the refused rows 0.
        QCOMPARE(stage.show.GetNumberofScene(false), inShow + expected - scenes);
        if (expected > scenes) {
            // The new scene is expected at the end of the bank; the cast gives null if the last
            // entry is not a CSceneLive.
            auto *added = dynamic_cast<CSceneLive *>(bank->last());
            QVERIFY(added);
            QCOMPARE(added->bank(), bank);
            QCOMPARE(added->color(), QColor(10, 20, 30));
            QCOMPARE(host.shown, QList<CSceneLive *>{added});
        } else {
            QVERIFY(host.shown.isEmpty());
        }
    }

    // The XML carries the code, the bank's uuid and its index. Loading resolves the uuid to the
    // same bank object, so the stage must still be alive.
    void saveAndLoadKeepTheTarget()
    {
        BankHost host;
        Stage stage;
        CTriggerActionBank pause(stage.bank(2), 150);
        QByteArray bytes;
        QXmlStreamWriter writer(&bytes);
        pause.save(writer);
        QCOMPARE(QString::fromUtf8(bytes),
                 QStringLiteral("<ACTION TYPE=\"150\" TARGET=\"%1\" TARGETINDEX=\"2\"/>").arg(stage.bank(2)->uuid()));
        QXmlStreamReader reader(bytes);
        // Moves the reader onto the ACTION element, whose attributes load() needs.
        reader.readNextStartElement();
        // Starts with code 0 and no bank, so whatever matches below must have come from the XML.
        CTriggerActionBank loaded(0);
        loaded.load(reader);
        QCOMPARE(loaded.getType(), 150);
        QCOMPARE(loaded.getTarget().bank(), stage.bank(2));
        QCOMPARE(loaded.getTarget().index, 2);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
ZEN_TEST_MAIN(TestTriggerActionBank)
#include "tst_TriggerActionBank.moc"
