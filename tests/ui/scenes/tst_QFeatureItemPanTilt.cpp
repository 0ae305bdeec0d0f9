/*
 * Checks a pan and tilt item: what dragging its pad reports, what its labels read and when the
 * marker shows. Positions are fractions from 0 to 1 in both directions. A fresh, visible item is
 * built around each test, then either set from code, which has to stay silent, or operated with
 * the mouse, which has to report through panTiltPositionChanging and panTiltPositionChanged. Both
 * signals carry the position and a small number, which is 1 during a drag of pan alone and 0 in
 * the closing report and when the item is centred.
 */
#include "SceneRig.h"

#include "../controls/ControlGestures.h"
#include "FeatureMappingControls.h"
#include "QFeatureItemPanTilt.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

// The pad item's reports, its read-outs and its marker.
class tst_QFeatureItemPanTilt : public QObject
{
    Q_OBJECT

    std::unique_ptr<QFeatureItemPanTilt> m_item;

private slots:
    void init()
    {
        m_item = std::make_unique<QFeatureItemPanTilt>();
        m_item->show();
        // Activated by hand, so that the gestures do not depend on the window system giving the
        // new window the focus.
        QApplication::setActiveWindow(m_item.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_item.get()));
    }
    void cleanup() { m_item.reset(); }

    // The pad's pan marker sits on the ruler under the pad: at scale 1 the
    // ruler runs at y 191 and the pad starts at x 28, 164 wide.
    void panOnlyDragReportsPanThenBoth()
    {
        QTMCPanTilt *pad = m_item->pad();
        m_item->setModeState(1);
        m_item->setPosition(QPointF(0.5, 0.5));
        QSignalSpy changing(m_item.get(), &QFeatureItemPanTilt::panTiltPositionChanging);
        QSignalSpy changed(m_item.get(), &QFeatureItemPanTilt::panTiltPositionChanged);
        // At pan 0.5 the marker is at x 28 + 82 = 110, and the grab point lies 10 to its right, at
        // x 120.
        const QPointF grab(28 + 0.5 * 164 + 10, 191);
        // The cursor and a move without buttons come before the press, as with a real mouse, so
        // the pad has already seen the pointer over the marker when the button goes down.
        QCursor::setPos(pad->mapToGlobal(grab.toPoint()));
        gesture::mouse(pad, QEvent::MouseMove, grab, Qt::NoButton, Qt::NoButton);
        gesture::press(pad, grab);
        // Both moves go left of the grab point, so pan must drop below 0.5 while tilt keeps
        // exactly 0.5.
        gesture::drag(pad, QPointF(60, 191));
        gesture::drag(pad, QPointF(40, 191));
        QVERIFY(m_item->isChanging());
        QVERIFY(changing.count() >= 1);
        QCOMPARE(changing.last().at(1).value<uchar>(), uchar(1));
        QVERIFY(changing.last().at(0).toPointF().x() < 0.5);
        QCOMPARE(changing.last().at(0).toPointF().y(), 0.5);
        gesture::release(pad, QPointF(40, 191));
        // Letting go gives one final report at the position of the last live one. Its number is 0
        // where the live ones had 1, and isChanging() ends with it.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(1).value<uchar>(), uchar(0));
        QCOMPARE(changed.first().at(0).toPointF(), changing.last().at(0).toPointF());
        QVERIFY(!m_item->isChanging());
        QCOMPARE(m_item->position(), changing.last().at(0).toPointF());
    }

    void modeButton_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("toggled");
        QTest::addColumn<int>("changed");
        QTest::newRow("switching on centres") << 0 << 0 << 1;
        QTest::newRow("switching off asks for the release") << 1 << 1 << 0;
    }
    // A click in state 0 centres the pad and reports that; in state 1 it only emits
    // modeButtonToggled. The position is set off centre first, so 0.5, 0.5 can only come from the
    // click.
    void modeButton()
    {
        QFETCH(int, state);
        QFETCH(int, toggled);
        QFETCH(int, changed);
        m_item->setModeState(state);
        m_item->setPosition(QPointF(0.2, 0.9));
        QSignalSpy toggledSpy(m_item.get(), &QFeatureItem::modeButtonToggled);
        QSignalSpy changedSpy(m_item.get(), &QFeatureItemPanTilt::panTiltPositionChanged);
        QTest::mouseClick(m_item->modeButton(), Qt::LeftButton);
        QCOMPARE(toggledSpy.count(), toggled);
        QCOMPARE(changedSpy.count(), changed);
        // Without a report there is no first() to read from the spy.
        if (!changed)
            return;
        QCOMPARE(changedSpy.first().at(0).toPointF(), QPointF(0.5, 0.5));
        QCOMPARE(changedSpy.first().at(1).value<uchar>(), uchar(0));
        QCOMPARE(m_item->panLabel()->text(), QStringLiteral("Pan: 50.0 %"));
        QCOMPARE(m_item->tiltLabel()->text(), QStringLiteral("Tilt: 50.0 %"));
        QCOMPARE(m_item->pad()->position(), QPointF(0.5, 0.5));
    }

    void setPositionReportsNothing_data()
    {
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QString>("pan");
        QTest::addColumn<QString>("tilt");
        // As the rows show, the number and percent sign keep a width of six characters, so 100.0
        // has no space before the sign and 0.0 has two.
        QTest::newRow("full and none") << QPointF(1.0, 0.0) << QStringLiteral("Pan: 100.0%")
                                       << QStringLiteral("Tilt: 0.0  %");
        QTest::newRow("fractions") << QPointF(0.123, 0.456) << QStringLiteral("Pan: 12.3 %")
                                   << QStringLiteral("Tilt: 45.6 %");
    }
    void setPositionReportsNothing()
    {
        QFETCH(QPointF, position);
        QFETCH(QString, pan);
        QFETCH(QString, tilt);
        QSignalSpy changing(m_item.get(), &QFeatureItemPanTilt::panTiltPositionChanging);
        QSignalSpy changed(m_item.get(), &QFeatureItemPanTilt::panTiltPositionChanged);
        // The pad is spied on as well: a position handed down from the item must not come back as
        // if the user had moved the pad.
        QSignalSpy padChanging(m_item->pad(), &QVexPanTilt::positionChanging);
        m_item->setPosition(position);
        QCOMPARE(m_item->pad()->position(), position);
        QCOMPARE(m_item->panLabel()->text(), pan);
        QCOMPARE(m_item->tiltLabel()->text(), tilt);
        QCOMPARE(changing.count() + changed.count() + padChanging.count(), 0);
    }

    void markerFollowsTheState_data()
    {
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<bool>("marker");
        QTest::newRow("new item") << QList<int>{} << false;
        QTest::newRow("set in scene edit") << QList<int>{1} << true;
        QTest::newRow("set in live edit") << QList<int>{2} << true;
        QTest::newRow("released") << QList<int>{2, 0} << false;
    }
    // The states are applied in order, so the last row shows that going back to 0 hides a marker
    // that was on. The first row applies none and looks at the item as built; last() may not be
    // called on that empty list, hence the check before it.
    void markerFollowsTheState()
    {
        QFETCH(QList<int>, states);
        QFETCH(bool, marker);
        for (int state : states)
            m_item->setModeState(state);
        QCOMPARE(m_item->pad()->isActive(), marker);
        QCOMPARE(m_item->modeButton()->mode(), states.isEmpty() ? 0 : states.last());
    }
};

SCENES_TEST_MAIN(tst_QFeatureItemPanTilt)
#include "tst_QFeatureItemPanTilt.moc"
