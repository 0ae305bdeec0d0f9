/*
 * Checks a widget that puts a dial above a name label and forwards value, enabling and signal
 * blocking to these parts. The dial is created inside the constructor, either as the built-in kind
 * or by a factory set for the whole class. Since that factory is shared static state, it is reset
 * after each test. The remaining tests look at the layout, the disabled look and which of the
 * objects has its signals blocked.
 */
#include "QVexDial.h"
#include "QVexLabelDial.h"
#include "ZenTestMain.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

namespace {

// What the trigger editor's factory stands for: a dial of another kind.
class OtherDial : public QVexDial
{
public:
    using QVexDial::QVexDial;
};

// Matches the factory signature; the parent passed in becomes the owner of the new dial.
QVexDial* labelDialTestOtherDial(QWidget* parent)
{
    return new OtherDial(parent);
}

} // namespace

class tst_QVexLabelDial : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function, also after a failed one, so a factory left in
    // place cannot reach the next test.
    void cleanup() { QVexLabelDial::setDialFactory(nullptr); }

    void nameUnderTheDial()
    {
        QWidget window;
        auto* dial = new QVexLabelDial(&window, QStringLiteral("Speed x2"), QStringLiteral("BigDialLabel"));
        window.resize(200, 200);
        window.show();

        QCOMPARE(dial->label()->text(), QStringLiteral("Speed x2"));
        QCOMPARE(dial->label()->objectName(), QStringLiteral("BigDialLabel"));
        QVERIFY(dial->label()->alignment() & Qt::AlignHCenter);
        QCOMPARE(dial->dial()->property("TouchName").toString(), QStringLiteral("Speed x2"));
        QCOMPARE(dial->dial()->parentWidget(), dial);
        // QRect::bottom() is the last row inside the rectangle, so a label directly below the dial
        // starts at bottom() + 1 and passes.
        QVERIFY(dial->label()->geometry().top() >= dial->dial()->geometry().bottom());
    }

    // The factory is consulted at construction, so the three dials are built before it is set,
    // while it is set and after it is cleared. Passing nullptr brings back the built-in dial.
    void dialComesFromTheFactory()
    {
        QVexLabelDial plain(nullptr, QStringLiteral("Dimmer"), QString());
        QVERIFY(!dynamic_cast<OtherDial*>(plain.dial()));

        QVexLabelDial::setDialFactory(labelDialTestOtherDial);
        QVexLabelDial other(nullptr, QStringLiteral("Dimmer"), QString());
        QVERIFY(dynamic_cast<OtherDial*>(other.dial()));
        QCOMPARE(other.dial()->property("TouchName").toString(), QStringLiteral("Dimmer"));

        QVexLabelDial::setDialFactory(nullptr);
        QVexLabelDial again(nullptr, QStringLiteral("Dimmer"), QString());
        QVERIFY(!dynamic_cast<OtherDial*>(again.dial()));
    }

    void disablingGreysLabelAndDial()
    {
        QVexLabelDial dial(nullptr, QStringLiteral("Phase"), QString());
        dial.dial()->setFloatValue(0.5f);
        const QImage enabledLook = dial.dial()->grab().toImage();
        dial.setEnabled(false);
        QVERIFY(!dial.label()->isEnabled());
        QVERIFY(!dial.dial()->isEnabled());
        // Only the two children are disabled; the container itself still reports that it is
        // enabled.
        QVERIFY(dial.isEnabled());
        // The dial's own disabled colours, not only its flag.
        QVERIFY(dial.dial()->grab().toImage() != enabledLook);
        dial.setEnabled(true);
        QVERIFY(dial.label()->isEnabled());
        QCOMPARE(dial.dial()->grab().toImage(), enabledLook);
    }

    void blockSignalsSilencesTheDialOnly()
    {
        QVexLabelDial dial(nullptr, QStringLiteral("Size"), QString());
        QSignalSpy values(dial.dial(), qOverload<double>(&QVexDial::valueChanged));
        QSignalSpy done(dial.dial(), &QVexDial::valueHasChanged);

        dial.blockSignals(true);
        QVERIFY(dial.dial()->signalsBlocked());
        QVERIFY(!dial.signalsBlocked());
        // setFloatValue returns the value it replaces. This blocked call still stores 0.25, as the
        // next call shows by returning it.
        QCOMPARE(dial.setFloatValue(0.25f), 0.0f);
        QCOMPARE(values.count(), 0);
        QCOMPARE(done.count(), 0);

        dial.blockSignals(false);
        QCOMPARE(dial.setFloatValue(0.75f), 0.25f);
        QCOMPARE(dial.floatValue(), 0.75f);
        QCOMPARE(values.count(), 1);
        QCOMPARE(done.count(), 1);
        // The same value again is no change.
        QCOMPARE(dial.setFloatValue(0.75f), 0.75f);
        QCOMPARE(values.count(), 1);
    }
};

ZEN_TEST_MAIN(tst_QVexLabelDial)
#include "tst_QVexLabelDial.moc"
