// The tempo widget on a real tempo manager whose clock and beat timer the
// test drives: typed and dragged tempi reach the manager bounded, a shown
// tempo never goes back, the beat pulse fades as the test steps it, and the
// settings entry runs the hooks the higher layers install.
#include "../../io/FakeBpmServices.h"
#include "BpmManager.h"
#include "ControlGestures.h"
#include "DeviceRatioChild.h"
#include "QBpmWidget.h"
#include "QVexFloatEdit.h"
#include "ZenTestMain.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The widget in a shown, active window on a black background, made after
// the tempo manager as the main window makes it, showing the manager's
// tempo.
struct TempoRig : FakeBpmRig
{
    QWidget window;
    QBpmWidget* widget;

    TempoRig()
    {
        window.setAutoFillBackground(true);
        QPalette black = window.palette();
        black.setColor(QPalette::Window, Qt::black);
        window.setPalette(black);
        widget = new QBpmWidget(&window);
        widget->setGeometry(10, 10, 98, 34);
        widget->setTempo(manager->tempo());
        window.resize(200, 60);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    QVexFloatEdit* field() const { return widget->findChild<QVexFloatEdit*>(QStringLiteral("TempoLineEdit")); }

    void type(const QString& text)
    {
        field()->setFocus();
        QTest::keyClicks(field(), text);
        QTest::keyClick(field(), Qt::Key_Return);
    }

    // The one beat the manager's timer gives at its next timeout.
    void beat() { QCOMPARE(clock.advance(clock.timer->remainingTime()).size(), 1); }

    QPropertyAnimation* pulse() const { return widget->findChild<QPropertyAnimation*>(); }
    // What a step of the pulse repaints.
    QWidget* pulseBar() const { return widget->findChild<QWidget*>(QStringLiteral("BpmPulse")); }
    // The pulse at this point of its fade.
    void stepPulse(int ms)
    {
        QVERIFY(pulse());
        pulse()->setCurrentTime(ms);
    }
    int pulseAlpha() const { return widget->pulseColor().alpha(); }
    QColor painted()
    {
        const QPoint at = widget->mapTo(&window, widget->pulseRect().center());
        return window.grab().toImage().pixelColor(at);
    }
};

// The region of each paint the watched widgets received.
struct PaintLog : QObject
{
    QHash<QObject*, QRegion> painted;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted[watched] += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// Runs the posted update requests, and with them the paints they ask for.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

class tst_QBpmWidget : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        QBpmWidget::setPreferencesOpener({});
        QBpmWidget::setViewRefresh({});
    }

    void typedTempoIsBounded_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("tempo");

        QTest::newRow("below 60: 60") << "30" << 60.0;
        QTest::newRow("above 500: 500") << "800" << 500.0;
        QTest::newRow("a tenth passes") << "120.5" << 120.5;
        QTest::newRow("the lowest") << "60" << 60.0;
    }

    void typedTempoIsBounded()
    {
        QFETCH(QString, typed);
        QFETCH(double, tempo);

        TempoRig rig;
        QSignalSpy told(rig.manager.get(), &BpmManager::tempoChanged);
        rig.type(typed);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().first().toDouble(), tempo);
        QCOMPARE(rig.manager->tempo(), tempo);
        // Corrected only when the owner shows the manager's answer.
        QCOMPARE(rig.field()->text(), typed);
        QCOMPARE(rig.widget->tempo(), 120.0);
    }

    // The beat running when the tempo is typed ends on time; the next one
    // comes at the new tempo.
    void typedTempoTakesOverAtTheNextBeat()
    {
        TempoRig rig;
        rig.clock.advance(200);
        rig.type(QStringLiteral("30"));
        QCOMPARE(rig.clock.advance(300).size(), 1);
        QCOMPARE(rig.clock.advance(999).size(), 0);
        QCOMPARE(rig.clock.advance(1).size(), 1);
    }

    // A drag sets the tempo on every step, a tenth a pixel.
    void dragFollowsContinuously()
    {
        TempoRig rig;
        QSignalSpy told(rig.manager.get(), &BpmManager::tempoChanged);
        QVERIFY(gesture::heldVerticalDrag(rig.field(), {-1, -1, -2}, Qt::NoModifier));
        gesture::release(rig.field(), rig.field()->rect().center());
        QStringList tempi;
        for (const QList<QVariant>& call : told)
            tempi << QString::number(call.first().toDouble(), 'f', 3);
        QCOMPARE(tempi, QStringList({"120.100", "120.200", "120.400"}));
    }

    void setTempoIsNotEchoed_data()
    {
        QTest::addColumn<double>("shown");
        QTest::addColumn<QString>("text");

        QTest::newRow("tenths") << 133.3 << "133.3";
        QTest::newRow("whole") << 140.0 << "140";
        QTest::newRow("outside the typed bounds") << 30.0 << "30";
    }

    void setTempoIsNotEchoed()
    {
        QFETCH(double, shown);
        QFETCH(QString, text);

        TempoRig rig;
        QSignalSpy told(rig.manager.get(), &BpmManager::tempoChanged);
        // The owner's slot on the manager's report, as the main window has.
        QObject::connect(rig.manager.get(), &BpmManager::tempoChanged, rig.widget, &QBpmWidget::setTempo);
        rig.widget->setTempo(shown);
        QCOMPARE(rig.field()->text(), text);
        QCOMPARE(rig.widget->tempo(), shown);
        QVERIFY(told.isEmpty());
        QCOMPARE(rig.manager->tempo(), 120.0);

        // A typed tempo comes back once, through the owner.
        rig.type(QStringLiteral("90"));
        QCOMPARE(told.size(), 1);
        QCOMPARE(rig.field()->text(), QStringLiteral("90"));
        QCOMPARE(rig.widget->tempo(), 90.0);
    }

    // Every beat lights the bar and fades it out, accelerating, in 75 ms.
    void beatPulseFades()
    {
        TempoRig rig;
        QCOMPARE(rig.pulseAlpha(), 0);
        QCOMPARE(rig.painted(), QColor(Qt::black));

        rig.beat();
        QCOMPARE(rig.pulseAlpha(), 255);
        QCOMPARE(rig.painted(), QColor(Qt::white));
        const QPair<int, int> fade[] = {{15, 244}, {60, 91}, {74, 6}};
        for (const auto& point : fade) {
            rig.stepPulse(point.first);
            QVERIFY2(qAbs(rig.pulseAlpha() - point.second) <= 1,
                     qPrintable(QStringLiteral("%1 ms: alpha %2").arg(point.first).arg(rig.pulseAlpha())));
        }
        // A beat during a fade starts it over in place of the running one.
        rig.beat();
        QCOMPARE(rig.pulseAlpha(), 255);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(rig.widget->findChildren<QPropertyAnimation*>().size(), 1);

        rig.stepPulse(QBpmWidget::pulseDurationMs);
        QCOMPARE(rig.pulseAlpha(), 0);
        QCOMPARE(rig.painted(), QColor(Qt::black));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Nothing left ticking between beats.
        QVERIFY(!rig.pulse() || rig.pulse()->state() == QAbstractAnimation::Stopped);
    }

    // Each beat lights the bar whole and fades it from there, wherever the
    // fade of the beat before stood: finished, halfway or at its last step,
    // and at another tempo. A fade that went on from where it stood would
    // leave the bar dimmer than lit after the beat.
    void everyBeatFadesFromLit_data()
    {
        QTest::addColumn<QList<double>>("tempos");
        QTest::addColumn<QList<int>>("fadeAt");

        QTest::newRow("after finished fades") << QList<double>{120, 120, 120} << QList<int>{75, 75, 75};
        QTest::newRow("halfway, then finished") << QList<double>{120, 120, 120} << QList<int>{40, 75, 40};
        QTest::newRow("at the last step") << QList<double>{120, 120} << QList<int>{74, 74};
        QTest::newRow("before the first step") << QList<double>{120, 120} << QList<int>{0, 0};
        QTest::newRow("faster tempo") << QList<double>{120, 480, 480} << QList<int>{75, 15, 60};
        QTest::newRow("slower tempo") << QList<double>{480, 60, 60} << QList<int>{60, 75, 30};
    }

    void everyBeatFadesFromLit()
    {
        QFETCH(QList<double>, tempos);
        QFETCH(QList<int>, fadeAt);

        TempoRig rig;
        for (int i = 0; i < tempos.size(); ++i) {
            const QString step = QStringLiteral("beat %1 at %2 BPM").arg(i).arg(tempos.at(i));
            rig.manager->setTempo(tempos.at(i), false);
            rig.beat();
            QVERIFY2(rig.pulseAlpha() == 255, qPrintable(step));
            QVERIFY2(rig.painted() == QColor(Qt::white), qPrintable(step));
            rig.stepPulse(60);
            QVERIFY2(qAbs(rig.pulseAlpha() - 91) <= 1, qPrintable(step));
            rig.stepPulse(fadeAt.at(i));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(rig.widget->findChildren<QPropertyAnimation*>().size() <= 1);
    }

    // A step of the pulse repaints its bar and not the tempo field or the
    // label beside it; a step that leaves the colour as it was repaints
    // nothing. The window's own picture (not a fresh grab) shows every step.
    void pulseRepaintsOnlyItsBar_data()
    {
        QTest::addColumn<QList<int>>("alphas");
        QTest::addColumn<QList<bool>>("repaints");

        QTest::newRow("lit") << QList<int>{255} << QList<bool>{true};
        QTest::newRow("a whole fade") << QList<int>{255, 244, 91, 6, 0} << QList<bool>{true, true, true, true, true};
        QTest::newRow("the same colour twice") << QList<int>{255, 255, 91, 91} << QList<bool>{true, false, true, false};
        QTest::newRow("dark stays dark") << QList<int>{0, 0} << QList<bool>{false, false};
        QTest::newRow("lit again after dark") << QList<int>{255, 0, 0, 255} << QList<bool>{true, true, false, true};
    }

    void pulseRepaintsOnlyItsBar()
    {
        QFETCH(QList<int>, alphas);
        QFETCH(QList<bool>, repaints);

        TempoRig rig;
        QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
        PaintLog log;
        QLabel* label = rig.widget->findChild<QLabel*>(QStringLiteral("BPMLabel"));
        QVERIFY(label);
        QWidget* pulse = rig.pulseBar();
        QVERIFY(pulse);
        for (QWidget* watched : {pulse, static_cast<QWidget*>(label), static_cast<QWidget*>(rig.field())})
            watched->installEventFilter(&log);
        settle();
        log.painted.clear();

        // With the pixel around the bar that its antialiased edges reach.
        const QRect bar = rig.widget->pulseRect().adjusted(-1, -1, 1, 1);
        for (int i = 0; i < alphas.size(); ++i) {
            const QString step = QStringLiteral("step %1, alpha %2").arg(i).arg(alphas.at(i));
            rig.widget->setPulseColor(QColor(255, 255, 255, alphas.at(i)));
            settle();
            QVERIFY2(!log.painted.contains(label) && !log.painted.contains(rig.field()), qPrintable(step));
            QCOMPARE(log.painted.contains(pulse), repaints.at(i));
            if (repaints.at(i))
                QVERIFY2(bar.contains(log.painted.value(pulse).boundingRect().translated(pulse->pos())),
                         qPrintable(step));
            log.painted.clear();

            // White at that alpha over black.
            const QPoint at = rig.widget->mapTo(&rig.window, rig.widget->pulseRect().center());
            const QImage shown = rig.window.screen()->grabWindow(rig.window.winId()).toImage();
            QVERIFY2(qAbs(shown.pixelColor(at).red() - alphas.at(i)) <= 1, qPrintable(step));
        }
    }

    // Over one opaque colour the pulse paints that colour itself: a step of
    // its fade repaints the bar alone, not the widget or the window behind
    // it nor the label or the field around it. Over anything else, here a
    // gradient, what is behind is painted again first, as it always was.
    // At a fractional device ratio the bar's antialiased edges lie in
    // device pixels it shares with what is around it, which every step
    // must paint again too. After each step the bar shows as drawn over
    // the window's background, and a whole repaint of the window changes
    // nothing.
    void pulseStepsPaintNothingBehind_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("flat");
        const QPoint at(10, 10);
        // Odd, so that at 1.25 and 1.5 the bar starts inside a device pixel.
        const QPoint odd(11, 13);
        // The offscreen screen's 100 dpi over 96, as the program scales it.
        const double offscreen = 100.0 / 96.0;
        QTest::newRow("at 1") << 1.0 << at << true;
        QTest::newRow("at 100/96") << offscreen << at << true;
        QTest::newRow("at 100/96, odd place") << offscreen << odd << true;
        QTest::newRow("at 1.25, odd place") << 1.25 << odd << true;
        QTest::newRow("at 1.5, odd place") << 1.5 << odd << true;
        QTest::newRow("at 2, odd place") << 2.0 << odd << true;
        QTest::newRow("over a gradient at 1") << 1.0 << at << false;
        QTest::newRow("over a gradient at 100/96, odd place") << offscreen << odd << false;
    }

    void pulseStepsPaintNothingBehind()
    {
        QFETCH(double, ratio);
        QFETCH(QPoint, at);
        QFETCH(bool, flat);

        TempoRig rig;
        // Qt keeps the scale factor to about four decimals.
        const qreal dpr = rig.window.devicePixelRatioF();
        if (qAbs(dpr - ratio) > 1e-3) {
            QVERIFY2(!zentest::isDeviceRatioChild(), qPrintable(QStringLiteral("the child's ratio is %1").arg(dpr)));
            QString output;
            QVERIFY2(zentest::passesAtDeviceRatio(ratio, "tst_QBpmWidget", &output), qPrintable(output));
            return;
        }
        QLinearGradient gradient(0, 0, rig.window.width(), 0);
        gradient.setColorAt(0, QColor(40, 60, 90));
        gradient.setColorAt(1, QColor(200, 120, 30));
        const QBrush back = flat ? QBrush(QColor(40, 60, 90)) : QBrush(gradient);
        QPalette palette = rig.window.palette();
        palette.setBrush(QPalette::Window, back);
        rig.window.setPalette(palette);
        rig.widget->move(at);
        QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
        // The first step finds what lies behind the bar: it has the widget
        // and the window paint it once, off the screen.
        rig.widget->setPulseColor(QColor(255, 255, 255, 1));
        settle();

        PaintLog log;
        QLabel* label = rig.widget->findChild<QLabel*>(QStringLiteral("BPMLabel"));
        QVERIFY(label);
        QWidget* pulse = rig.pulseBar();
        QVERIFY(pulse);
        for (QWidget* watched : {static_cast<QWidget*>(&rig.window), static_cast<QWidget*>(rig.widget), pulse,
                                 static_cast<QWidget*>(label), static_cast<QWidget*>(rig.field())})
            watched->installEventFilter(&log);

        const QRect bar(rig.widget->mapTo(&rig.window, rig.widget->pulseRect().topLeft()),
                        rig.widget->pulseRect().size());
        // The device pixels the bar touches and a ring around them; the
        // label's text is further up.
        const QRect near = QRectF(QPointF(bar.topLeft()) * dpr, QSizeF(bar.size()) * dpr)
                               .toAlignedRect()
                               .adjusted(-2, -1, 2, 2);
        auto shown = [&] { return rig.window.screen()->grabWindow(rig.window.winId()).toImage(); };
        for (const int alpha : {255, 244, 91, 6, 0, 255, 0}) {
            const QString step = QStringLiteral("alpha %1").arg(alpha);
            const QColor colour(255, 255, 255, alpha);
            rig.widget->setPulseColor(colour);
            settle();
            QVERIFY2(log.painted.contains(pulse), qPrintable(step));
            QVERIFY2(log.painted.contains(&rig.window) != flat, qPrintable(step));
            QVERIFY2(log.painted.contains(rig.widget) != flat, qPrintable(step));
            // Beneath the bar's ring, the label's lowest row is painted
            // again too when the pulse cannot paint what is behind it.
            QVERIFY2(!(flat && log.painted.contains(label)) && !log.painted.contains(rig.field()), qPrintable(step));
            log.painted.clear();

            const QImage afterStep = shown();
            QImage drawn(afterStep.size(), QImage::Format_RGB32);
            drawn.setDevicePixelRatio(dpr);
            {
                QPainter painter(&drawn);
                painter.fillRect(rig.window.rect(), back);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(colour);
                painter.drawRoundedRect(bar, 2, 2);
            }
            for (int y = near.top(); y <= near.bottom(); ++y) {
                for (int x = near.left(); x <= near.right(); ++x) {
                    const QColor expected = drawn.pixelColor(x, y);
                    const QColor seen = afterStep.pixelColor(x, y);
                    if (seen != expected)
                        QFAIL(qPrintable(QStringLiteral("%1: device pixel %2,%3 shows %4, drawn %5")
                                             .arg(step)
                                             .arg(x)
                                             .arg(y)
                                             .arg(seen.name(), expected.name())));
                }
            }
        }
        const QImage afterSteps = shown();
        rig.window.update();
        settle();
        QCOMPARE(shown(), afterSteps);
    }

    void disabledWidgetKeepsItsPulse()
    {
        TempoRig rig;
        rig.beat();
        rig.stepPulse(15);
        const QColor lit = rig.widget->pulseColor();
        rig.widget->setEnabled(false);
        rig.stepPulse(60);
        QCOMPARE(rig.widget->pulseColor(), lit);
        rig.beat();
        QCOMPARE(rig.widget->pulseColor(), lit);
        rig.widget->setPulseColor(Qt::red);
        QCOMPARE(rig.widget->pulseColor(), lit);

        rig.widget->setEnabled(true);
        rig.beat();
        QCOMPARE(rig.pulseAlpha(), 255);
    }

    // While the tempo comes from elsewhere it cannot be entered, and the
    // beats still show.
    void externalSourceLocksTheField()
    {
        TempoRig rig;
        rig.widget->setExternalSource(true);
        QVERIFY(!rig.field()->isEnabled());
        QVERIFY(rig.widget->isEnabled());
        rig.type(QStringLiteral("90"));
        QTest::mouseDClick(rig.field(), Qt::LeftButton);
        QVERIFY(rig.field()->isReadOnly());
        QCOMPARE(rig.manager->tempo(), 120.0);
        QCOMPARE(rig.field()->text(), QStringLiteral("120"));
        rig.beat();
        QCOMPARE(rig.pulseAlpha(), 255);

        rig.widget->setExternalSource(false);
        rig.type(QStringLiteral("90"));
        QCOMPARE(rig.manager->tempo(), 90.0);
    }

    void settingsMenu_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QStringList>("calls");

        QTest::newRow("chosen: the tempo page, then a refresh")
            << true << QStringList({"preferences on the widget, page 2", "refresh"});
        QTest::newRow("dismissed") << false << QStringList();
    }

    void settingsMenu()
    {
        QFETCH(bool, choose);
        QFETCH(QStringList, calls);

        TempoRig rig;
        QStringList called;
        QBpmWidget::setPreferencesOpener([&](QWidget* parent, int page) {
            called << QStringLiteral("preferences on %1, page %2")
                          .arg(parent == rig.widget ? QStringLiteral("the widget") : QStringLiteral("another"))
                          .arg(page);
        });
        QBpmWidget::setViewRefresh([&] { called << QStringLiteral("refresh"); });

        QStringList entries;
        QObject frame;
        QTimer::singleShot(0, &frame, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                entries << action->text();
            if (choose) {
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::keyClick(menu, Qt::Key_Escape);
            }
        });
        auto* label = rig.widget->findChild<QLabel*>(QStringLiteral("BPMLabel"));
        QVERIFY(label);
        const QPoint at = label->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, label->mapToGlobal(at));
        QCoreApplication::sendEvent(label, &event);

        QCOMPARE(entries, QStringList({"Settings..."}));
        QCOMPARE(called, calls);
    }
};

ZEN_TEST_MAIN(tst_QBpmWidget)
#include "tst_QBpmWidget.moc"
