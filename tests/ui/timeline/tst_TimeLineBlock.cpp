/*
 * Drives one timeline block without a row widget and checks its geometry, hover zones, drags,
 * fades, key points and painting. BlockRig joins a fake manager, a model block and a recording
 * block; mouse events go straight into the block, and what it reports to its row or commits to the
 * model lands in lists the tests read. Expected numbers follow from the rig's scale, x = 85 + ms /
 * 10. Two of the painting tests compare the block's pixels with the same lines drawn one by one.
 */
#include "ZenTestMain.h"

#include "CTimeLineAutomation.h"
#include "QtAutomation.h"
#include "QtTimeLineBlock.h"
#include "QtVexBlockEditingCallBack.h"
#include "TimeLineManagerRig.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtTest>

#include <cmath>

namespace {

// The live sizes the block reads; 1 px is 10 ms.
class BlockRigManager : public RigManager
{
public:
    BlockRigManager()
    {
        // Only the first entry spells out its type; the braced ones after it convert to the same
        // pair of ints. The expected rectangles in the tests below hold for these sizes only.
        for (auto size : {std::make_pair(5, 14), {8, 1}, {9, 1}, {14, 22}, {17, 14}, {18, 7}, {21, 10}, {22, 8},
                          {23, 2}, {24, 1}, {25, 0}, {49, 10}})
            m_metrics[size.first] = size.second;
        setEditable(true);
        // With snapping on, dragged times could jump to the grid, and the ghosts and fades below
        // could not be checked to the pixel.
        setSnapToGrid(false);
    }
};

// One reported drag step. The rectangle is relative to the block's own place: QRect(50, 5, 200,
// 100) is the 200 px wide block moved 50 px right and 5 px down.
struct Ghost
{
    QRect rect;
    int mode;
};

// Keeps each ghost and each finished edit in the order they came, so a test can count the moves
// that were reported and those that were not.
class RecordingRow : public QtVexBlockEditingCallBack
{
public:
    void blockEditing(QtTimeLineBlock *, const QRect &ghost, const QPoint &, const int &mode) override
    {
        ghosts.append({ghost, mode});
    }
    void blockEdited(QtTimeLineBlock *, const int &mode, const bool &copy) override
    {
        edited.append(qMakePair(mode, copy));
    }
    void applyBlockEdits(const QList<CTimeLineBlock *> &, const QList<STimeLineBlockSettings *> &) override {}

    QList<Ghost> ghosts;
    QList<QPair<int, bool>> edited;
};

// Overrides the block's ways out to the model and to the user: commits are stored instead of
// applied, and the value prompt answers at once without a dialog.
class RecordingBlock : public QtTimeLineBlock
{
public:
    using QtTimeLineBlock::QtTimeLineBlock;

    void commitKeyPoints(int laneId, const QList<AutomationKeyPoint> &keyPoints) override
    {
        committedLane = laneId;
        committed = keyPoints;
    }
    // Assigned, not appended, so the list holds the arguments of the last call. The fixed answer
    // 0.25 is the value the "typed" row of keyPointsEdited expects in both points.
    double promptValue(double value, double minimum, double maximum, const QPoint &) override
    {
        prompted = {value, minimum, maximum};
        return 0.25;
    }
    void commitFades(const VEXTime &in, const VEXTime &out) override { fades.append(qMakePair(in, out)); }

    // Strong colours against the white sheet of drawn(), so that a single pixel tells what was
    // painted. The loop permission and the colours are in place before buildLoopMarkers runs.
    void paintColours(bool loopAllowed)
    {
        m_loopAllowed = loopAllowed;
        m_headerColor = Qt::transparent;
        m_fadeLineColor = Qt::red;
        m_loopMarkerColor = Qt::blue;
        buildLoopMarkers();
    }
    void setBodyColor(const QColor &color) { m_bodyColor = color; }
    // Takes the paint step as a member pointer, so one helper serves drawFade and drawLoops. The
    // block fills the sheet from x 0, so pixels are counted from the block's left edge and not
    // from 185.
    QImage drawn(void (QtTimeLineBlock::*step)(QPainter *, const QRectF &, float))
    {
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        (this->*step)(&painter, QRectF(0, 0, 200, 100), 0.0f);
        return image;
    }

    // -1 means that nothing was committed; real lanes count from 0.
    int committedLane = -1;
    QList<AutomationKeyPoint> committed;
    QList<double> prompted;
    QList<QPair<VEXTime, VEXTime>> fades;
};

// A row whose timeline area starts right of an 85 px header: blocks 40 px
// high and two lanes of 30 px. The block runs from 1 s to 3 s, x 185 to 385.
struct BlockRig
{
    BlockRig(int startMs = 1000, int lengthMs = 2000)
        : model(startMs, lengthMs, 500), block(&manager, nullptr)
    {
        block.setEditingCallBack(&row);
        block.setRowGeometry(QRectF(85, 0, 1000, 100), 40, 30, 85, false);
        block.setModelBlock(&model);
        model.setFadeIn(VEXTime::fromMSecs(300));
        model.setFadeOut(VEXTime::fromMSecs(500));
        model.setPosition(VEXTime::fromMSecs(200));
        // The fades and the position were set after the block got its model, so it has to read
        // them again here. In pixels they are a 30 px fade in, a 50 px fade out and content
        // shifted by 20 px.
        block.syncFromModel();
        // Lane 0 lies at y 40 to 70 and lane 1 at 70 to 100, right below the 40 px block band.
        for (int lane = 0; lane < 2; ++lane)
            block.insertAutomation(new QtAutomation(&manager, &block));
    }
    // In Qt a move event names no button of its own, only the set held down. A release names the
    // button while the set no longer holds it, so callers pass Qt::NoButton as buttons for a
    // release.
    void send(QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, pos, button, buttons, mods);
        if (type == QEvent::MouseButtonPress)
            block.mousePress(&event);
        else if (type == QEvent::MouseMove)
            block.mouseMove(&event);
        else
            block.mouseRelease(&event);
    }
    // Leaves the button down, so a test can look at ghosts or a fade preview before it sends the
    // release itself.
    void drag(const QPoint &from, const QList<QPoint> &to)
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (const QPoint &p : to)
            send(QEvent::MouseMove, p, Qt::LeftButton);
    }

    // The order matters: members are built from top to bottom and destroyed in reverse, so the
    // block, which was given pointers to the manager, the row and the model, comes last and goes
    // first.
    BlockRigManager manager;
    RigBlock model;
    RecordingRow row;
    RecordingBlock block;
};

} // namespace

class TestTimeLineBlock : public QObject
{
    Q_OBJECT

private slots:
    // The lanes' grid: a one-pixel line at 25 % every grid step, from the
    // top of the lanes to their bottom. However it is drawn, every pixel
    // must be the one those lines give drawn one by one over the picture
    // already there, which here varies down the rows and across them.
    void gridPaintsAsItsLines_data()
    {
        QTest::addColumn<int>("viewEndMs");
        QTest::addColumn<int>("gridOffsetMs");
        QTest::addColumn<float>("clipOffset");
        QTest::addColumn<bool>("antialiased");
        QTest::newRow("whole pixels") << 10000 << 0 << 0.0f << true;
        QTest::newRow("steps between pixels") << 9137 << 0 << 0.0f << true;
        QTest::newRow("grid offset") << 9137 << 130 << 0.0f << true;
        // The clip offset is the place of the block's start within the painted rectangle: here
        // 23.4 px of the block lie to the left of it.
        QTest::newRow("block cut on the left") << 7777 << 0 << -23.4f << true;
        QTest::newRow("fine grid") << 2345 << 55 << -3.5f << true;
        QTest::newRow("not antialiased") << 9137 << 0 << -7.25f << false;
    }
    void gridPaintsAsItsLines()
    {
        QFETCH(int, viewEndMs);
        QFETCH(int, gridOffsetMs);
        QFETCH(float, clipOffset);
        QFETCH(bool, antialiased);
        BlockRig rig;
        rig.manager.setView(0, viewEndMs);
        rig.manager.setGridOffset(gridOffsetMs);
        rig.block.setBodyColor(QColor(65, 60, 55));
        double step = 0.0;
        int count = 0;
        // A step of 0 would also make the loop over the reference lines below run forever.
        QVERIFY(rig.manager.currentScale(step, count) >= 0 && step > 0.0);

        QImage background(300, 120, QImage::Format_ARGB32_Premultiplied);
        // The colours vary from pixel to pixel and alpha runs from 128 to 255, so a grid copied
        // from a picture with another background, or blended in another way, shows up as a
        // difference.
        for (int y = 0; y < background.height(); ++y)
            for (int x = 0; x < background.width(); ++x)
                background.setPixelColor(x, y, QColor((x * 7) % 256, (y * 11) % 256, (x * y) % 256, 128 + (x + y) % 128));
        // Ends at y 111 in a picture 120 px high, so lines that run too far down change rows that
        // must stay as they were.
        const QRectF rect(0, 1, 300, 110);
        auto painted = [&](bool oneByOne, const QColor &body) {
            rig.block.setBodyColor(body);
            QImage image = background;
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, antialiased);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            if (!oneByOne) {
                rig.block.drawGrid(&painter, rect, clipOffset);
                return image;
            }
            const double px = rig.manager.timeToX(VEXTime::fromMSecs(int(step)), false);
            // How far the block's start lies past the grid line before it. With an offset of 130
            // ms that is 1000 - 130 = 870 ms modulo the step; the first line lies this far left of
            // the start.
            const double phase = std::fmod(double(rig.block.start().msecs() - gridOffsetMs), step);
            const double top = rect.y() + 40;
            painter.setPen(QPen(body.darker(200), 1));
            painter.setOpacity(0.25);
            for (double x = clipOffset - rig.manager.timeToX(VEXTime::fromMSecs(int(phase)), false); x < 300 + 14;
                 x += px)
                if (x > -14)
                    painter.drawLine(QPointF(x, top), QPointF(x, rect.bottom()));
            return image;
        };
        const QColor body(65, 60, 55);
        const QImage lines = painted(true, body);
        // A reference without lines would also match a drawGrid that paints nothing.
        QVERIFY(lines != background);
        QCOMPARE(painted(false, body), lines);
        // A block drawn in between with lines of another shade leaves
        // nothing of its own behind, and the same lines again are the same.
        const QColor other(200, 90, 40);
        const QImage otherLines = painted(true, other);
        // If both shades gave the same picture, the comparisons that follow could not tell
        // leftover lines from new ones.
        QVERIFY(otherLines != lines);
        QCOMPARE(painted(false, other), otherLines);
        QCOMPARE(painted(false, body), lines);
        QCOMPARE(painted(false, body), lines);
    }

    // The separators under the block band and between the lanes: however
    // they are drawn, the pixels of their lines drawn one by one.
    void separatorsPaintAsTheirLines_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<bool>("antialiased");
        QTest::newRow("whole pixels") << QRectF(0, 1, 200, 98) << true;
        QTest::newRow("ends between pixels") << QRectF(0.5, 1, 187.3, 98) << true;
        QTest::newRow("rows between pixels") << QRectF(0.5, 1.5, 187.3, 98) << true;
        QTest::newRow("not antialiased") << QRectF(0.5, 1, 187.3, 98) << false;
    }
    void separatorsPaintAsTheirLines()
    {
        QFETCH(QRectF, rect);
        QFETCH(bool, antialiased);
        BlockRig rig;
        QImage background(220, 110, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < background.height(); ++y)
            for (int x = 0; x < background.width(); ++x)
                background.setPixelColor(x, y, QColor((x * 3) % 256, (y * 13) % 256, (x + y) % 256, 60 + (x * y) % 196));
        auto painted = [&](bool oneByOne, const QRectF &rect) {
            QImage image = background;
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, antialiased);
            if (!oneByOne) {
                rig.block.drawSeparators(&painter, rect);
                return image;
            }
            // Under the 40 px band and under each of the two 30 px lanes.
            painter.setPen(QPen(rig.manager.color(30), rig.manager.metric(31)));
            // For a rectangle at y 1 the lines lie at y 40, 70 and 100, the last pixel row of the
            // band and of each lane. They stop 1 px short of the rectangle on both sides.
            for (int i = 0; i < 3; ++i) {
                const double y = rect.y() + 40 - 1 + 30 * i;
                painter.drawLine(QPointF(rect.x() + 1, y), QPointF(rect.right() - 1, y));
            }
            return image;
        };
        const QImage lines = painted(true, rect);
        QVERIFY(lines != background);
        QCOMPARE(painted(false, rect), lines);
        // A block between, whose lines end sooner and lie a quarter pixel
        // lower, leaves nothing of its own behind.
        const QRectF other = rect.adjusted(0, 0.25, -3.125, 0.25);
        const QImage otherLines = painted(true, other);
        QVERIFY(otherLines != lines);
        QCOMPARE(painted(false, other), otherLines);
        QCOMPARE(painted(false, rect), lines);
        QCOMPARE(painted(false, rect), lines);
    }

    void partRects_data()
    {
        QTest::addColumn<int>("part");
        // Tells loop markers apart; the parts that exist once pass -1.
        QTest::addColumn<int>("index");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("column") << 1 << -1 << QRectF(185, 0, 200, 100);
        QTest::newRow("block area") << 2 << -1 << QRectF(185, 0, 200, 40);
        QTest::newRow("body") << 3 << -1 << QRectF(185, 22, 200, 18);
        // 300 ms are 30 px from x 185, and the handle is the last 10 of them, 205 to 215. The fade
        // out mirrors this: 500 ms are 335 to 385, with the handle at its left end.
        QTest::newRow("fade in") << 4 << -1 << QRectF(185, 22, 30, 18);
        QTest::newRow("fade-in handle") << 5 << -1 << QRectF(205, 22, 10, 18);
        QTest::newRow("fade out") << 6 << -1 << QRectF(335, 22, 50, 18);
        QTest::newRow("fade-out handle") << 7 << -1 << QRectF(335, 22, 10, 18);
        // Loops every 50 px, shifted back by the 20 px content offset.
        QTest::newRow("loop marker 0") << 9 << 0 << QRectF(158, 0, 14, 22);
        // Marker 0 is centred on 185 - 20 = 165, so with its 14 px it starts at 158, left of the
        // block. Marker 2 is two loops further, centred on 265.
        QTest::newRow("loop marker 2") << 9 << 2 << QRectF(258, 0, 14, 22);
        // The right side of the box is at 384, one pixel inside the block's end, and its top is
        // one pixel down.
        QTest::newRow("corner box") << 10 << -1 << QRectF(370, 1, 14, 14);
        QTest::newRow("unknown part") << 8 << -1 << QRectF();
    }
    void partRects()
    {
        QFETCH(int, part);
        QFETCH(int, index);
        BlockRig rig;
        QTEST(rig.block.partRect(part, index), "expected");
    }

    void partsOutsideTheViewAreEmpty()
    {
        BlockRig rig;
        // The block ends at 3000 ms, before this view begins.
        rig.manager.setView(5000, 15000);
        for (int part : {1, 2, 3, 4, 5, 6, 7, 10}) {
            QVERIFY2(rig.block.partRect(part).isEmpty(), qPrintable(QString::number(part)));
            // An empty rectangle must not contain even its own corner, or a hidden part could
            // still be hit by the pointer.
            QVERIFY(!rig.block.partRect(part).contains(QPointF(rig.block.partRect(part).topLeft())));
        }
        QCOMPARE(rig.block.loopMarkerAt(QPointF(10, 5)), -1);
    }

    void loopIndex()
    {
        BlockRig rig;
        rig.block.setLoopCount(4.0f);
        QCOMPARE(rig.block.setLoopCount(4.0f), 4.0f);
        // Four loops of 50 px over the 200 px column at x 185.
        QCOMPARE(rig.block.loopIndexAt(QPoint(190, 50)), 1);
        // Loops count from 1, and a boundary belongs to the loop before it: 235 is exactly 50 px
        // in and still loop 1, while 236 is 51 px in and already loop 2.
        QCOMPARE(rig.block.loopIndexAt(QPoint(235, 50)), 1);
        QCOMPARE(rig.block.loopIndexAt(QPoint(236, 50)), 2);
        // 315 px in would be loop 7 at 50 px each, but the index stops at 5, one past the four
        // loops.
        QCOMPARE(rig.block.loopIndexAt(QPoint(500, 50)), 5);
        // Half a loop in 200 px makes one loop 400 px long, so a point 115 px in is still in loop
        // 1.
        rig.block.setLoopCount(0.5f);
        QCOMPARE(rig.block.loopIndexAt(QPoint(300, 50)), 1);
    }

    void resizeEdge_data()
    {
        QTest::addColumn<int>("lengthMs");
        QTest::addColumn<double>("edge");
        // Short blocks get thinner edges, which leaves room to grab them in the middle: 20 px with
        // two edges of 2 px keep 16 px between them. From 50 px on each edge has the full 10 px.
        QTest::newRow("20 px") << 200 << 2.0;
        QTest::newRow("40 px") << 400 << 5.0;
        QTest::newRow("50 px") << 500 << 10.0;
        QTest::newRow("200 px") << 2000 << 10.0;
    }
    void resizeEdge()
    {
        QFETCH(int, lengthMs);
        BlockRig rig(1000, lengthMs);
        QTEST(rig.block.resizeEdge(), "edge");
    }

    void hoverZones_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("cursor");
        QTest::newRow("header") << QPoint(280, 10) << false << 2 << 6;
        // x 187 is 2 px inside the block, and 383 is 2 px before its end. Stretching changes only
        // the cursor, here from 3 to 5; the zone stays the same.
        QTest::newRow("left edge") << QPoint(187, 10) << false << 4 << 3;
        QTest::newRow("left edge stretching") << QPoint(187, 10) << true << 4 << 5;
        QTest::newRow("right edge") << QPoint(383, 10) << false << 3 << 2;
        QTest::newRow("right edge stretching") << QPoint(383, 10) << true << 3 << 4;
        QTest::newRow("fade-in handle") << QPoint(210, 30) << false << 6 << 8;
        QTest::newRow("fade-out handle in the edge") << QPoint(340, 30) << false << 6 << 8;
        QTest::newRow("outside") << QPoint(600, 10) << false << 0 << 0;
    }
    void hoverZones()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, stretch);
        BlockRig rig;
        rig.manager.setStretchOnResize(stretch);
        // None of the rows expects -1, so a hover that sets no cursor at all fails the check.
        rig.manager.setCursorShape(-1);
        rig.block.updateHover(at);
        QTEST(rig.block.hoverZone(), "zone");
        QTEST(rig.manager.cursorShape(), "cursor");
    }

    void notEditableChangesNothing()
    {
        BlockRig rig;
        rig.manager.setEditable(false);
        // Here -1 has to survive: the two points below give zones 2 and 3 in an editable block,
        // and in a locked one neither the zone nor the cursor may change.
        rig.manager.setCursorShape(-1);
        rig.block.updateHover(QPoint(280, 10));
        rig.block.updateHover(QPoint(383, 10));
        QCOMPARE(rig.block.hoverZone(), 0);
        QCOMPARE(rig.manager.cursorShape(), -1);
    }

    void moveGhostFollowsPointer()
    {
        BlockRig rig;
        rig.drag(QPoint(280, 10), {QPoint(330, 15)});
        QCOMPARE(rig.row.ghosts.size(), 1);
        QCOMPARE(rig.row.ghosts.first().rect, QRect(50, 5, 200, 100));
        QCOMPARE(rig.row.ghosts.first().mode, 2);
        // The Control key is held only at the release, and that is enough to turn the finished
        // move into a copy.
        rig.send(QEvent::MouseButtonRelease, QPoint(330, 15), Qt::NoButton, Qt::ControlModifier);
        QCOMPARE(rig.row.edited, (QList<QPair<int, bool>>{{2, true}}));
        QVERIFY(!rig.block.isDragging());
    }

    void endResizeGhostIsAtLeastMinimum()
    {
        BlockRig rig;
        rig.drag(QPoint(383, 10), {QPoint(300, 10), QPoint(190, 10)});
        QCOMPARE(rig.row.ghosts.size(), 2);
        // The end follows the pointer itself, measured from the block's left edge: 300 - 185 = 115
        // px, wherever in the edge the press was. At x 190 only 5 px would be left, so the ghost
        // stays at 10 px.
        QCOMPARE(rig.row.ghosts.at(0).rect, QRect(0, 0, 115, 100));
        QCOMPARE(rig.row.ghosts.at(1).rect, QRect(0, 0, 10, 100));
        QCOMPARE(rig.row.ghosts.at(1).mode, 3);
    }

    void startResizeStopsAtRowStart()
    {
        BlockRig rig;
        rig.drag(QPoint(186, 10), {QPoint(100, 10), QPoint(1, 10), QPoint(0, 10), QPoint(-40, 10)});
        // The left edge may reach the row's x = 0 and no further.
        QCOMPARE(rig.row.ghosts.size(), 2);
        // The start moves by the pointer's travel: 100 - 186 = -86, which makes the block 286 px
        // wide. x 1 gives -185, exactly the row's 0. x 0 and -40 would go beyond it, and those two
        // moves report no ghost.
        QCOMPARE(rig.row.ghosts.at(0).rect, QRect(-86, 0, 286, 100));
        QCOMPARE(rig.row.ghosts.at(1).rect, QRect(-185, 0, 385, 100));
        QCOMPARE(rig.row.ghosts.at(1).mode, 4);
    }

    void fadeDragClampsToBlock_data()
    {
        QTest::addColumn<QPoint>("handle");
        QTest::addColumn<int>("toX");
        QTest::addColumn<int>("fadeIn");
        QTest::addColumn<int>("fadeOut");
        // x 900 is 8150 ms, so the fade stops at the block's length of 2000 ms. The fade out keeps
        // its 500 ms although the two now overlap: one fade does not push the other back.
        QTest::newRow("fade in past the end") << QPoint(210, 30) << 900 << 2000 << 500;
        QTest::newRow("fade in before the start") << QPoint(210, 30) << 100 << 0 << 500;
        // The press at 1250 ms plus 50 px puts the fade end at 1750 ms.
        QTest::newRow("fade in inside") << QPoint(210, 30) << 260 << 750 << 500;
        // x 20 lies before the block, so the fade out covers the whole 2000 ms; x 600, or 5150 ms,
        // lies after it and leaves a fade of 0.
        QTest::newRow("fade out before the start") << QPoint(340, 30) << 20 << 300 << 2000;
        QTest::newRow("fade out past the end") << QPoint(340, 30) << 600 << 300 << 0;
    }
    void fadeDragClampsToBlock()
    {
        QFETCH(QPoint, handle);
        QFETCH(int, toX);
        QFETCH(int, fadeIn);
        QFETCH(int, fadeOut);
        BlockRig rig;
        rig.drag(handle, {QPoint(toX, 30)});
        QCOMPARE(rig.block.fadeIn().msecs(), fadeIn);
        QCOMPARE(rig.block.fadeOut().msecs(), fadeOut);
        // Previewed only: the release commits.
        QVERIFY(rig.block.fades.isEmpty());
        // Ghosts belong to moves and resizes; a fade drag is shown by the block itself, and the
        // row hears nothing.
        QVERIFY(rig.row.ghosts.isEmpty());
        rig.send(QEvent::MouseButtonRelease, QPoint(toX, 30), Qt::NoButton);
        // One commit carries both fades, the dragged one and the one left as it was.
        QCOMPARE(rig.block.fades.size(), 1);
        QCOMPARE(rig.block.fades.first().first.msecs(), fadeIn);
        QCOMPARE(rig.block.fades.first().second.msecs(), fadeOut);
    }

    void tooltips()
    {
        BlockRig rig;
        QString text;
        QVERIFY(rig.block.tooltipAt(QPoint(210, 30), text));
        QCOMPARE(text, QStringLiteral("Fade In"));
        QVERIFY(rig.block.tooltipAt(QPoint(340, 30), text));
        QCOMPARE(text, QStringLiteral("Fade Out"));
        // y 60 is in lane 0, below both handles, so there is no text to show.
        QVERIFY(!rig.block.tooltipAt(QPoint(280, 60), text));
    }

    void rubberBandSelectsKeyPoints()
    {
        BlockRig rig;
        QtAutomation *lane = rig.block.automationAt(1);
        // Lane 1 spans y 70 to 100; points at x 235 and 335.
        lane->insertPoint(0.25, 0.5);
        lane->insertPoint(0.75, 0.5);
        // The press is below the 22 px header and left of the fade-in handle at 205, so it starts
        // a rubber band and neither a move nor a fade. The band spans x 200 to 300 and takes the
        // point at 235 but not the one at 335.
        rig.drag(QPoint(200, 30), {QPoint(300, 99)});
        rig.send(QEvent::MouseButtonRelease, QPoint(300, 99), Qt::NoButton);
        QCOMPARE(lane->selection(), (QList<int>{0}));
        QVERIFY(!rig.block.isDragging());
    }

    void keyPointsEdited_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("indexes");
        QTest::addColumn<QList<QPointF>>("expected"); // (time, value)
        QTest::addColumn<QList<int>>("transitions");
        // O = 200 ms, D = 2000 ms; the model has (700, 0.2) and (1700, 0.8),
        // the editor (0.25, 0.2), (0.5, 0.6) new, (0.75, 0.8).
        QTest::newRow("added") << 0 << QList<int>{1} << QList<QPointF>{{700, 0.2}, {1200, 0.6}, {1700, 0.8}}
                               << QList<int>{0, 52, 0};
        // The editor still holds both points in this row, so the index list alone decides which
        // one is dropped.
        QTest::newRow("deleted") << 1 << QList<int>{0} << QList<QPointF>{{1700, 0.8}} << QList<int>{0};
        // One answer goes to all listed points. The prompt starts from the first index listed,
        // point 1 with 0.8, and not from the lowest one.
        QTest::newRow("typed") << 2 << QList<int>{1, 0} << QList<QPointF>{{700, 0.25}, {1700, 0.25}}
                               << QList<int>{0, 0};
        // Position 0.1 in the editor becomes 200 + 0.1 * 2000 = 400 ms; the point not listed keeps
        // the model's time and value.
        QTest::newRow("moved") << 4 << QList<int>{0} << QList<QPointF>{{400, 0.3}, {1700, 0.8}} << QList<int>{0, 0};
        QTest::newRow("transition") << 5 << QList<int>{1} << QList<QPointF>{{700, 0.2}, {1700, 0.8}}
                                    << QList<int>{0, 50};
        QTest::newRow("nothing listed") << 4 << QList<int>{} << QList<QPointF>{} << QList<int>{};
    }
    void keyPointsEdited()
    {
        QFETCH(int, kind);
        QFETCH(QList<int>, indexes);
        QFETCH(QList<QPointF>, expected);
        QFETCH(QList<int>, transitions);
        BlockRig rig;
        auto *line = new CTimeLineAutomation(&rig.model, 1);
        // The arguments are the value, the time in ms and the transition, in this order.
        line->insertKeyPoint(AutomationKeyPoint(0.2f, 700.0f, 0));
        line->insertKeyPoint(AutomationKeyPoint(0.8f, 1700.0f, 0));
        // An empty line for lane 0 comes first, so that the edited line is number 1 in the model
        // as it is in the block, and a commit to the wrong lane is noticed.
        rig.model.addAutomationLine(new CTimeLineAutomation(&rig.model, 0));
        rig.model.addAutomationLine(line);
        QtAutomation *editor = rig.block.automationAt(1);
        editor->insertPoint(0.25, 0.2);
        editor->insertPoint(0.75, 0.8);
        if (kind == 0)
            editor->insertPoint(0.5, 0.6);
        if (kind == 4) {
            // The editor changes its own point first and the block is told afterwards, because the
            // block takes the new place and value from the editor.
            editor->setPointPosition(0, 0.1);
            editor->setPointValue(0, 0.3);
        }
        if (kind == 5)
            editor->setPointTransition(1, 50);
        rig.block.keyPointsEdited(editor, kind, indexes);
        // With no index there is nothing to change, so not even an unchanged list may be
        // committed.
        if (indexes.isEmpty()) {
            QCOMPARE(rig.block.committedLane, -1);
            return;
        }
        QCOMPARE(rig.block.committedLane, 1);
        QCOMPARE(rig.block.committed.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            // The time went through a fraction of the block's length and is a float, so it is
            // rounded before the comparison.
            QCOMPARE(qRound(rig.block.committed.at(i).position()), int(expected.at(i).x()));
            QVERIFY(qAbs(rig.block.committed.at(i).value() - expected.at(i).y()) < 1e-6);
            QCOMPARE(rig.block.committed.at(i).transition(), transitions.at(i));
        }
        if (kind == 2)
            QCOMPARE(rig.block.prompted, (QList<double>{0.8, 0.0, 1.0}));
    }

    void fadeRamps_data()
    {
        QTest::addColumn<int>("fadeInMs");
        QTest::addColumn<bool>("ramp");
        // The border is 1 px: a fade no wider draws nothing.
        QTest::newRow("one pixel") << 10 << false;
        QTest::newRow("thirty pixels") << 300 << true;
    }
    void fadeRamps()
    {
        QFETCH(int, fadeInMs);
        QFETCH(bool, ramp);
        BlockRig rig;
        rig.block.paintColours(true);
        rig.block.setFadeIn(VEXTime::fromMSecs(fadeInMs));
        rig.block.setFadeOut(VEXTime());
        const QImage image = rig.block.drawn(&QtTimeLineBlock::drawFade);
        // The ramp runs from (1, 38) up to (30, 22).
        bool red = false;
        // On that ramp x 12 lies at about y 32 and x 20 at about y 27.5, so this window holds its
        // middle part. One pixel in full red is enough.
        for (int y = 28; y <= 32; ++y)
            for (int x = 12; x <= 20; ++x)
                red = red || image.pixel(x, y) == qRgb(255, 0, 0);
        QCOMPARE(red, ramp);
    }

    void loopsOrBar_data()
    {
        QTest::addColumn<int>("contentMs");
        QTest::addColumn<int>("positionMs");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("bar");
        // 100 ms of content are loops of 10 px. The flag alone decides between the first two rows:
        // when such loops are not allowed, one bar takes their place.
        QTest::newRow("short loops allowed") << 100 << 0 << true << false;
        QTest::newRow("short loops not allowed") << 100 << 0 << false << true;
        // The position of 600 ms lies past the 500 ms of content, so no content is left to loop
        // and the bar is drawn.
        QTest::newRow("content used up") << 500 << 600 << false << true;
        QTest::newRow("markers") << 500 << 0 << true << false;
    }
    void loopsOrBar()
    {
        QFETCH(int, contentMs);
        QFETCH(int, positionMs);
        QFETCH(bool, allowed);
        QFETCH(bool, bar);
        BlockRig rig;
        rig.model.setContentDuration(contentMs);
        rig.model.setPosition(VEXTime::fromMSecs(positionMs));
        rig.block.syncFromModel();
        rig.block.paintColours(allowed);
        const QImage image = rig.block.drawn(&QtTimeLineBlock::drawLoops);
        // Between two markers 50 px apart: only the bar covers it.
        QCOMPARE(image.pixel(25, 3) == qRgb(0, 0, 255), bar);
        QCOMPARE(image.pixel(190, 3) == qRgb(0, 0, 255), bar);
    }

    void separatorsPerLane()
    {
        BlockRig rig;
        // color() hands out a reference, so the test can replace the colour the separators are
        // drawn with.
        rig.manager.color(30) = Qt::red;
        QImage image(200, 100, QImage::Format_ARGB32);
        // Red over white keeps the red channel at 255 and lowers green even where the line is
        // blended, which is what the check below relies on.
        image.fill(Qt::white);
        QPainter painter(&image);
        rig.block.drawSeparators(&painter, QRectF(0, 0, 200, 100));
        painter.end();
        // Two lanes, three lines: the lanes' top and each lane's bottom.
        for (int y : {39, 69, 99})
            QVERIFY2(qRed(image.pixel(100, y)) == 255 && qGreen(image.pixel(100, y)) < 255, qPrintable(QString::number(y)));
        // y 50 is inside lane 0, away from each of the three lines.
        QCOMPARE(image.pixel(100, 50), qRgb(255, 255, 255));
    }

    // Through the block as the row delivers it: the lane's editor adds the
    // point and the block turns it into the model's key-point list.
    void doubleClickInLaneCommitsNewPoint()
    {
        BlockRig rig;
        // A cursor other than 0, so that the reset by the double click can be seen.
        rig.manager.setCursorShape(6);
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(285, 55), QPointF(285, 55), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // x 285 is 100 of the block's 200 px, position 0.5, so the time is 200 + 0.5 * 2000 = 1200
        // ms. y 55 is the middle of lane 0 and gives the value 0.5.
        QVERIFY(rig.block.mouseDoubleClick(&event));
        QCOMPARE(rig.manager.cursorShape(), 0);
        QCOMPARE(rig.block.automationAt(0)->pointCount(), 1);
        QCOMPARE(rig.block.committedLane, 0);
        QCOMPARE(rig.block.committed.size(), 1);
        QCOMPARE(qRound(rig.block.committed.first().position()), 1200);
        QVERIFY(qAbs(rig.block.committed.first().value() - 0.5) < 1e-6);
        QCOMPARE(rig.block.committed.first().transition(), 52);
        QVERIFY(!rig.block.isDragging());
    }

    void defaultAutomationValueWithoutModel()
    {
        // Built without BlockRig, because the rig gives its block a model.
        BlockRigManager manager;
        QtTimeLineBlock block(&manager, nullptr);
        QCOMPARE(block.defaultAutomationValue(0), 0.0);
        // A block without a model still answers true. The painter is null, so a draw that tried to
        // use it would crash here.
        QVERIFY(block.draw(nullptr, QRectF()));
    }
};

ZEN_TEST_MAIN(TestTimeLineBlock)
#include "tst_TimeLineBlock.moc"
