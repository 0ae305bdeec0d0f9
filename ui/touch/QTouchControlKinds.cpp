/*
 * Gives each kind of touch control its widget, linking the control's model with what is drawn and
 * touched. From the model, updateFromControl takes over the properties and calls updateValue for
 * the value. From the user, a handler first stores the new value in the model and then calls
 * sendTouchEvent. Kinds built around another widget share QTouchInnerControlWidget: their
 * constructors must call setInnerControl before updateInnerLayout and updateFromControl, and their
 * updateValue blocks the inner widget's signals so that a value from the model is not sent back as
 * a touch.
 */
#include "QTouchControlKinds.h"

#include "CZentrovaTouchPage.h"
#include "QInfiniteWheel.h"
#include "QPanTiltGrid.h"
#include "QTouchPageWidget.h"
#include "QTouchToMouseEventFilter.h"
#include "QVexColorWheel.h"
#include "QVexDial.h"
#include "QVexSlider.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Centred along the axis where the pixmap is shorter than the area.
QPoint touchKindsPixmapPos(const QRect &area, const QPixmap &pixmap)
{
    // Both heights are divisors below, so an empty area or pixmap has to leave here.
    if (pixmap.isNull() || area.isEmpty())
        return area.topLeft();
    // A pixmap counts device pixels while the area is in logical ones: 200 pixels at a ratio of 2
    // cover 100.
    const QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatioF();
    const qreal areaRatio = qreal(area.width()) / area.height();
    const qreal pixmapRatio = size.width() / size.height();
    const QPointF centre = QRectF(area).center();
    // The pixmap is relatively wider, so the spare room is above and below. An area of 100 by 100
    // at (10, 10) has its centre at (60, 60); a pixmap of 100 by 50 then goes to (10, 35).
    if (areaRatio < pixmapRatio)
        return QPoint(area.left(), int(centre.y() - size.height() / 2));
    if (areaRatio > pixmapRatio)
        return QPoint(int(centre.x() - size.width() / 2), area.top());
    return area.topLeft();
}

// A resource icon tinted as a square of the area's smaller side; any other
// path read as an image file and fitted into the area.
QPixmap touchKindsIconPixmap(const QString &path, const QRect &area, const QColor &tint, qreal devicePixelRatio)
{
    if (path.startsWith(QLatin1String(":/"))) {
        const QVexStyle *style = QVexStyle::instance();
        const int side = qMin(area.width(), area.height());
        // Null is also the answer to a failed load, and the callers test for it to show that the
        // image is missing.
        if (!style || side <= 0)
            return QPixmap();
        return style->renderSvg(path, tint, QSize(side, side), float(devicePixelRatio));
    }
    QPixmap file(path);
    if (file.isNull() || area.isEmpty())
        return QPixmap();
    return file.scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Writes the notice in place of a picture that could not be made, centred in the given area.
void touchKindsPaintMissing(QPainter &painter, const QRect &area, float zoom)
{
    QFont font;
    // Qt refuses a pixel size of zero or less. A zoom of 0.05 would give int(0.5) = 0 and is
    // raised to 1.
    font.setPixelSize(qMax(1, int(zoom * 10)));
    painter.setFont(font);
    painter.setPen(QColor(Qt::white));
    painter.drawText(area, Qt::AlignCenter, QTouchControlWidget::tr("(Image missing)"));
}

} // namespace

// ---------------------------------------------------------------- Button

QTouchButtonControlWidget::QTouchButtonControlWidget(CTouchControl *control, QTouchPageWidget *pageView)
    : QTouchControlWidget(control, pageView)
{
    setObjectName(QStringLiteral("QTouchButtonControlWidget"));
    // Set before the first update, which may load the icon and picks its tint by this state.
    m_isOn = control->value() > 0;
    updateFromControl();
    // Touches have to be accepted to reach the filter; the button's own handlers below deal with
    // mouse events.
    setAttribute(Qt::WA_AcceptTouchEvents);
    installEventFilter(QTouchToMouseEventFilter::instance());
}

void QTouchButtonControlWidget::applyZoom(float zoom)
{
    // The strip keeps its height while the caption hides, so an icon never
    // jumps when a picture goes missing.
    layoutCaption(zoom, true);
}

// The value is taken over before the icon, so an icon loaded by the same update is tinted for the
// new state and not for the old one.
void QTouchButtonControlWidget::updateFromControl()
{
    QTouchControlWidget::updateFromControl();
    m_toggleMode = !control()->flashMode();
    updateValue();
    followIcon();
}

// Compares with what was last shown, so an update that leaves colour and path alone does not read
// the image again. The path is remembered before loading, which means that a file that failed is
// not tried again by each update, but it is by the next resize.
void QTouchButtonControlWidget::followIcon()
{
    if (control()->iconColor() != m_shownIconColor) {
        m_shownIconColor = control()->iconColor();
        setToolTip(caption());
    }
    if (control()->iconFilePath() != m_loadedIconPath) {
        m_loadedIconPath = control()->iconFilePath();
        loadImage();
    }
}

void QTouchButtonControlWidget::updateValue()
{
    const bool on = control()->value() > 0;
    // Without a change there is nothing to repaint.
    if (on == m_isOn)
        return;
    m_isOn = on;
    update();
}

// The caption gives way to a colour or a picture. A valid icon colour hides it in any case; with a
// path set it comes back only if the image is missing; with neither it shows.
bool QTouchButtonControlWidget::isLabelVisible() const
{
    if (control()->iconColor().isValid())
        return false;
    if (!control()->iconFilePath().isEmpty())
        return m_imageMissing;
    return true;
}

QColor QTouchButtonControlWidget::baseColor() const
{
    return control()->controlColor().isValid() ? control()->controlColor() : QColor(Qt::white);
}

// Makes the pixmap for the current path, rectangle and state. No path at all is not a missing
// image: it clears the flag, and the button then paints neither picture nor notice.
void QTouchButtonControlWidget::loadImage()
{
    const QString path = control()->iconFilePath();
    if (path.isEmpty()) {
        m_iconPixmap = QPixmap();
        m_imageMissing = false;
        updateCaptionToolTip();
        return;
    }
    // The picture takes the caption's place on the face, so the text is offered as a tool tip.
    setToolTip(caption());
    // The tint matters for resource icons alone; an image file keeps its own colours.
    const QColor tint = m_isOn ? baseColor() : touchPalette().color(QPalette::Button);
    m_iconPixmap = touchKindsIconPixmap(path, m_imageRect, tint, devicePixelRatioF());
    // An empty rectangle gives a null pixmap too, so an icon loaded before the first resize counts
    // as missing until resizeEvent loads it again.
    m_imageMissing = m_iconPixmap.isNull();
    m_pixmapPos = touchKindsPixmapPos(m_imageRect, m_iconPixmap);
    update();
}

// The pixmap is made to fit the rectangle, so a new size means loading again. With an inset of 10,
// a button 100 wide leaves 80 for the image.
void QTouchButtonControlWidget::resizeEvent(QResizeEvent *event)
{
    QTouchControlWidget::resizeEvent(event);
    const int inset = int(touchScaled(5) * zoomFactor());
    m_imageRect = rect().adjusted(inset, inset, -inset, -inset);
    loadImage();
}

// Carries a user's switch to the model. The own state changes first, so an updateValue that
// follows from the model's change finds nothing new; the event goes last, when the model already
// holds the value.
void QTouchButtonControlWidget::switchTo(bool on)
{
    m_isOn = on;
    update();
    control()->setBoolValue(on);
    control()->sendTouchEvent(0);
}

void QTouchButtonControlWidget::mousePressEvent(QMouseEvent *event)
{
    // The press flips the state in both modes. A toggle button stays there until the next press,
    // while a flash button is switched off again by mouseReleaseEvent. In edit mode just the base
    // class handles the press.
    if (!isEditMode() && event->button() == Qt::LeftButton)
        switchTo(!m_isOn);
    QTouchControlWidget::mousePressEvent(event);
}

void QTouchButtonControlWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // A flash button is on only while held; one that feedback had turned on
    // went off at the press already.
    if (!isEditMode() && event->button() == Qt::LeftButton && !m_toggleMode && m_isOn)
        switchTo(false);
    QTouchControlWidget::mouseReleaseEvent(event);
}

// Paints from back to front, and the order matters: the face and selection, the inner plate, the
// dot, the icon colour, the picture or its notice, and the caption on top.
void QTouchButtonControlWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = baseColor();
    const float z = zoomFactor();
    paintFace(painter, m_isOn ? base : backgroundColor());
    paintSelection(painter);

    painter.setPen(Qt::NoPen);
    painter.setBrush(touchPalette().color(QPalette::Base));
    const float innerRadius = touchScaled(3) * z;
    painter.drawRoundedRect(m_imageRect, innerRadius, innerRadius);

    const int dotRadius = qRound(touchScaled(3) * z);
    const int dotInset = int(touchScaled(11) * z);
    // The dot is placed from the bottom right corner. On a button of 100 by 100 that corner is
    // (99, 99), so an inset of 11 puts the centre at (88, 88).
    const QPoint corner = rect().bottomRight();
    painter.setBrush(base);
    painter.drawEllipse(QPoint(corner.x() - dotInset, corner.y() - dotInset), dotRadius, dotRadius);

    // Filled before the picture, so the colour shows through where the picture is transparent.
    if (m_shownIconColor.isValid())
        painter.fillRect(m_imageRect, m_shownIconColor);
    if (!m_iconPixmap.isNull())
        painter.drawPixmap(m_pixmapPos, m_iconPixmap);
    else if (m_imageMissing)
        touchKindsPaintMissing(painter, rect(), z);
    paintCaption(painter, base);
}

// ---------------------------------------------------------------- Image

QTouchImageControlWidget::QTouchImageControlWidget(CTouchControl *control, QTouchPageWidget *pageView)
    : QTouchControlWidget(control, pageView)
{
    setObjectName(QStringLiteral("QTouchImageControlWidget"));
    controlLayout()->setAlignment(Qt::AlignTop);
    // Needed before the update below: loadImage gives up on a null rectangle, and the path would
    // by then be marked as loaded.
    m_imageRect = rect().adjusted(int(touchScaled(4)), int(touchScaled(4)), -int(touchScaled(4)), -int(touchScaled(4)));
    updateFromControl();
}

void QTouchImageControlWidget::updateFromControl()
{
    QTouchControlWidget::updateFromControl();
    // A path that stays the same is not loaded again here; a new size is dealt with by
    // resizeEvent.
    if (control()->iconFilePath() != m_loadedIconPath) {
        m_loadedIconPath = control()->iconFilePath();
        loadImage();
    }
}

void QTouchImageControlWidget::loadImage()
{
    const QString path = control()->iconFilePath();
    // Nothing can be fitted without a path or a rectangle, and the pixmap must not keep an earlier
    // picture.
    if (path.isEmpty() || m_imageRect.isNull()) {
        m_iconPixmap = QPixmap();
        return;
    }
    const QColor tint = control()->controlColor().isValid() ? control()->controlColor() : QColor(Qt::white);
    m_iconPixmap = touchKindsIconPixmap(path, m_imageRect, tint, devicePixelRatioF());
    m_pixmapPos = touchKindsPixmapPos(m_imageRect, m_iconPixmap);
    // A path that gave no picture is set off by the highlight colour behind the notice.
    setBackgroundColor(touchPalette().color(m_iconPixmap.isNull() ? QPalette::Highlight : QPalette::Base));
    update();
}

void QTouchImageControlWidget::resizeEvent(QResizeEvent *event)
{
    QTouchControlWidget::resizeEvent(event);
    const int inset = int(touchScaled(4));
    m_imageRect = rect().adjusted(inset, inset, -inset, -inset);
    // The old pixmap was fitted to the old rectangle, so it is made anew from its path.
    loadImage();
}

void QTouchImageControlWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFace(painter, backgroundColor());
    paintSelection(painter);
    // Unlike the button, this control shows the notice for an empty path too, since a picture is
    // all it has to show.
    if (m_iconPixmap.isNull())
        touchKindsPaintMissing(painter, rect(), zoomFactor());
    else
        painter.drawPixmap(m_pixmapPos, m_iconPixmap);
}

// ---------------------------------------------------------------- Label

QTouchLabelControlWidget::QTouchLabelControlWidget(CTouchControl *control, QTouchPageWidget *pageView)
    : QTouchControlWidget(control, pageView)
{
    setObjectName(QStringLiteral("QTouchLabelControlWidget"));
    controlLayout()->setAlignment(Qt::AlignTop);
    setBackgroundColor(touchPalette().color(QPalette::Base));
    updateFromControl();
}

// ---------------------------------------------------------------- inner controls

void QTouchInnerControlWidget::setInnerControl(QWidget *inner, int captionRows)
{
    // Both the update and the layout use this pointer without a test, so a subclass has to come
    // through here first. captionRows is the smallest height in grid rows at which the caption
    // still shows.
    m_inner = inner;
    m_captionRows = captionRows;
    controlLayout()->addWidget(inner);
}

void QTouchInnerControlWidget::updateFromControl()
{
    QTouchControlWidget::updateFromControl();
    // In edit mode the inner widget is disabled, so handling it while arranging the page does not
    // change the value.
    m_inner->setEnabled(!isEditMode());
    updateValue();
}

bool QTouchInnerControlWidget::isLabelVisible() const
{
    // A dial asks for 2 rows, so at a height of one row it gives its caption up and at two it
    // shows it.
    return QTouchControlWidget::isLabelVisible() && gridSize().height() >= m_captionRows;
}

// Lays out the caption strip and then the inner widget. applyZoom comes first, so that
// sizeInnerControl is given the zoom factor as it stands afterwards; the tool tip follows when the
// caption's place is settled.
void QTouchInnerControlWidget::updateInnerLayout()
{
    applyZoom(viewZoom());
    sizeInnerControl(zoomFactor());
    updateCaptionToolTip();
}

void QTouchInnerControlWidget::resizeEvent(QResizeEvent *event)
{
    // Calls QWidget directly and passes over QTouchControlWidget's handler; the zoom step is part
    // of updateInnerLayout.
    QWidget::resizeEvent(event);
    updateInnerLayout();
}

// ---------------------------------------------------------------- Fader

QTouchFaderControlWidget::QTouchFaderControlWidget(CTouchControl *control, QTouchPageWidget *pageView)
    : QTouchInnerControlWidget(control, pageView)
    , m_slider(new QVexSlider(this))
{
    setObjectName(QStringLiteral("QTouchFaderControlWidget"));
    m_slider->setObjectName(QStringLiteral("TouchControlSlider"));
    const QPalette p = touchPalette();
    m_slider->setGroove(touchScaled(6), p.color(QPalette::Base), 0);
    m_slider->setColors(p.color(QPalette::AlternateBase), p.color(QPalette::HighlightedText),
                        p.color(QPalette::Disabled, QPalette::AlternateBase), p.color(QPalette::Base), QColor());
    m_slider->setHandleMetrics(touchScaled(42), touchScaled(3), touchScaled(3));
    m_slider->setIndicatorMetrics(touchScaled(11), touchScaled(4), touchScaled(3));
    m_slider->setIndicatorColors(p.color(QPalette::Button), p.color(QPalette::HighlightedText),
                                 p.color(QPalette::Disabled, QPalette::Button));
    m_slider->setFloatRange(0, 1, -1);
    controlLayout()->addSpacing(int(touchScaled(3)));
    setInnerControl(m_slider, 1);
    // Moves arrive through valueChanged and are stored and sent one by one, while sliderPressed
    // reports the touch itself.
    connect(m_slider, qOverload<float>(&QVexSlider::valueChanged), this, &QTouchFaderControlWidget::onValueChanging);
    connect(m_slider, &QVexSlider::sliderPressed, this, &QTouchFaderControlWidget::onPressed);
    connect(m_slider, &QVexSlider::valueHasChanged, this, &QTouchFaderControlWidget::onValueChanged);
    // Gives the slider its sizes at once, without waiting for the first resize event.
    updateInnerLayout();
    updateFromControl();
}

void QTouchFaderControlWidget::updateFromControl()
{
    QTouchInnerControlWidget::updateFromControl();
    // Being disabled is not enough here: the slider also lets the mouse through, so that in edit
    // mode the control beneath it gets the events.
    m_slider->setAttribute(Qt::WA_TransparentForMouseEvents, isEditMode());
    m_slider->setValueColors(control()->controlColor(), control()->controlColor());
}

void QTouchFaderControlWidget::updateValue()
{
    // Without the blocker setFloatValue would emit valueChanged, and onValueChanging would send
    // the model's own value out as a touch.
    const QSignalBlocker blocker(m_slider);
    m_slider->setFloatValue(control()->value());
}

void QTouchFaderControlWidget::onValueChanging(float value)
{
    // The model has to hold the value before the event goes out. The zero stands where the wheel
    // passes its relative step.
    control()->setValue(value);
    control()->sendTouchEvent(0);
}

void QTouchFaderControlWidget::onValueChanged() {}

void QTouchFaderControlWidget::onPressed()
{
    // Sent with the value unchanged, so that a touch which moves nothing is still noticed.
    control()->sendTouchEvent(0);
}

void QTouchFaderControlWidget::resizeEvent(QResizeEvent *event)
{
    // Must come before the base call, which ends in sizeInnerControl and there reads the
    // orientation. A control 3 wide and 1 high lies flat; a square one, 2 by 2, stands upright.
    m_slider->setOrientation(gridSize().height() < gridSize().width() ? Qt::Horizontal : Qt::Vertical);
    QTouchInnerControlWidget::resizeEvent(event);
}

void QTouchFaderControlWidget::sizeInnerControl(float zoom)
{
    // The thickness is fixed by equal minimum and maximum, while the length stays free for the
    // layout. Both branches set both directions, so no limit of the former orientation is left
    // after a turn. A scaled thickness of 22 at a zoom of 1.5 gives 33.
    const int thickness = int(touchScaled(22) * zoom);
    // Across the whole face along its length.
    if (m_slider->orientation() == Qt::Horizontal) {
        m_slider->setMinimumSize(0, thickness);
        m_slider->setMaximumSize(QWIDGETSIZE_MAX, thickness);
    } else {
        m_slider->setMinimumSize(thickness, 0);
        m_slider->setMaximumSize(thickness, QWIDGETSIZE_MAX);
    }
    // The constructor set these without zoom, so they are set again whenever the layout is redone.
    m_slider->setGroove(touchScaled(6) * zoom, touchPalette().color(QPalette::Base), 0);
    m_slider->setHandleMetrics(touchScaled(42) * zoom, touchScaled(3) * zoom, touchScaled(3) * zoom);
    m_slider->setIndicatorMetrics(touchScaled(11) * zoom, touchScaled(4) * zoom, touchScaled(3) * zoom);
}

void QTouchFaderControlWidget::paintEvent(QPaintEvent *event)
{
    QTouchControlWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const float z = zoomFactor();
    const int side = int(touchScaled(3) * z);
    // The panel starts below the caption when that is visible and otherwise keeps the same margin
    // as on the other sides. The slider is a child and so is painted over it.
    const int top = isLabelVisible() ? captionRect().height() + int(touchScaled(5) * z) : side;
    painter.setBrush(touchPalette().color(QPalette::Window));
    const float radius = touchScaled(3) * z;
    painter.drawRoundedRect(rect().adjusted(side, top, -side, -side), radius, radius);
}

// ---------------------------------------------------------------- Dial

QTouchDialControlWidget::QTouchDialControlWidget(CTouchControl *control, QTouchPageWidget *pageView)
    : QTouchInnerControlWidget(control, pageView)
    , m_dial(new QVexDial(this))
{
    setObjectName(QStringLiteral("QTouchDialControlWidget"));
    m_dial->setObjectName(QStringLiteral("TouchControlDial"));
    setInnerControl(m_dial, 2);
    // The dial keeps its default colours unless the control has one of its own. Remembering the
    // colour here spares the first updateFromControl from setting it again.
    if (control->controlColor().isValid()) {
        m_dial->setAccentColor(control->controlColor());
        m_hasCustomColors = true;
        m_shownColor = control->controlColor();
    }
    connect(m_dial, qOverload<double>(&QVexDial::valueChanged), this, &QTouchDialControlWidget::onValueChanging);
    connect(m_dial, &QVexDial::sliderPressed, this, &QTouchDialControlWidget::onPressed);
    connect(m_dial, &QVexDial::valueHasChanged, this, &QTouchDialControlWidget::onValueChanged);
    updateInnerLayout();
    updateFromControl();
}

void QTouchDialControlWidget::updateFromControl()
{
    QTouchInnerControlWidget::updateFromControl();
    const QColor color = control()->controlColor();
    if (color != m_shownColor) {
        // An invalid colour means that the control's own colour was taken away, so the dial goes
        // back to its defaults.
        if (color.isValid())
            m_dial->setAccentColor(color);
        else
            m_dial->resetColors();
        m_shownColor = color;
        m_hasCustomColors = color.isValid();
    }
}

void QTouchDialControlWidget::updateValue()
{
    // Keeps a value coming from the model from returning through onValueChanging as a touch.
    const QSignalBlocker blocker(m_dial);
    m_dial->setFloatValue(control()->value());
}

void QTouchDialControlWidget::onValueChanging(double value)
{
    // The dial works in double and the model in float, so the value is narrowed here.
    control()->setValue(float(value));
    control()->sendTouchEvent(0);
}

void QTouchDialControlWidget::onValueChanged() {}

void QTouchDialControlWidget::onPressed()
{
    control()->sendTouchEvent(0);
}

void QTouchDialControlWidget::sizeInnerControl(float zoom)
{
    // The diameter follows the height in grid rows and not the width: with a scaled row of 50, two
    // rows at zoom 1 give 100.
    m_dial->setDialSize(int(touchScaled(50) * gridSize().height() * zoom));
}

bool QTouchDialControlWidget::event(QEvent *event)
{
    // The dial shows its own value tip: the caption shows only over the rim.
    if (event->type() == QEvent::ToolTip
        && m_dial->geometry().contains(static_cast<QHelpEvent *>(event)->pos())) {
        // Takes away a caption tip still open from the rim. Returning true then ends the handling,
        // so the base class does not put the caption up again.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QTouchInnerControlWidget::event(event);
}

void QTouchDialControlWidget::paintEvent(QPaintEvent *event)
{
    QTouchControlWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(touchPalette().color(QPalette::Base));
    // A disc behind the dial; as a child the dial is painted afterwards, on top of it.
    painter.drawEllipse(m_dial->geometry());
}

// ---------------------------------------------------------------- Incremental Wheel

QTouchInfWheelControlWidget::QTouchInfWheelControlWidget(CTouchControl *control, QTouchPageWidget *pageView)
    : QTouchInnerControlWidget(control, pageView)
    , m_wheel(new QInfiniteWheel(this))
{
    setObjectName(QStringLiteral("QTouchInfWheelControlWidget"));
    m_wheel->setObjectName(QStringLiteral("TouchControlDial"));
    setInnerControl(m_wheel, 2);
    connect(m_wheel, &QDial::valueChanged, this, &QTouchInfWheelControlWidget::onValueChanged);
    connect(m_wheel, &QDial::sliderPressed, this, &QTouchInfWheelControlWidget::onPressed);
    updateInnerLayout();
    updateFromControl();
}

void QTouchInfWheelControlWidget::updateValue()
{
    const QSignalBlocker blocker(m_wheel);
    // The wheel counts in whole steps and the model in turns from 0 to 1: with a maximum of 100, a
    // value of 0.25 becomes 25.
    m_wheel->setValue(qRound(control()->value() * m_wheel->maximum()));
}

void QTouchInfWheelControlWidget::onValueChanged(int value)
{
    // The cast comes before the division, which would otherwise drop the fraction.
    const float f = float(value) / m_wheel->maximum();
    // The shortest way round, in turns: the mappings hear a relative move.
    float step = f - control()->value();
    // Going from 0.95 to 0.05 gives -0.9, which becomes a step of 0.1 forwards across the zero
    // point. A step of exactly half a turn is left as it is.
    if (step > 0.5f)
        step -= 1.0f;
    else if (step < -0.5f)
        step += 1.0f;
    // Stored after the step was worked out, since the step needs the old value.
    control()->setValue(f);
    control()->sendTouchEvent(step);
}

void QTouchInfWheelControlWidget::onPressed()
{
    // A press alone turns nothing, so the relative move is zero.
    control()->sendTouchEvent(0);
}

void QTouchInfWheelControlWidget::sizeInnerControl(float zoom)
{
    m_wheel->setDiameter(int(touchScaled(50) * gridSize().height() * zoom));
}

// ---------------------------------------------------------------- XY Grid

QTouchPanTiltControlWidget::QTouchPanTiltControlWidget(CTouchControl *control, QTouchPageWidget *pageView)
    : QTouchInnerControlWidget(control, pageView)
    , m_grid(new QPanTiltGrid(this))
{
    setObjectName(QStringLiteral("QTouchPanTiltControlWidget"));
    setInnerControl(m_grid, 3);
    connect(m_grid, &QPanTiltGrid::positionChanging, this, &QTouchPanTiltControlWidget::onPositionChanging);
    connect(m_grid, &QPanTiltGrid::positionChanged, this, &QTouchPanTiltControlWidget::onPositionChanged);
    updateInnerLayout();
    updateFromControl();
}

void QTouchPanTiltControlWidget::updateValue()
{
    // setPosition may emit the grid's signals, and those would send the model's position out
    // again.
    const QSignalBlocker blocker(m_grid);
    m_grid->setPosition(control()->panTilt());
}

void QTouchPanTiltControlWidget::onPositionChanged() {}

void QTouchPanTiltControlWidget::onPositionChanging(QPointF position)
{
    // Pan and tilt travel together as one point, stored in the model before the event is sent.
    control()->setPanTilt(position);
    control()->sendTouchEvent(0);
}

void QTouchPanTiltControlWidget::sizeInnerControl(float zoom)
{
    m_grid->setScale(zoom);
    // The grid is a square whose side depends on the zoom alone and not on the control's rows: a
    // scaled side of 217 at a zoom of 2 gives 434.
    const int side = int(touchScaled(217) * zoom);
    m_grid->setFixedSize(side, side);
}

// ---------------------------------------------------------------- Colour Wheel

QTouchColorWheelControlWidget::QTouchColorWheelControlWidget(CTouchControl *control, QTouchPageWidget *pageView)
    : QTouchInnerControlWidget(control, pageView)
    , m_wheel(new QVexColorWheel(this))
{
    setObjectName(QStringLiteral("QTouchColorWheelControlWidget"));
    setInnerControl(m_wheel, 3);
    // This one signal carries the user's input; there is no separate press handler as with the
    // fader or the dial.
    connect(m_wheel, &QVexColorWheel::colorChanged, this, &QTouchColorWheelControlWidget::onColorChanged);
    updateInnerLayout();
    updateFromControl();
}

void QTouchColorWheelControlWidget::updateValue()
{
    // Here too the blocker keeps the model's own colour from coming back as a touch through
    // onColorChanged.
    const QSignalBlocker blocker(m_wheel);
    m_wheel->setColor(control()->colorValue());
}

void QTouchColorWheelControlWidget::onColorChanged(const QColor &color)
{
    // The colour goes into the model first, so that it is already there when the event is handled.
    control()->setColorValue(color);
    control()->sendTouchEvent(0);
}

void QTouchColorWheelControlWidget::sizeInnerControl(float zoom)
{
    // The zoom is all that is passed on; unlike the grid above, the wheel gets no fixed size here.
    m_wheel->setScale(zoom);
}

#include "moc_QTouchControlKinds.cpp"
