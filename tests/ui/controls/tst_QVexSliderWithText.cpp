/*
 * Exercises a slider joined to a number field, checking that the two stay in step and announce
 * changes in a fixed order. A helper builds the widget in its own window with known pixel sizes
 * and records its signals as text, so a test can compare the whole sequence. The tests set values
 * by code, mouse, keyboard or context menu, then compare the slider's value, the field's text and,
 * where order matters, the recording. The pixel sizes and ranges chosen in the helper are what the
 * expected numbers rest on.
 */
#include "ControlGestures.h"
#include "QVexFloatEdit.h"
#include "QVexSlider.h"
#include "QVexSliderWithText.h"
#include "ZenTestMain.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// A pair shown on a window, with a recording of its signals in the order
// they came: "changing <value>" and "done".
struct Pair
{
    // Must come before the pair, which is made as its child in the initializer list. As the parent
    // it also deletes the pair, so no destructor is needed.
    QWidget window;
    QVexSliderWithText* pair;
    QStringList signalsSeen;

    Pair(int valueType, int layoutType = 0)
        : pair(new QVexSliderWithText(layoutType, valueType, &window))
    {
        window.setGeometry(0, 0, 300, 300);
        // Lying flat, 246 pixels less a field of 36 leave a slider of 210; with a handle of 10
        // that gives the 200 pixels of travel the drag test counts on. Layouts 2 and 3 stand
        // upright, so the long side becomes the height.
        pair->setGeometry(10, 10, layoutType < 2 ? 246 : 40, layoutType < 2 ? 24 : 246);
        pair->slider()->setHandleMetrics(10, 0, 0);
        if (valueType == QVexSliderWithText::FloatType)
            pair->setFloatRange(0.0f, 1.0f);
        else
            pair->setRange(0, 255);
        // Connected only after the range is set, so nothing emitted during setup gets into the
        // recording. The lambdas hold this, so a Pair has to stay where it was built.
        QObject::connect(pair, qOverload<int>(&QVexSliderWithText::valueChanging), &window,
                         [this](int value) { signalsSeen << QStringLiteral("changing %1").arg(value); });
        // Widened to double and printed with the default six significant digits, so 0.6f is
        // recorded as 0.6 and 1.0f as 1.
        QObject::connect(pair, qOverload<float>(&QVexSliderWithText::valueChanging), &window,
                         [this](float value) { signalsSeen << QStringLiteral("changing %1").arg(double(value)); });
        QObject::connect(pair, &QVexSliderWithText::valueHasChanged, &window,
                         [this] { signalsSeen << QStringLiteral("done"); });
        window.show();
        QApplication::setActiveWindow(&window);
    }

    QLineEdit* field() const { return pair->textField(); }

    // Opens the context menu and picks an entry by its text; the entries
    // as they were listed.
    QStringList pickQuickValue(const QString& entry)
    {
        QStringList listed;
        // Gone with this frame if the menu never opens.
        QObject frame;
        // Queued before the event is sent, because the menu has to be driven while sendEvent is
        // still running. The lambda refers to locals of this call; its context object is destroyed
        // on return, which cancels a shot that has not fired.
        QTimer::singleShot(0, &frame, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Listed in a loop of its own, since the loop that picks returns at the first match
            // and would cut the list short.
            for (QAction* action : menu->actions())
                listed << action->text();
            for (QAction* action : menu->actions()) {
                if (action->text() == entry) {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            // Reached when no entry has the text asked for; the menu is closed so that it does not
            // stay open over the rest of the test.
            menu->close();
        });
        // The slider's geometry is in its parent's coordinates, which suits an event sent to the
        // pair and not to the slider.
        const QPoint at = pair->slider()->geometry().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, pair->mapToGlobal(at));
        QApplication::sendEvent(pair, &event);
        return listed;
    }

    void type(const QString& text)
    {
        QTest::keyClicks(field(), text);
        QTest::keyClick(field(), Qt::Key_Return);
    }
};

} // namespace

// Qt Test runs the private slots as tests and feeds each from the slot of the same name ending in
// _data, where there is one. Every run builds its own Pair, so no value or signal carries over
// from one row to the next.
class tst_QVexSliderWithText : public QObject
{
    Q_OBJECT

private slots:
    void layouts_data()
    {
        QTest::addColumn<int>("layoutType");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("fieldFirst");
        QTest::addColumn<QString>("fieldName");

        QTest::newRow("0: field, then slider") << 0 << int(Qt::Horizontal) << true << "SliderLineEditH";
        QTest::newRow("1: slider, then field") << 1 << int(Qt::Horizontal) << false << "SliderLineEditH";
        QTest::newRow("2: field over slider") << 2 << int(Qt::Vertical) << true << "SliderLineEditV";
        QTest::newRow("3: slider over field") << 3 << int(Qt::Vertical) << false << "SliderLineEditV";
    }
    void layouts()
    {
        QFETCH(int, layoutType);
        QFETCH(int, orientation);
        QFETCH(bool, fieldFirst);
        QFETCH(QString, fieldName);

        Pair p(QVexSliderWithText::IntegerType, layoutType);
        QCOMPARE(int(p.pair->slider()->orientation()), orientation);
        QCOMPARE(p.pair->slider()->objectName(), QStringLiteral("QVexSliderWithText_Slider"));
        QCOMPARE(p.field()->objectName(), fieldName);
        const QRect field = p.field()->geometry();
        const QRect slider = p.pair->slider()->geometry();
        if (orientation == Qt::Horizontal) {
            QCOMPARE(field.width(), 36);
            QCOMPARE(field.left() < slider.left(), fieldFirst);
            // The slider takes the rest of the row.
            QCOMPARE(field.width() + slider.width(), p.pair->width());
            // QRect::center() rounds down for even sizes, so two centred widgets may differ by one
            // pixel.
            QVERIFY(qAbs(slider.center().y() - p.pair->rect().center().y()) <= 1);
        } else {
            QCOMPARE(field.height(), 24);
            QCOMPARE(field.top() < slider.top(), fieldFirst);
            // 24 and 222 make up the full 246, so there is no gap between the two by default.
            QCOMPARE(field.height() + slider.height(), p.pair->height());
            QVERIFY(qAbs(slider.center().x() - p.pair->rect().center().x()) <= 1);
        }
        // The number keeps its room when an owner hides it.
        QVERIFY(p.field()->sizePolicy().retainSizeWhenHidden());
    }

    void quickValues_data()
    {
        QTest::addColumn<int>("valueType");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");

        const int integer = QVexSliderWithText::IntegerType;
        QTest::newRow("100%") << integer << 0 << 255 << "100%" << 255 << "255";
        // 75% of 255 is 191.25, which rounds down; 25% is 63.75 and rounds up to 64.
        QTest::newRow("75%") << integer << 0 << 255 << "75%" << 191 << "191";
        QTest::newRow("50%: 127.5 rounds up") << integer << 0 << 255 << "50%" << 128 << "128";
        QTest::newRow("25%") << integer << 0 << 255 << "25%" << 64 << "64";
        QTest::newRow("0%") << integer << 0 << 255 << "0%" << 0 << "0";
        // The percentage is taken of the span and added to the minimum: 10 + 0.75 * 10 = 17.5,
        // rounded to 18.
        QTest::newRow("from the minimum") << integer << 10 << 20 << "75%" << 18 << "18";
        // The step range of the float type: 10000 steps.
        QTest::newRow("float 25%") << int(QVexSliderWithText::FloatType) << 0 << 0 << "25%" << 2500 << "25.0";
    }
    void quickValues()
    {
        QFETCH(int, valueType);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QString, entry);
        QFETCH(int, value);
        QFETCH(QString, text);

        Pair p(valueType);
        // The float row leaves its two bounds unused and keeps the 0..1 range given by Pair.
        if (valueType == QVexSliderWithText::IntegerType)
            p.pair->setRange(minimum, maximum);
        // Starts from a value that no row expects, so that even 0% is a real change; setting the
        // value already held emits nothing. The block keeps this first step out of the recording,
        // where its "done" would satisfy the check below by itself.
        p.pair->blockSignals(true);
        p.pair->setValue(p.pair->slider()->minimum() + 3);
        p.pair->blockSignals(false);

        const QStringList listed = p.pickQuickValue(entry);
        QCOMPARE(listed, (QStringList{"100%", "75%", "50%", "25%", "0%"}));
        QCOMPARE(p.pair->value(), value);
        QCOMPARE(p.field()->text(), text);
        // A value set through the slider is complete at once.
        QVERIFY(p.signalsSeen.contains(QStringLiteral("done")));

        // The menu is made once and kept.
        p.pickQuickValue(QString());
        QCOMPARE(p.pair->findChildren<QMenu*>().size(), 1);
    }

    // A step count of -1 selects the 10000 steps named in the row.
    void fieldDragMovesTheSlider_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<float>("slider");
        QTest::addColumn<QString>("text");

        QTest::newRow("10000 steps") << -1 << 0.5f << "50.0";
        // 0.6 is no step of four: the field shows where the slider went.
        QTest::newRow("4 steps") << 4 << 0.5f << "50.0";
    }
    void fieldDragMovesTheSlider()
    {
        QFETCH(int, steps);
        QFETCH(float, slider);
        QFETCH(QString, text);

        Pair p(QVexSliderWithText::FloatType);
        p.pair->setFloatRange(0.0f, 1.0f, steps, 100);
        // One unit a pixel: 50 pixels up reads 50, or 60 for 4 steps.
        p.pair->setDragSteps(1.0f, 0.1f);
        // With 4 steps, 60 pixels bring the field to 60, or 0.6 after the factor of 100. That is
        // 2.4 steps, so the slider settles on step 2, which is 0.5 and reads 50.0.
        const int travel = steps == 4 ? 60 : 50;
        QVERIFY(gesture::heldVerticalDrag(p.field(), {-travel}, Qt::NoModifier));
        QCOMPARE(p.pair->floatValue(), slider);
        QCOMPARE(p.field()->text(), text);
        // The value the field reached, over the factor.
        QCOMPARE(p.signalsSeen, QStringList{QStringLiteral("changing %1").arg(travel / 100.0)});

        gesture::release(p.field(), p.field()->rect().center());
        QCOMPARE(p.signalsSeen.last(), QStringLiteral("done"));
    }

    void typedValueShowsWhatTheSliderTook_data()
    {
        QTest::addColumn<int>("valueType");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("signalsSeen");

        const int integer = QVexSliderWithText::IntegerType;
        const int floating = QVexSliderWithText::FloatType;
        QTest::newRow("integer in range") << integer << 0 << "77" << 77 << "77"
                                          << QStringList{"changing 77", "done"};
        // Limited to the range before it is announced: listeners hear 255, never 300.
        QTest::newRow("integer above the range") << integer << 0 << "300" << 255 << "255"
                                                 << QStringList{"changing 255", "done"};
        // 150 over the factor of 100 is 1.5, cut to 1, which is step 10000.
        QTest::newRow("float above the range") << floating << -1 << "150" << 10000 << "100.0"
                                               << QStringList{"changing 1", "done"};
        // Again 2.4 steps settling on 2, with the unrounded 0.6 in the signal.
        QTest::newRow("float between steps") << floating << 4 << "60" << 2 << "50.0"
                                             << QStringList{"changing 0.6", "done"};
    }
    void typedValueShowsWhatTheSliderTook()
    {
        QFETCH(int, valueType);
        QFETCH(int, steps);
        QFETCH(QString, typed);
        QFETCH(int, value);
        QFETCH(QString, text);
        QFETCH(QStringList, signalsSeen);

        Pair p(valueType);
        if (valueType == QVexSliderWithText::FloatType)
            p.pair->setFloatRange(0.0f, 1.0f, steps);
        p.type(typed);
        QCOMPARE(p.pair->value(), value);
        QCOMPARE(p.field()->text(), text);
        QCOMPARE(p.signalsSeen, signalsSeen);
    }

    // Covers values set by code. An integer pair then reports "done" before the new value, whereas
    // typing and dragging report it last, so a listener cannot count on one order for all sources.
    void signalOrder_data()
    {
        QTest::addColumn<int>("valueType");
        QTest::addColumn<QStringList>("signalsSeen");

        // The slider's own completion handler was connected before the pair's.
        QTest::newRow("integer: done first") << int(QVexSliderWithText::IntegerType)
                                             << QStringList{"done", "changing 200"};
        QTest::newRow("float: changing first") << int(QVexSliderWithText::FloatType)
                                               << QStringList{"changing 0.25", "done"};
    }
    void signalOrder()
    {
        QFETCH(int, valueType);
        QFETCH(QStringList, signalsSeen);

        Pair p(valueType);
        if (valueType == QVexSliderWithText::FloatType)
            p.pair->setFloatValue(0.25f);
        else
            p.pair->setValue(200);
        QCOMPARE(p.signalsSeen, signalsSeen);
        QCOMPARE(p.field()->text(), valueType == QVexSliderWithText::FloatType ? QStringLiteral("25.0")
                                                                                : QStringLiteral("200"));
    }

    void sliderDragCompletesOnRelease()
    {
        Pair p(QVexSliderWithText::IntegerType);
        QVexSlider* slider = p.pair->slider();
        // A travel of 200 pixels for 0..255; the handle is at 0..10.
        QCOMPARE(slider->width(), 210);
        const double y = slider->height() / 2.0;
        // Pressed at the middle of the handle, which leaves the value at 0; the recording
        // accordingly starts with the first move.
        gesture::press(slider, QPointF(5, y));
        // 100 of 200 pixels is half of 255, and 127.5 rounds up to 128.
        gesture::drag(slider, QPointF(105, y));
        gesture::drag(slider, QPointF(205, y));
        // Checked before the release: the text follows the handle during the drag, and only "done"
        // waits for the button.
        QCOMPARE(p.field()->text(), QStringLiteral("255"));
        gesture::release(slider, QPointF(205, y));
        QCOMPARE(p.signalsSeen, (QStringList{"changing 128", "changing 255", "done"}));
    }

    void blockedSignalsStillMoveHandleAndText()
    {
        Pair p(QVexSliderWithText::IntegerType);
        const QRectF before = p.pair->slider()->handleRect();
        p.pair->blockSignals(true);
        p.pair->setValue(255);
        QCOMPARE(p.pair->value(), 255);
        QCOMPARE(p.field()->text(), QStringLiteral("255"));
        QVERIFY(p.pair->slider()->handleRect().left() > before.left());
        QVERIFY(p.signalsSeen.isEmpty());

        // A value set under the block must leave neither the pair nor its two children muted. The
        // last step proves it by setting 0 and expecting both signals again.
        p.pair->blockSignals(false);
        QVERIFY(!p.pair->signalsBlocked());
        QVERIFY(!p.pair->slider()->signalsBlocked());
        QVERIFY(!p.field()->signalsBlocked());
        p.pair->setValue(0);
        QCOMPARE(p.signalsSeen, (QStringList{"done", "changing 0"}));
    }

    void sameValueAgainDoesNothing()
    {
        Pair p(QVexSliderWithText::IntegerType);
        p.pair->setValue(100);
        // Drops what the first call emitted, so that anything left at the end comes from the
        // repeated one.
        p.signalsSeen.clear();
        p.pair->setValue(100);
        QVERIFY(p.signalsSeen.isEmpty());
        QCOMPARE(p.field()->text(), QStringLiteral("100"));
    }

    void shiftShowsEveryDecimal_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("on the pair") << "pair";
        // The slider leaves Shift to its parent.
        QTest::newRow("on the slider") << "slider";
    }
    void shiftShowsEveryDecimal()
    {
        QFETCH(QString, target);

        Pair p(QVexSliderWithText::FloatType);
        p.pair->setFloatValue(0.5f);
        // The cast gives both branches a common type; pointers to two different widget classes
        // would not compile here.
        QWidget* receiver = target == QLatin1String("slider") ? static_cast<QWidget*>(p.pair->slider()) : p.pair;
        // The extra decimal lasts only while the key is down, so the text is read between press
        // and release.
        QTest::keyPress(receiver, Qt::Key_Shift);
        QCOMPARE(p.field()->text(), QStringLiteral("50.00"));
        QTest::keyRelease(receiver, Qt::Key_Shift);
        QCOMPARE(p.field()->text(), QStringLiteral("50.0"));
    }

    void styleSheetBackground()
    {
        Pair p(QVexSliderWithText::IntegerType);
        // Opens a gap where only the pair's own background shows. The field's right edge plus 10
        // falls in the middle of those 20 pixels.
        p.pair->setSpacing(20);
        p.pair->setStyleSheet(QStringLiteral("QVexSliderWithText{background:#00ff00;}"));
        const QImage picture = p.pair->grab().toImage();
        // The gap between the field and the slider.
        const QPoint gap(p.field()->geometry().right() + 10, 2);
        // A grabbed picture is measured in device pixels, so the point is scaled to hit the same
        // spot on a high-density screen.
        QCOMPARE(picture.pixelColor(gap * picture.devicePixelRatio()).rgb(), QColor(0, 255, 0).rgb());
    }
};

// The test class is declared in a source file, so its generated meta-object code has to be
// included here at the end; without it the program would not link.
ZEN_TEST_MAIN(tst_QVexSliderWithText)
#include "tst_QVexSliderWithText.moc"
