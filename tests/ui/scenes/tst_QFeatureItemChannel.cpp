/*
 * Drives the fader item of one channel with a small generated fixture profile and compares what it
 * shows and reports. The profile is written and loaded once, while the item is built anew around
 * each test and data row. A test hands over a channel first and a value or gesture second, because
 * taking a channel puts the value back to zero. Results are read from the fader, the labels and
 * the preset button, or counted through signal spies created just before the gesture.
 */
#include "SceneRig.h"

#include "FeatureMappingControls.h"
#include "QFeatureItemChannel.h"
#include "QTMCEffectControls.h"
#include "QVexSlider.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace scenes;

// The fader column of one channel: the value and preset it shows, the
// halves of a 16-bit pair, switching on and the preset menu.
class tst_QFeatureItemChannel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Dimmer 16-bit (coarse 0, fine 1), cyan, and a wheel of two presets.
    std::unique_ptr<CFPXFixture> m_profile;
    // Declared after m_profile, so it is destroyed first if it is still alive at the end; the item
    // is given channels that come from that profile.
    std::unique_ptr<QFeatureItemChannel> m_item;

    // Cyan is at index 2 and the wheel at index 3; the data rows use these indices, so reordering
    // the profile means changing them as well.
    CFPXChannel *channel(int i) const { return m_profile->channelAt(i); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setUpProfiles();
        // The numbers after the name are first value, last value and default value, and the flag
        // marks the default preset.
        const PresetSpec dimmer{4, QStringLiteral("Dimmer"), 0, 255, 255, true};
        m_profile = loadProfile(writeProfile(
            m_dir, QStringLiteral("ChannelItems"),
            {{7, QStringLiteral("Dimmer"), {dimmer}, 1, 1},
             {7, QStringLiteral("Dimmer fine"), {}, 2, 0},
             {28, QStringLiteral("Cyan"), {}},
             {5, QStringLiteral("Wheel"),
              {{1, QStringLiteral("Open"), 0, 127, 0, true}, {1, QStringLiteral("Deep blue"), 128, 255, 128}}}}));
        QVERIFY(m_profile);
        // Checks the premise of the pair tests: if the loader had not linked the first two
        // channels, the high and low byte rows would fail for a reason that has nothing to do with
        // the item.
        QVERIFY(channel(0)->isMsb() && channel(1)->isLsb());
    }
    void init()
    {
        m_item = std::make_unique<QFeatureItemChannel>();
        m_item->show();
        // Mouse clicks and key presses need a window that is really on screen, so a test does not
        // start before the item is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_item.get()));
    }
    void cleanup() { m_item.reset(); }

    void newChannelStartsAtZero_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("preset");
        QTest::newRow("first") << 0 << QStringLiteral("1") << QStringLiteral("Dimmer");
        QTest::newRow("wheel") << 3 << QStringLiteral("4") << QStringLiteral("Open");
    }
    // The wheel is first set to 200 so that the second setChannel() has something to clear. In the
    // "wheel" row that second call passes the same channel again, and even then the value must
    // fall to 0. The number shown is the index plus one (index 3 reads "4"), and the preset is the
    // one whose range holds 0: "Open" covers 0 to 127.
    void newChannelStartsAtZero()
    {
        QFETCH(int, index);
        QFETCH(QString, number);
        QFETCH(QString, preset);
        m_item->setChannel(channel(3));
        m_item->setValue(200);
        m_item->setChannel(channel(index));
        QCOMPARE(m_item->dmxValue(), 0);
        QCOMPARE(m_item->fader()->value(), 0);
        QCOMPARE(m_item->numberLabel()->text(), number);
        QVERIFY(m_item->channelPreset());
        QCOMPARE(m_item->channelPreset()->name(), preset);
        QCOMPARE(m_item->presetButton()->preset(), m_item->channelPreset());
        QCOMPARE(m_item->toolTip(), channel(index)->getName());
    }

    void halvesOfAPair_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("fineMarker");
        QTest::newRow("coarse takes the high byte") << 0 << 0x12ab << 0x12 << false;
        QTest::newRow("fine takes the low byte") << 1 << 0x12ab << 0xab << true;
        QTest::newRow("plain channel") << 3 << 200 << 200 << false;
    }
    // Both halves are given the whole 16-bit value and pick their own byte: of 0x12ab the coarse
    // channel shows 0x12 (18) and the fine one 0xab (171). A channel outside a pair shows 200
    // unchanged.
    void halvesOfAPair()
    {
        QFETCH(int, index);
        QFETCH(int, value);
        QFETCH(int, shown);
        QFETCH(bool, fineMarker);
        m_item->setChannel(channel(index));
        m_item->setValue(value);
        QCOMPARE(m_item->dmxValue(), shown);
        QCOMPARE(m_item->fader()->value(), shown);
        QCOMPARE(m_item->presetButton()->isFineMarkerVisible(), fineMarker);
    }

    void presetMenu_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("reported");
        // Choosing a preset sets its default value: "Deep blue" covers 128 to 255 with default
        // 128, so 128 is reported.
        QTest::newRow("preset of default 128") << 3 << QStringLiteral("Deep blue")
                                               << QStringList{QStringLiteral("Open"), QStringLiteral("Deep blue")} << 128;
        // Here -1 means that no report is expected, and the choice is never offered because no
        // menu opens.
        QTest::newRow("fine half has no menu") << 1 << QStringLiteral("Dimmer") << QStringList() << -1;
    }
    void presetMenu()
    {
        QFETCH(int, index);
        QFETCH(QString, choice);
        QFETCH(QStringList, entries);
        QFETCH(int, reported);
        m_item->setChannel(channel(index));
        QSignalSpy changing(m_item.get(), &QFeatureItemChannel::valueChanging);
        QStringList seen;
        // The answer is armed before the signal, as an open menu would otherwise wait for a user.
        // Where no menu appears the timer is still polling and holds a pointer to the local list,
        // so it has to be deleted before the function ends; the QPointer makes that delete
        // harmless if the timer is already gone.
        QPointer<QTimer> poll = answerNextMenu(this, choice, &seen);
        emit m_item->presetButton()->showMenu(m_item->presetButton());
        delete poll.data();
        QCOMPARE(seen, entries);
        QCOMPARE(changing.isEmpty() ? -1 : changing.last().at(0).toInt(), reported);
        if (reported >= 0)
            QCOMPARE(m_item->fader()->value(), reported);
    }

    void switchingOn_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("reported");
        QTest::newRow("cyan on is full") << 2 << 255;
        QTest::newRow("dimmer on is zero") << 0 << 0;
    }
    // A click in state 0 switches the item on by itself and reports a value, without asking
    // anyone. The same click in state 2 emits modeButtonToggled instead. The spies keep counting
    // across both clicks, so valueChanging staying at 1 shows that the second click added no
    // value.
    void switchingOn()
    {
        QFETCH(int, index);
        QFETCH(int, reported);
        m_item->setChannel(channel(index));
        QSignalSpy changing(m_item.get(), &QFeatureItemChannel::valueChanging);
        QSignalSpy toggled(m_item.get(), &QFeatureItem::modeButtonToggled);
        QTest::mouseClick(m_item->modeButton(), Qt::LeftButton);
        QCOMPARE(changing.count(), 1);
        QCOMPARE(changing.first().at(0).toInt(), reported);
        QCOMPARE(toggled.count(), 0);

        m_item->setModeState(2);
        QTest::mouseClick(m_item->modeButton(), Qt::LeftButton);
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(changing.count(), 1);
    }

    // State 1 and a value of 150 come first, so that "OFF" and state 0 are a visible change and
    // not what a fresh item shows anyway.
    void inactiveReadsOff()
    {
        m_item->setChannel(channel(3));
        m_item->setModeState(1);
        m_item->setValue(150);
        QCOMPARE(m_item->fader()->textField()->text(), QStringLiteral("150"));
        m_item->setActive(false);
        QVERIFY(!m_item->isEnabled());
        QCOMPARE(m_item->modeState(), 0);
        QCOMPARE(m_item->fader()->textField()->text(), QStringLiteral("OFF"));
        QVERIFY(!m_item->fader()->slider()->isActive());
        m_item->setActive(true);
        QVERIFY(m_item->isEnabled());
    }

    // One press of the Up key moves the slider from 0, which is enough to pass through the live
    // report and the final one. The stored value must equal the last live report.
    void faderDragReports()
    {
        m_item->setChannel(channel(3));
        m_item->setModeState(1);
        QSignalSpy changing(m_item.get(), &QFeatureItemChannel::valueChanging);
        QSignalSpy changed(m_item.get(), &QFeatureItemChannel::valueChanged);
        QTest::keyClick(m_item->fader()->slider(), Qt::Key_Up);
        QVERIFY(!changing.isEmpty());
        QCOMPARE(m_item->dmxValue(), changing.last().at(0).toInt());
        QVERIFY(m_item->dmxValue() > 0);
        QVERIFY(changed.count() >= 1);
    }
};

// A Q_OBJECT class declared in a .cpp file needs its moc output included after the class, which is
// why an include closes the file.
SCENES_TEST_MAIN(tst_QFeatureItemChannel)
#include "tst_QFeatureItemChannel.moc"
