#pragma once

#include <QColor>
#include <QPoint>
#include <QRectF>
#include <QWidget>

class QVexFloatEdit;

// What the two limit sliders share: a minimum and a maximum in 0..1 on a
// track, two handles and the bar between them, absolute drags that keep a
// handle under the pointer, and Shift drags of 0.0001 per pixel with the
// pointer hidden and pinned at the press point. The sliders decide how the
// limits are bounded and told, where the parts sit and how they look.
class QLimitsSliderBase : public QWidget
{
    Q_OBJECT

public:
    double minValue() const { return m_minimum; }
    double maxValue() const { return m_maximum; }

    virtual void setMaxValue(double value, bool moveHandle) = 0;
    virtual void setMinValue(double value, bool moveHandle) = 0;

    // v × 100 with one decimal, or two in fine mode or when the hundredths
    // digit is not zero.
    static QString valueText(double value, bool fine);
    static double quantised(double value, bool fine);

signals:
    void valueHasChanged();

protected:
    enum Part { NoPart = -1, MaxHandle = 0, MinHandle = 1, Range = 2 };

    QLimitsSliderBase(QWidget *parent, int orientation, bool independent);

    // Lays the fields (either may be null) and the track out in the given
    // order along the axis.
    void buildLayout(QWidget *first, QWidget *last, Qt::Alignment fieldAlignment);

    bool isHorizontal() const { return m_orientation == Qt::Horizontal; }
    qreal along(const QPointF &point) const { return isHorizontal() ? point.x() : point.y(); }
    qreal extentAlong(const QRectF &rect) const { return isHorizontal() ? rect.width() : rect.height(); }
    qreal leadingOf(const QRectF &rect) const { return isHorizontal() ? rect.left() : rect.top(); }
    // Where a value lies along the axis, and back.
    qreal positionOf(double value) const;
    double valueAt(qreal position) const;
    QRectF trackRect() const;
    // A length at the interface ratio; as it is before the style exists.
    static qreal scaled(qreal length);
    static QColor styleColor(int index);
    QRectF partRect(int part) const;
    // Puts a handle's centre on its value along the axis.
    void placeAlong(QRectF &handle, double value) const;
    void moveAlong(QRectF &rect, qreal delta) const;
    void refreshTooltip();

    // The part under a point, in the order hover and press test them.
    virtual int partAt(const QPointF &point, bool press) const = 0;
    virtual QString tooltipText(int part) const = 0;
    // Recomputes the range rectangle from the handles.
    virtual void updateRange() = 0;
    // Places both handles (and what hangs on them) from the values.
    virtual void placeHandles() = 0;
    virtual bool canMove(int part) const;
    // How far from the widget's ends an absolute drag keeps the pointer.
    virtual void dragMargins(qreal &start, qreal &end) const;

    void hoverAt(const QPointF &point);
    bool grabAt(const QPointF &point, bool shift);
    void dragTo(const QPointF &point);
    // Ends the grab; false when nothing was grabbed.
    bool release(const QPointF &point);
    void setFine(bool fine);
    // The pointer back onto the grabbed part where it was taken.
    void restorePointer();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    int m_orientation;
    bool m_independent;
    double m_minimum = 0.0;
    double m_maximum = 1.0;
    QRectF m_maxHandle;
    QRectF m_minHandle;
    QRectF m_range;
    int m_grabbed = NoPart;
    int m_hovered = NoPart;
    QVexFloatEdit *m_maxEdit = nullptr;
    QVexFloatEdit *m_minEdit = nullptr;
    QWidget *m_track;
    QPoint m_grabOffset;
    QPoint m_pressPoint;
    qreal m_lastCoordinate = 0.0;
    bool m_fine = false;
    bool m_tooltips = true;

private:
    void moveBy(qreal delta);
};
