/*
 * Gives each control kind its own QTouchControlWidget subclass, three deriving from it directly
 * and five through QTouchInnerControlWidget, which adds a wrapped child. Changes from the page or
 * the control arrive through the updateFromControl, updateValue and applyZoom overrides; what the
 * user does arrives through the button's mouse handlers or the wrapped kinds' public slots. A
 * wrapped kind has to create its child and pass it to setInnerControl before the first layout,
 * since sizeInnerControl then has something to size.
 */
#pragma once

#include "QTouchControlWidget.h"

#include <QPixmap>

class QInfiniteWheel;
class QPanTiltGrid;
class QVexColorWheel;
class QVexDial;
class QVexSlider;

// The touch control widgets, one per control kind. The Button, the Image and
// the Label paint themselves; the others wrap one of the program's controls
// and hand its moves to their touch control.

class QTouchButtonControlWidget : public QTouchControlWidget
{
    Q_OBJECT

public:
    QTouchButtonControlWidget(CTouchControl *control, QTouchPageWidget *pageView);

    void applyZoom(float zoom) override;
    // The base constructor calls its own version by qualified name, so this override does not run
    // during base construction; the first full update has to be started later.
    void updateFromControl() override;
    void updateValue() override;
    // The answer decides layout as well as painting: the base's applyZoom gives the caption strip
    // no height when this is false.
    bool isLabelVisible() const override;

    bool isOn() const { return m_isOn; }
    bool isImageMissing() const { return m_imageMissing; }
    QRect imageRect() const { return m_imageRect; }

protected:
    // The base keeps m_pressed private and sets it only in its own press handler. Without that
    // call, updateCursor would change the cursor in the middle of an edit drag.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void followIcon();
    void loadImage();
    QColor baseColor() const;
    void switchTo(bool on);

    bool m_toggleMode = true;
    bool m_isOn = false;
    QPixmap m_iconPixmap;
    QString m_loadedIconPath;
    QColor m_shownIconColor;
    bool m_imageMissing = false;
    QRect m_imageRect;
    QPoint m_pixmapPos;
};

class QTouchImageControlWidget : public QTouchControlWidget
{
    Q_OBJECT

public:
    QTouchImageControlWidget(CTouchControl *control, QTouchPageWidget *pageView);

    void updateFromControl() override;
    // With false here the base leaves the caption strip zero high and paintCaption returns at
    // once, whatever the page's label switch says.
    bool isLabelVisible() const override { return false; }
    // Derived from the pixmap, so there is no flag to keep in step; it is also true before
    // anything has been loaded.
    bool isImageMissing() const { return m_iconPixmap.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadImage();

    QString m_loadedIconPath;
    QPixmap m_iconPixmap;
    QRect m_imageRect;
    QPoint m_pixmapPos;
};

// Adds no painting: the base's paintEvent draws it, and updateFromControl gives controls of the
// label type a larger caption and their own colour when that is valid.
class QTouchLabelControlWidget : public QTouchControlWidget
{
    Q_OBJECT

public:
    QTouchLabelControlWidget(CTouchControl *control, QTouchPageWidget *pageView);

    bool isLabelVisible() const override { return true; }
};

// What the kinds with an inner control share: the inner control's size
// follows the zoom, the caption becomes the tooltip while it is hidden, the
// inner control is off while the page is edited, and the caption needs a
// least number of rows.
class QTouchInnerControlWidget : public QTouchControlWidget
{
    Q_OBJECT

public:
    using QTouchControlWidget::QTouchControlWidget;

    void updateFromControl() override;
    bool isLabelVisible() const override;

protected:
    // Once the inner control exists, before the first layout.
    void setInnerControl(QWidget *inner, int captionRows);
    void updateInnerLayout();
    // Pure virtual, so it must not be called while QTouchInnerControlWidget itself is under
    // construction.
    virtual void sizeInnerControl(float zoom) = 0;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Null from the inherited constructor until setInnerControl runs. It is private, which is why
    // each kind also holds a typed pointer to the same sort of child.
    QWidget *m_inner = nullptr;
    int m_captionRows = 1;
};

class QTouchFaderControlWidget : public QTouchInnerControlWidget
{
    Q_OBJECT

public:
    QTouchFaderControlWidget(CTouchControl *control, QTouchPageWidget *pageView);

    void updateFromControl() override;
    void updateValue() override;
    QVexSlider *slider() const { return m_slider; }

public slots:
    void onValueChanging(float value);
    void onValueChanged();
    void onPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void sizeInnerControl(float zoom) override;

private:
    // Has no default initializer, so the constructor must set it before slider() or any update
    // reads it.
    QVexSlider *m_slider;
};

class QTouchDialControlWidget : public QTouchInnerControlWidget
{
    Q_OBJECT

public:
    QTouchDialControlWidget(CTouchControl *control, QTouchPageWidget *pageView);

    void updateFromControl() override;
    // Reached from the control's updateApp signal through the base's onUpdateValue, so it can run
    // at any time after construction, also while the user is turning the dial.
    void updateValue() override;
    QVexDial *dial() const { return m_dial; }
    bool hasCustomColors() const { return m_hasCustomColors; }

public slots:
    void onValueChanging(double value);
    void onValueChanged();
    void onPressed();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void sizeInnerControl(float zoom) override;

private:
    QVexDial *m_dial;
    bool m_hasCustomColors = false;
    // The control colour the dial shows, so that every change shows.
    QColor m_shownColor;
};

class QTouchInfWheelControlWidget : public QTouchInnerControlWidget
{
    Q_OBJECT

public:
    QTouchInfWheelControlWidget(CTouchControl *control, QTouchPageWidget *pageView);

    void updateValue() override;
    QInfiniteWheel *wheel() const { return m_wheel; }

public slots:
    void onValueChanged(int value);
    void onPressed();

protected:
    void sizeInnerControl(float zoom) override;

private:
    QInfiniteWheel *m_wheel;
};

class QTouchPanTiltControlWidget : public QTouchInnerControlWidget
{
    Q_OBJECT

public:
    QTouchPanTiltControlWidget(CTouchControl *control, QTouchPageWidget *pageView);

    void updateValue() override;
    QPanTiltGrid *grid() const { return m_grid; }

public slots:
    void onPositionChanged();
    void onPositionChanging(QPointF position);

protected:
    void sizeInnerControl(float zoom) override;

private:
    QPanTiltGrid *m_grid;
};

class QTouchColorWheelControlWidget : public QTouchInnerControlWidget
{
    Q_OBJECT

public:
    QTouchColorWheelControlWidget(CTouchControl *control, QTouchPageWidget *pageView);

    void updateValue() override;
    QVexColorWheel *wheel() const { return m_wheel; }

public slots:
    void onColorChanged(const QColor &color);

protected:
    void sizeInnerControl(float zoom) override;

private:
    QVexColorWheel *m_wheel;
};
