/*
 * Checks a two-state switch whose knob slides across a background picture. The set-up step loads
 * the pictures and derives the knob's travel from them, and the later tests take their expected
 * sizes, positions and pixels from that shared, afterwards unchanged state. No test waits for the
 * clock: each moves the slide animation to a chosen time by hand, then runs it out and flushes its
 * deletion before looking at the resting state. Painting is checked by grabbing the button and
 * comparing single pixels with the pictures.
 */
#include "QSwitchButton.h"
#include "ZenTestMain.h"

#include <QPropertyAnimation>
#include <QtTest>

namespace {

// Mixes each channel by opacity and rounds to the nearest whole by adding 0.5 before the cut: 200
// over 100 at 0.3 is 60 + 70 + 0.5, so 130. Alpha is ignored and the result is opaque.
QColor blend(QColor over, QColor under, double opacity)
{
    const auto mix = [opacity](int a, int b) { return int(a * opacity + b * (1.0 - opacity) + 0.5); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

// Allows 3 levels a channel, as the painter may round a translucent pixel differently from
// blend().
bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
}

// Finds the slide as a child object of the button; null once a finished slide has been deleted, or
// if none ever started.
QPropertyAnimation* slide(QSwitchButton& button)
{
    return button.findChild<QPropertyAnimation*>();
}

// Runs the running slide to its end, as its clock would.
void finishSlide(QSwitchButton& button)
{
    // A button that never changed state has no slide: setChecked(false) on a new button toggles
    // nothing, so null is a normal case here.
    if (QPropertyAnimation* animation = slide(button))
        animation->setCurrentTime(animation->duration());
    // The finished animation deletes itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_QSwitchButton : public QObject
{
    Q_OBJECT

    QImage m_back;
    QImage m_knobOff;
    QImage m_knobOn;
    // The knob's left edge runs from 0 (off) to this value (on).
    int m_travel = 0;

private slots:
    void initTestCase()
    {
        // Loading the first switch registers the pictures.
        QSwitchButton first;
        m_back = QImage(QStringLiteral(":/Switch/back"));
        m_knobOff = QImage(QStringLiteral(":/Switch/switch"));
        m_knobOn = QImage(QStringLiteral(":/Switch/switchhover"));
        QVERIFY(!m_back.isNull());
        QVERIFY(!m_knobOff.isNull());
        QVERIFY(!m_knobOn.isNull());
        QVERIFY(!QImage(QStringLiteral(":/Switch/backR")).isNull());
        QVERIFY(!QImage(QStringLiteral(":/Switch/switchR")).isNull());
        QVERIFY(!QImage(QStringLiteral(":/Switch/switchhoverR")).isNull());
        // A background 60 wide with a knob 20 wide would leave 40 to travel.
        m_travel = m_back.width() - m_knobOff.width();
        QVERIFY(m_travel > 0);
    }

    void sizedByItsBackground()
    {
        QSwitchButton button;
        QCOMPARE(button.size(), m_back.size());
        QCOMPARE(button.minimumSize(), button.maximumSize());
        QVERIFY(button.isCheckable());
        QVERIFY(!button.isChecked());
    }

    void knobSlidesIn100ms_data()
    {
        QTest::addColumn<bool>("switchOn");
        QTest::newRow("switched on") << true;
        QTest::newRow("switched off") << false;
    }

    void knobSlidesIn100ms()
    {
        QFETCH(bool, switchOn);
        QSwitchButton button;
        // To be switched off, the button must first be on and at rest. Finishing that first slide
        // also deletes it, so the lookup after the click can only find the new one.
        if (!switchOn) {
            button.setChecked(true);
            finishSlide(button);
        }
        const int from = switchOn ? 0 : m_travel;
        const int to = switchOn ? m_travel : 0;
        QSignalSpy toggled(&button, &QAbstractButton::toggled);

        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(button.isChecked(), switchOn);
        QCOMPARE(toggled.count(), 1);
        QPropertyAnimation* animation = slide(button);
        QVERIFY(animation);
        QCOMPARE(animation->propertyName(), QByteArray("cursorPos"));
        QCOMPARE(animation->duration(), 100);
        QCOMPARE(button.cursorPos(), from);

        // Evenly over the 100 ms.
        animation->setCurrentTime(25);
        // With a travel of 40, a quarter of the time gives 10 when switching on and 40 - 10 = 30
        // when switching off.
        QCOMPARE(button.cursorPos(), from + (to - from) / 4);
        animation->setCurrentTime(50);
        QCOMPARE(button.cursorPos(), from + (to - from) / 2);
        // While it slides, painting leaves the knob where the slide has it.
        button.grab();
        QCOMPARE(button.cursorPos(), from + (to - from) / 2);

        // The guarded pointer turns null when the animation is destroyed; the plain one dangles
        // after finishSlide() and must not be used.
        QPointer<QPropertyAnimation> watch(animation);
        finishSlide(button);
        QVERIFY(!watch);
        QCOMPARE(button.cursorPos(), to);
        // Afterwards painting pins the knob to the end of the state.
        button.setCursorPos(from);
        button.grab();
        QCOMPARE(button.cursorPos(), to);
    }

    void toggledAgainWhileSliding()
    {
        QSwitchButton button;
        button.setChecked(true);
        slide(button)->setCurrentTime(50);
        button.setChecked(false);
        // Counted before any deferred deletion is flushed, so an old slide merely waiting to be
        // deleted would still show up as a second one.
        QCOMPARE(button.findChildren<QPropertyAnimation*>().size(), 1);
        // The new slide starts from the full on end, not from the half-way point the knob had
        // reached.
        QCOMPARE(button.cursorPos(), m_travel);
        finishSlide(button);
        button.grab();
        QCOMPARE(button.cursorPos(), 0);
    }

    void knobPicture_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("enabled");
        // True where the hover picture is expected: enabled, and either checked or hovered.
        QTest::addColumn<bool>("onKnob");
        QTest::newRow("off") << false << false << true << false;
        QTest::newRow("off, hovered") << false << true << true << true;
        QTest::newRow("on") << true << false << true << true;
        QTest::newRow("disabled, off") << false << false << false << false;
        QTest::newRow("disabled, on") << true << false << false << false;
        QTest::newRow("disabled, hovered") << false << true << false << false;
    }

    void knobPicture()
    {
        QFETCH(bool, checked);
        QFETCH(bool, hovered);
        QFETCH(bool, enabled);
        QFETCH(bool, onKnob);
        QSwitchButton button;
        button.setChecked(checked);
        finishSlide(button);
        button.setEnabled(enabled);
        if (hovered) {
            QEvent enter(QEvent::Enter);
            QCoreApplication::sendEvent(&button, &enter);
        }
        const QImage image = button.grab().toImage();
        const int knobLeft = checked ? m_travel : 0;
        // The middle of the knob at its off position; adding knobLeft moves the same point to
        // where the knob rests when on.
        const QPoint inKnob(m_knobOff.width() / 2, m_back.height() / 2);
        const QColor knob = (onKnob ? m_knobOn : m_knobOff).pixelColor(inKnob);
        const QColor under = m_back.pixelColor(inKnob + QPoint(knobLeft, 0));
        // A disabled knob is expected at 0.3 opacity, so the background beneath it counts for the
        // other 0.7.
        const QColor expected = enabled ? knob : blend(knob, under, 0.3);
        const QColor seen = image.pixelColor(inKnob + QPoint(knobLeft, 0));
        QVERIFY2(near(seen, expected), qPrintable(seen.name() + QLatin1String(" for ") + expected.name()));
        // The background is drawn whole, whatever the state.
        const QPoint inTrack(checked ? 4 : m_back.width() - 4, m_back.height() / 2);
        // The sample lies 4 pixels in from the end opposite the knob. Matching exactly, it shows
        // that disabling fades the knob alone.
        QCOMPARE(image.pixelColor(inTrack), m_back.pixelColor(inTrack));
    }

    void leavingDropsTheHoverKnob()
    {
        QSwitchButton button;
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(&button, &enter);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&button, &leave);
        const QPoint inKnob(m_knobOff.width() / 2, m_back.height() / 2);
        QCOMPARE(button.grab().toImage().pixelColor(inKnob), m_knobOff.pixelColor(inKnob));
    }
};

ZEN_TEST_MAIN(tst_QSwitchButton)
#include "tst_QSwitchButton.moc"
