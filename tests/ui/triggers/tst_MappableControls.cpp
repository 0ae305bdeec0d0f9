/*
 * Drives the mappable controls without their windows or real hardware and checks both directions
 * of a mapping. Inward, perform() has the mapping manager make an action for a control and syncs a
 * value into it, and the test reads the widget straight afterwards. Outward, a FakeTouchControl is
 * mapped to the control and its log shows what a change of the widget sends back. The manager
 * singleton lives from initTestCase() to cleanupTestCase(), while mappings and fake touch controls
 * last for one test run or data row and are dropped in cleanup().
 */
#include <QtTest>

#include "../../triggers/TriggerTestSupport.h"

#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerSettings.h"
#include "FeatureMappingControls.h"
#include "QTMCActionButton.h"
#include "QTMCButtonColor.h"
#include "QTMCDial.h"
#include "QTMCEffectControls.h"
#include "QTMCIconButton.h"
#include "QTMCPushButton.h"
#include "QFeatureTabButton.h"
#include "QTMCSlider.h"
#include "QVexLabelDial.h"
#include "QVexSlider.h"
#include "QtVexMappingManager.h"
#include "ZenTestMain.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

// The mappable controls on their own: values pushed in by a trigger
// action the real mapping manager makes for the control, and the feedback
// a hand on the control sends to a touch control mapped to it.

namespace {

// A global analog action ("Master Speed"): nothing else in this program
// registers it, so each control is the only one its action finds unless a
// test adds another, and touch feedback carries the value itself.
constexpr int kMappableTestCode = 50;

} // namespace

// The controls under test are locals of each test, so they are already destroyed when cleanup()
// runs. The fakes are members instead, because the mappings point at them until cleanup() deletes
// those mappings.
class tst_MappableControls : public QObject
{
    Q_OBJECT

    std::vector<std::unique_ptr<FakeTouchControl>> m_touches;

    QtVexMappingManager *manager() const { return QtVexMappingManager::instance(); }

    // The trigger action a mapping made from the control performs, as its
    // value reaches the screen.
    void perform(CTriggerMappingControl *control, float value)
    {
        // The manager's pool keeps the action.
        CTriggerAction *action = manager()->createAction(control);
        // A failed QVERIFY returns from this helper only. The calling test is marked as failed but
        // carries on with its next line.
        QVERIFY(action);
        CTriggerSettingsMIDI settings;
        action->syncControl(double(value), settings);
    }

    // A touch fader mapped to the control; its log records the feedback.
    FakeTouchControl *mapTouchFader(CTriggerMappingControl *control)
    {
        // Held through unique_ptr so that the raw pointers handed to events and tests stay good
        // when the vector grows and moves its elements.
        m_touches.push_back(std::make_unique<FakeTouchControl>(CTriggerTouchControl::Fader, QStringLiteral("F")));
        FakeTouchControl *touch = m_touches.back().get();
        auto *mapping = new CTriggerMapping(manager()->createAction(control), new CTriggerEventTouch(touch, 0.0));
        manager()->addMapping(TriggerEventTouch, mapping);
        return touch;
    }

private slots:
    // Every test reaches the manager through instance(), so it has to exist before the first
    // control is built.
    void initTestCase() { QtVexMappingManager::createInstance(); }
    void cleanupTestCase() { QtVexMappingManager::destroyInstance(); }
    void cleanup()
    {
        // Mappings go first: their touch events were built with raw pointers into m_touches, which
        // would dangle if the fakes were freed before them.
        manager()->deleteAllMappings();
        m_touches.clear();
    }

    // The item is the whole part of value times count, held to the last one: 0.5 * 5 = 2.5 gives
    // index 2, and 1.0 * 5 = 5 gives 4. An empty combo keeps index -1.
    void comboShareOfItems_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("index");
        QTest::newRow("half of five") << 5 << 0.5f << 2;
        QTest::newRow("all of five is the last") << 5 << 1.0f << 4;
        QTest::newRow("nothing is the first") << 5 << 0.0f << 0;
        QTest::newRow("empty ignores") << 0 << 0.7f << -1;
    }
    void comboShareOfItems()
    {
        QFETCH(int, items);
        QFETCH(float, value);
        QFETCH(int, index);
        QTMCComboBox combo(kMappableTestCode);
        for (int i = 0; i < items; ++i)
            combo.addItem(QString::number(i));
        // Index 1 is none of the expected results 2, 4 and 0, so each row with items must produce
        // a real change.
        combo.setCurrentIndex(items > 0 ? 1 : -1);
        QSignalSpy changes(&combo, QOverload<int>::of(&QComboBox::currentIndexChanged));
        perform(&combo, value);
        QCOMPARE(combo.currentIndex(), index);
        // Not blocked: the row's own handler hears a change.
        QCOMPARE(changes.isEmpty(), index == (items > 0 ? 1 : -1));
        // The value read back is index / count, not index / (count - 1). The last of five items
        // therefore reads 0.8, although 1.0 was pushed in.
        QCOMPARE(combo.mappingValue(), items > 0 ? float(index) / float(items) : 0.0f);
    }

    // The pushed value is a share of the range, while the shown one is in the slider's own units:
    // -1 + 0.25 * 2 = -0.5, and 0.25 * 1000 = 250. Feedback turns units into a share again.
    void sliderTakesRangeAndFeedsBackFraction_data()
    {
        QTest::addColumn<bool>("floatMode");
        QTest::addColumn<float>("value");
        QTest::addColumn<float>("shown");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("fedBack");
        QTest::newRow("float -1..1") << true << 0.25f << -0.5f << int(Qt::Key_Up) << "value 0.5";
        QTest::newRow("integer 0..1000") << false << 0.25f << 250.0f << int(Qt::Key_End) << "value 1";
    }
    void sliderTakesRangeAndFeedsBackFraction()
    {
        QFETCH(bool, floatMode);
        QFETCH(float, value);
        QFETCH(float, shown);
        QFETCH(int, key);
        QFETCH(QString, fedBack);
        QTMCSlider slider(Qt::Horizontal, nullptr, kMappableTestCode);
        if (floatMode) {
            // Four steps over -1..1 make one step 0.5. Key Up moves -0.5 to 0.0, which is the
            // middle of the range and is fed back as 0.5.
            slider.setFloatRange(-1.0f, 1.0f, 4);
            slider.setSingleStep(1);
        } else {
            slider.setRange(0, 1000);
            slider.setPageStep(1000);
        }
        FakeTouchControl *touch = mapTouchFader(&slider);
        QSignalSpy changes(&slider, &QVexSlider::valueHasChanged);
        perform(&slider, value);
        QCOMPARE(slider.mappingValue(), shown);
        // A value from a trigger is silent: no signal, and no echo to the touch control it may
        // have come from. That also makes the first log entry below the one from the key press.
        QVERIFY(changes.isEmpty());
        QVERIFY(touch->log.isEmpty());
        QTest::keyClick(&slider, Qt::Key(key));
        QCOMPARE(touch->log.value(0), fedBack);
    }

    void integerSliderFeedsBackItsShareOfTheRange()
    {
        // A slider counting ticks: its value is no fraction of anything.
        QTMCSlider slider(Qt::Horizontal, nullptr, kMappableTestCode);
        slider.setRange(0, 1000);
        // Set before the fader is mapped, so it leaves nothing in the log. The later 500 of 1000
        // is then the first entry, and shows that a setValue() from code feeds back as well.
        slider.setValue(100);
        FakeTouchControl *touch = mapTouchFader(&slider);
        slider.setValue(500);
        QCOMPARE(touch->log.value(0), QStringLiteral("value 0.5"));
    }

    // Unlike the slider, the dial takes the pushed number as its value: 0.5 on a 0..2 range shows
    // 0.5, where a share would have given 1.0. Feedback is still a share of the range.
    void dialTakesValueUnscaled()
    {
        QTMCDial dial(nullptr, kMappableTestCode);
        dial.setFloatRange(0.0f, 2.0f, 4);
        FakeTouchControl *touch = mapTouchFader(&dial);
        perform(&dial, 0.5f);
        QCOMPARE(dial.floatValue(), 0.5f);
        // Whatever the push logged is not judged here; emptying the log makes entry 0 the one from
        // the turn.
        touch->log.clear();
        // A turn completes on the dial's own model: step 3 of 4.
        dial.setValue(3);
        // Each of the 4 steps is worth 0.5, so step 3 is 1.5, and 1.5 / 2 is the 0.75 fed back.
        QCOMPARE(dial.floatValue(), 1.5f);
        QCOMPARE(touch->log.value(0), QStringLiteral("value 0.75"));
    }

    void labelledDialIsMappable()
    {
        QTMCDial::installFactory();
        QVexLabelDial labelled(nullptr, QStringLiteral("Speed"), QStringLiteral("SpeedLabel"));
        // The factory is shared by all labelled dials. It is removed right after the one
        // construction that needs it, ahead of the checks, since a failing check returns early and
        // would leave it installed for later tests.
        QVexLabelDial::setDialFactory(nullptr);
        auto *dial = dynamic_cast<QTMCDial *>(labelled.dial());
        QVERIFY(dial);
        // Type -1 means not mappable yet: the dial stays out of the manager's list until
        // setActionType() gives it a type.
        QCOMPARE(dial->actionType(), -1);
        QVERIFY(!manager()->mappableControls().contains(dial));
        dial->setActionType(241);
        QVERIFY(manager()->mappableControls().contains(dial));
    }

    // Each kind runs with 0 as well as 0.7, because a momentary button treats the arrival of a
    // value as the press, whatever its size.
    void momentaryButtonsFlashAnyValue_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<float>("value");
        for (const char *kind : {"push", "mode", "colour", "icon"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 0").arg(kind))) << QString::fromLatin1(kind) << 0.0f;
            QTest::newRow(qPrintable(QStringLiteral("%1 0.7").arg(kind))) << QString::fromLatin1(kind) << 0.7f;
        }
    }
    void momentaryButtonsFlashAnyValue()
    {
        QFETCH(QString, kind);
        QFETCH(float, value);
        // The same object is held through two of its bases: QAbstractButton owns it and shows the
        // down state, and CTriggerMappingControl is what perform() needs.
        std::unique_ptr<QAbstractButton> button;
        CTriggerMappingControl *control = nullptr;
        if (kind == QLatin1String("push")) {
            auto *b = new QTMCPushButton(nullptr, 250);
            button.reset(b);
            control = b;
        } else if (kind == QLatin1String("mode")) {
            auto *b = new QTMCModeButton;
            button.reset(b);
            control = b;
        } else if (kind == QLatin1String("colour")) {
            auto *b = new QTMCButtonColor(nullptr, 259);
            button.reset(b);
            control = b;
        } else {
            auto *b = new QTMCIconButton(nullptr, 28);
            button.reset(b);
            control = b;
        }
        QSignalSpy clicks(button.get(), &QAbstractButton::clicked);
        perform(control, value);
        QVERIFY(button->isDown());
        QCOMPARE(control->mappingValue(), 1.0f);
        // The release comes later, so the event loop has to run for it; QTRY keeps it running for
        // up to a second. Until then mappingValue() reads 1, and 0 after.
        QTRY_VERIFY_WITH_TIMEOUT(!button->isDown(), 1000);
        QCOMPARE(control->mappingValue(), 0.0f);
        // The flash is only a look: neither the press nor the release emits clicked().
        QVERIFY(clicks.isEmpty());
    }

    // For a checkable action the value is a wanted state, not a toggle. Pushing 1 while it is on
    // triggers nothing, where a plain toggle would switch it off. A momentary one goes down even
    // for 0, unless it is disabled.
    void actionButtonTakesStateOnce_data()
    {
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("triggered");
        QTest::addColumn<bool>("down");
        QTest::newRow("checkable off to on") << true << true << false << 1.0f << 1 << false;
        QTest::newRow("checkable already on") << true << true << true << 1.0f << 0 << false;
        QTest::newRow("checkable already off") << true << true << false << 0.0f << 0 << false;
        QTest::newRow("momentary flashes") << false << true << false << 0.0f << 0 << true;
        QTest::newRow("momentary disabled ignores") << false << false << false << 1.0f << 0 << false;
    }
    void actionButtonTakesStateOnce()
    {
        QFETCH(bool, checkable);
        QFETCH(bool, enabled);
        QFETCH(bool, checked);
        QFETCH(float, value);
        QFETCH(int, triggered);
        QFETCH(bool, down);
        QAction action(QStringLiteral("Beams off"), nullptr);
        action.setCheckable(checkable);
        action.setChecked(checked);
        action.setEnabled(enabled);
        QTMCActionButton button(&action, 19);
        // QAction emits triggered() when it is activated, not from setChecked(), so a count of 1
        // shows that the change went through the action itself.
        QSignalSpy triggers(&action, &QAction::triggered);
        perform(&button, value);
        QCOMPARE(triggers.count(), triggered);
        QCOMPARE(button.isDown(), down);
        if (checkable)
            QCOMPARE(button.mappingValue(), value);
    }

    void actionButtonFeedsBackToggles()
    {
        QAction action(QStringLiteral("Blackout"), nullptr);
        action.setCheckable(true);
        QTMCActionButton button(&action, 19);
        FakeTouchControl *touch = mapTouchFader(&button);
        // The action is changed directly, without the button being touched, and the button must
        // still pass the new state on.
        action.setChecked(true);
        // An on/off action: the touch control takes the state.
        QCOMPARE(touch->log.value(0), QStringLiteral("state 1"));
    }

    void switchAndFeatureTab_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<float>("value");
        QTest::addColumn<bool>("checked");
        QTest::newRow("switch small value is on") << "switch" << 0.1f << true;
        QTest::newRow("switch 0 is off") << "switch" << 0.0f << false;
        QTest::newRow("tab any value clicks") << "tab" << 0.2f << true;
        QTest::newRow("tab 0 unchecks") << "tab" << 0.0f << false;
    }
    void switchAndFeatureTab()
    {
        QFETCH(QString, kind);
        QFETCH(float, value);
        QFETCH(bool, checked);
        std::unique_ptr<QAbstractButton> button;
        CTriggerMappingControl *control = nullptr;
        bool signalled = false;
        if (kind == QLatin1String("switch")) {
            auto *b = new QTMCVexSwicthButton(kMappableTestCode);
            // Both kinds start in the opposite state to the one expected, so a value that is
            // ignored fails the row.
            b->setState(value != 0.0f ? 0 : 1);
            button.reset(b);
            control = b;
        } else {
            auto *b = new QTMCFeatureTabButton(QStringLiteral("COLOR"));
            b->setChecked(value == 0.0f);
            button.reset(b);
            control = b;
            signalled = true;
        }
        QSignalSpy toggles(button.get(), &QAbstractButton::toggled);
        perform(control, value);
        QCOMPARE(button->isChecked(), checked);
        // The pushed size is not kept: 0.1 on the switch and 0.2 on the tab both read back as 1.
        QCOMPARE(control->mappingValue(), checked ? 1.0f : 0.0f);
        // The switch is blocked; the tab's handlers run.
        QCOMPARE(toggles.count(), signalled ? 1 : 0);
    }

    // The integer fader drops the fraction: 0.5 * 255 = 127.5 becomes 127. Its mappingValue() is
    // in range units, 127, and not a share.
    void sliderWithTextTruncatesIntegerShare()
    {
        QTMCSliderWithText fader(0, QVexSliderWithText::IntegerType, kMappableTestCode);
        fader.setRange(0, 255);
        QSignalSpy changes(&fader, &QVexSliderWithText::valueHasChanged);
        perform(&fader, 0.5f);
        QCOMPARE(fader.value(), 127);
        QCOMPARE(fader.mappingValue(), 127.0f);
        QVERIFY(changes.isEmpty());
    }

    void onlyTheFirstMatchingControlGetsTheValue()
    {
        QTMCSlider first(Qt::Horizontal, nullptr, kMappableTestCode);
        QTMCSlider second(Qt::Horizontal, nullptr, kMappableTestCode);
        first.setFloatRange(0.0f, 1.0f, 100);
        second.setFloatRange(0.0f, 1.0f, 100);
        // The action is made from the second slider, yet the value lands on the first. Both carry
        // the same type code, and the one built earlier is the one found.
        perform(&second, 0.75f);
        QCOMPARE(first.floatValue(), 0.75f);
        QCOMPARE(second.floatValue(), 0.0f);
    }

    void valueFromAnotherThreadReachesTheWidgetOnItsOwnThread()
    {
        QTMCSlider slider(Qt::Horizontal, nullptr, kMappableTestCode);
        slider.setFloatRange(0.0f, 1.0f, 100);
        CTriggerAction *action = manager()->createAction(&slider);
        QVERIFY(action);
        std::unique_ptr<QThread> engine(QThread::create([action] {
            CTriggerSettingsMIDI settings;
            action->syncControl(0.5, settings);
        }));
        engine->start();
        // wait() blocks this thread without running its event loop, so a value queued for the
        // slider cannot have arrived by the next comparison. QTRY_COMPARE then runs the loop and
        // lets it through.
        QVERIFY(engine->wait(5000));
        // Handed over, not applied on the engine's thread.
        QCOMPARE(slider.floatValue(), 0.0f);
        QTRY_COMPARE(slider.floatValue(), 0.5f);
    }

    void presetPictureOnlyFromAPlainName_data()
    {
        QTest::addColumn<QString>("imageName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("png beside the library") << "gobo1" << "gobo1.png";
        // The test writes no prism picture in any format, so the .ico name is what comes back when
        // there is no matching png. NoIcon has no picture either, but gives an empty result.
        QTest::newRow("only an ico") << "prism" << "prism.ico";
        QTest::newRow("no picture") << "NoIcon" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("up and out") << "../x" << "";
        QTest::newRow("dots alone") << ".." << "";
        QTest::newRow("into a folder") << "sub/gobo1" << "";
        QTest::newRow("backslash") << "sub\\gobo1" << "";
    }
    void presetPictureOnlyFromAPlainName()
    {
        QFETCH(QString, imageName);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("library/sub")));
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(dir.filePath(QStringLiteral("gobo1.png"))));
        // This picture and x.png exist on purpose: "sub/gobo1" and "../x", taken from the library
        // folder, would lead to them. The empty results thus come from refusing the name, not from
        // a file that is absent.
        QVERIFY(picture.save(dir.filePath(QStringLiteral("library/sub/gobo1.png"))));
        QVERIFY(picture.save(dir.filePath(QStringLiteral("x.png"))));
        QCOMPARE(QTMCPreset::touchIconPath(imageName, dir.filePath(QStringLiteral("library"))), expected);
    }

    void presetMenuOffersDisabledProperties()
    {
        QTMCPreset preset;
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
        // sendEvent() delivers at once, and the checks below need it to return with the menu in
        // place. Opening the menu with a blocking exec() would hold the test here.
        QCoreApplication::sendEvent(&preset, &event);
        auto *menu = preset.findChild<QMenu *>();
        QVERIFY(menu);
        const QList<QAction *> entries = menu->actions();
        QCOMPARE(entries.value(0)->text(), QStringLiteral("Properties..."));
        QVERIFY(!entries.value(0)->isEnabled());
        QVERIFY(entries.value(1)->isSeparator());
        // QMenu shows the text after a tab in the shortcut column, so Alt+click is part of the
        // entry's text but not a real key sequence.
        QCOMPARE(entries.value(2)->text(), QStringLiteral("Add control to Touch view\tAlt+click"));
        menu->hide();
    }

    void colourAndPadFeedBackTheirColourAndPoint()
    {
        QTMCColorSquare square(nullptr, 221);
        QTMCPanTilt pad(nullptr, 222);
        m_touches.push_back(std::make_unique<FakeTouchControl>(CTriggerTouchControl::ColorWheel, QStringLiteral("W")));
        FakeTouchControl *wheel = m_touches.back().get();
        m_touches.push_back(std::make_unique<FakeTouchControl>(CTriggerTouchControl::XYGrid, QStringLiteral("G")));
        FakeTouchControl *grid = m_touches.back().get();
        // Feature actions need beams to exist: the mappings are made by hand.
        CTriggerAction *colour = createTriggerAction(221);
        // The target ties the action to this very control; it is set by hand since these actions
        // do not come from the manager's createAction().
        colour->setTarget(square.actionTarget());
        CTriggerAction *point = createTriggerAction(222);
        point->setTarget(pad.actionTarget());
        // For the same reason the test registers both actions itself before it maps them.
        manager()->registerAction(colour);
        manager()->registerAction(point);
        manager()->addMapping(TriggerEventTouch, new CTriggerMapping(colour, new CTriggerEventTouch(wheel, 0.0)));
        manager()->addMapping(TriggerEventTouch, new CTriggerMapping(point, new CTriggerEventTouch(grid, 0.0)));
        // The log must carry the square's current colour; the 2 passed with the signal is not what
        // is compared.
        emit square.colorChanged(2);
        QCOMPARE(wheel->log.value(0), QStringLiteral("color ") + square.color().name());
        pad.setPosition(QPointF(0.25, 0.75));
        emit pad.positionChanged();
        // Looks anywhere in the log, so further entries from setPosition() or the signal would not
        // matter.
        QVERIFY(grid->log.contains(QStringLiteral("position 0.25,0.75")));
    }

    void colourAndPadTakeTouchOnly()
    {
        QTMCColorSquare square(nullptr, 221);
        QTMCPanTilt pad(nullptr, 222);
        // The upper bound is written out: an event kind numbered above 5 is not covered until the
        // loop is extended.
        for (int kind = 0; kind <= 5; ++kind) {
            QCOMPARE(square.acceptsEventKind(kind), kind == TriggerEventTouch);
            QCOMPARE(pad.acceptsEventKind(kind), kind == TriggerEventTouch);
        }
    }
};

// The class has Q_OBJECT inside a .cpp, so the moc output must be included after it for its
// meta-object code to be built.
ZEN_TEST_MAIN(tst_MappableControls)

#include "tst_MappableControls.moc"
