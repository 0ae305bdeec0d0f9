/*
 * Drives two colour rows, one with a single slider and one with three channels and a colour
 * button, and checks their values, enabled state, painted colour and signals. Each test builds its
 * own Rows, a shown window holding both, so no widget state passes between tests. Input goes in as
 * gestures at pixel positions or as clicks on a row's buttons; results are read back from the row,
 * its sliders, the button's style sheet and signal spies. Where a test sets values up first, it
 * creates its spies afterwards, because setting a value can itself emit editingFinished.
 */
#include "ControlGestures.h"
#include "QVexSlider.h"
#include "QVexSliderWithText.h"
#include "QWidgetColorSlider.h"
#include "QWidgetRGBColorSlider.h"
#include "ZenTestMain.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// Both rows on one shown window.
struct Rows
{
    // Declared before the two pointers because their initialisers pass it as parent. It also owns
    // both rows and deletes them, so Rows needs no destructor.
    QWidget window;
    QWidgetColorSlider* single;
    QWidgetRGBColorSlider* rgb;

    Rows()
        : single(new QWidgetColorSlider(&window, QColor(255, 190, 0)))
        , rgb(new QWidgetRGBColorSlider(&window))
    {
        window.setGeometry(0, 0, 500, 200);
        single->setGeometry(0, 0, 500, 30);
        rgb->setGeometry(0, 40, 500, 100);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // The RGB row is represented by channel 0, which is red, so the same checks can run on either
    // row.
    QVexSliderWithText* channel(bool isRgb) const { return isRgb ? rgb->channelSlider(0) : single->slider(); }
};

// A point of the inner slider this far along it.
QPointF along(QVexSlider* slider, double x)
{
    return QPointF(x, slider->height() / 2.0);
}

// Reads the colour out of the button's style sheet: the first '#' and the six digits after it, for
// example "#ff0033". Without a '#' the result is empty and a comparison with a colour fails.
QString buttonColour(QWidgetRGBColorSlider* rgb)
{
    const QString sheet = rgb->colorButton()->styleSheet();
    const int at = sheet.indexOf(QLatin1Char('#'));
    return at < 0 ? QString() : sheet.mid(at, 7);
}

} // namespace

class tst_ColorChannelSliders : public QObject
{
    Q_OBJECT

private slots:
    void builtInactive()
    {
        Rows rows;
        QCOMPARE(rows.single->objectName(), QStringLiteral("QWidgetColorSlider"));
        QCOMPARE(rows.rgb->objectName(), QStringLiteral("QWidgetRGBColorSlider"));
        QVERIFY(!rows.single->isActive());
        QVERIFY(!rows.single->slider()->isEnabled());
        QCOMPARE(rows.single->value(), 0.0f);
        QVERIFY(!rows.rgb->isActive());
        QVERIFY(!rows.rgb->colorButton()->isEnabled());
        QCOMPARE(rows.rgb->color().toQColor(false), QColor(Qt::black));
        for (int channel = 0; channel < 3; ++channel) {
            QVexSliderWithText* slider = rows.rgb->channelSlider(channel);
            QVERIFY(!slider->isEnabled());
            QCOMPARE(slider->slider()->objectName(), QStringLiteral("EffectPanelSlider"));
            // 0 to 1 on the slider, 0 to 100 in the field.
            QCOMPARE(slider->displayFactor(), 100);
            QCOMPARE(slider->size(), QSize(206, 16));
        }
    }

    void pressOnGreyedPartSwitchesOn_data()
    {
        QTest::addColumn<bool>("isRgb");
        QTest::addColumn<bool>("onField");
        QTest::newRow("single, slider") << false << false;
        QTest::newRow("single, field") << false << true;
        QTest::newRow("RGB, slider") << true << false;
        QTest::newRow("RGB, field") << true << true;
    }
    void pressOnGreyedPartSwitchesOn()
    {
        QFETCH(bool, isRgb);
        QFETCH(bool, onField);

        Rows rows;
        // Both rows get 0.3 in the channel under test, so one expected value serves both. Green
        // and blue differ from it, so a mix-up of channels would show.
        rows.single->setValue(0.3f);
        rows.rgb->setColor(QVexColor::fromRgbF(0.3f, 0.6f, 0.9f, 1.0f));
        QSignalSpy singleDone(rows.single, &QWidgetColorSlider::editingFinished);
        QSignalSpy rgbDone(rows.rgb, &QWidgetRGBColorSlider::editingFinished);
        QSignalSpy rgbColour(rows.rgb, &QWidgetRGBColorSlider::colorChanged);

        QVexSliderWithText* channel = rows.channel(isRgb);
        // The cast gives both branches of the conditional a common type, QWidget*.
        QWidget* part = onField ? static_cast<QWidget*>(channel->textField()) : channel->slider();
        QVERIFY(!part->isEnabled());
        // Far from the handle: a press taken by the slider would jump there.
        const QPointF at = onField ? QPointF(part->rect().center()) : along(channel->slider(), 150);
        gesture::press(part, at);
        // The gesture goes on after the press: on the slider it runs from x 150 to x 50. The value
        // must survive the whole of it, not only the press that switches the row on.
        gesture::drag(part, at + QPointF(-100, -20));
        gesture::release(part, at + QPointF(-100, -20));

        QVERIFY(isRgb ? rows.rgb->isActive() : rows.single->isActive());
        QVERIFY(part->isEnabled());
        QCOMPARE(channel->floatValue(), 0.3f);
        QCOMPARE(rows.single->value(), 0.3f);
        QCOMPARE(rows.rgb->color().component(QVexColor::Red), 0.3f);
        // Switching on this way reports nothing, whereas a click on the switch button counts as
        // one editingFinished in singleDragAndSwitch and switchingRgbOffPaintsBlack.
        QCOMPARE(singleDone.count(), 0);
        QCOMPARE(rgbDone.count(), 0);
        QCOMPARE(rgbColour.count(), 0);
        // The other row is left alone.
        QVERIFY(isRgb ? !rows.single->isActive() : !rows.rgb->isActive());
    }

    void draggingRedReportsTheColourOnRelease()
    {
        Rows rows;
        // The channels are disabled until the row is active, and a press on a disabled one would
        // only switch the row on instead of starting a drag.
        rows.rgb->setActive(true);
        QSignalSpy done(rows.rgb, &QWidgetRGBColorSlider::editingFinished);
        QSignalSpy colour(rows.rgb, &QWidgetRGBColorSlider::colorChanged);
        QVexSlider* red = rows.rgb->channelSlider(0)->slider();
        // Handle 7 long with a border of 2: at 0 it covers 1 to 8.
        gesture::press(red, along(red, 4));
        QStringList painted;
        // The whole channel is 206 wide, so 400 lies past its end and the value stops at 1. Green
        // and blue are still 0 from construction, which makes the last colour "#ff0000".
        for (double x : {40.0, 90.0, 400.0}) {
            gesture::drag(red, along(red, x));
            painted << buttonColour(rows.rgb);
            QCOMPARE(rows.rgb->color().component(QVexColor::Red), red->floatValue());
        }
        QCOMPARE(painted.size(), 3);
        QCOMPARE(painted.last(), QStringLiteral("#ff0000"));
        // A set drops duplicates, so three entries mean that the button was repainted in a
        // different colour after each drag.
        QCOMPARE(QSet<QString>(painted.begin(), painted.end()).size(), 3);
        // The press and the three drags give three editingFinished in all, while colorChanged is
        // held back until the release.
        QCOMPARE(done.count(), 3);
        QCOMPARE(colour.count(), 0);

        gesture::release(red, along(red, 400));
        QCOMPARE(colour.count(), 1);
        QCOMPARE(colour.at(0).at(0).value<QVexColor>().component(QVexColor::Red), 1.0f);
        // The release adds a fourth editingFinished although it happens where the last drag ended.
        QCOMPARE(done.count(), 4);
        QVERIFY(rows.rgb->isActive());
    }

    void switchingRgbOffPaintsBlack()
    {
        Rows rows;
        const QVexColor orange = QVexColor::fromRgbF(1.0f, 0.5f, 0.0f, 1.0f);
        rows.rgb->setColor(orange);
        rows.rgb->setActive(true);
        QSignalSpy done(rows.rgb, &QWidgetRGBColorSlider::editingFinished);
        QSignalSpy colour(rows.rgb, &QWidgetRGBColorSlider::colorChanged);

        QTest::mouseClick(rows.rgb->switchButton(), Qt::LeftButton);
        QVERIFY(!rows.rgb->isActive());
        QVERIFY(!rows.rgb->channelSlider(2)->isEnabled());
        QCOMPARE(buttonColour(rows.rgb), QStringLiteral("#000000"));
        // Only the painted colour turns black. The stored one has to stay, since switching on
        // again paints the button from it.
        QVERIFY(rows.rgb->color() == orange);
        QCOMPARE(done.count(), 1);

        QTest::mouseClick(rows.rgb->switchButton(), Qt::LeftButton);
        QVERIFY(rows.rgb->isActive());
        QCOMPARE(buttonColour(rows.rgb), orange.toQColor(false).name());
        QCOMPARE(done.count(), 2);
        QCOMPARE(colour.count(), 0);
    }

    void colourDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("cancelled: nothing changes") << false;
        QTest::newRow("chosen: red, green, blue and intensity") << true;
    }
    void colourDialog()
    {
        QFETCH(bool, accept);

        Rows rows;
        const QVexColor start = QVexColor::fromRgbF(0.2f, 0.4f, 0.6f, 1.0f);
        rows.rgb->setColor(start);
        rows.rgb->setActive(true);
        QSignalSpy colour(rows.rgb, &QWidgetRGBColorSlider::colorChanged);
        QString title;
        QColor initial;
        bool alpha = false;
        // The click further down does not return until the dialog is closed, so the code that
        // answers the dialog has to be queued before it. The timer then fires inside the dialog's
        // own event loop.
        QTimer::singleShot(0, &rows.window, [&] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            // With no colour dialog up, title stays empty and the first comparison after the click
            // fails.
            if (!dialog)
                return;
            title = dialog->windowTitle();
            initial = dialog->currentColor();
            alpha = dialog->testOption(QColorDialog::ShowAlphaChannel);
            if (accept) {
                // The components are out of 255: 51 gives blue 0.2 and 102 gives alpha 0.4, which
                // the row takes as its intensity. On the button, 51 is hexadecimal 33, hence
                // "#ff0033".
                dialog->setCurrentColor(QColor(255, 0, 51, 102));
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        QTest::mouseClick(rows.rgb->colorButton(), Qt::LeftButton);

        QCOMPARE(title, QStringLiteral("Select a color..."));
        QCOMPARE(initial, start.toQColor(false));
        QVERIFY(alpha);
        QVERIFY(rows.rgb->isActive());
        if (!accept) {
            QCOMPARE(colour.count(), 0);
            QVERIFY(rows.rgb->color() == start);
            return;
        }
        QCOMPARE(colour.count(), 1);
        const QVexColor chosen = rows.rgb->color();
        QCOMPARE(chosen.component(QVexColor::Red), 1.0f);
        // QCOMPARE compares floats with a small tolerance, so rounding on the way through QColor
        // does no harm.
        QCOMPARE(chosen.component(QVexColor::Blue), 0.2f);
        QCOMPARE(chosen.component(QVexColor::Intensity), 0.4f);
        QCOMPARE(rows.rgb->channelSlider(2)->floatValue(), 0.2f);
        QCOMPARE(buttonColour(rows.rgb), QStringLiteral("#ff0033"));
    }

    void singleSetValue_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<float>("slider");
        QTest::newRow("moves the slider") << 0.4f << 0.4f;
        // The two columns part here: value() returns -1 while the slider keeps the 0.7 set at the
        // start of the test.
        QTest::newRow("negative: stored, the slider stays") << -1.0f << 0.7f;
    }
    void singleSetValue()
    {
        QFETCH(float, value);
        QFETCH(float, slider);

        Rows rows;
        rows.single->setValue(0.7f);
        QSignalSpy done(rows.single, &QWidgetColorSlider::editingFinished);
        QSignalSpy changing(rows.single->slider(), qOverload<float>(&QVexSliderWithText::valueChanging));
        rows.single->setValue(value);
        QCOMPARE(rows.single->value(), value);
        QCOMPARE(rows.single->slider()->floatValue(), slider);
        // A value set from code emits editingFinished once even on an inactive row, but the
        // slider's valueChanging stays silent.
        QCOMPARE(done.count(), 1);
        QCOMPARE(changing.count(), 0);
        QVERIFY(!rows.single->isActive());
    }

    void singleDragAndSwitch()
    {
        Rows rows;
        QSignalSpy done(rows.single, &QWidgetColorSlider::editingFinished);
        QTest::mouseClick(rows.single->switchButton(), Qt::LeftButton);
        QVERIFY(rows.single->isActive());
        QVERIFY(rows.single->slider()->isEnabled());
        QCOMPARE(done.count(), 1);

        QVexSlider* slider = rows.single->slider()->slider();
        gesture::press(slider, along(slider, 4));
        gesture::drag(slider, along(slider, 60));
        gesture::drag(slider, along(slider, 100));
        // The count runs on through the test: 1 for switching on, 2 more for the drags, then 1 for
        // the release and 1 for switching off, 5 in all.
        QCOMPARE(done.count(), 3);
        QCOMPARE(rows.single->value(), slider->floatValue());
        gesture::release(slider, along(slider, 100));
        QCOMPARE(done.count(), 4);
        QVERIFY(rows.single->value() > 0.5f);

        QTest::mouseClick(rows.single->switchButton(), Qt::LeftButton);
        QVERIFY(!rows.single->isActive());
        QVERIFY(!rows.single->slider()->isEnabled());
        QCOMPARE(done.count(), 5);
    }
};

ZEN_TEST_MAIN(tst_ColorChannelSliders)
#include "tst_ColorChannelSliders.moc"
