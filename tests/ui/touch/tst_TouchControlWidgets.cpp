/*
 * Shows touch controls in a small view and checks what they draw, what they hold and what they
 * send. A case adds a control to a TouchViewRig, sets it up, and calls show() with the edit flag
 * and the zoom step before it fetches the widget. It then acts through the mouse, a simulated
 * touch screen, or the control's updateApp signal for feedback. Results are read from the
 * control's value, its collected deltas, its updateRemote signals and the pixels of a grabbed
 * image. Style, palette, remote, touch device and one test picture are made once and shared.
 */
#include "../controls/ControlGestures.h"
#include "QInfiniteWheel.h"
#include "QPanTiltGrid.h"
#include "QVexColorWheel.h"
#include "QVexDial.h"
#include "QVexSlider.h"
#include "QZentrova5Style.h"
#include "TouchRig.h"
#include "ZenTestMain.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTouchDevice>
#include <QtTest>

namespace {

// Pixels of the colour inside the rectangle of the image.
int pixelsOf(const QImage &image, const QRect &area, const QColor &color)
{
    // Only exact matches count, so smoothed edge pixels are left out. QRect's bottom() and right()
    // are the last row and column inside the area, hence <= in the loops; a rectangle of height 0
    // has its bottom above its top and gives 0.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y).rgb() == color.rgb() ? 1 : 0;
    }
    return count;
}

// Paints the widget as it is at the moment of the call, so each call reflects the current state.
// The fixed format without alpha lets pixels be compared with plain colours.
QImage grabbed(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels bright enough to be the white text on the dark faces.
int brightPixels(const QImage &image, const QRect &area)
{
    // Lightness is the mean of the largest and the smallest colour channel. White gives 255, while
    // the dark cyan of the test picture, 0/128/128, gives 64 and stays below the limit.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y).lightness() > 200 ? 1 : 0;
    }
    return count;
}

// The kind's inner control: the one child widget it shows.
QWidget *innerControl(QTouchControlWidget *widget)
{
    // Call it after show(), as a child counts as visible only when its parents are shown. The
    // result is null for a kind that draws everything on its own face.
    for (QWidget *child : widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            return child;
    }
    return nullptr;
}

} // namespace

// Widgets are fetched by index from the rig and cast with static_cast where the test has added the
// kind itself; the tests that run over several kinds use qobject_cast to find the class.
class tst_TouchControlWidgets : public QObject
{
    Q_OBJECT

private:
    QZentrova5Style *m_style = nullptr;
    std::unique_ptr<QuietRemote> m_remote;
    // Lives as long as the test object and holds wide.png, which the images() rows refer to by
    // name.
    QTemporaryDir m_dir;
    QTouchDevice *m_touchScreen = nullptr;

private slots:
    void initTestCase()
    {
        m_style = new QZentrova5Style;
        // The program's dark faces, so that white text stands out.
        QApplication::setPalette(m_style->standardPalette());
        m_remote = std::make_unique<QuietRemote>();
        // QTest::touchEvent() needs a registered device; one serves the whole run.
        m_touchScreen = QTest::createTouchDevice();
        // Filled with a single colour, so that finding this colour in a grabbed widget proves that
        // the picture was drawn.
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(m_dir.filePath(QStringLiteral("wide.png"))));
    }

    void cleanupTestCase()
    {
        // The remote goes before the style, the reverse of how they were made.
        m_remote.reset();
        delete m_style;
    }

    void objectNames_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("inner");
        QTest::newRow("label") << int(TouchControlLabel) << "QTouchLabelControlWidget" << "";
        QTest::newRow("image") << int(TouchControlImage) << "QTouchImageControlWidget" << "";
        QTest::newRow("button") << int(TouchControlButton) << "QTouchButtonControlWidget" << "";
        QTest::newRow("fader") << int(TouchControlFader) << "QTouchFaderControlWidget" << "TouchControlSlider";
        QTest::newRow("dial") << int(TouchControlDial) << "QTouchDialControlWidget" << "TouchControlDial";
        QTest::newRow("wheel") << int(TouchControlIncrementalWheel) << "QTouchInfWheelControlWidget"
                               << "TouchControlDial";
        QTest::newRow("xy grid") << int(TouchControlXYGrid) << "QTouchPanTiltControlWidget" << "";
        QTest::newRow("colour wheel") << int(TouchControlColorWheel) << "QTouchColorWheelControlWidget" << "";
        // A kind number without a widget class of its own falls back to the plain base widget,
        // whose name is expected here.
        QTest::newRow("unknown") << 12 << "QTouchControlWidget" << "";
    }

    void objectNames()
    {
        QFETCH(int, kind);
        QFETCH(QString, inner);
        TouchViewRig rig;
        rig.add(kind, 0, 0, 4, 4);
        QVERIFY(rig.show(false, 0));
        QTEST(rig.widget(0)->objectName(), "name");
        QWidget *child = innerControl(rig.widget(0));
        // A row without an inner name checks only the outer widget; it doesn't claim that the kind
        // has no child.
        if (!inner.isEmpty())
            QCOMPARE(child ? child->objectName() : QString(), inner);
    }

    // A toggle button changes on each press; a flash button is on while held.
    void buttonPresses_data()
    {
        QTest::addColumn<bool>("flash");
        QTest::addColumn<QList<float>>("valuesAfterEach");
        QTest::addColumn<QList<int>>("eventsAfterEach");
        // press, release, press, release
        QTest::newRow("toggle") << false << QList<float>{1, 1, 0, 0} << QList<int>{1, 1, 2, 2};
        // Both columns run over press, release, press, release. The toggle row acts on the two
        // presses only and ends at 2 events; the flash row acts on each step and ends at 4.
        QTest::newRow("flash") << true << QList<float>{1, 0, 1, 0} << QList<int>{1, 2, 3, 4};
    }

    void buttonPresses()
    {
        QFETCH(bool, flash);
        QFETCH(QList<float>, valuesAfterEach);
        QFETCH(QList<int>, eventsAfterEach);
        TouchViewRig rig;
        CountingTouchControl *button = rig.add(TouchControlButton, 0, 0, 2, 2);
        button->setFlashMode(flash);
        QVERIFY(rig.show(false, 0));
        // Made after show(), so a signal sent while the view was being built isn't counted.
        QSignalSpy remote(button, &CTouchControl::updateRemote);
        auto *widget = static_cast<QTouchButtonControlWidget *>(rig.widget(0));
        for (int i = 0; i < valuesAfterEach.size(); ++i) {
            // Even steps press and odd steps release, so the values, the on state and the running
            // number of events are checked after each half of a click.
            if (i % 2 == 0)
                QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
            else
                QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
            QCOMPARE(button->value(), valuesAfterEach.at(i));
            QCOMPARE(widget->isOn(), valuesAfterEach.at(i) > 0);
            QCOMPARE(button->deltas.size(), eventsAfterEach.at(i));
        }
        // The app hears every change of value.
        QCOMPARE(remote.count(), flash ? 4 : 2);
        // The value goes from 0 to 1, yet this step is never handed on as a delta of 1.
        QVERIFY(!button->deltas.contains(1.0f));
    }

    // A finger on a touch screen presses like the mouse.
    void touchScreenPress()
    {
        TouchViewRig rig;
        CountingTouchControl *button = rig.add(TouchControlButton, 0, 0, 2, 2);
        QVERIFY(rig.show(false, 0));
        QWidget *widget = rig.widget(0);
        // The event is sent when the temporary touch sequence is destroyed at the end of the
        // statement, so the value can be checked on the next line.
        QTest::touchEvent(widget, m_touchScreen).press(0, QPoint(60, 60), widget);
        QCOMPARE(button->value(), 1.0f);
        // Exactly one event: if the touch and a mouse press made from it both counted, the toggle
        // would flip twice and end at 0.
        QCOMPARE(button->deltas.size(), 1);
        QTest::touchEvent(widget, m_touchScreen).release(0, QPoint(60, 60), widget);
        QCOMPARE(button->value(), 1.0f);
        QCOMPARE(button->deltas.size(), 1);
    }

    // Feedback shows the on ring in the control's colour and sends nothing.
    void feedbackDrawsRing()
    {
        TouchViewRig rig;
        CountingTouchControl *button = rig.add(TouchControlButton, 0, 0, 2, 2);
        const QColor green(0, 192, 0);
        button->setControlColor(green);
        QVERIFY(rig.show(false, 0));
        auto *widget = static_cast<QTouchButtonControlWidget *>(rig.widget(0));
        // A strip at the left edge, x from 1 to 3 and y from 40 to 79. All of its 3 x 40 = 120
        // pixels must be green when the button is on, and none when it is off.
        const QRect ring(1, 40, 3, 40);
        QCOMPARE(pixelsOf(grabbed(widget), ring, green), 0);

        button->setBoolValue(true);
        // The spy starts after setBoolValue(), so it sees just what the feedback signal itself
        // sets off. Anything sent here would go back to where the feedback came from.
        QSignalSpy remote(button, &CTouchControl::updateRemote);
        emit button->updateApp();
        QVERIFY(widget->isOn());
        QCOMPARE(pixelsOf(grabbed(widget), ring, green), ring.width() * ring.height());
        QVERIFY(button->deltas.isEmpty());
        QCOMPARE(remote.count(), 0);

        // A flash button that feedback turned on goes off at the press.
        button->setFlashMode(true);
        // The widget takes over the changed flash mode when the view is updated.
        rig.view->OnUpdateView();
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
        QCOMPARE(button->value(), 0.0f);
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
        QCOMPARE(button->value(), 0.0f);
        // One delta for press and release together: the press took the value from 1 to 0, and the
        // release found it at 0 already.
        QCOMPARE(button->deltas.size(), 1);
    }

    // A colour preset shows its colour over the inner area and no caption.
    void colourPresetHidesCaption()
    {
        TouchViewRig rig;
        CountingTouchControl *button = rig.add(TouchControlButton, 0, 0, 2, 2, QStringLiteral("Amber"));
        const QColor amber(255, 160, 0);
        button->setIconColor(amber);
        QVERIFY(rig.show(false, 0));
        auto *widget = static_cast<QTouchButtonControlWidget *>(rig.widget(0));
        QVERIFY(!widget->isLabelVisible());
        QCOMPARE(widget->toolTip(), QStringLiteral("Amber"));
        const QRect inner = widget->imageRect();
        // Each pixel of the inner area has to be amber, so even one letter of a caption drawn over
        // it would fail the count. The caption survives as the tooltip.
        QCOMPARE(pixelsOf(grabbed(widget), inner, amber), inner.width() * inner.height());
    }

    // "(Image missing)" for a picture that cannot be read, in white.
    void images_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<bool>("caption");
        // For a button an absent icon is normal and gives no warning text, while the image kind
        // below treats the same case as a missing picture.
        QTest::newRow("button without icon") << int(TouchControlButton) << "" << false << true;
        QTest::newRow("button, no such file") << int(TouchControlButton) << "gone.png" << true << true;
        QTest::newRow("button with a picture") << int(TouchControlButton) << "wide.png" << false << false;
        QTest::newRow("image without icon") << int(TouchControlImage) << "" << true << false;
        QTest::newRow("image, no such file") << int(TouchControlImage) << "gone.png" << true << false;
        QTest::newRow("image with a picture") << int(TouchControlImage) << "wide.png" << false << false;
    }

    void images()
    {
        QFETCH(int, kind);
        QFETCH(QString, file);
        QFETCH(bool, missing);
        QFETCH(bool, caption);
        TouchViewRig rig;
        CountingTouchControl *control = rig.add(kind, 0, 0, 3, 2);
        // Rows without a file name leave the icon path untouched, which is how they differ from a
        // path that leads nowhere.
        if (!file.isEmpty())
            control->setIconPath(m_dir.filePath(file), false);
        QVERIFY(rig.show(false, 0));
        QTouchControlWidget *widget = rig.widget(0);
        QCOMPARE(widget->isLabelVisible(), caption);
        // The two widget classes each have an isImageMissing() of their own, so the cast picks the
        // one to ask.
        if (auto *button = qobject_cast<QTouchButtonControlWidget *>(widget))
            QCOMPARE(button->isImageMissing(), missing);
        else
            QCOMPARE(static_cast<QTouchImageControlWidget *>(widget)->isImageMissing(), missing);
        // The text is white in the middle of the face; a picture is cyan.
        const QImage image = grabbed(widget);
        // A box of 100 x 14 around the centre: moving it back by half its size, 50 and 7, puts its
        // middle on the middle of the face.
        const QRect middle = QRect(QPoint(0, 0), QSize(100, 14)).translated(widget->rect().center() - QPoint(50, 7));
        QCOMPARE(brightPixels(image, middle) > 0, missing);
        QCOMPARE(pixelsOf(image, middle, Qt::darkCyan) > 0, !file.isEmpty() && !missing);
        // A hidden caption has a rectangle without height, so the count is 0 without any pixel
        // being read.
        QCOMPARE(brightPixels(image, widget->captionRect()) > 0, caption);
    }

    // The wheel hands the mappings the shortest turn, not the new value.
    void wheelStep_data()
    {
        QTest::addColumn<float>("from");
        QTest::addColumn<int>("pixelsDown");
        QTest::addColumn<float>("to");
        QTest::addColumn<float>("step");
        // Traced: 0.9 is 324 of 360, and 72 pixels up add 72, which gives 396 and wraps to 36, or
        // 0.1. The step is 72 / 360 = 0.2, where the plain difference of the values would be -0.8.
        QTest::newRow("0.9 to 0.1 over the top") << 0.9f << -72 << 0.1f << 0.2f;
        // The other way round: 36 - 72 = -36 wraps to 324, or 0.9, and the step is -0.2.
        QTest::newRow("0.1 to 0.9 back") << 0.1f << 72 << 0.9f << -0.2f;
        QTest::newRow("0.2 to 0.4") << 0.2f << -72 << 0.4f << 0.2f;
    }

    void wheelStep()
    {
        QFETCH(float, from);
        QFETCH(int, pixelsDown);
        QFETCH(float, to);
        QFETCH(float, step);
        TouchViewRig rig;
        CountingTouchControl *wheel = rig.add(TouchControlIncrementalWheel, 0, 0, 2, 2);
        wheel->setValue(from);
        QVERIFY(rig.show(false, 0));
        auto *widget = static_cast<QTouchInfWheelControlWidget *>(rig.widget(0));
        // The inner wheel counts whole units, 360 to a turn, while the control holds a fraction of
        // a turn; qRound() avoids losing a unit to float error.
        QCOMPARE(widget->wheel()->value(), qRound(from * 360));
        QVERIFY(gesture::heldVerticalDrag(widget->wheel(), {pixelsDown}, Qt::NoModifier));
        gesture::release(widget->wheel(), widget->wheel()->rect().center());
        // The values come from float fractions such as 0.1 that have no exact form, hence a
        // tolerance and not an exact comparison.
        QVERIFY(qAbs(wheel->value() - to) < 1e-5);
        QCOMPARE(wheel->deltas.size(), 2);
        // Two events come in: the first carries no turn and the second carries all of it.
        QCOMPARE(wheel->deltas.at(0), 0.0f);
        QVERIFY2(qAbs(wheel->deltas.at(1) - step) < 1e-5, qPrintable(QString::number(wheel->deltas.at(1))));
    }

    void faderOrientation_data()
    {
        QTest::addColumn<QSize>("cells");
        QTest::addColumn<int>("orientation");
        QTest::newRow("1 x 4") << QSize(1, 4) << int(Qt::Vertical);
        QTest::newRow("4 x 1") << QSize(4, 1) << int(Qt::Horizontal);
        // The tie: a square face takes the vertical slider, like a tall one.
        QTest::newRow("2 x 2") << QSize(2, 2) << int(Qt::Vertical);
    }

    void faderOrientation()
    {
        QFETCH(QSize, cells);
        QFETCH(int, orientation);
        TouchViewRig rig;
        rig.add(TouchControlFader, 0, 0, cells.width(), cells.height());
        QVERIFY(rig.show(false, 0));
        auto *widget = static_cast<QTouchFaderControlWidget *>(rig.widget(0));
        QVexSlider *slider = widget->slider();
        QCOMPARE(int(slider->orientation()), orientation);
        // 22 across at zoom 1, along the face's length inside its margins.
        const QRect inner = widget->rect().adjusted(5, 5, -5, -5);
        QVERIFY2(inner.contains(slider->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                    .arg(slider->x())
                                                                    .arg(slider->y())
                                                                    .arg(slider->width())
                                                                    .arg(slider->height())));
        if (orientation == Qt::Vertical) {
            // The size across is fixed at 22, and only the length follows the face, where it must
            // take more than half.
            QCOMPARE(slider->width(), 22);
            QVERIFY(slider->height() > widget->height() / 2);
        } else {
            QCOMPARE(slider->height(), 22);
            QVERIFY(slider->width() > widget->width() / 2);
        }
    }

    // Which kinds show their caption at which size and zoom.
    void captions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("cells");
        // The zoom step, handed to show() as its second argument; 0 is the normal size and
        // negative steps make the view smaller.
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("visible");
        // The height a caption needs depends on the kind. The dial shows one from 2 cells and the
        // xy grid from 3; the colour wheel has none at 2 and has one at 4.
        QTest::newRow("dial of height 1") << int(TouchControlDial) << QSize(2, 1) << 0 << false;
        QTest::newRow("dial of height 2") << int(TouchControlDial) << QSize(2, 2) << 0 << true;
        QTest::newRow("wheel of height 1") << int(TouchControlIncrementalWheel) << QSize(2, 1) << 0 << false;
        QTest::newRow("xy grid of height 2") << int(TouchControlXYGrid) << QSize(4, 2) << 0 << false;
        QTest::newRow("xy grid of height 3") << int(TouchControlXYGrid) << QSize(4, 3) << 0 << true;
        QTest::newRow("colour wheel of height 2") << int(TouchControlColorWheel) << QSize(4, 2) << 0 << false;
        QTest::newRow("colour wheel of height 4") << int(TouchControlColorWheel) << QSize(4, 4) << 0 << true;
        // The Label keeps its caption even at -6, while the fader further down has already lost
        // its own at -3.
        QTest::newRow("label at -6") << int(TouchControlLabel) << QSize(2, 1) << -6 << true;
        QTest::newRow("image") << int(TouchControlImage) << QSize(2, 2) << 0 << false;
        QTest::newRow("fader at -3") << int(TouchControlFader) << QSize(1, 4) << -3 << false;
        QTest::newRow("unknown kind") << 12 << QSize(2, 2) << 0 << true;
    }

    void captions()
    {
        QFETCH(int, kind);
        QFETCH(QSize, cells);
        QFETCH(int, step);
        QFETCH(bool, visible);
        TouchViewRig rig;
        rig.add(kind, 0, 0, cells.width(), cells.height(), QStringLiteral("Caption"));
        QVERIFY(rig.show(false, step));
        QTouchControlWidget *widget = rig.widget(0);
        QCOMPARE(widget->isLabelVisible(), visible);
        // The caption's rectangle has to agree with the flag, as a hidden caption that still took
        // up height would keep space from the control.
        QCOMPARE(widget->captionRect().height() > 0, visible);
        // Inner controls carry the hidden caption as their tooltip.
        if (innerControl(widget))
            QCOMPARE(widget->toolTip(), visible ? QString() : QStringLiteral("Caption"));
    }

    // A Label's caption is larger and in its colour; the others are white.
    void captionLooks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("caption");
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("label in red") << int(TouchControlLabel) << QColor(Qt::red) << QColor(Qt::red) << 12;
        // A default QColor is invalid and means that no colour was chosen; the caption then falls
        // back to white.
        QTest::newRow("label without colour") << int(TouchControlLabel) << QColor() << QColor(Qt::white) << 12;
        QTest::newRow("fader in red") << int(TouchControlFader) << QColor(Qt::red) << QColor(Qt::white) << 10;
    }

    void captionLooks()
    {
        QFETCH(int, kind);
        QFETCH(QColor, color);
        TouchViewRig rig;
        // add() returns the control, so the colour is set before show() builds the view.
        rig.add(kind, 0, 0, 2, 4)->setControlColor(color);
        QVERIFY(rig.show(false, 0));
        QTEST(rig.widget(0)->captionColor(), "caption");
        QTEST(rig.widget(0)->captionPixelSize(), "pixelSize");
    }

    // Feedback moves the inner control without sending anything back.
    void feedbackShowsValue_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("fader") << int(TouchControlFader);
        QTest::newRow("dial") << int(TouchControlDial);
        QTest::newRow("wheel") << int(TouchControlIncrementalWheel);
    }

    void feedbackShowsValue()
    {
        QFETCH(int, kind);
        TouchViewRig rig;
        CountingTouchControl *control = rig.add(kind, 0, 0, 2, 4);
        QVERIFY(rig.show(false, 0));
        // Setting the value alone is only half of the feedback; the updateApp signal below is what
        // makes the widget read it.
        control->setValue(0.25f);
        QSignalSpy remote(control, &CTouchControl::updateRemote);
        emit control->updateApp();
        QTouchControlWidget *widget = rig.widget(0);
        // Fader and dial report the fraction itself, the wheel its units: 0.25 x 360 = 90.
        if (auto *fader = qobject_cast<QTouchFaderControlWidget *>(widget))
            QCOMPARE(fader->slider()->floatValue(), 0.25f);
        else if (auto *dial = qobject_cast<QTouchDialControlWidget *>(widget))
            QCOMPARE(dial->dial()->floatValue(), 0.25f);
        else
            QCOMPARE(static_cast<QTouchInfWheelControlWidget *>(widget)->wheel()->value(), 90);
        QVERIFY(control->deltas.isEmpty());
        QCOMPARE(remote.count(), 0);
        // The value has to be exactly what was set, so the inner control may not write its own
        // rounded position back.
        QCOMPARE(control->value(), 0.25f);
    }

    // A press on the inner control sends in run mode; editing a page sends
    // nothing and changes no value.
    void pressesByMode_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("edit");
        // Six kinds in two modes make 12 rows, and the mode becomes part of the row's name so that
        // the names stay distinct.
        for (bool edit : {false, true}) {
            const char *mode = edit ? "edit" : "run";
            QTest::newRow(qPrintable(QStringLiteral("button, %1").arg(mode))) << int(TouchControlButton) << edit;
            QTest::newRow(qPrintable(QStringLiteral("fader, %1").arg(mode))) << int(TouchControlFader) << edit;
            QTest::newRow(qPrintable(QStringLiteral("dial, %1").arg(mode))) << int(TouchControlDial) << edit;
            QTest::newRow(qPrintable(QStringLiteral("wheel, %1").arg(mode)))
                << int(TouchControlIncrementalWheel) << edit;
            QTest::newRow(qPrintable(QStringLiteral("xy grid, %1").arg(mode))) << int(TouchControlXYGrid) << edit;
            QTest::newRow(qPrintable(QStringLiteral("colour wheel, %1").arg(mode)))
                << int(TouchControlColorWheel) << edit;
        }
    }

    void pressesByMode()
    {
        QFETCH(int, kind);
        QFETCH(bool, edit);
        TouchViewRig rig;
        CountingTouchControl *control = rig.add(kind, 0, 0, 4, 4);
        QVERIFY(rig.show(edit, 0));
        // Taken after show() and before the press, so a difference found later can only come from
        // the press and release.
        const STouchControlProperties before = control->properties();
        QTouchControlWidget *widget = rig.widget(0);
        // A kind without an inner control, such as the button, is pressed on its own face.
        QWidget *target = innerControl(widget);
        if (!target)
            target = widget;
        // In edit mode the inner control is disabled, but the outer widget stays enabled in both
        // modes.
        QCOMPARE(target->isEnabled(), !edit || target == widget);
        // Off the centre: a slider's handle and a grid's handle sit there.
        const QPoint at = target->rect().center() - QPoint(target->width() / 5, target->height() / 3);
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
        // The two sides match in both modes: edit mode demands an empty list and run mode at least
        // one event.
        QCOMPARE(control->deltas.isEmpty(), edit);
        if (edit)
            QVERIFY(control->properties() == before);
    }

    // The dial shows every change of the control colour at refresh.
    void dialColours()
    {
        TouchViewRig rig;
        CountingTouchControl *dial = rig.add(TouchControlDial, 0, 0, 2, 2);
        dial->setControlColor(QColor(Qt::red));
        dial->setValue(0.5f);
        QVERIFY(rig.show(false, 0));
        auto *widget = static_cast<QTouchDialControlWidget *>(rig.widget(0));
        QVERIFY(widget->hasCustomColors());
        // Each call grabs the widget again, so the same line can be used before and after an
        // update. Only the dial's own area is searched.
        const auto count = [widget](const QColor &color) {
            return pixelsOf(grabbed(widget), widget->dial()->geometry(), color);
        };
        QVERIFY(count(Qt::red) > 0);
        dial->setControlColor(QColor(Qt::blue));
        // A new colour set on the control reaches the dial through this update. The old colour
        // then has to be gone entirely, not just painted over in part.
        rig.view->OnUpdateView();
        QCOMPARE(count(Qt::red), 0);
        QVERIFY(count(Qt::blue) > 0);
        // An invalid colour takes the choice back: after the update the dial reports no custom
        // colours and no blue is left.
        dial->setControlColor(QColor());
        rig.view->OnUpdateView();
        QVERIFY(!widget->hasCustomColors());
        QCOMPARE(count(Qt::blue), 0);
    }
};

ZEN_TEST_MAIN(tst_TouchControlWidgets)
#include "tst_TouchControlWidgets.moc"
