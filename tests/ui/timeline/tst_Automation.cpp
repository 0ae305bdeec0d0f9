/*
 * Drives one QtAutomation editor with hand-built mouse, menu and paint calls and compares its
 * points, its selection and the edits it hands over with fixed numbers. Lane ties an editor to a
 * RecordingBlock, so what a gesture committed can be read from block.reports, while the live state
 * comes from editor.point(). Tests add points first and select second, because indexes refer to
 * the sorted points, and only then press, move and release in that order. Painting is checked on
 * an image, and the menu tests queue their key strokes before opening the menu.
 */
#include "ZenTestMain.h"

#include "QtAutomation.h"
#include "QtAutomationEditingCallBack.h"
#include "TimeLineManagerRig.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidgetAction>
#include <QtTest>

namespace {

// One keyPointsEdited call. In the tests below kind 0 comes with an added point, 1 with a
// deletion, 4 with a move and 5 with a transition change.
struct EditReport
{
    int kind;
    // Kept in the order the editor passed them, which can be the order of selection and not of
    // position, as in {5, 1, 2, 3} of spreadLeavesLonePoint.
    QList<int> indexes;
};

class RecordingBlock : public QtAutomationEditingCallBack
{
public:
    // Only records. It does not remove points on a deletion report, which is why the tests still
    // see the old point count afterwards.
    void keyPointsEdited(QtAutomation *, int kind, const QList<int> &indexes) override
    {
        reports.append({kind, indexes});
    }
    // Snapping returns the point unchanged, so the expected positions follow from pointer travel
    // alone.
    QPointF snapPoint(const QPointF &point) override { return point; }

    QList<EditReport> reports;
};

// Offers the transitions the live timeline offers.
class IconManager : public RigManager
{
public:
    IconManager()
    {
        // Drops whatever icons the base put in, so the ids below are the whole choice. menuEntries
        // looks for 7 as the checked one, so it has to stay in the list.
        m_icons.clear();
        for (int id : {0, 5, 6, 7, 8}) {
            QPixmap pixmap(8, 8);
            pixmap.fill(Qt::black);
            m_icons.append(qMakePair(id, QIcon(pixmap)));
        }
    }
};

// A lane 200 px wide with value 1 at y = 4 and value 0 at y = 104:
// position p is at x = 200 p, value v at y = 4 + 100 (1 - v).
struct Lane
{
    // The manager may be null, which is enough for the tests that open no menu.
    explicit Lane(QtTimeLineGenericManager *manager = nullptr) : editor(manager, &block)
    {
        SAutomationStyle style;
        // Unselected lines are pure red and highlighted ones green, so isRed finds a curve only
        // while it is not highlighted.
        style.lineColor = QColor(255, 0, 0);
        style.highlightColor = QColor(0, 255, 0);
        style.markerBorderColor = QColor(0, 0, 255);
        style.highlightMarkerBorderColor = QColor(0, 0, 255);
        style.markerSize = 8;
        style.lineWidth = 2;
        editor.setStyle(style);
        // 108 px less 4 px above and below leaves 100 px for values: one pixel is 0.01 of value,
        // and across the 200 px one pixel is 0.005 of position.
        editor.setMargins(4, 4);
        editor.setRect(QRectF(0, 0, 200, 108));
        editor.setActive(true);
    }
    // Give the points in ascending position. insertPoint sorts by position, so only then does the
    // list order match the indexes used by the tests.
    void add(const QList<QPointF> &points)
    {
        for (const QPointF &p : points)
            editor.insertPoint(p.x(), p.y());
    }
    // Adds to the selection without clearing it, and in the given order, which editor.selection()
    // and some reports keep.
    void select(const QList<int> &indexes)
    {
        for (int i : indexes)
            editor.setSelected(i, true);
    }
    // Reads the flag of each point, so the result is ascending whatever the order of selection.
    // Use editor.selection() where the order matters.
    QList<int> selected() const
    {
        QList<int> out;
        for (int i = 0; i < editor.pointCount(); ++i)
            if (editor.point(i).selected)
                out.append(i);
        return out;
    }
    // The global position is 500 px off the local one in both directions, so an editor reading the
    // wrong one would act at a different place and fail the test.
    void press(const QPoint &pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent event(QEvent::MouseButtonPress, pos, pos + QPoint(500, 500), Qt::LeftButton, Qt::LeftButton, mods);
        editor.mousePress(&event);
    }
    // As in a real drag, a move has no button of its own but reports the left one as held. The
    // tests expect true when points moved and false when the step was given up.
    bool move(const QPoint &pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent event(QEvent::MouseMove, pos, pos + QPoint(500, 500), Qt::NoButton, Qt::LeftButton, mods);
        return editor.mouseMove(&event);
    }
    // The released button is no longer among the held ones. The tests expect true after a drag
    // that moved points and false after a mere click.
    bool release(const QPoint &pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent event(QEvent::MouseButtonRelease, pos, pos + QPoint(500, 500), Qt::LeftButton, Qt::NoButton, mods);
        return editor.mouseRelease(&event);
    }
    void doubleClick(const QPoint &pos)
    {
        QMouseEvent event(QEvent::MouseButtonDblClick, pos, pos + QPoint(500, 500), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        editor.mouseDoubleClick(&event);
    }
    QImage grab()
    {
        QImage image(200, 108, QImage::Format_ARGB32_Premultiplied);
        // White has full green and blue, so a pixel nothing was drawn on can't pass isRed.
        image.fill(Qt::white);
        QPainter painter(&image);
        editor.paint(&painter, QRectF(0, 0, 200, 108), 0.0f);
        return image;
    }

    // Must stay declared before editor: members are constructed in this order, and the editor is
    // given the block's address and is destroyed first.
    RecordingBlock block;
    QtAutomation editor;
};

// Globals, because qInstallMessageHandler takes a plain function pointer that can't carry a test's
// own state.
int automationWarnings = 0;
QtMessageHandler automationPreviousHandler = nullptr;

void automationCountWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg)
        ++automationWarnings;
    // Passes the message on, so the test log still shows it.
    automationPreviousHandler(type, context, message);
}

bool isRed(QRgb pixel)
{
    // Wants mostly covered pixels: red at half strength over white is about (255, 128, 128) and
    // fails on green, which needs roughly 61% coverage to drop below 100.
    return qRed(pixel) > 150 && qGreen(pixel) < 100 && qBlue(pixel) < 100;
}

} // namespace

// Lets QTest carry the modifiers through addColumn and QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class TestAutomation : public QObject
{
    Q_OBJECT

private slots:
    void clickSelection_data()
    {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QList<int>>("afterPress");
        QTest::addColumn<QList<int>>("afterRelease");
        // Points at x = 20, 60, 100, 140, all at y = 54.
        QTest::newRow("plain on a point") << QList<int>{0} << Qt::KeyboardModifiers() << QPoint(60, 54)
                                          << QList<int>{1} << QList<int>{1};
        // x = 40 is midway between points 0 and 1 and y = 55 is a pixel off the line, so the
        // segment is hit and both its ends become selected.
        QTest::newRow("plain on a segment") << QList<int>{} << Qt::KeyboardModifiers() << QPoint(40, 55)
                                            << QList<int>{0, 1} << QList<int>{0, 1};
        QTest::newRow("plain beside everything clears") << QList<int>{2} << Qt::KeyboardModifiers() << QPoint(180, 10)
                                                         << QList<int>{} << QList<int>{};
        QTest::newRow("ctrl adds") << QList<int>{1} << Qt::KeyboardModifiers(Qt::ControlModifier) << QPoint(100, 54)
                                   << QList<int>{1, 2} << QList<int>{1, 2};
        QTest::newRow("ctrl toggles off") << QList<int>{1, 2} << Qt::KeyboardModifiers(Qt::ControlModifier)
                                          << QPoint(60, 54) << QList<int>{2} << QList<int>{2};
        // Only one end of the segment from 1 to 2 is selected, so Ctrl completes the pair instead
        // of toggling each end.
        QTest::newRow("ctrl on a half-selected segment") << QList<int>{1} << Qt::KeyboardModifiers(Qt::ControlModifier)
                                                         << QPoint(80, 54) << QList<int>{1, 2} << QList<int>{1, 2};
        // Point 2 was neither selected nor clicked, but lies between the two and is taken in.
        QTest::newRow("shift extends from the first") << QList<int>{3} << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                                      << QPoint(60, 54) << QList<int>{1, 2, 3} << QList<int>{1, 2, 3};
        // With nothing to extend from, Shift selects nothing, so a test pressing with Shift has to
        // select its point beforehand.
        QTest::newRow("shift without selection") << QList<int>{} << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                                 << QPoint(60, 54) << QList<int>{} << QList<int>{};
        // The press keeps the group for a drag; the release narrows it.
        QTest::newRow("deferred click") << QList<int>{1, 2, 3} << Qt::KeyboardModifiers() << QPoint(100, 54)
                                        << QList<int>{1, 2, 3} << QList<int>{2};
    }
    void clickSelection()
    {
        QFETCH(QList<int>, before);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QPoint, at);
        Lane lane;
        lane.add({{0.1, 0.5}, {0.3, 0.5}, {0.5, 0.5}, {0.7, 0.5}});
        lane.select(before);
        lane.press(at, modifiers);
        QTEST(lane.selected(), "afterPress");
        // A click without a move must not count as an edit: the release answers false and no
        // report is made.
        QVERIFY(!lane.release(at, modifiers));
        QTEST(lane.selected(), "afterRelease");
        QVERIFY(lane.block.reports.isEmpty());
    }

    void deferredClickKeepsGroupForDrag()
    {
        Lane lane;
        lane.add({{0.1, 0.5}, {0.3, 0.5}, {0.5, 0.5}, {0.7, 0.5}});
        lane.select({1, 2, 3});
        lane.press(QPoint(100, 54));
        // The move is 10 px right and 10 px up: 10 / 200 = 0.05 of position and 10 / 100 = 0.1 of
        // value, applied to points 1 to 3 alike.
        QVERIFY(lane.move(QPoint(110, 44)));
        QVERIFY(lane.release(QPoint(110, 44)));
        // After a real move the release must not narrow the selection to the pressed point, as it
        // does for a click.
        QCOMPARE(lane.selected(), (QList<int>{1, 2, 3}));
        QCOMPARE(lane.editor.point(1).position, 0.35);
        QCOMPARE(lane.editor.point(3).position, 0.75);
        QCOMPARE(lane.editor.point(2).value, 0.6);
        QCOMPARE(lane.editor.point(0).position, 0.1);
        QCOMPARE(lane.block.reports.size(), 1);
        QCOMPARE(lane.block.reports.first().kind, 4);
        QCOMPARE(lane.block.reports.first().indexes, (QList<int>{1, 2, 3}));
    }

    void dragLimits_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QList<QPointF>>("expected");
        // The 80 px to the left ask for position 0.0, but point 0 at 0.2 is in the way. Landing on
        // the same position is allowed, passing it is not.
        QTest::newRow("stops at the unselected neighbour")
            << QList<QPointF>{{0.2, 0.5}, {0.4, 0.5}} << QList<int>{1} << QPoint(80, 54) << QPoint(0, 54)
            << QList<QPointF>{{0.2, 0.5}, {0.2, 0.5}};
        // The pointer asks for +0.55, but point 1 has only 0.2 of room before 0.6. Both points
        // take that same step, so their distance stays 0.2.
        QTest::newRow("stops before the right neighbour")
            << QList<QPointF>{{0.2, 0.5}, {0.4, 0.5}, {0.6, 0.5}} << QList<int>{0, 1} << QPoint(80, 54)
            << QPoint(190, 54) << QList<QPointF>{{0.4, 0.5}, {0.6, 0.5}, {0.6, 0.5}};
        // The pointer asks for -0.96, but the point at 0.2 can only fall by 0.2, so the other one
        // stops at 0.4 and the shape is kept.
        QTest::newRow("group stops when its lowest reaches 0")
            << QList<QPointF>{{0.2, 0.2}, {0.4, 0.6}} << QList<int>{0, 1} << QPoint(80, 44) << QPoint(80, 140)
            << QList<QPointF>{{0.2, 0.0}, {0.4, 0.4}};
        // The pointer asks for +1.14, but the point at 0.6 can only rise by 0.4, which takes the
        // lower one to 0.6.
        QTest::newRow("group stops when its highest reaches 1")
            << QList<QPointF>{{0.2, 0.2}, {0.4, 0.6}} << QList<int>{0, 1} << QPoint(40, 84) << QPoint(40, -30)
            << QList<QPointF>{{0.2, 0.6}, {0.4, 1.0}};
    }
    void dragLimits()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(QList<int>, selection);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QList<QPointF>, expected);
        Lane lane;
        lane.add(points);
        lane.select(selection);
        lane.press(from);
        QVERIFY(lane.move(to));
        for (int i = 0; i < expected.size(); ++i) {
            QVERIFY2(qAbs(lane.editor.point(i).position - expected.at(i).x()) < 1e-9, qPrintable(QString::number(i)));
            QVERIFY2(qAbs(lane.editor.point(i).value - expected.at(i).y()) < 1e-9, qPrintable(QString::number(i)));
        }
    }

    void precisionDragMovesAHundredthAsFar()
    {
        Lane lane;
        lane.add({{0.5, 0.5}});
        // Needed before the press, because a Shift press selects nothing when the selection is
        // empty.
        lane.select({0});
        lane.press(QPoint(100, 54), Qt::ShiftModifier);
        QVERIFY(lane.move(QPoint(200, 54), Qt::ShiftModifier));
        // 100 px of pointer travel is 1 px of point travel.
        QCOMPARE(lane.editor.point(0).position, 0.505);
        QCOMPARE(lane.editor.point(0).value, 0.5);
        QVERIFY(lane.release(QPoint(200, 54)));
        QCOMPARE(lane.block.reports.first().kind, 4);
    }

    // Neighbours closer together than the selected pair: every correction
    // breaks the other bound, so the step must give up.
    void unsettledCorrectionsGiveUp()
    {
        Lane lane;
        lane.add({{0.38, 0.5}, {0.4, 0.5}, {0.5, 0.5}, {0.6, 0.5}});
        // Moving the point after insertion leaves index 3 to the left of index 2. The pair is 0.1
        // wide but its neighbours at 0.38 and 0.45 leave only 0.07: pulling point 2 back to 0.45
        // puts point 1 at 0.35, and pushing that to 0.38 puts point 2 at 0.48 again.
        lane.editor.setPointPosition(3, 0.45);
        lane.select({1, 2});
        lane.press(QPoint(82, 54));
        QVERIFY(!lane.move(QPoint(92, 54)));
        QCOMPARE(lane.editor.point(1).position, 0.4);
        QCOMPARE(lane.editor.point(2).position, 0.5);
        QVERIFY(!lane.release(QPoint(90, 54)));
        QVERIFY(lane.block.reports.isEmpty());
    }

    void addAtPress_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("indexes");
        // Stays 2 for the deletion too: the editor only reports it, and the recording block
        // removes nothing.
        QTest::addColumn<int>("count");
        QTest::addColumn<QPointF>("reported");
        // Points (0.2, 0.5) at (40, 54) and (0.6, 0.9) at (120, 14).
        QTest::newRow("on a point deletes it") << QPoint(40, 54) << 1 << QList<int>{0} << 2 << QPointF(0.2, 0.5);
        // 3 px beside the point still counts as its column, so it moves to the press: 43 / 200 =
        // 0.215 and 1 - (94 - 4) / 100 = 0.1.
        QTest::newRow("in a point's column moves it") << QPoint(43, 94) << 4 << QList<int>{0} << 2
                                                      << QPointF(0.215, 0.1);
        // The line passes x = 80 at y = 34. The press is 2 px below it, yet the new point takes
        // the curve's 0.7 and not the 0.68 under the pointer.
        QTest::newRow("on the curve adds on it") << QPoint(80, 36) << 0 << QList<int>{1} << 3 << QPointF(0.4, 0.7);
        QTest::newRow("beside the curve adds there") << QPoint(80, 94) << 0 << QList<int>{1} << 3
                                                     << QPointF(0.4, 0.1);
    }
    void addAtPress()
    {
        QFETCH(QPoint, at);
        QFETCH(QList<int>, indexes);
        QFETCH(QPointF, reported);
        Lane lane;
        lane.add({{0.2, 0.5}, {0.6, 0.9}});
        lane.doubleClick(at);
        QCOMPARE(lane.block.reports.size(), 1);
        QTEST(lane.block.reports.first().kind, "kind");
        QCOMPARE(lane.block.reports.first().indexes, indexes);
        QTEST(lane.editor.pointCount(), "count");
        const SAutomationPoint p = lane.editor.point(indexes.first());
        QVERIFY2(qAbs(p.position - reported.x()) < 1e-9, qPrintable(QString::number(p.position)));
        QVERIFY2(qAbs(p.value - reported.y()) < 1e-9, qPrintable(QString::number(p.value)));
    }

    void spreadLeavesLonePoint()
    {
        Lane lane;
        lane.add({{0.0, 0.5}, {0.1, 0.5}, {0.15, 0.5}, {0.5, 0.5}, {0.8, 0.5}, {0.9, 0.5}});
        lane.select({5, 1, 2, 3});
        // Only the run 1 to 3 has a point between selected ends: it goes halfway between 0.1 and
        // 0.5, to 0.3. Point 5 has no selected neighbour and stays, though it is still listed in
        // the report.
        lane.editor.spreadPoints();
        QCOMPARE(lane.editor.point(1).position, 0.1);
        QCOMPARE(lane.editor.point(2).position, 0.3);
        QCOMPARE(lane.editor.point(3).position, 0.5);
        QCOMPARE(lane.editor.point(5).position, 0.9);
        QCOMPARE(lane.block.reports.first().kind, 4);
        QCOMPARE(lane.block.reports.first().indexes, (QList<int>{5, 1, 2, 3}));

        Lane two;
        two.add({{0.0, 0.5}, {0.1, 0.5}, {0.9, 0.5}});
        // The selected points are not adjacent, so nothing can be spread and no report is made.
        two.select({0, 2});
        two.editor.spreadPoints();
        QVERIFY(two.block.reports.isEmpty());
    }

    void transitionTargets_data()
    {
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<QList<int>>("targets");
        // A segment's transition is kept by its right end, so a selected point is a target only
        // when the point before it is selected too.
        QTest::newRow("one segment") << QList<int>{1, 2} << QList<int>{2};
        QTest::newRow("gap") << QList<int>{1, 2, 4} << QList<int>{2};
        QTest::newRow("selection order") << QList<int>{3, 1, 2} << QList<int>{3, 2};
        QTest::newRow("lone point") << QList<int>{0} << QList<int>{};
    }
    void transitionTargets()
    {
        QFETCH(QList<int>, selection);
        QFETCH(QList<int>, targets);
        Lane lane;
        lane.add({{0.1, 0.5}, {0.3, 0.5}, {0.5, 0.5}, {0.7, 0.5}, {0.9, 0.5}});
        lane.select(selection);
        QAction choice(nullptr);
        choice.setData(6);
        lane.editor.applyTransition(&choice);
        // The lone point row expects a report as well, with an empty list of indexes.
        QCOMPARE(lane.block.reports.size(), 1);
        QCOMPARE(lane.block.reports.first().kind, 5);
        QCOMPARE(lane.block.reports.first().indexes, targets);
        for (int i = 0; i < lane.editor.pointCount(); ++i)
            QCOMPARE(lane.editor.point(i).transition, targets.contains(i) ? 6 : 0);
    }

    void menuEntries_data()
    {
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<int>("checked");
        const QStringList common{"Spread points", "Delete all points"};
        QTest::newRow("none") << QList<int>{} << QStringList{"Add point", "Delete all points"} << -1;
        QTest::newRow("one") << QList<int>{1} << QStringList{"Edit point", "Delete point", "Delete all points"} << -1;
        QTest::newRow("two adjacent") << QList<int>{1, 2}
                                      << QStringList{"Edit points", "Delete points", "Delete all points",
                                                     "Transition:"}
                                      << 7;
        // The segment from 0 to 1 holds 0, yet 7 is expected: the checked choice belongs to the
        // segment pressed, from point 1 to 2, even though point 2 is not selected here.
        QTest::newRow("three") << QList<int>{0, 1, 3}
                               << QStringList{"Edit points", "Spread points", "Delete points", "Delete all points",
                                              "Transition:"}
                               << 7;
    }
    void menuEntries()
    {
        QFETCH(QList<int>, selection);
        QFETCH(QStringList, enabled);
        QFETCH(int, checked);
        IconManager manager;
        Lane lane(&manager);
        lane.editor.setIconTransitionChooser(true);
        lane.add({{0.1, 0.5}, {0.3, 0.5}, {0.5, 0.5}, {0.7, 0.5}});
        lane.editor.setPointTransition(2, 7);
        // The press sets where the menu acts: the segment from point 1 to 2.
        lane.press(QPoint(80, 54));
        lane.release(QPoint(80, 54));
        // The press itself selected both ends of the segment. Clearing that and selecting the
        // row's points leaves the pressed place as it was.
        lane.editor.clearSelection();
        lane.select(selection);

        QStringList seen;
        int seenChecked = -1;
        // Queued before contextMenu, which doesn't return while the menu is open: the lambda runs
        // in the menu's own event loop, so the locals it captures by reference are still alive.
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction *action : menu->actions()) {
                if (action->isSeparator() || !action->isVisible() || !action->isEnabled())
                    continue;
                seen.append(action->text());
                // The choices may sit in a widget action with its own group or in groups that are
                // children of the menu, so both are searched for the checked one.
                if (auto *list = qobject_cast<QWidgetAction *>(action))
                    for (QAction *choice : list->actionGroup() ? list->actionGroup()->actions()
                                                               : QList<QAction *>{})
                        if (choice->isChecked())
                            seenChecked = choice->data().toInt();
            }
            for (QActionGroup *group : menu->findChildren<QActionGroup *>())
                for (QAction *choice : group->actions())
                    if (choice->isChecked())
                        seenChecked = choice->data().toInt();
            // Closes the menu without a choice. Without it contextMenu would not return.
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(80, 54), QPoint(300, 300));
        lane.editor.contextMenu(&event);
        QCOMPARE(seen, enabled);
        QCOMPARE(seenChecked, checked);
        QVERIFY(lane.block.reports.isEmpty());
    }

    void menuDeletesSelectionByKeyboard()
    {
        IconManager manager;
        Lane lane(&manager);
        lane.add({{0.1, 0.5}, {0.3, 0.5}, {0.5, 0.5}});
        // Selected in descending order to show that the deletion report keeps that order.
        lane.select({2, 0});
        QTimer::singleShot(0, [] {
            QWidget *menu = QApplication::activePopupWidget();
            QVERIFY(menu);
            // Edit points, Spread points (disabled), Delete points.
            QTest::keyClick(menu, Qt::Key_Down);
            // The second step has to pass over the disabled entry to land on the third.
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(180, 10), QPoint(300, 300));
        lane.editor.contextMenu(&event);
        QCOMPARE(lane.block.reports.size(), 1);
        QCOMPARE(lane.block.reports.first().kind, 1);
        QCOMPARE(lane.block.reports.first().indexes, (QList<int>{2, 0}));
        // The points are all still there: carrying out the deletion is left to the receiver of the
        // report.
        QCOMPARE(lane.editor.pointCount(), 3);
    }

    void readout()
    {
        QCOMPARE(QtAutomation::valueText(0.375), QStringLiteral("37.50%"));
        QCOMPARE(QtAutomation::valueText(1.0), QStringLiteral("100.00%"));
    }

    void selectionOperations()
    {
        Lane lane;
        lane.add({{0.1, 0.5}, {0.3, 0.5}, {0.5, 0.9}});
        // The area covers x 50 to 110 and y 40 to 60. Point 1 at (60, 54) is inside, while point 2
        // at (100, 14) fits in x only.
        lane.editor.selectInRect(QRectF(50, 40, 60, 20));
        QCOMPARE(lane.editor.selection(), (QList<int>{1}));
        // An empty area leaves the selection as it was instead of clearing it.
        lane.editor.selectInRect(QRectF());
        QCOMPARE(lane.editor.selection(), (QList<int>{1}));
        lane.editor.setSelected(0, true);
        QCOMPARE(lane.editor.selection(), (QList<int>{1, 0}));
        // An index beyond the last point is not ignored: it empties the whole selection.
        lane.editor.setSelected(7, true);
        QVERIFY(lane.editor.selection().isEmpty());
        lane.editor.clearSelection();
        lane.select({0, 2});
        lane.editor.clearSelection();
        QVERIFY(lane.editor.selection().isEmpty());
        QVERIFY(!lane.editor.point(0).selected);
        // Equal positions keep their order: the newcomer goes after.
        QCOMPARE(lane.editor.insertPoint(0.3, 2.0), 2);
        // The value 2.0 is limited to the top of the range.
        QCOMPARE(lane.editor.point(2).value, 1.0);
    }

    void drawnCurves_data()
    {
        QTest::addColumn<int>("transition");
        QTest::addColumn<QPoint>("onLine");
        QTest::addColumn<QPoint>("offLine");
        // From (0.1, 0.2) at (20, 84) to (0.9, 0.8) at (180, 24).
        QTest::newRow("linear") << 0 << QPoint(100, 54) << QPoint(100, 84);
        // The value 0.2 holds up to the second point, so the middle is at y = 84 and not on the
        // straight line at y = 54.
        QTest::newRow("cut in holds then jumps") << 50 << QPoint(100, 84) << QPoint(100, 54);
        // The value jumps at once to 0.8, so the middle is already at y = 24.
        QTest::newRow("cut out jumps then holds") << 51 << QPoint(100, 24) << QPoint(100, 54);
        // This code, the negative one and the spline lacking its points all fall back to the
        // straight line, and must do so without a warning.
        QTest::newRow("unknown code") << 99 << QPoint(100, 54) << QPoint(100, 84);
        QTest::newRow("negative code") << -3 << QPoint(100, 54) << QPoint(100, 84);
        QTest::newRow("spline without points") << 45 << QPoint(100, 54) << QPoint(100, 84);
    }
    void drawnCurves()
    {
        QFETCH(int, transition);
        QFETCH(QPoint, onLine);
        QFETCH(QPoint, offLine);
        Lane lane;
        lane.add({{0.1, 0.2}, {0.9, 0.8}});
        lane.editor.setPointTransition(1, transition);
        // The counter is shared by the rows, so each one starts it again.
        automationWarnings = 0;
        automationPreviousHandler = qInstallMessageHandler(automationCountWarnings);
        const QImage image = lane.grab();
        // A second picture with a selected point runs the highlighted drawing under the warning
        // count too. The pixel checks use the first one, where the line is still red.
        lane.editor.setSelected(0, true);
        lane.grab();
        // Restored before the first check, because a failing check returns at once and would leave
        // the counting handler installed.
        qInstallMessageHandler(automationPreviousHandler);
        QCOMPARE(automationWarnings, 0);
        QVERIFY(isRed(image.pixel(onLine)));
        QVERIFY(!isRed(image.pixel(offLine)));
        // A marker's centre has the fill colour.
        QVERIFY(isRed(image.pixel(20, 84)));
    }

    // An empty lane drawn onto a block's picture must give the pixels its
    // own picture gave laid over it (as a painter that is moved gets it),
    // wherever the lane lies and however much of it is shown.
    void emptyLanePaintsAsItsPicture_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QRectF>("target");
        QTest::newRow("whole pixels") << 0.75 << QRectF(10, 20, 200, 108);
        QTest::newRow("line between pixels") << 0.37 << QRectF(10, 20, 200, 108);
        QTest::newRow("lane between pixels") << 0.5 << QRectF(10.4, 20.6, 200, 108);
        QTest::newRow("narrower than the lane") << 0.2 << QRectF(3.5, 7.25, 120.6, 108);
        QTest::newRow("at the top") << 1.0 << QRectF(0, 0, 200, 108);
    }
    void emptyLanePaintsAsItsPicture()
    {
        QFETCH(double, value);
        QFETCH(QRectF, target);
        Lane lane;
        lane.editor.setDefaultValue(value);
        QImage background(240, 150, QImage::Format_ARGB32_Premultiplied);
        // Colour and opacity vary from pixel to pixel, with alpha from 100 to 255, so a difference
        // in blending or a shift by a pixel shows up.
        for (int y = 0; y < background.height(); ++y)
            for (int x = 0; x < background.width(); ++x)
                background.setPixelColor(x, y, QColor((x * 5) % 256, (y * 9) % 256, 90, 100 + (x * y) % 156));
        // The painter moves by an offset and the target by its opposite, so both calls hit the
        // same pixels: a target at (10, 20) becomes (3, 17) and the shift of (7, 3) brings it
        // back.
        auto painted = [&](const QPoint &moved) {
            QImage image = background;
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            painter.translate(moved);
            lane.editor.paint(&painter, target.translated(-moved), 0.0f);
            return image;
        };
        const QImage direct = painted(QPoint());
        // Without this, two pictures with nothing drawn on them would compare equal and pass.
        QVERIFY(direct != background);
        QCOMPARE(direct, painted(QPoint(7, 3)));
    }

    void emptyLaneShowsDefault()
    {
        Lane lane;
        lane.editor.setDefaultValue(0.75);
        const QImage image = lane.grab();
        // A one-pixel line between two pixel rows tints both.
        const QRgb line = image.pixel(100, 29);
        // 0.75 lies at y = 29, so rows 28 and 29 are each about half covered, near (255, 128,
        // 128). That is too pale for isRed, hence the comparison of red with green.
        QVERIFY(qRed(line) > qGreen(line) + 60);
        QCOMPARE(image.pixel(100, 54), qRgb(255, 255, 255));
        // Setting and painting the default value must not leave the editor marked as changed.
        QVERIFY(!lane.editor.isDirty());
    }
};

ZEN_TEST_MAIN(TestAutomation)
#include "tst_Automation.moc"
