/*
 * Sends mouse, menu, tool tip and timer events to the overlays that cover mappable controls, then
 * reads the outcome from the manager's record targets and mappings, the undo stack or a grabbed
 * picture. init() builds a new manager and the same panel of controls before each test, so a
 * control's number in a record target is its place in the order of construction. Most tests add
 * mappings with map(), start recording one kind of event and then act through overlayOf(). The
 * painting tests compare what the overlay shows with its items drawn one by one.
 */
#include <QtTest>

#include "CMidiManager.h"
#include "CMidiMessage.h"
#include "CSceneLive.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerMappingControl.h"
#include "CTriggerMappingControlOverlay.h"
#include "CTriggerSettings.h"
#include "QOscMessage.h"
#include "QVexUndoCommand.h"
#include "QtVexMappingCommandRecorder.h"
#include "QtVexMappingManager.h"
#include "ZenTestMain.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <QUndoStack>

#include <memory>

// Record mode on the controls themselves: the real manager, small test
// controls with their overlays, and the undo stack.

namespace {

// A Scene Play push button.
class Button : public QPushButton, public CTriggerMappingControl
{
public:
    // The widget base comes first in the class, so it is already constructed when its pointer goes
    // to CTriggerMappingControl, and it is destroyed after that part. A null scene is allowed:
    // init() uses it to get a control that is not touchable.
    Button(CSceneLive *scene, QWidget *parent, const QRect &geometry)
        : QPushButton(parent), CTriggerMappingControl(this, 107)
    {
        setActionTarget(CTriggerTarget::fromScene(scene));
        setGeometry(geometry);
    }
    void setMappingValue(float) override {}
    float mappingValue() const override { return 0.0f; }
};

// An item drawn inside its owner: a round shape in a square.
class Item : public CTriggerMappingControl
{
public:
    // An item has no widget of its own. It gives its owner instead, is drawn on the owner's
    // overlay, and its rectangle is in the owner's coordinates.
    Item(CTriggerMappingControl *owner, CSceneLive *scene, const QRect &rect)
        : CTriggerMappingControl(owner), m_rect(rect)
    {
        setActionTarget(CTriggerTarget::fromScene(scene));
    }
    void setMappingValue(float) override {}
    float mappingValue() const override { return 0.0f; }
    QRect overlayRect() const override { return m_rect; }
    void setRect(const QRect &rect) { m_rect = rect; }
    // The circle is smaller than the square around it, and pointer tests depend on that. For the
    // item at x 50 the centre is (70, 20) and the radius 20, so (51, 1) is inside the square but
    // about 27 pixels from the centre, and counts as between the items.
    QPainterPath overlayShape() const override
    {
        QPainterPath path;
        path.addEllipse(QRectF(m_rect));
        return path;
    }

private:
    QRect m_rect;
};

// A widget with three items side by side, 10 pixels apart.
class Triple : public QWidget, public CTriggerMappingControl
{
public:
    Triple(CSceneLive *scenes, QWidget *parent, const QRect &geometry)
        : QWidget(parent), CTriggerMappingControl(this, 107)
    {
        setActionTarget(CTriggerTarget::fromScene(&scenes[0]));
        setGeometry(geometry);
        // The items take the three scenes after the owner's own: given scenes[2], the owner uses
        // that one and the items use 3, 4 and 5. They start at x 0, 50 and 100, each 40 wide.
        for (int i = 0; i < 3; ++i)
            items.emplace_back(std::make_unique<Item>(this, &scenes[i + 1], QRect(i * 50, 0, 40, 40)));
    }
    ~Triple() override
    {
        // The owner's list is emptied before the items are freed, so it holds no pointer to a
        // destroyed item, neither while they go nor when the base class destructor runs
        // afterwards.
        subControls().clear();
        items.clear();
    }
    void setMappingValue(float) override {}
    float mappingValue() const override { return 0.0f; }
    // Held by pointer so that an item keeps its address when the vector grows, since the owner and
    // the manager refer to the items by address.
    std::vector<std::unique_ptr<Item>> items;
};

// A note-on message on the first channel with full velocity, as bytes 90, number, 7f; note(60) is
// 90 3c 7f. The number has to stay within 0 to 127, the range of a MIDI data byte.
CMidiMessage note(int number)
{
    return CMidiMessage(CMidiMessageData(QByteArray::fromHex("90") + char(number) + char(0x7f)), "Pads");
}

// The index i keeps the events of one kind apart, so three MIDI mappings get notes 60, 61 and 62.
// A touch event carries no number. Any kind not listed gives a port event.
CTriggerEvent *eventOfKind(int kind, int i)
{
    switch (kind) {
    case TriggerEventKeyboard:
        return new CTriggerEventKeyboard(QString::number(i), QPointF(), CTriggerEventKeyboard::KeyPress);
    case TriggerEventMidi:
        return new CTriggerEventMidi(note(60 + i));
    case TriggerEventTouch:
        return new CTriggerEventTouch;
    case TriggerEventOsc:
        return new CTriggerEventOSC(QOscMessage(QStringLiteral("/fader/%1").arg(i)));
    case TriggerEventDmx: {
        CDmxTriggerKey key;
        key.channel = i;
        return new CTriggerEventDMX(key);
    }
    default: {
        CPortTriggerKey key;
        key.port = i;
        return new CTriggerEventPort(key);
    }
    }
}

QWidget *overlayOf(const CTriggerMappingControl *control)
{
    return CTriggerMappingControlOverlay::of(control);
}

// The overlay alone, over nothing.
QImage grabbedOverlay(QWidget *overlay)
{
    QImage image(overlay->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so pixels the overlay does not paint
    // keep the transparent fill and can be told from painted ones by their alpha.
    overlay->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The overlay's items drawn afresh, each on its own, as the overlay would
// draw them over nothing.
QImage paintedAfresh(QWidget *overlay, const CTriggerMappingControl *owner)
{
    QImage image(overlay->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // A painter on a bare image starts with its own defaults. Font and antialiasing have to match
    // what the overlay uses, or labels and round edges would differ by a few pixels and the
    // comparisons would fail.
    painter.setFont(overlay->font());
    painter.setRenderHint(QPainter::Antialiasing);
    // The list's order decides what lies on top where items overlap: a later item covers an
    // earlier one.
    for (const CTriggerMappingControl *item : owner->subControls())
        item->paintOverlay(&painter);
    painter.end();
    return image;
}

QPoint pointOf(const QString &text)
{
    const QStringList xy = text.split(QLatin1Char(','));
    return QPoint(xy.value(0).toInt(), xy.value(1).toInt());
}

// The key's bytes in hex and then the device name, as in "903c00 Any". An event that is not MIDI
// gives an empty string.
QString hexOf(const CTriggerMapping *mapping)
{
    const auto *event = dynamic_cast<const CTriggerEventMidi *>(mapping->getEvent());
    return event ? QString::fromLatin1(event->key().bytes().toHex()) + " " + event->key().name : QString();
}

} // namespace

class TestTriggerMappingControlOverlay : public QObject
{
    Q_OBJECT

    QtVexMappingManager *manager = nullptr;
    // The recorder and the scenes belong to the test object and outlive the manager and the panel,
    // which are made anew for each test and hold pointers to them.
    QtVexMappingCommandRecorder recorder;
    CSceneLive scenes[8];
    std::unique_ptr<QWidget> panel;
    // Registered in this order: a 0, refusing 1, untouchable 2, triple 3
    // with its items 4, 5, 6, d 7.
    Button *a = nullptr;
    Button *refusing = nullptr;
    Button *untouchable = nullptr;
    Triple *triple = nullptr;
    Button *d = nullptr;

    // Mappings go straight into the manager and not through an undo command, so tests can count
    // the commands that their own actions add. The list is in cell order: the mapping at index n
    // is shown in cell n.
    QList<CTriggerMapping *> map(CTriggerMappingControl *control, int kind, int count)
    {
        QList<CTriggerMapping *> made;
        for (int i = 0; i < count; ++i) {
            auto *mapping = new CTriggerMapping(manager->createAction(control), eventOfKind(kind, i));
            manager->addMapping(kind, mapping);
            made << mapping;
        }
        return made;
    }

    // The entries of the menu opened at the point, and the one chosen.
    QStringList menuAt(CTriggerMappingControl *control, const QPoint &point, const QString &choice = QString())
    {
        QWidget *overlay = overlayOf(control);
        QStringList entries;
        // Destroying guard cancels a timer that has not fired yet. It is declared after entries
        // and so goes first, which keeps the lambda from writing to a list that no longer exists.
        QObject guard;
        // Queued before the event is sent, so that it runs in either case: inside the menu's own
        // event loop if the menu blocks, or in processEvents() below if it does not. Without a
        // menu there is no active popup, and the entries stay empty.
        QTimer::singleShot(0, &guard, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions()) {
                entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (!choice.isEmpty() && action->text() == choice)
                    chosen = action;
            }
            // The menu is closed before the chosen action runs, so the action does not work under
            // an open popup. Closing alone would choose nothing.
            menu->close();
            if (chosen)
                chosen->trigger();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, overlay->mapToGlobal(point));
        QApplication::sendEvent(overlay, &event);
        QCoreApplication::processEvents();
        return entries;
    }

    QString toolTipAt(CTriggerMappingControl *control, const QPoint &point)
    {
        QWidget *overlay = overlayOf(control);
        // hideText() lets the label linger for a while.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            // A tip left from an earlier call would make isVisible() true below and pass for the
            // answer to this one.
            if (widget->inherits("QTipLabel"))
                widget->hide();
        }
        // The move comes first because it sets the hovered item and cell, and the tip's text
        // depends on them.
        QMouseEvent move(QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(overlay, &move);
        QHelpEvent help(QEvent::ToolTip, point, overlay->mapToGlobal(point));
        QApplication::sendEvent(overlay, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

private slots:
    // Has to run before the first control is made, since the controls built in init() are expected
    // to have their overlays already.
    void initTestCase() { CTriggerMappingControlOverlay::installFactory(); }
    void cleanupTestCase() { CTriggerMappingControl::setScreen(nullptr); }

    void init()
    {
        // The manager has to exist before the controls, which register with it as they are
        // constructed. That order gives the numbers used in the record targets, so a control added
        // in the middle would shift those after it.
        manager = QtVexMappingManager::createInstance();
        manager->setRecorder(&recorder);
        undoStack()->clear();
        panel = std::make_unique<QWidget>();
        panel->resize(400, 200);
        a = new Button(&scenes[0], panel.get(), QRect(0, 0, 100, 40));
        refusing = new Button(&scenes[1], panel.get(), QRect(0, 50, 100, 40));
        refusing->removeAcceptedKind(TriggerEventMidi);
        untouchable = new Button(nullptr, panel.get(), QRect(0, 100, 100, 40));
        triple = new Triple(&scenes[2], panel.get(), QRect(150, 0, 140, 40));
        d = new Button(&scenes[6], panel.get(), QRect(150, 100, 100, 40));
        panel->show();
        // The last item starts with two MIDI mappings in each test, which counts over the whole
        // kind have to include.
        map(triple->items[2].get(), TriggerEventMidi, 2);
    }
    void cleanup()
    {
        // The order matters: recording ends while the overlays still exist, the undo commands go
        // while the manager and the controls they refer to are alive, and the controls go before
        // the manager they registered with.
        manager->stopRecording();
        undoStack()->clear();
        panel.reset();
        QtVexMappingManager::destroyInstance();
        CMidiManager::deleteInstance();
    }

    void overlaysFollowRecordMode()
    {
        // Index 7 for the last control shows that sub-controls take numbers of their own: the
        // triple is 3, its items 4 to 6.
        QCOMPARE(manager->mappableControls().indexOf(d), 7);
        QWidget *overlay = overlayOf(a);
        QVERIFY(overlay);
        QCOMPARE(overlay->parentWidget(), a);
        QCOMPARE(overlayOf(triple->items[1].get()), overlayOf(triple));
        QVERIFY(!overlay->isVisible());
        manager->startRecording(TriggerEventMidi);
        QVERIFY(overlay->isVisible());
        QCOMPARE(overlay->geometry(), a->rect());
        a->resize(120, 30);
        QCOMPARE(overlay->size(), QSize(120, 30));
        // Made while recording: shown at once.
        Button late(&scenes[7], panel.get(), QRect(300, 100, 50, 40));
        // A child added to a parent that is already visible stays hidden until it is shown itself,
        // and its overlay with it.
        late.show();
        QVERIFY(overlayOf(&late)->isVisible());
        manager->stopRecording();
        QVERIFY(!overlay->isVisible());
    }

    // The blink's timer runs only while an overlay shows, so that the many
    // overlays of a window out of record mode wake no one; in record mode
    // it flips the blink by itself, on a page shown later too.
    void blinkTimerRunsOnlyWhileShown()
    {
        auto *overlay = static_cast<CTriggerMappingControlOverlay *>(overlayOf(a));
        QCOMPARE(overlay->blinkTimerId(), 0);
        // The second round shows that the timer starts again after it has been stopped once.
        for (int round = 0; round < 2; ++round) {
            manager->startRecording(TriggerEventMidi);
            QVERIFY(overlay->blinkTimerId() != 0);
            const bool blink = overlay->blinkOn();
            // This waits for the real timer, with the event loop running, while the painting tests
            // send timer events of their own.
            QTRY_VERIFY(overlay->blinkOn() != blink);
            manager->stopRecording();
            QCOMPARE(overlay->blinkTimerId(), 0);
        }

        manager->startRecording(TriggerEventMidi);
        // Hiding the page has to stop the timer even though recording goes on, and showing it
        // again has to start it.
        panel->hide();
        QCOMPARE(overlay->blinkTimerId(), 0);
        panel->show();
        QVERIFY(overlay->blinkTimerId() != 0);
        manager->stopRecording();
        QCOMPARE(overlay->blinkTimerId(), 0);
        QCOMPARE(overlayOf(d)->isVisible(), false);
        QCOMPARE(static_cast<CTriggerMappingControlOverlay *>(overlayOf(d))->blinkTimerId(), 0);
    }

    void clicks_data()
    {
        QTest::addColumn<QString>("on");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("mappingsOfA");
        QTest::addColumn<QList<QPoint>>("before");
        QTest::addColumn<QList<QPoint>>("after");

        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        // A target is a point: x is the control's registration number and y the mapping's cell,
        // with -1 for the control as a whole. So (3, -1) is the triple itself.
        const QList<QPoint> triple{QPoint(3, -1)};
        QTest::newRow("plain press replaces") << "a" << QPoint(50, 20) << none << 0 << triple
                                              << QList<QPoint>{QPoint(0, -1)};
        QTest::newRow("Ctrl press appends") << "a" << QPoint(50, 20) << ctrl << 0 << triple
                                            << QList<QPoint>{QPoint(3, -1), QPoint(0, -1)};
        // Ctrl does not toggle: a second press adds a second, equal entry, and recording or
        // deleting then meets the control twice.
        QTest::newRow("Ctrl press on a selected control appends it again")
            << "a" << QPoint(50, 20) << ctrl << 1 << QList<QPoint>{QPoint(0, -1)}
            << QList<QPoint>{QPoint(0, -1), QPoint(0, -1)};
        // The control is 100 wide and its cells follow x: with three mappings x 50 falls in cell 1
        // and x 90 in cell 2.
        QTest::newRow("the third of three cells") << "a" << QPoint(90, 20) << none << 3 << triple
                                                  << QList<QPoint>{QPoint(0, 2)};
        QTest::newRow("a control refusing the kind leaves the selection")
            << "refusing" << QPoint(50, 20) << none << 0 << triple << triple;
        QTest::newRow("a control that is not touchable is selected")
            << "untouchable" << QPoint(50, 20) << none << 0 << triple << QList<QPoint>{QPoint(2, -1)};
        QTest::newRow("a sub-control") << "triple" << QPoint(70, 20) << none << 0 << triple
                                       << QList<QPoint>{QPoint(5, -1)};
        // This point lies in the last item, number 6, whose two mappings come from init(); the
        // lower part gives cell 1.
        QTest::newRow("a sub-control's second cell") << "triple" << QPoint(120, 30) << none << 0 << triple
                                                     << QList<QPoint>{QPoint(6, 1)};
        // (51, 1) is in the corner of an item's square but outside its circle, so no item is hit.
        // The selection is cleared even with Ctrl held, unlike on a control that refuses the kind,
        // where it stays.
        QTest::newRow("the owner between its sub-controls clears")
            << "triple" << QPoint(51, 1) << ctrl << 0 << triple << QList<QPoint>{};
    }

    void clicks()
    {
        QFETCH(QString, on);
        QFETCH(QPoint, point);
        QFETCH(int, modifiers);
        QFETCH(int, mappingsOfA);
        QFETCH(QList<QPoint>, before);
        map(a, TriggerEventMidi, mappingsOfA);
        CTriggerMappingControl *control = on == "a"          ? static_cast<CTriggerMappingControl *>(a)
                                          : on == "refusing" ? refusing
                                          : on == "triple"   ? static_cast<CTriggerMappingControl *>(triple)
                                                             : untouchable;
        // The triple is not a button and has no clicked signal, so for it the spy watches a, where
        // no click is expected either.
        QSignalSpy clicked(dynamic_cast<QAbstractButton *>(control) ? dynamic_cast<QAbstractButton *>(control)
                                                                    : static_cast<QAbstractButton *>(a),
                           &QAbstractButton::clicked);
        manager->startRecording(TriggerEventMidi);
        manager->setRecordTargets(before);

        QTest::mouseClick(overlayOf(control), Qt::LeftButton, Qt::KeyboardModifiers(modifiers), point);
        QTEST(manager->recordTargets(), "after");
        // The overlay takes the press for itself: the button below must not act while its mappings
        // are being chosen.
        QCOMPARE(clicked.count(), 0);
        // A press puts the blink in its lit phase, so that a new selection shows at once. The rows
        // include presses that select nothing, and it holds for them too.
        QCOMPARE(overlayOf(control)->property("blinkOn").toBool(), true);
    }

    void shiftPressesWorkTheControl()
    {
        QSignalSpy clicked(a, &QAbstractButton::clicked);
        manager->startRecording(TriggerEventMidi);
        manager->setRecordTargets({QPoint(3, -1)});
        // With Shift the press goes on to the control beneath, so clicked is emitted once and the
        // record targets stay as they were.
        QTest::mouseClick(overlayOf(a), Qt::LeftButton, Qt::ShiftModifier, QPoint(50, 20));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(manager->recordTargets(), QList<QPoint>{QPoint(3, -1)});

        manager->stopRecording();
        QTest::mouseClick(a, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
        QCOMPARE(clicked.count(), 2);
    }

    void recordingSkipsAControlThatIsNotTouchable()
    {
        manager->startRecording(TriggerEventMidi);
        QTest::mouseClick(overlayOf(untouchable), Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
        QTest::mouseClick(overlayOf(a), Qt::LeftButton, Qt::ControlModifier, QPoint(50, 20));
        // Two targets are selected here, the untouchable control by the plain press and a by the
        // Ctrl press. The one note makes a single undo command with a single child, so only a got
        // a mapping.
        QVERIFY(manager->handleMidiInput(note(70)));
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->command(0)->childCount(), 1);
        const QList<CTriggerMapping *> added = manager->mappingsForTarget(a, TriggerEventMidi);
        QCOMPARE(added.size(), 1);
        // Two mappings from init() and the one just recorded.
        QCOMPARE(manager->mappingsOfKind(TriggerEventMidi).size(), 3);
    }

    void menu_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mappings");
        QTest::addColumn<QStringList>("entries");

        const QString note = QStringLiteral("Create Note Shortcut");
        const QString control = QStringLiteral("Create Control Shortcut");
        const QString dmx = QStringLiteral("Create Shortcut");
        const QString dup = QStringLiteral("Duplicate");
        const QString del = QStringLiteral("Delete");
        const QString sep = QStringLiteral("-");
        // The second column is the kind's number, from 0 for keyboard to 5 for port. Create
        // entries exist for MIDI and DMX only. Ten mappings are the limit: with nine a control
        // still offers create and duplicate, with ten just delete. Delete appears from the first
        // mapping on, a port mapping cannot be duplicated, and without entries no menu opens.
        QTest::newRow("MIDI, none") << 1 << 0 << QStringList{note, control};
        QTest::newRow("MIDI, one") << 1 << 1 << QStringList{note, control, dup, sep, del};
        QTest::newRow("MIDI, three") << 1 << 3 << QStringList{note, control, dup, sep, del};
        QTest::newRow("MIDI, nine") << 1 << 9 << QStringList{note, control, dup, sep, del};
        QTest::newRow("MIDI, ten") << 1 << 10 << QStringList{sep, del};
        QTest::newRow("DMX, none") << 4 << 0 << QStringList{dmx};
        QTest::newRow("DMX, one") << 4 << 1 << QStringList{dmx, dup, sep, del};
        QTest::newRow("DMX, ten") << 4 << 10 << QStringList{sep, del};
        QTest::newRow("keyboard, none: no menu") << 0 << 0 << QStringList{};
        QTest::newRow("keyboard, one") << 0 << 1 << QStringList{dup, sep, del};
        QTest::newRow("touch, one") << 2 << 1 << QStringList{dup, sep, del};
        QTest::newRow("OSC, nine") << 3 << 9 << QStringList{dup, sep, del};
        QTest::newRow("OSC, ten") << 3 << 10 << QStringList{sep, del};
        QTest::newRow("port, none: no menu") << 5 << 0 << QStringList{};
        QTest::newRow("port, one") << 5 << 1 << QStringList{sep, del};
    }

    void menu()
    {
        QFETCH(int, kind);
        QFETCH(int, mappings);
        map(a, kind, mappings);
        // The refusing control gets mappings too, so that its empty menu below comes from the
        // refused kind and not from a lack of mappings.
        map(refusing, kind, mappings);
        manager->startRecording(kind);
        QTEST(menuAt(a, QPoint(50, 20)), "entries");
        if (kind == TriggerEventMidi)
            QCOMPARE(menuAt(refusing, QPoint(50, 20)), QStringList());
        QCOMPARE(undoStack()->count(), 0);
    }

    // Over the owner the menu serves the sub-control under the pointer, and
    // between them there is none.
    void menuOfSubControls()
    {
        manager->startRecording(TriggerEventMidi);
        // The last item has two mappings, so its menu has all five entries, separator included.
        // The first item has none and offers only the two create entries.
        QCOMPARE(menuAt(triple, QPoint(120, 20)).size(), 5);
        QCOMPARE(menuAt(triple, QPoint(20, 20)).size(), 2);
        QCOMPARE(menuAt(triple, QPoint(51, 1)), QStringList());
    }

    void createEntriesMakeTheirEvents_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("event");

        // In MIDI terms 90 3c 00 is a note-on for note 60 with velocity 0, and b0 01 00 sets
        // controller 1 to 0. Both are on the first channel and answer to any device.
        QTest::newRow("note") << 1 << "Create Note Shortcut" << "903c00 Any";
        QTest::newRow("control change") << 1 << "Create Control Shortcut" << "b00100 Any";
        QTest::newRow("DMX") << 4 << "Create Shortcut" << "U1.1 (Any)";
    }

    void createEntriesMakeTheirEvents()
    {
        QFETCH(int, kind);
        QFETCH(QString, entry);
        manager->startRecording(kind);
        menuAt(a, QPoint(50, 20), entry);
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->command(0)->text(), QStringLiteral("Add Mapping(s)"));
        const QList<CTriggerMapping *> made = manager->mappingsForTarget(a, kind);
        QCOMPARE(made.size(), 1);
        const QString event = kind == TriggerEventMidi ? hexOf(made.first()) : made.first()->getEvent()->displayText();
        QTEST(event, "event");
        // The new mapping is the selected one.
        QCOMPARE(manager->selectedMappings(), made);
        QCOMPARE(manager->recordTargets(), QList<QPoint>{QPoint(0, -1)});
        if (kind == TriggerEventDmx)
            QCOMPARE(toolTipAt(a, QPoint(50, 20)), QStringLiteral("U1.1 (Any)"));
    }

    void toolTips()
    {
        const QList<CTriggerMapping *> onA = map(a, TriggerEventMidi, 3);
        manager->startRecording(TriggerEventMidi);
        // The cell under the pointer, else every mapping.
        QCOMPARE(toolTipAt(a, QPoint(90, 20)), onA.at(2)->getEvent()->displayText());
        // With no cell hovered the tip lists all three mappings. The help event is sent by hand
        // here because toolTipAt() would first move the pointer and so hover a cell again.
        a->setHoveredMapping(-1);
        QHelpEvent help(QEvent::ToolTip, QPoint(50, 20), overlayOf(a)->mapToGlobal(QPoint(50, 20)));
        QApplication::sendEvent(overlayOf(a), &help);
        QString all;
        for (const CTriggerMapping *mapping : onA)
            all += mapping->getEvent()->displayText();
        QCOMPARE(QToolTip::text(), all);
        const QList<CTriggerMapping *> onItem = manager->mappingsForTarget(triple->items[2].get(), TriggerEventMidi);
        QCOMPARE(toolTipAt(triple, QPoint(120, 30)), onItem.at(1)->getEvent()->displayText());
        // The first item has no mappings and (51, 1) hits no item, so neither shows a tip.
        QCOMPARE(toolTipAt(triple, QPoint(20, 20)), QString());
        QCOMPARE(toolTipAt(triple, QPoint(51, 1)), QString());
    }

    void hoverLightensTheCellUnderThePointer()
    {
        map(a, TriggerEventMidi, 3);
        manager->startRecording(TriggerEventMidi);
        QMouseEvent move(QEvent::MouseMove, QPoint(50, 20), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(overlayOf(a), &move);
        QVERIFY(a->hovered());
        QCOMPARE(a->hoveredMapping(), 1);
        QEvent leave(QEvent::HoverLeave);
        QApplication::sendEvent(overlayOf(a), &leave);
        QVERIFY(!a->hovered());
    }

    void duplicateCopiesTheBaseSettingsOnly()
    {
        CTriggerMapping *source = map(a, TriggerEventMidi, 1).first();
        auto *settings = static_cast<CTriggerSettingsMIDI *>(source->getSettings());
        // Each field gets a value other than its default, so that a copied field can be told from
        // one left alone.
        settings->invert = true;
        settings->minValue = 0.25f;
        settings->sMode = ButtonModeValue;
        settings->deviceOut = QStringLiteral("Pads out");
        settings->precision14Bit = true;
        manager->startRecording(TriggerEventMidi);
        menuAt(a, QPoint(50, 20), QStringLiteral("Duplicate"));

        const QList<CTriggerMapping *> mappings = manager->mappingsForTarget(a, TriggerEventMidi);
        QCOMPARE(mappings.size(), 2);
        CTriggerMapping *copy = mappings.at(1);
        QCOMPARE(hexOf(copy), hexOf(source));
        // The copy needs an action of its own: the two mappings are deleted and freed separately.
        QVERIFY(copy->getAction() != source->getAction());
        auto *copied = static_cast<CTriggerSettingsMIDI *>(copy->getSettings());
        QVERIFY(copied->invert);
        QCOMPARE(copied->minValue, 0.25f);
        QCOMPARE(copied->sMode, int(ButtonModeValue));
        // The output device and the 14-bit setting belong to the MIDI settings and not to the base
        // ones, so the copy keeps the defaults, "All" and false.
        QCOMPARE(copied->deviceOut, QStringLiteral("All"));
        QVERIFY(!copied->precision14Bit);
        QCOMPARE(undoStack()->count(), 1);
    }

    void deleteTakesOneMappingPerEntry_data()
    {
        QTest::addColumn<bool>("twice");

        QTest::newRow("two controls") << false;
        QTest::newRow("one control clicked twice") << true;
    }

    void deleteTakesOneMappingPerEntry()
    {
        QFETCH(bool, twice);
        const QList<CTriggerMapping *> onA = map(a, TriggerEventMidi, 1);
        const QList<CTriggerMapping *> onD = map(d, TriggerEventMidi, 1);
        manager->startRecording(TriggerEventMidi);
        QTest::mouseClick(overlayOf(a), Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
        // Either a and d are selected, or a twice. In the second case the second entry finds no
        // mapping left on a, and it must neither take the first one again nor reach for the
        // mapping on d.
        QTest::mouseClick(overlayOf(twice ? a : d), Qt::LeftButton, Qt::ControlModifier, QPoint(50, 20));
        menuAt(a, QPoint(50, 20), QStringLiteral("Delete"));

        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->command(0)->text(), QStringLiteral("Delete Mapping(s)"));
        QVERIFY(manager->mappingsForTarget(a, TriggerEventMidi).isEmpty());
        QCOMPARE(manager->mappingsForTarget(d, TriggerEventMidi).isEmpty(), !twice);
        undoStack()->undo();
        // The lists hold pointers, so undo has to bring back the same mapping objects and not
        // equal copies.
        QCOMPARE(manager->mappingsForTarget(a, TriggerEventMidi), onA);
        QCOMPARE(manager->mappingsForTarget(d, TriggerEventMidi), onD);
        undoStack()->redo();
        // cleanup() ends the history and the project: each mapping is freed
        // once (AddressSanitizer).
    }

    // The overlay finds its items' mappings all at once; the picture is
    // the one each item draws after looking up its own.
    void itemsPaintAsEachOnItsOwn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVector<int>>("counts");
        // Item and cell; item -1 for none.
        QTest::addColumn<QPoint>("hovered");
        QTest::addColumn<QPoint>("selected");
        QTest::newRow("labels on two items") << int(TriggerEventMidi) << QVector<int>{1, 0, 0} << QPoint(-1, 0)
                                             << QPoint(-1, 0);
        // The counts are added to what init() made: the last item has two MIDI mappings already
        // and gets a third, so its selected cell 2 is the one added here. In the OSC row those two
        // do not count.
        QTest::newRow("hovered cell, blinking cell")
            << int(TriggerEventMidi) << QVector<int>{0, 3, 1} << QPoint(1, 1) << QPoint(2, 2);
        QTest::newRow("hovered item, blinking item")
            << int(TriggerEventMidi) << QVector<int>{2, 0, 0} << QPoint(0, -1) << QPoint(1, -1);
        QTest::newRow("another kind") << int(TriggerEventOsc) << QVector<int>{2, 0, 1} << QPoint(-1, 0)
                                      << QPoint(0, 1);
    }
    void itemsPaintAsEachOnItsOwn()
    {
        QFETCH(int, kind);
        QFETCH(QVector<int>, counts);
        QFETCH(QPoint, hovered);
        QFETCH(QPoint, selected);
        for (int i = 0; i < 3; ++i)
            map(triple->items[size_t(i)].get(), kind, counts.at(i));
        manager->startRecording(kind);
        if (hovered.x() >= 0) {
            Item *item = triple->items[size_t(hovered.x())].get();
            item->setHovered(true);
            item->setHoveredMapping(hovered.y());
        }
        QWidget *overlay = overlayOf(triple);
        if (selected.x() >= 0) {
            manager->selectRecordTarget(manager->mappableControls().indexOf(triple->items[size_t(selected.x())].get()),
                                        selected.y());
            // A timer event with the overlay's own timer id flips the blink at once instead of
            // after a wait. One tick brings it to the lit phase, so the selected cell is drawn
            // highlighted.
            QTimerEvent tick(static_cast<CTriggerMappingControlOverlay *>(overlay)->blinkTimerId());
            QApplication::sendEvent(overlay, &tick);
            QVERIFY(overlay->property("blinkOn").toBool());
        }
        const QImage together = grabbedOverlay(overlay);

        QImage alone(overlay->size(), QImage::Format_ARGB32_Premultiplied);
        alone.fill(Qt::transparent);
        QPainter painter(&alone);
        painter.setFont(overlay->font());
        painter.setRenderHint(QPainter::Antialiasing);
        for (const CTriggerMappingControl *item : triple->subControls())
            item->paintOverlay(&painter);
        painter.end();
        QCOMPARE(together, alone);

        QImage blank(overlay->size(), QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        // Two empty pictures would be equal as well, so something must have been drawn.
        QVERIFY(together != blank);
    }

    // The canvas beneath repaints parts of itself; the overlay's part is
    // what the whole overlay shows there.
    void partOfTheOverlayPaintsAsTheWhole_data()
    {
        QTest::addColumn<QRect>("exposed");
        QTest::newRow("first item") << QRect(0, 0, 40, 40);
        // The first item covers columns 0 to 39, so column 40 is the first that belongs to no
        // item.
        QTest::newRow("just right of the first item") << QRect(40, 0, 1, 40);
        QTest::newRow("between two items") << QRect(42, 0, 6, 40);
        QTest::newRow("a corner of the last item") << QRect(130, 30, 10, 10);
        QTest::newRow("one pixel of a label") << QRect(120, 6, 1, 1);
    }
    void partOfTheOverlayPaintsAsTheWhole()
    {
        QFETCH(QRect, exposed);
        // Each item now shows something different: a label on the first, hover on the second, and
        // a blinking cell on the last.
        map(triple->items[0].get(), TriggerEventMidi, 1);
        manager->startRecording(TriggerEventMidi);
        triple->items[1]->setHovered(true);
        manager->selectRecordTarget(manager->mappableControls().indexOf(triple->items[2].get()), 1);
        QWidget *overlay = overlayOf(triple);
        QTimerEvent tick(static_cast<CTriggerMappingControlOverlay *>(overlay)->blinkTimerId());
        QApplication::sendEvent(overlay, &tick);
        const QImage whole = grabbedOverlay(overlay);

        QImage part(overlay->size(), QImage::Format_ARGB32_Premultiplied);
        part.fill(Qt::transparent);
        // render() moves the region's top left corner to the given offset. Passing that same
        // corner keeps the part at its own coordinates, so both pictures can be cut with one
        // rectangle.
        overlay->render(&part, exposed.topLeft(), QRegion(exposed), QWidget::DrawChildren);
        QCOMPARE(part.copy(exposed), whole.copy(exposed));
        // Outside the exposed rectangle the part has to stay empty, so the pictures differ as
        // wholes.
        QVERIFY(part != whole);
    }

    // Blinks, pointer moves and the rest change a few items at a time, and
    // the overlay draws only where they are again: after every step its
    // picture is what drawing everything afresh gives. Items 50 apart, 40
    // wide; item 2 has two mappings to start with.
    void keptPictureFollowsEveryChange_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("blinks and hovers")
            << QStringList{"click 20,20", "tick", "hover 70,20", "tick", "hover 120,5", "hover 120,35",
                           "hover 20,20", "leave", "tick", "tick"};
        // Three mappings on item 1 give it three cells. The click at (1, 1) is in the first
        // square's corner, outside the circle, and clears the selection.
        QTest::newRow("cells selected and hovered")
            << QStringList{"map 1", "map 1", "map 1", "hover 70,5", "ctrl 120,35", "ctrl 70,35", "tick", "hover 70,35",
                           "tick", "click 1,1", "tick"};
        QTest::newRow("mappings added and removed")
            << QStringList{"click 70,20", "tick", "map 0", "map 1", "unmap 2", "hover 70,20", "unmap 1", "map 2"};
        // Item 1 slides over item 0, as a zoom would bring them together:
        // the overlap must stay drawn in the items' order.
        QTest::newRow("items moved over each other")
            << QStringList{"map 0", "click 70,20", "move 1 30", "tick", "hover 35,20", "tick", "move 1 10", "tick",
                           "move 0 60", "leave", "move 1 50"};
        QTest::newRow("record kind changed")
            << QStringList{"hover 20,20", "click 120,20", "kind 3", "hover 70,20", "tick", "kind 1", "tick"};
    }
    void keptPictureFollowsEveryChange()
    {
        QFETCH(QStringList, steps);
        manager->startRecording(TriggerEventMidi);
        QWidget *overlay = overlayOf(triple);
        // Grabbing once before the steps gives the overlay a picture to keep, so that the first
        // step already has to update it.
        const QImage start = grabbedOverlay(overlay);
        QTimerEvent tick(static_cast<CTriggerMappingControlOverlay *>(overlay)->blinkTimerId());
        auto item = [&](const QString &index) { return triple->items[size_t(index.toInt())].get(); };
        QCOMPARE(start, paintedAfresh(overlay, triple));
        QImage kept;
        for (const QString &step : steps) {
            const QStringList words = step.split(QLatin1Char(' '));
            const QString &verb = words.first();
            if (verb == QLatin1String("tick")) {
                QApplication::sendEvent(overlay, &tick);
            } else if (verb == QLatin1String("hover")) {
                QMouseEvent move(QEvent::MouseMove, pointOf(words.at(1)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(overlay, &move);
            } else if (verb == QLatin1String("leave")) {
                QEvent leave(QEvent::HoverLeave);
                QApplication::sendEvent(overlay, &leave);
            } else if (verb == QLatin1String("click") || verb == QLatin1String("ctrl")) {
                QTest::mouseClick(overlay, Qt::LeftButton,
                                  verb == QLatin1String("ctrl") ? Qt::ControlModifier : Qt::NoModifier,
                                  pointOf(words.at(1)));
            } else if (verb == QLatin1String("map")) {
                // Added under the kind being recorded at that moment, which a "kind" step may have
                // changed.
                map(item(words.at(1)), manager->recordKind(), 1);
            } else if (verb == QLatin1String("unmap")) {
                const int kind = manager->recordKind();
                CTriggerMapping *mapping = manager->mappingsForTarget(item(words.at(1)), kind).first();
                // Taking a mapping out of the manager leaves it to the caller, so it is deleted
                // here. It is the item's first, and those after it move up by one cell.
                manager->removeMapping(kind, mapping);
                delete mapping;
            } else if (verb == QLatin1String("move")) {
                item(words.at(1))->setRect(QRect(words.at(2).toInt(), 0, 40, 40));
            } else if (verb == QLatin1String("kind")) {
                manager->startRecording(words.at(1).toInt());
            } else {
                QFAIL(qPrintable(step));
            }
            // Compared after each step and not only at the end, as a later redraw could cover a
            // stale spot, and the message names the step that left it.
            kept = grabbedOverlay(overlay);
            QVERIFY2(kept == paintedAfresh(overlay, triple), qPrintable(step));
        }
        // The end must differ from the start, or a row whose steps changed nothing would pass.
        QVERIFY(kept != start);
    }

    // The picture is kept at the overlay's size and drawn afresh when it
    // changes, and let go of out of record mode.
    void keptPictureFollowsTheOverlaySize()
    {
        manager->startRecording(TriggerEventMidi);
        QWidget *overlay = overlayOf(triple);
        const QImage before = grabbedOverlay(overlay);
        triple->resize(100, 40);
        QCOMPARE(overlay->size(), QSize(100, 40));
        const QImage narrow = grabbedOverlay(overlay);
        QCOMPARE(narrow, paintedAfresh(overlay, triple));
        // The last item begins at x 100, so at that width it is cut off entirely, and the rest
        // must look like the left 100 columns of the wider picture.
        QCOMPARE(narrow, before.copy(0, 0, 100, 40));
        manager->stopRecording();
        // Moved while nothing is recorded. A picture kept from before would still show the item at
        // x 0.
        triple->items[0]->setRect(QRect(10, 0, 40, 40));
        manager->startRecording(TriggerEventMidi);
        QCOMPARE(grabbedOverlay(overlay), paintedAfresh(overlay, triple));
    }

    void painting()
    {
        manager->startRecording(TriggerEventMidi);
        QWidget *overlay = overlayOf(a);
        auto grabbed = [overlay] { return grabbedOverlay(overlay); };
        const QColor fill = grabbed().pixelColor(50, 20);
        // Colours are stored multiplied by their alpha and divided again when read, which can
        // shift a channel by one, hence the tolerance. An alpha of 153 is 60 percent of 255.
        QVERIFY2(qAbs(fill.red() - 0x85) <= 1 && qAbs(fill.green() - 0x60) <= 1 && qAbs(fill.blue() - 0xA8) <= 1,
                 qPrintable(fill.name()));
        QVERIFY(qAbs(fill.alpha() - 153) <= 1);
        // A control refusing the kind is not drawn, nor one that is not
        // touchable.
        QCOMPARE(grabbedOverlay(overlayOf(refusing)).pixelColor(50, 20).alpha(), 0);
        QCOMPARE(grabbedOverlay(overlayOf(untouchable)).pixelColor(50, 20).alpha(), 0);

        // Counts bright pixels along the second row, between x 5 and 94, where a selected control
        // in its lit phase shows white. More than 10 of the 90 are asked for, so the edge need not
        // be white all along.
        auto whiteOnTheTopEdge = [&](const QImage &image) {
            int white = 0;
            for (int x = 5; x < 95; ++x) {
                const QColor c = image.pixelColor(x, 1);
                white += c.red() > 200 && c.green() > 200 && c.blue() > 200;
            }
            return white;
        };
        QCOMPARE(whiteOnTheTopEdge(grabbed()), 0);
        QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
        QVERIFY(whiteOnTheTopEdge(grabbed()) > 10);
        QTimerEvent tick(static_cast<CTriggerMappingControlOverlay *>(overlay)->blinkTimerId());
        // The click left the blink lit, so the first tick turns it off and the second turns it on
        // again.
        QApplication::sendEvent(overlay, &tick);
        QVERIFY(!overlay->property("blinkOn").toBool());
        QCOMPARE(whiteOnTheTopEdge(grabbed()), 0);
        QApplication::sendEvent(overlay, &tick);
        QVERIFY(whiteOnTheTopEdge(grabbed()) > 10);

        // Out of record mode the timer flips nothing.
        manager->stopRecording();
        // The event still carries the id that the timer had while recording, and the blink stays
        // in the lit phase the last tick left.
        QApplication::sendEvent(overlay, &tick);
        QVERIFY(overlay->property("blinkOn").toBool());
    }
};

ZEN_TEST_MAIN(TestTriggerMappingControlOverlay)
#include "tst_TriggerMappingControlOverlay.moc"
