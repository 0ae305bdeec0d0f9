/*
 * Shows a pan and tilt range as a rectangle on a square grid, next to degree fields and switches
 * for inverting and swapping. The same range exists twice: as four limits in 0..1 and as rangeRect
 * in pixels. updateRangeRect derives the rectangle from the limits, and valuesFromRect goes the
 * other way after an absolute drag. An inverted axis is held as a mirrored rectangle whose left
 * lies beyond its right, or whose top lies below its bottom. User changes go out as rangeChanging
 * while they happen and rangeChanged at the end, while setFixture brings values in silently.
 */
#include "QPanTiltGridWidget.h"

#include "CFPXFixture.h"
#include "CFixture.h"
#include "QPinnedPointer.h"
#include "QVexIntEdit.h"
#include "QVexStyle.h"
#include "QVexSwitchButton.h"
#include "QtVexWord.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QtMath>

#include <cmath>

namespace {

// One bit per edge, so that a corner can name two: EdgeRight | EdgeTop is 6.
enum GridEdge { EdgeLeft = 1, EdgeRight = 2, EdgeTop = 4, EdgeBottom = 8 };

// What each handle moves, in the order of the handles.
constexpr int gridHandleEdges[8] = {EdgeLeft | EdgeTop,    EdgeRight | EdgeTop, EdgeLeft | EdgeBottom,
                                    EdgeRight | EdgeBottom, EdgeTop,             EdgeBottom,
                                    EdgeLeft,               EdgeRight};

// Uses the same handle order as gridHandleEdges and the places in placeHandles; the three have to
// change together.
constexpr Qt::CursorShape gridHandleCursors[8] = {Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeBDiagCursor,
                                                  Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeVerCursor,
                                                  Qt::SizeHorCursor,   Qt::SizeHorCursor};

qreal gridScaled(qreal length, bool integral = true)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? qreal(style->scaled(float(length), integral)) : length;
}

QColor gridColor(int index)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->color(index) : QColor(Qt::gray);
}

float gridSnap(double v, bool fine)
{
    // 0.12344 becomes 0.1234 when fine and 0.123 otherwise.
    const double s = fine ? 10000.0 : 1000.0;
    return float(std::round(v * s) / s);
}

// Halves upward, as the rectangle's edges want.
qreal gridRound(qreal v)
{
    // 2.5 gives 3 and −2.5 gives −2, where std::round would give −3.
    return std::floor(v + 0.5);
}

QLabel *gridLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("DirectionLabel"));
    return label;
}

QHBoxLayout *gridRow(QWidget *label, QWidget *control, bool rightMargin)
{
    // Created without a parent; the column's addLayout takes the row over, and the label and
    // control become children of the grid widget with it.
    auto *row = new QHBoxLayout;
    const int margin = int(gridScaled(10, false));
    row->setContentsMargins(margin, 0, rightMargin ? margin : 0, 0);
    row->addWidget(label);
    row->addWidget(control);
    return row;
}

void gridDebug(const char *text)
{
    // Without the file, line and function the log adds to other messages.
    QMessageLogger(nullptr, 0, nullptr).debug("%s", text);
}

} // namespace

QPanTiltGridWidget::QPanTiltGridWidget(QWidget *parent)
    : QWidget(parent)
{
    // d is the side of a handle, c the side of the grid and m half a handle. The margin m leaves
    // room for a handle centred on the grid's border, so the widget's height is exactly d + c.
    // Unscaled, the grid runs from 6 to 276 on both axes.
    const int d = int(gridScaled(12, false));
    const int c = int(gridScaled(270, false));
    const int m = d / 2;
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(int(gridScaled(410)));
    setFixedHeight(d + c);

    layout = new QHBoxLayout(this);
    layout->setContentsMargins(m, m, m, m);
    gridRect = QRectF(m, m, c, c);
    // The grid is painted in this empty space; the controls form a column
    // to its right.
    layout->addSpacing(int(gridRect.width()) + int(gridScaled(20, false)));

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setAlignment(Qt::AlignTop);
    layout->addLayout(column);

    panMinLabel = gridLabel(QStringLiteral("Min"));
    panMaxLabel = gridLabel(QStringLiteral("Max"));
    tiltMinLabel = gridLabel(QStringLiteral("Min"));
    tiltMaxLabel = gridLabel(QStringLiteral("Max"));
    for (QVexIntEdit *&edit : edits) {
        edit = new QVexIntEdit;
        edit->setSuffix(QStringLiteral("°"));
        edit->setObjectName(QStringLiteral("DirectionLineEdit"));
        edit->setFixedSize(int(gridScaled(48)), int(gridScaled(24)));
        edit->setAlignment(Qt::AlignCenter);
        // A starting range; setFixture replaces the maximum with the axis's amplitude in degrees.
        edit->setRange(0, 100);
        edit->setDragSteps(0.5f, 0.05f);
    }
    auto *invertPan = new QVexSwitchButton;
    auto *invertTilt = new QVexSwitchButton;
    auto *swap = new QVexSwitchButton;
    invertPanSwitch = invertPan;
    invertTiltSwitch = invertTilt;
    swapSwitch = swap;

    column->addWidget(gridLabel(QStringLiteral("PAN")));
    column->addLayout(gridRow(panMinLabel, edits[0], false));
    column->addLayout(gridRow(panMaxLabel, edits[1], false));
    column->addWidget(gridLabel(QStringLiteral("TILT")));
    column->addLayout(gridRow(tiltMinLabel, edits[2], false));
    column->addLayout(gridRow(tiltMaxLabel, edits[3], false));
    column->addWidget(gridLabel(QtVexWord::tr("Invert").toUpper()));
    column->addLayout(gridRow(gridLabel(QStringLiteral("Pan")), invertPan, true));
    column->addLayout(gridRow(gridLabel(QStringLiteral("Tilt")), invertTilt, true));
    column->addLayout(gridRow(gridLabel(QtVexWord::tr("Swap")), swap, true));

    // Needs the fields to exist, because setLimit also writes the field of the same index. The
    // signals are connected further down, after the starting values are in.
    setLimit(0, 0.0f);
    setLimit(1, 1.0f);
    setLimit(2, 0.0f);
    setLimit(3, 1.0f);
    // The handles need their size before the first placeHandles, which centres them by it.
    for (QRectF &handle : handles)
        handle.setSize(QSizeF(d, d));
    setMouseTracking(true);

    for (QVexIntEdit *edit : edits) {
        connect(edit, &QVexIntEdit::valueChanging, this, &QPanTiltGridWidget::onLineEditValueChanging);
        connect(edit, &QVexIntEdit::valueChanged, this, &QPanTiltGridWidget::onLineEditValueChanged);
    }
    connect(invertPanSwitch, &QAbstractButton::toggled, this, &QPanTiltGridWidget::onInvertPanToggled);
    connect(invertTiltSwitch, &QAbstractButton::toggled, this, &QPanTiltGridWidget::onInvertTiltToggled);
    connect(swapSwitch, &QAbstractButton::toggled, this, &QPanTiltGridWidget::onSwapPanTiltToggled);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &QPanTiltGridWidget::onShowContextMenu);
}

// The index order is pan minimum, pan maximum, tilt minimum, tilt maximum, the same as in edits.
// Any other index falls through to tiltMax, which is why setLimit checks the range before it calls
// this.
float &QPanTiltGridWidget::limit(int index)
{
    switch (index) {
    case 0:
        return panMin;
    case 1:
        return panMax;
    case 2:
        return tiltMin;
    default:
        return tiltMax;
    }
}

// Stores a fraction and shows it in degrees: 0.25 with a field maximum of 540 shows 135. A bad
// index or value is logged and leaves both limit and field as they were. The rectangle is not
// touched, so onLineEditValueChanging and mouseDoubleClickEvent call updateRangeRect after their
// last setLimit.
void QPanTiltGridWidget::setLimit(int index, float value)
{
    if (index < 0 || index > 3) {
        gridDebug("Error direction out of scope");
        return;
    }
    // Written so that NaN fails too.
    if (!(value >= 0.0f && value <= 1.0f)) {
        gridDebug("Error value out of scope");
        return;
    }
    limit(index) = value;
    const QSignalBlocker blocker(edits[index]);
    edits[index]->setValue(qRound(edits[index]->maximum() * value));
}

// The value at which the rectangle's left edge stands. With 0.2..0.6 and pan inverted, the left
// edge is at 0.6 and the right edge at 0.2, which gives rangeRect a negative width.
float QPanTiltGridWidget::leftValue() const
{
    return invertPanSwitch->isChecked() ? panMax : panMin;
}

float QPanTiltGridWidget::rightValue() const
{
    return invertPanSwitch->isChecked() ? panMin : panMax;
}

// Tilt grows upwards on the grid, so the top edge shows the maximum unless tilt is inverted.
float QPanTiltGridWidget::topValue() const
{
    return invertTiltSwitch->isChecked() ? tiltMin : tiltMax;
}

float QPanTiltGridWidget::bottomValue() const
{
    return invertTiltSwitch->isChecked() ? tiltMax : tiltMin;
}

void QPanTiltGridWidget::updateRangeRect()
{
    // Edges fall on whole pixels relative to the grid: on a grid 270 wide starting at 6, 0.25
    // gives 67.5, rounded to 68, so the edge is at 74. Tilt is measured up from the bottom border,
    // because y grows downwards.
    const qreal left = gridRect.left() + gridRound(gridRect.width() * leftValue());
    const qreal right = gridRect.left() + gridRound(gridRect.width() * rightValue());
    const qreal top = gridRect.bottom() - gridRound(gridRect.height() * topValue());
    const qreal bottom = gridRect.bottom() - gridRound(gridRect.height() * bottomValue());
    rangeRect.setCoords(left, top, right, bottom);
    placeHandles();
    update();
}

void QPanTiltGridWidget::placeHandles()
{
    const qreal l = rangeRect.left(), r = rangeRect.right(), t = rangeRect.top(), b = rangeRect.bottom();
    const qreal cx = rangeRect.center().x(), cy = rangeRect.center().y();
    // Each handle follows its named edge, also when the rectangle is mirrored; the left handle
    // then stands to the right of the right one. A handle of 12 on an edge at 74 starts at 68, and
    // truncation keeps it on whole pixels.
    const QPointF places[8] = {{l, t}, {r, t}, {l, b}, {r, b}, {cx, t}, {cx, b}, {l, cy}, {r, cy}};
    for (int i = 0; i < 8; ++i) {
        const int hw = int(handles[i].width() / 2);
        const int hh = int(handles[i].height() / 2);
        handles[i].moveTopLeft(QPointF(std::trunc(places[i].x() - hw), std::trunc(places[i].y() - hh)));
    }
}

// Reads the limits back from the rectangle in steps of 0.001, or 0.0001 when fine. A dragged edge
// may have passed its opposite, so the two results are sorted and the minimum stays the smaller
// one. rangeRect itself is not rounded, which lets small moves add up during a drag.
void QPanTiltGridWidget::valuesFromRect(bool fine)
{
    const float a = gridSnap((rangeRect.left() - gridRect.left()) / gridRect.width(), fine);
    const float b = gridSnap((rangeRect.right() - gridRect.left()) / gridRect.width(), fine);
    panMin = qMin(a, b);
    panMax = qMax(a, b);
    const float c = gridSnap((gridRect.bottom() - rangeRect.top()) / gridRect.height(), fine);
    const float e = gridSnap((gridRect.bottom() - rangeRect.bottom()) / gridRect.height(), fine);
    tiltMin = qMin(c, e);
    tiltMax = qMax(c, e);
    placeHandles();
    repaint();
}

int QPanTiltGridWidget::handleAt(const QPointF &pos) const
{
    // The corners come first in the order, so they win where a small rectangle makes them overlap
    // the edge handles.
    for (int i = 0; i < 8; ++i) {
        if (handles[i].contains(pos))
            return i;
    }
    return -1;
}

void QPanTiltGridWidget::hover(const QPointF &pos)
{
    const int handle = handleAt(pos);
    if (handle >= 0)
        setCursor(gridHandleCursors[handle]);
    else
        setCursor(rangeRect.contains(pos) ? Qt::SizeAllCursor : Qt::ArrowCursor);
    if (handle != hoverHandle) {
        hoverHandle = handle;
        update();
    }
}

QPointF QPanTiltGridWidget::boundedRangePointer(const QPointF &pos) const
{
    // The sizes are taken without sign because a mirrored rectangle has negative ones. The upper
    // bound is where an upright rectangle reaches the border: 100 wide, grabbed 30 from its left,
    // with the border at 276, the pointer counts up to 206. mouseMoveEvent also trims the step
    // itself to the grid.
    const qreal width = qAbs(rangeRect.width());
    const qreal height = qAbs(rangeRect.height());
    return {qBound(grabOffset.x(), pos.x(), gridRect.right() - width + grabOffset.x()),
            qBound(grabOffset.y(), pos.y(), gridRect.bottom() - height + grabOffset.y())};
}

QPointF QPanTiltGridWidget::boundedHandlePointer(const QPointF &pos) const
{
    // Bounds the handle's corner so that its centre stays on the grid. With a handle of 12 and a
    // grid from 6 to 276, the corner may run from 0 to 270, which puts the centre at 6 to 276.
    const QSizeF half = handles[0].size() / 2;
    return {qBound(grabOffset.x(), pos.x(), grabOffset.x() + gridRect.right() - half.width()),
            qBound(grabOffset.y(), pos.y(), grabOffset.y() + gridRect.bottom() - half.height())};
}

void QPanTiltGridWidget::showDragValues()
{
    // Callers block the fields' signals first. Degrees are whole numbers, so a value coming back
    // through onLineEditValueChanging could overwrite the finer limit that was just dragged.
    const float limits[4] = {panMin, panMax, tiltMin, tiltMax};
    for (int i = 0; i < 4; ++i)
        edits[i]->setValue(int(edits[i]->maximum() * limits[i]));
}

void QPanTiltGridWidget::dropFieldFocus()
{
    // Blocked so that whatever a field signals on losing the focus does not count as a change of
    // the range.
    for (QVexIntEdit *edit : edits) {
        const QSignalBlocker blocker(edit);
        edit->clearFocus();
    }
}

// The inversions are passed in because during a drag they come from how the edges lie, which the
// switches do not show yet. The swap cannot change by dragging and is read from its switch.
void QPanTiltGridWidget::emitHandleChange(int handle, bool invPan, bool invTilt)
{
    emit rangeChanging(handle, panMin, panMax, tiltMin, tiltMax, invPan, invTilt, swapSwitch->isChecked());
}

void QPanTiltGridWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->localPos();
    const bool shiftOnly = event->modifiers() == Qt::ShiftModifier;
    const int handle = handleAt(pos);
    // Handles are tested before the rectangle, since they overlap its border.
    if (handle >= 0) {
        dragHandle = handle;
        if (shiftOnly)
            QPinnedPointer::hide(this);
        // grabOffset serves the pointer bounds for the whole drag, while restoreOffset may be
        // measured again when Shift goes down later.
        grabOffset = restoreOffset = QPinnedPointer::position(this) - handles[handle].topLeft();
        dropFieldFocus();
        // Tells which handle was taken, with the limits still unchanged.
        emitHandleChange(handle, invertPanSwitch->isChecked(), invertTiltSwitch->isChecked());
    } else if (rangeRect.contains(pos)) {
        draggingRange = true;
        if (shiftOnly)
            QPinnedPointer::hide(this);
        grabOffset = restoreOffset = QPinnedPointer::position(this) - rangeRect.topLeft();
        dropFieldFocus();
    }
    // The screen position is the pin point of a fine drag, and lastPos is the reference for the
    // first delta.
    savedCursorPos = QCursor::pos();
    lastPos = pos;
}

void QPanTiltGridWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (dragHandle < 0 && !draggingRange) {
        hover(event->localPos());
        return;
    }
    const bool fine = event->modifiers().testFlag(Qt::ShiftModifier);
    QPointF delta;
    // A fine drag counts how far the pointer went from the pin point and then puts it back there.
    // The move caused by putting it back has a delta of zero and ends at the isNull check. An
    // absolute drag instead compares bounded pointer positions.
    if (fine) {
        delta = event->localPos() - lastPos;
        QPinnedPointer::moveTo(savedCursorPos);
        lastPos = mapFromGlobal(savedCursorPos);
    } else {
        const QPointF p = draggingRange ? boundedRangePointer(event->localPos())
                                        : boundedHandlePointer(event->localPos());
        delta = p - lastPos;
        lastPos = p;
    }
    if (delta.isNull())
        return;

    if (draggingRange) {
        // Fine moves change the limits directly, 0.0001 per pixel, and the rectangle follows. An
        // axis takes the step just when both its limits stay in 0..1, so the range keeps its size:
        // with a maximum of 0.9995, 12 pixels to the right would give 1.0007 and pan stays put,
        // while tilt may still move.
        if (fine) {
            const float newPanMin = gridSnap(panMin + delta.x() / 10000, true);
            const float newPanMax = gridSnap(panMax + delta.x() / 10000, true);
            if (newPanMin >= 0.0f && newPanMin <= 1.0f && newPanMax >= 0.0f && newPanMax <= 1.0f) {
                panMin = newPanMin;
                panMax = newPanMax;
            }
            const float newTiltMin = gridSnap(tiltMin - delta.y() / 10000, true);
            const float newTiltMax = gridSnap(tiltMax - delta.y() / 10000, true);
            if (newTiltMin >= 0.0f && newTiltMin <= 1.0f && newTiltMax >= 0.0f && newTiltMax <= 1.0f) {
                tiltMin = newTiltMin;
                tiltMax = newTiltMax;
            }
            updateRangeRect();
        } else {
            qreal dx = delta.x();
            qreal dy = delta.y();
            // A mirrored rectangle has its left beyond its right, so the outer sides are looked up
            // first.
            const qreal minX = qMin(rangeRect.left(), rangeRect.right());
            const qreal maxX = qMax(rangeRect.left(), rangeRect.right());
            const qreal minY = qMin(rangeRect.top(), rangeRect.bottom());
            const qreal maxY = qMax(rangeRect.top(), rangeRect.bottom());
            // The step is cut to the room left: with the outer side at 270 and the border at 276,
            // a step of 20 becomes 6.
            dx = dx > 0 ? qMin(dx, gridRect.right() - maxX) : qMax(dx, gridRect.left() - minX);
            dy = dy > 0 ? qMin(dy, gridRect.bottom() - maxY) : qMax(dy, gridRect.top() - minY);
            rangeRect.translate(dx, dy);
            valuesFromRect(false);
        }
        // The blockers last until the return, so they cover the signal below as well.
        const QSignalBlocker blockers[4] = {QSignalBlocker(edits[0]), QSignalBlocker(edits[1]),
                                            QSignalBlocker(edits[2]), QSignalBlocker(edits[3])};
        showDragValues();
        emit rangeChanging(panMin, panMax, tiltMin, tiltMax);
        return;
    }

    const int edges = gridHandleEdges[dragHandle];
    bool invPan;
    bool invTilt;
    if (fine) {
        // Works on the values as the edges show them, inversion included, and moves just the edges
        // the handle names. If left goes from 0.4999 to 0.5002 past a right edge at 0.5, the
        // sorted limits are 0.5 and 0.5002 and invPan turns true.
        float left = leftValue(), right = rightValue(), top = topValue(), bottom = bottomValue();
        const auto stepped = [](float value, double step) {
            return qBound(0.0f, gridSnap(value + step, true), 1.0f);
        };
        if (edges & EdgeLeft)
            left = stepped(left, delta.x() / 10000);
        if (edges & EdgeRight)
            right = stepped(right, delta.x() / 10000);
        if (edges & EdgeTop)
            top = stepped(top, -delta.y() / 10000);
        if (edges & EdgeBottom)
            bottom = stepped(bottom, -delta.y() / 10000);
        panMin = qMin(left, right);
        panMax = qMax(left, right);
        tiltMin = qMin(bottom, top);
        tiltMax = qMax(bottom, top);
        invPan = left > right;
        invTilt = bottom > top;
        updateRangeRect();
    } else {
        const auto boundX = [this](qreal x) { return qBound(gridRect.left(), x, gridRect.right()); };
        const auto boundY = [this](qreal y) { return qBound(gridRect.top(), y, gridRect.bottom()); };
        // setLeft and its siblings move one edge and leave the opposite one in place, so an edge
        // can be pulled past the other. The rectangle is then mirrored, and that is read as the
        // inversion below. Edges that lie exactly on each other count as not inverted.
        if (edges & EdgeLeft)
            rangeRect.setLeft(boundX(rangeRect.left() + delta.x()));
        if (edges & EdgeRight)
            rangeRect.setRight(boundX(rangeRect.right() + delta.x()));
        if (edges & EdgeTop)
            rangeRect.setTop(boundY(rangeRect.top() + delta.y()));
        if (edges & EdgeBottom)
            rangeRect.setBottom(boundY(rangeRect.bottom() + delta.y()));
        valuesFromRect(false);
        invPan = rangeRect.left() > rangeRect.right();
        invTilt = rangeRect.top() > rangeRect.bottom();
    }
    const QSignalBlocker blockers[4] = {QSignalBlocker(edits[0]), QSignalBlocker(edits[1]), QSignalBlocker(edits[2]),
                                        QSignalBlocker(edits[3])};
    showDragValues();
    emitHandleChange(dragHandle, invPan, invTilt);
}

void QPanTiltGridWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (draggingRange) {
        // The pointer goes back to its spot on the rectangle before the drag state is cleared. For
        // a handle this order is needed, since dragHandle is the index into handles.
        if (QPinnedPointer::isHidden(this))
            QPinnedPointer::moveTo(this, rangeRect.topLeft() + restoreOffset);
        draggingRange = false;
        emit rangeChanged();
    }
    if (dragHandle >= 0) {
        if (QPinnedPointer::isHidden(this))
            QPinnedPointer::moveTo(this, handles[dragHandle].topLeft() + restoreOffset);
        dragHandle = -1;
        emit rangeChanged();
    }
}

// Works through setLimit, so the fields follow, and reports both signals as a finished drag would.
// A corner handle changes pan and tilt together.
void QPanTiltGridWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int handle = handleAt(event->localPos());
    if (handle < 0)
        return;
    const bool invPan = invertPanSwitch->isChecked();
    const bool invTilt = invertTiltSwitch->isChecked();
    const int edges = gridHandleEdges[handle];
    // The edge goes to the grid border on the side it is shown on.
    const bool left = edges & EdgeLeft;
    const bool right = edges & EdgeRight;
    const bool top = edges & EdgeTop;
    const bool bottom = edges & EdgeBottom;
    if (left) {
        // The old limit is copied before the next line overwrites it; in the other order both
        // limits would end up at 0.
        if (invPan)
            setLimit(1, panMin);
        setLimit(0, 0.0f);
    } else if (right) {
        if (invPan)
            setLimit(0, panMax);
        setLimit(1, 1.0f);
    }
    if (top) {
        if (invTilt)
            setLimit(2, tiltMax);
        setLimit(3, 1.0f);
    } else if (bottom) {
        if (invTilt)
            setLimit(3, tiltMin);
        setLimit(2, 0.0f);
    }
    updateRangeRect();
    emitHandleChange(handle, invPan, invTilt);
    emit rangeChanged();
}

void QPanTiltGridWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift) {
        shiftHeld = true;
        // The pointer's present place becomes the pin point, replacing the one from the press.
        savedCursorPos = QCursor::pos();
        if (dragHandle >= 0 || draggingRange) {
            QPinnedPointer::hide(this);
            const QPointF topLeft = draggingRange ? rangeRect.topLeft() : handles[dragHandle].topLeft();
            // Measured again because the pointer may have left its original spot on the part when
            // an absolute drag ran into its bounds.
            restoreOffset = QPinnedPointer::position(this) - topLeft;
        }
    }
    QWidget::keyPressEvent(event);
}

void QPanTiltGridWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift) {
        shiftHeld = false;
        if (draggingRange) {
            // Brings the pointer from the pin point back to the part, and lastPos is taken from
            // there. With the old reference the next absolute move would make the rectangle jump.
            QPinnedPointer::moveTo(this, rangeRect.topLeft() + restoreOffset);
            setCursor(Qt::SizeAllCursor);
            lastPos = boundedRangePointer(QPinnedPointer::position(this));
        } else if (dragHandle >= 0) {
            QPinnedPointer::moveTo(this, handles[dragHandle].topLeft() + restoreOffset);
            const QPointF pos = QPinnedPointer::position(this);
            hover(pos);
            lastPos = QPointF(qBound(grabOffset.x(), pos.x(), grabOffset.x() + gridRect.right()),
                              qBound(grabOffset.y(), pos.y(), grabOffset.y() + gridRect.bottom()));
        }
    }
    QWidget::keyReleaseEvent(event);
}

void QPanTiltGridWidget::focusOutEvent(QFocusEvent *event)
{
    // Ends a drag without rangeChanged; the limits reached so far stay.
    draggingRange = false;
    dragHandle = -1;
    QWidget::focusOutEvent(event);
}

void QPanTiltGridWidget::leaveEvent(QEvent *event)
{
    hoverHandle = -1;
    update();
    QWidget::leaveEvent(event);
}

void QPanTiltGridWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The rectangle and handles get their first position here, as the constructor sets just their
    // sizes and the limits.
    updateRangeRect();
}

void QPanTiltGridWidget::onLineEditValueChanging(int value)
{
    int index = 0;
    // One slot serves all four fields, so the sender's place in edits tells which limit is meant.
    // Any other sender is ignored.
    while (index < 4 && edits[index] != sender())
        ++index;
    if (index == 4)
        return;
    // The pan fields share the pan amplitude, the tilt fields the tilt one.
    const int maximum = index < 2 ? edits[index]->maximum() : edits[index == 2 ? 3 : 2]->maximum();
    // A profile without this axis has no degrees to turn into a fraction.
    if (maximum == 0)
        return;
    const float v = float(value) / float(maximum);
    // Typed limits stop at their opposite instead of inverting the axis. With an amplitude of 540
    // and a pan maximum of 0.5, a minimum of 405 degrees is 0.75, is held at 0.5, and setLimit
    // writes 270 back into the field.
    switch (index) {
    case 0:
        setLimit(0, qMin(v, panMax));
        break;
    case 1:
        setLimit(1, qMax(v, panMin));
        break;
    case 2:
        setLimit(2, qMin(v, tiltMax));
        break;
    default:
        setLimit(3, qMax(v, tiltMin));
        break;
    }
    updateRangeRect();
    emit rangeChanging(panMin, panMax, tiltMin, tiltMax);
}

void QPanTiltGridWidget::onLineEditValueChanged()
{
    emit rangeChanged();
}

void QPanTiltGridWidget::onShowContextMenu(const QPoint &_pos)
{
    // exec does not return until the menu closes, so the menu can live on the stack; its actions
    // and their connections go with it.
    QMenu menu;
    QMenu *presets = menu.addMenu(QStringLiteral("Preset"));
    for (int degrees : {90, 180, 270, 360}) {
        connect(presets->addAction(QString::number(degrees) + QStringLiteral("°")), &QAction::triggered, this,
                [this, degrees] { applyPreset(degrees); });
    }
    connect(menu.addAction(QtVexWord::tr("Reset")), &QAction::triggered, this, &QPanTiltGridWidget::reset);
    menu.exec(mapToGlobal(_pos));
}

void QPanTiltGridWidget::applyPreset(int degrees)
{
    const float amplitude = float(edits[1]->maximum());
    // Degrees mean nothing on a profile without pan.
    if (amplitude == 0.0f)
        return;
    // Starts at the shown pan minimum and cuts the end at 1: with an amplitude of 540, a minimum
    // of 270 and a preset of 360, pan becomes 0.5..1. Tilt is set to 0..0.5, and −1 stands for no
    // handle. The widget's own limits are not written, so the grid keeps its rectangle until new
    // values are set, for instance through setFixture.
    const float start = float(edits[0]->value()) / amplitude;
    emit rangeChanging(-1, start, qMin(start + float(degrees) / amplitude, 1.0f), 0.0f, 0.5f, false, false, false);
    emit rangeChanged();
}

void QPanTiltGridWidget::reset()
{
    // Asks for the full range through the signals, in the same way as applyPreset.
    emit rangeChanging(-1, 0.0f, 1.0f, 0.0f, 1.0f, false, false, false);
    emit rangeChanged();
}

void QPanTiltGridWidget::onInvertPanToggled(bool b)
{
    emit invertPanSwitched(b);
    // The edges read the switch, so the rectangle has to be rebuilt although no limit changed.
    updateRangeRect();
}

void QPanTiltGridWidget::onInvertTiltToggled(bool b)
{
    emit invertTiltSwitched(b);
    updateRangeRect();
}

void QPanTiltGridWidget::onSwapPanTiltToggled(bool b)
{
    emit swapPanTiltSwitched(b);
}

void QPanTiltGridWidget::setFixture(CFixture *fixture)
{
    // Values from the fixture must not go out again as if the user had entered them, so the fields
    // are blocked here and each switch in follow.
    const QSignalBlocker blockers[4] = {QSignalBlocker(edits[0]), QSignalBlocker(edits[1]), QSignalBlocker(edits[2]),
                                        QSignalBlocker(edits[3])};
    if (!fixture) {
        for (int i = 0; i < 4; ++i) {
            edits[i]->setValue(0);
            limit(i) = 0.0f;
        }
        return;
    }
    const CFPXFixture *profile = fixture->profile();
    // Without a profile the amplitude is 0, which the field slot and applyPreset check before they
    // divide by it.
    const int panAmplitude = profile ? profile->panRange() : 0;
    const int tiltAmplitude = profile ? profile->tiltRange() : 0;
    const float values[4] = {fixture->minPan(), fixture->maxPan(), fixture->minTilt(), fixture->maxTilt()};
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        const int amplitude = i < 2 ? panAmplitude : tiltAmplitude;
        // NaN differs from everything, itself included.
        if (!(limit(i) == values[i]) || edits[i]->maximum() != amplitude) {
            // Written directly, since setLimit would refuse a NaN or a value outside 0..1 and keep
            // the previous fixture's limit.
            limit(i) = values[i];
            // The new maximum goes in before the value that is measured against it.
            edits[i]->setMaximum(amplitude);
            // Rounding a NaN or an infinity to an integer has no defined result, so the field
            // shows 0.
            edits[i]->setValue(std::isfinite(values[i]) ? qRound(amplitude * values[i]) : 0);
            changed = true;
        }
    }
    const auto follow = [&changed](QAbstractButton *button, bool on, bool repaints) {
        if (button->isChecked() == on)
            return;
        // Without the blocker, toggled would run the slots above and report the fixture's own
        // setting as a switch made by the user.
        const QSignalBlocker blocker(button);
        // The cast holds because the constructor creates all three switches as QVexSwitchButton.
        static_cast<QVexSwitchButton *>(button)->setState(on ? 1 : 0);
        changed = changed || repaints;
    };
    follow(invertPanSwitch, fixture->invertPan(), true);
    follow(invertTiltSwitch, fixture->invertTilt(), true);
    // The swap changes nothing on the grid.
    follow(swapSwitch, fixture->swapPanTilt(), false);
    if (changed)
        updateRangeRect();
}

void QPanTiltGridWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // A plain QWidget subclass with its own paintEvent has to draw this primitive for a style
    // sheet background to appear.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gridColor(26));
    painter.drawRect(gridRect);

    QColor cross = gridColor(60);
    cross.setAlphaF(0.1);
    painter.setPen(isEnabled() ? cross : gridColor(33));
    painter.drawLine(QPointF(gridRect.left(), gridRect.center().y()), QPointF(gridRect.right(), gridRect.center().y()));
    painter.drawLine(QPointF(gridRect.center().x(), gridRect.top()), QPointF(gridRect.center().x(), gridRect.bottom()));
    // A disabled grid shows just its ground and the centre cross, without range or handles.
    if (!isEnabled())
        return;

    const QColor inverted(QStringLiteral("#EF532E"));
    const QPointF centre = rangeRect.center();
    // Each centre line changes colour with its own axis, so pan and tilt inversion can be told
    // apart.
    painter.setPen(invertPanSwitch->isChecked() ? inverted : gridColor(60));
    painter.drawLine(QPointF(rangeRect.left(), centre.y()), QPointF(rangeRect.right(), centre.y()));
    painter.setPen(invertTiltSwitch->isChecked() ? inverted : gridColor(60));
    painter.drawLine(QPointF(centre.x(), rangeRect.top()), QPointF(centre.x(), rangeRect.bottom()));

    QPen outline(gridColor(60), gridScaled(2), Qt::DashLine);
    painter.setPen(outline);
    painter.setBrush(gridColor(59));
    painter.drawRect(rangeRect);

    painter.setPen(Qt::NoPen);
    const qreal radius = gridScaled(2);
    for (int i = 0; i < 8; ++i) {
        // leaveEvent sets hoverHandle to −1, which matches no index and leaves all handles in the
        // normal colour.
        painter.setBrush(gridColor(i == hoverHandle ? 35 : 60));
        painter.drawRoundedRect(handles[i], radius, radius);
    }
}
