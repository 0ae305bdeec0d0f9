/*
 * Drives the fixtures panel by keyboard and checks what dimmer value the engine light then reads.
 * A 16-channel profile whose last channel is the dimmer is loaded through the rig, the fixture is
 * selected so that the panel edits it, and universe and address are typed in. The light is
 * animated after these edits, so its dimmer comes from the new address.
 */
#include "CFloatSpinBox.h"
#include "CKoProject.h"
#include "CPropertiesFixtures.h"
#include "ZenTestMain.h"

#include "../../engine/EngineObjectRig.h"

#include <QApplication>
#include <QUndoStack>
#include <QtTest>

#include "QVexUndoCommand.h"

using namespace enginerig;

// A fixture moved by the panel to the end of the last universe reads its
// channels inside the DMX frames only: those past channel 512 read 0.
class tst_FixtureAddressReads : public QObject
{
    Q_OBJECT

private slots:
    // The project sets the visualizer's 40 universes, as in the program.
    void init() { CKoProject::setInstance(new CKoProject); }
    void cleanup()
    {
        // Undo commands hold pointers to fixtures, so the stack is emptied while the project still
        // exists.
        undoStackClear();
        delete CKoProject::instance();
    }

    void lastUniverseEnd_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<double>("dimmer");

        // The dimmer is the 16th of 16 channels.
        QTest::newRow("ends on channel 512") << "497" << 1.0;
        // From 497 the 16th channel is 497 + 15 = 512, the last one of the frame; from 500 it is
        // 515.
        QTest::newRow("runs past channel 512") << "500" << 0.0;
    }

    void lastUniverseEnd()
    {
        QFETCH(QString, address);
        QFETCH(double, dimmer);

        QStringList channels;
        for (int i = 0; i < 15; ++i)
            channels << channel(0);
        channels << channel(7, presetSet({preset(4, 0, 255, params(0, 100))}));
        Rig rig;
        QVERIFY(rig.load(profile(channels)));
        QCOMPARE(rig.fixture->channelCount(), 16);
        // With 255 as the fill, a dimmer of 0 cannot come from the frame data.
        rig.frames.fill(char(255));

        QWidget window;
        auto *panel = new CPropertiesFixtures(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        rig.fixture->setSelected(true, true);
        for (const auto &typed : {qMakePair(panel->universeBox(), QStringLiteral("40")),
                                  qMakePair(panel->addressBox(), address)}) {
            typed.first->setFocus();
            QTest::keyClicks(typed.first, typed.second);
            QTest::keyClick(typed.first, Qt::Key_Return);
        }
        QCOMPARE(int(rig.fixture->dmxAddr().universe), 40);
        QCOMPARE(int(rig.fixture->dmxAddr().address), address.toInt());
        CEngineLight *light = rig.engineLight();
        QVERIFY(light);
        light->animate();
        QCOMPARE(double(light->dimmer()), dimmer);
        // Deselects while the panel is alive; the window is then destroyed before the rig, in
        // reverse order of declaration.
        rig.fixture->setSelected(false, true);
    }
};

ZEN_TEST_MAIN(tst_FixtureAddressReads)
#include "tst_FixtureAddressReads.moc"
