/*
 * Drives a page editor in a QTouchPageHolder of its own, set on a page of the opened window's
 * project. Tests place controls directly, then click, drag, use menus or trigger the editor's
 * actions, and read the result from the controls, their widgets and the undo stack, where a change
 * counts as one step. Menus, messages and image dialogs are answered by timers that must be
 * started before the input that opens them. The holder is rebuilt for each test; cleanup takes
 * pollers, holder, mapping targets and undo steps down in a fixed order.
 */
#include "TouchWindowRig.h"

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CTriggerAction.h"
#include "CZentrovaTouchPage.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerMappingControl.h"
#include "CTriggerTarget.h"
#include "QTouchControlConfigWidget.h"
#include "QTouchControlKinds.h"
#include "QTouchPageHolder.h"
#include "QVexUndoCommand.h"
#include "QZentrovaTouchPageWidget.h"
#include "ZenTestMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QUndoStack>

#include <functional>
#include <memory>

namespace {

// A scene's Scene Play control, which touch mappings may target.
class EditorTarget : public CTriggerMappingControl
{
public:
    explicit EditorTarget(CSceneLive *scene)
    {
        // Type and scene are fixed when the target is made; the manager gets it afterwards, in
        // target().
        setActionType(107);
        setActionTarget(CTriggerTarget::fromScene(scene));
    }
    // Values are thrown away, as the tests count mappings and never run them.
    void setMappingValue(float) override {}
    float mappingValue() const override { return 0.0f; }
};

// The texts of a popup's entries, separators left out, submenus by title.
QStringList menuTexts(QMenu *menu)
{
    // Hidden entries are left out and disabled ones get " (off)", so a single comparison covers
    // order, presence and state. An entry without a text that is no separator gives an empty
    // string, which controlMenu_data expects in some menus.
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (action->isVisible())
            texts << (action->isEnabled() ? action->text() : action->text() + QStringLiteral(" (off)"));
    }
    return texts;
}

} // namespace

// The page editor on a page of the running program's project.
class tst_TouchPageEditor : public MainWindowTestCase
{
    Q_OBJECT

    std::unique_ptr<QTouchPageHolder> m_holder;
    QStringList m_menu;
    QStringList m_messages;
    // Owns the targets, while the mapping manager is given plain pointers. Holding them by
    // unique_ptr keeps their addresses fixed when the vector grows.
    std::vector<std::unique_ptr<EditorTarget>> m_targets;
    // The pollers that answer menus and messages live for one test.
    std::unique_ptr<QObject> m_answers;

    CZentrova5Project *project() const { return CZentrova5Project::instance(); }
    QZentrovaTouchPageWidget *editor() const { return m_holder->pageWidget(); }
    CTouchPage *page() const { return editor()->page(); }

    // The holder of a project page in edit mode at zoom step 0, shown.
    bool open(int pageIndex = 0)
    {
        // The new holder is built before the old one is destroyed, so a second call in the same
        // test replaces the first. The editor, the page and the widgets of the earlier holder must
        // not be used after that.
        m_holder = std::make_unique<QTouchPageHolder>(project()->touchPageAt(pageIndex), nullptr);
        m_holder->resize(1200, 700);
        // Zoom step 0 goes with the 66 pixels a cell that the drag tests count with.
        editor()->setZoomStep(0);
        editor()->setEditMode(true);
        m_holder->show();
        return QTest::qWaitForWindowExposed(m_holder.get());
    }

    // Adds past the undo stack, so the counts in the tests start at zero. OnUpdateView then makes
    // the widget, without which click and rightClick would have nothing to send to. With w and h
    // at 0 the kind's own size is used, 1 x 4 for a fader.
    CZentrovaTouchControl *add(int kind, int column, int row, const QString &name = QString(), int w = 0, int h = 0)
    {
        auto *control = new CZentrovaTouchControl(kind, page(), name, w, h);
        control->setGridPos(QPoint(column, row));
        page()->addControl(control);
        editor()->OnUpdateView();
        return control;
    }

    QTouchControlWidget *widgetOf(const CTouchControl *control) const { return editor()->controlWidgetOf(control); }

    // Cells are stored column by column, 20 rows to a column: (5,16) is entry 116.
    QPoint cellCentre(int column, int row) const { return editor()->cellRects().at(column * 20 + row).center(); }

    // Marks a cell, which is where the next insert or paste goes. The click is sent to the editor
    // itself, so it reaches the cell even when a control's widget covers it.
    void clickCell(int column, int row)
    {
        QTest::mouseClick(editor(), Qt::LeftButton, Qt::NoModifier, cellCentre(column, row));
    }

    void click(const CTouchControl *control, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *widget = widgetOf(control);
        QTest::mouseClick(widget, Qt::LeftButton, modifiers, widget->rect().center());
    }

    // Notes the entries of the next popup menu and picks the one named, or
    // closes it.
    void answerMenu(const QString &pick = QString(), const QString &submenu = QString())
    {
        // Call this before the input that opens the menu, since a popup can hold that call until
        // it is closed. The texts of the last menu are dropped here, so m_menu stays empty if none
        // comes up.
        m_menu.clear();
        auto *poll = new QTimer(m_answers.get());
        poll->setInterval(5);
        connect(poll, &QTimer::timeout, m_answers.get(), [this, poll, pick, submenu] {
            // Until a popup is open the timer just runs on.
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll->stop();
            // Deleted later rather than at once, because this code runs inside the timer's own
            // signal.
            poll->deleteLater();
            m_menu = menuTexts(menu);
            QMenu *from = menu;
            // The submenu's entries follow those of the menu after a "|". If no submenu has that
            // title, the menu itself is searched and listed a second time.
            if (!submenu.isEmpty()) {
                for (QAction *action : menu->actions()) {
                    if (action->text() == submenu && action->menu())
                        from = action->menu();
                }
                m_menu << QStringLiteral("|") << menuTexts(from);
            }
            QAction *chosen = nullptr;
            for (QAction *action : from->actions()) {
                if (!pick.isEmpty() && action->text() == pick)
                    chosen = action;
            }
            if (chosen && from == menu) {
                // As a person picks it: the menu answers with the entry.
                menu->setActiveAction(chosen);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
            // An entry of a submenu is not picked by key: the popup is closed first and the action
            // triggered after, so no popup is open while the action does its work. This is also
            // the way out when nothing is to be picked, or the entry is not there.
            menu->close();
            if (chosen)
                chosen->trigger();
        });
        poll->start();
    }

    void answerMessages() { answerTouchMessages(m_answers.get(), &m_messages); }

    // The next image dialog: the built-in icon chosen and Ok, or Cancel for
    // a negative icon.
    void answerImageDialog(int icon)
    {
        // Like answerMenu it has to be started before the dialog opens, because the modal dialog
        // blocks the code that opens it. A dialog without the picture settings is left alone and
        // the timer goes on.
        auto *poll = new QTimer(m_answers.get());
        poll->setInterval(5);
        connect(poll, &QTimer::timeout, m_answers.get(), [poll, icon] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            auto *config = dialog->findChild<QTouchControlConfigWidget *>();
            if (!config)
                return;
            // Stopped first, so that the dialog gets one answer.
            poll->stop();
            if (icon < 0) {
                dialog->reject();
                return;
            }
            QTest::mouseClick(config->defaultIconGroup()->button(icon), Qt::LeftButton);
            dialog->accept();
        });
        poll->start();
    }

    void rightClick(const CTouchControl *control)
    {
        QWidget *widget = widgetOf(control);
        // The cursor is put where the press goes, so that code asking for the cursor and code
        // reading the event agree on the place.
        QCursor::setPos(widget->mapToGlobal(widget->rect().center()));
        QTest::mousePress(widget, Qt::RightButton, Qt::NoModifier, widget->rect().center());
        QTest::mouseRelease(widget, Qt::RightButton, Qt::NoModifier, widget->rect().center());
    }

    // Corners in the order the page holds its controls. New controls stand at the end, so one
    // string shows both that the old ones stayed and where the new ones went.
    QString positions() const
    {
        QStringList cells;
        for (const CTouchControl *control : page()->controls())
            cells << QStringLiteral("%1,%2").arg(control->gridPos().x()).arg(control->gridPos().y());
        return cells.join(QLatin1Char(' '));
    }

    // Registers the target with the manager by plain pointer. The object stays owned by m_targets,
    // and cleanup takes it out of the manager before deleting it.
    EditorTarget *target(CSceneLive *scene)
    {
        m_targets.push_back(std::make_unique<EditorTarget>(scene));
        QtVexMappingManager::instance()->registerControl(m_targets.back().get());
        return m_targets.back().get();
    }

    CTriggerMapping *touchMapping(EditorTarget *target, CZentrovaTouchControl *control)
    {
        // Ties a touch of the control to the target. The mapping is found again by the control's
        // uuid, which is the event's key, as pasteCopiesTouchMappings does.
        QtVexMappingManager *manager = QtVexMappingManager::instance();
        auto *mapping = new CTriggerMapping(manager->createAction(target), new CTriggerEventTouch(control, 0.0));
        manager->addMapping(TriggerEventTouch, mapping);
        return mapping;
    }

    CSceneLive *addScene(const QString &name)
    {
        // Gives each scene a bank of its own with the same name. The bank is put into the project
        // before the scene is added to it.
        auto *bank = new CSceneBank;
        bank->setUniqueName(name);
        project()->appendBank(bank);
        auto *scene = new CSceneLive;
        scene->setName(name);
        project()->addScene(bank, scene);
        return scene;
    }

private slots:
    void init()
    {
        QVERIFY(m_rig.open("[General]\nLockEditMode=false\n"));
        // Steps left from opening the window are dropped and the window is marked unmodified, so
        // that the counts and the modified check belong to the test alone.
        undoStack()->clear();
        m_rig.window->setWindowModified(false);
        m_messages.clear();
        m_answers = std::make_unique<QObject>();
        QVERIFY(project()->touchPageCount() >= 1);
        // A failed check in init makes QtTest skip the test function, so tests can use the editor
        // without checking for it.
        QVERIFY(open());
    }

    void cleanup()
    {
        // Pollers first, so none answers anything during the rest, then the holder with its
        // editor.
        m_answers.reset();
        m_holder.reset();
        // The manager knows the targets by plain pointer, so they are taken out while they still
        // exist. The undo steps go next, since a paste can have recorded mappings that name these
        // targets, and the targets themselves go last.
        for (auto &t : m_targets)
            QtVexMappingManager::instance()->unregisterControl(t.get());
        undoStack()->clear();
        m_targets.clear();
    }

    // The hint shows on the first page while it is empty, on no other; it
    // stands above the page, never over its first row of cells.
    void hintLabel()
    {
        QVERIFY(m_holder->hintLabel()->isVisible());
        // The label and the cell are children of different widgets, so both are brought into the
        // holder's coordinates before they are compared.
        const QRect hint(m_holder->hintLabel()->mapTo(m_holder.get(), QPoint()), m_holder->hintLabel()->size());
        QWidget *viewport = m_holder->pageScrollArea()->viewport();
        const QRect firstCell = editor()->cellRects().at(0);
        const QRect cellInHolder(editor()->mapTo(m_holder.get(), firstCell.topLeft()), firstCell.size());
        QVERIFY2(!hint.intersects(cellInHolder), qPrintable(QStringLiteral("hint %1,%2 %3x%4 cell %5,%6")
                                                                .arg(hint.x())
                                                                .arg(hint.y())
                                                                .arg(hint.width())
                                                                .arg(hint.height())
                                                                .arg(cellInHolder.x())
                                                                .arg(cellInHolder.y())));
        // Not just the first cell but the whole visible area has to stay clear of the hint,
        // whatever the scroll position.
        QVERIFY(!hint.intersects(QRect(viewport->mapTo(m_holder.get(), QPoint()), viewport->size())));
        clickCell(3, 3);
        // The control goes to the cell marked by the click before.
        editor()->insertControl(TouchControlButton);
        QCOMPARE(undoStack()->count(), 1);
        QVERIFY(!m_holder->hintLabel()->isVisible());
        QVERIFY(m_rig.window->isWindowModified());
        // The undo empties the page again, which must bring the hint back without reopening the
        // holder.
        undoStack()->undo();
        QVERIFY(m_holder->hintLabel()->isVisible());

        // The second page is empty too, so it is the page's position that keeps the hint away.
        project()->appendTouchPage(project()->createTouchPage(QStringLiteral("Second")));
        QVERIFY(open(1));
        QVERIFY(!m_holder->hintLabel()->isVisible());
    }

    // A fader needs four rows: from row 16 it fits, from 17 not.
    void insertAtCell_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("fits");
        // Rows 16 to 19 are the last four; from row 17 the fader would need row 20.
        QTest::newRow("row 16") << 16 << true;
        QTest::newRow("row 17") << 17 << false;
    }

    void insertAtCell()
    {
        QFETCH(int, row);
        QFETCH(bool, fits);
        clickCell(5, row);
        // The marked cell is reported as its rectangle; for (5,16) that is entry 116 of the cells.
        QCOMPARE(editor()->hoveredCell(), editor()->cellRects().at(5 * 20 + row));
        // Both pollers start before the menu, because a refused insert shows its message right
        // after the pick.
        answerMessages();
        answerMenu(QStringLiteral("Fader"), QStringLiteral("Insert"));
        // QtTest's clicks do not make a context menu event, so it is sent by hand. The same object
        // is sent again further down.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, cellCentre(5, row), editor()->mapToGlobal(cellCentre(5, row)));
        QApplication::sendEvent(editor(), &menu);
        // First the two entries of the menu, then, after the bar, the eight kinds of the submenu.
        QCOMPARE(m_menu, (QStringList{QStringLiteral("Insert"), QStringLiteral("Paste (off)"), QStringLiteral("|"),
                                      QStringLiteral("Label"), QStringLiteral("Image"), QStringLiteral("Button"),
                                      QStringLiteral("Fader"), QStringLiteral("Dial"),
                                      QStringLiteral("Incremental Wheel"), QStringLiteral("Color Wheel"),
                                      QStringLiteral("XY Grid")}));
        QCOMPARE(undoStack()->count(), fits ? 1 : 0);
        QCOMPARE(page()->controls().size(), fits ? 1 : 0);
        if (fits) {
            QCOMPARE(page()->controls().first()->gridPos(), QPoint(5, row));
            QCOMPARE(page()->controls().first()->gridSize(), QSize(1, 4));
            QCOMPARE(undoStack()->text(0), QStringLiteral("Add New Touch Control(s)"));
        } else {
            QTRY_COMPARE(m_messages.size(), 1);
            QVERIFY2(m_messages.first().contains(QStringLiteral("This position or size is invalid.")),
                     qPrintable(m_messages.first()));
        }
        // Without a marked cell the background has no menu.
        clickCell(10, 10);
        // A click on any control takes the mark away. Where the fader was refused there is no
        // control yet, so a button is added for it.
        QTest::mouseClick(widgetOf(fits ? page()->controls().first() : add(TouchControlButton, 12, 12)),
                          Qt::LeftButton);
        QVERIFY(editor()->hoveredCell().isNull());
        QApplication::sendEvent(editor(), &menu);
        QVERIFY(!QApplication::activePopupWidget());
        // A right press on an empty cell marks it for the menu it brings.
        QTest::mousePress(editor(), Qt::RightButton, Qt::NoModifier, cellCentre(20, 3));
        // Column 20, row 3 is entry 20 * 20 + 3 = 403.
        QCOMPARE(editor()->hoveredCell(), editor()->cellRects().at(20 * 20 + 3));
        QVERIFY(editor()->selectedControlWidgets().isEmpty());
    }

    // Click, Ctrl+click and the rubber band.
    void selection()
    {
        CZentrovaTouchControl *a = add(TouchControlButton, 1, 1);
        CZentrovaTouchControl *b = add(TouchControlButton, 3, 1);
        CZentrovaTouchControl *c = add(TouchControlButton, 8, 6);
        click(a);
        QCOMPARE(editor()->selectedControlWidgets(), QList<QTouchControlWidget *>{widgetOf(a)});
        // The control carries the selected flag as well as the editor's list, and the two have to
        // agree.
        QVERIFY(a->isSelected());
        click(b, Qt::ControlModifier);
        QCOMPARE(editor()->selectedControlWidgets().size(), 2);
        // Ctrl+click on a selected control takes it out and leaves the rest.
        click(a, Qt::ControlModifier);
        QCOMPARE(editor()->selectedControlWidgets(), QList<QTouchControlWidget *>{widgetOf(b)});
        QVERIFY(!a->isSelected());
        click(a, Qt::ControlModifier);
        // A plain click narrows the two selected controls to the one clicked, though it was
        // selected already.
        click(b);
        QCOMPARE(editor()->selectedControlWidgets(), QList<QTouchControlWidget *>{widgetOf(b)});

        // The band from the empty corner over a and b.
        QTest::mousePress(editor(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        // The press on empty ground clears the selection before the band has any size.
        QVERIFY(editor()->selectedControlWidgets().isEmpty());
        QTest::mouseMove(editor(), cellCentre(3, 1));
        // Sent in addition, with the left button reported as held, so that the band follows the
        // mouse. It ends at the centre of b, so touching a control is enough to select it.
        QMouseEvent move(QEvent::MouseMove, cellCentre(3, 1), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor(), &move);
        QTest::mouseRelease(editor(), Qt::LeftButton, Qt::NoModifier, cellCentre(3, 1));
        QCOMPARE(editor()->selectedControlWidgets().size(), 2);
        QVERIFY(a->isSelected() && b->isSelected() && !c->isSelected());
        // A band leaves no cell marked, unlike a click on the same ground.
        QVERIFY(editor()->hoveredCell().isNull());

        // Select All reaches the page's scroll area.
        QTest::keyClick(m_holder->pageScrollArea(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(editor()->selectedControlWidgets().size(), 3);
    }

    // The group keeps its arrangement; its corner lands on the marked cell.
    void pasteArrangement()
    {
        add(TouchControlButton, 5, 5, QStringLiteral("A"));
        add(TouchControlButton, 7, 5, QStringLiteral("B"));
        add(TouchControlButton, 5, 6, QStringLiteral("C"));
        QTest::keyClick(m_holder->pageScrollArea(), Qt::Key_A, Qt::ControlModifier);
        editor()->copyAction()->trigger();
        QCOMPARE(project()->touchClipboard().size(), 3);
        clickCell(0, 0);
        editor()->pasteAction()->trigger();
        // The group's corner (5,5) goes to (0,0), so B at (7,5) goes to (2,0) and C at (5,6) to
        // (0,1). The originals stay in front.
        QCOMPARE(positions(), QStringLiteral("5,5 7,5 5,6 0,0 2,0 0,1"));
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Duplicate Touch Control(s)"));
        // A paste uses up the mark, so the next one needs a cell of its own.
        QVERIFY(editor()->hoveredCell().isNull());
        // A second paste is a step of its own.
        clickCell(10, 10);
        editor()->pasteAction()->trigger();
        QCOMPARE(undoStack()->count(), 2);
        // Three originals and two pasted groups of three.
        QCOMPARE(page()->controls().size(), 9);
        // Onto the others: refused.
        answerMessages();
        // Cell (0,1) holds the first pasted C, so A would land on it; one taken cell refuses the
        // whole group.
        clickCell(0, 1);
        editor()->pasteAction()->trigger();
        QTRY_COMPARE(m_messages.size(), 1);
        QCOMPARE(undoStack()->count(), 2);
        undoStack()->undo();
        undoStack()->undo();
        QCOMPARE(positions(), QStringLiteral("5,5 7,5 5,6"));
    }

    // Touch mappings come along in the paste's one step; a full target not.
    void pasteCopiesTouchMappings()
    {
        CZentrovaTouchControl *source = add(TouchControlButton, 2, 2, QStringLiteral("Go"));
        CZentrovaTouchControl *filler = add(TouchControlButton, 9, 9, QStringLiteral("Filler"));
        EditorTarget *first = target(addScene(QStringLiteral("One")));
        EditorTarget *second = target(addScene(QStringLiteral("Two")));
        EditorTarget *full = target(addScene(QStringLiteral("Full")));
        touchMapping(first, source);
        touchMapping(second, source);
        touchMapping(full, source);
        // Nine mappings of the filler and one of the source bring the full target to ten.
        for (int i = 0; i < 9; ++i)
            touchMapping(full, filler);
        QtVexMappingManager *manager = QtVexMappingManager::instance();
        // One mapping each on the first two targets and ten on the full one are what the test
        // itself has made.
        const int before = manager->mappingsOfKind(TriggerEventTouch).size();

        click(source);
        editor()->copyAction()->trigger();
        clickCell(4, 4);
        editor()->pasteAction()->trigger();
        QCOMPARE(undoStack()->count(), 1);
        CTouchControl *copy = page()->controls().last();
        // Counts the touch mappings whose key is the control's uuid. The cast holds because
        // mappingsOfKind is asked for touch mappings.
        const auto mappingsOn = [manager](const CTouchControl *control) {
            int n = 0;
            for (CTriggerMapping *m : manager->mappingsOfKind(TriggerEventTouch))
                n += static_cast<CTriggerEventTouch *>(m->getEvent())->key() == control->uuid() ? 1 : 0;
            return n;
        };
        // The source has three mappings, but its copy gets two: an eleventh on the full target is
        // left out, and the paste goes through without it.
        QCOMPARE(mappingsOn(copy), 2);
        QCOMPARE(manager->mappingsForTarget(full, TriggerEventTouch).size(), 10);
        undoStack()->undo();
        QCOMPARE(manager->mappingsOfKind(TriggerEventTouch).size(), before);
        undoStack()->redo();
        // The pointer from before the undo is used again, so the redo has to put back the same
        // control object, not make another.
        QCOMPARE(mappingsOn(copy), 2);
        QCOMPARE(manager->mappingsOfKind(TriggerEventTouch).size(), before + 2);
    }

    // Cut takes controls only while the page is edited.
    void cutOnlyInEditMode()
    {
        CZentrovaTouchControl *a = add(TouchControlButton, 1, 1);
        click(a);
        editor()->setEditMode(false);
        // Outside edit mode the action does nothing, even though it is triggered directly and past
        // any menu.
        editor()->cutAction()->trigger();
        QCOMPARE(page()->controls().size(), 1);
        QCOMPARE(undoStack()->count(), 0);
        editor()->setEditMode(true);
        // Clicked again, so that the cut has a selection whatever the change of mode did to it.
        click(a);
        editor()->cutAction()->trigger();
        QCOMPARE(page()->controls().size(), 0);
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(project()->touchClipboard().size(), 1);
        QVERIFY(editor()->selectedControlWidgets().isEmpty());
        // Undoing brings the control back to the page; the cut counted as one step.
        undoStack()->undo();
        QCOMPARE(page()->controls().size(), 1);
    }

    // Button variants touch buttons only; nothing without a button.
    void buttonVariants()
    {
        CZentrovaTouchControl *b1 = add(TouchControlButton, 1, 1);
        CZentrovaTouchControl *b2 = add(TouchControlButton, 2, 1);
        CZentrovaTouchControl *fader = add(TouchControlFader, 4, 1);
        click(b1);
        click(b2, Qt::ControlModifier);
        click(fader, Qt::ControlModifier);
        answerMenu(QStringLiteral("Hold button"));
        rightClick(b1);
        // The entry acts on all selected buttons, not just on the one pressed, and skips the fader
        // without refusing the rest.
        QVERIFY(b1->flashMode() && b2->flashMode());
        QCOMPARE(fader->gridSize(), QSize(1, 4));
        QCOMPARE(undoStack()->count(), 1);
        // With several controls selected the list has no single control to show, so the entry is
        // missing.
        QVERIFY(!m_menu.contains(QStringLiteral("Association List...")));

        click(fader);
        // The entry is asked for but is not there, so the poller closes the menu and nothing is
        // recorded.
        answerMenu(QStringLiteral("Hold button"));
        rightClick(fader);
        QVERIFY(!m_menu.contains(QStringLiteral("Hold button")));
        QCOMPARE(undoStack()->count(), 1);
    }

    // Fader variants need room.
    void faderVariants_data()
    {
        QTest::addColumn<QPoint>("cell");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QSize>("after");
        QTest::addColumn<bool>("refused");
        // Turned upright, the slider would need rows 19 to 22 and the grid ends at row 19.
        QTest::newRow("vertical at (36,19)") << QPoint(36, 19) << QSize(4, 1) << "Vertical Slider" << QSize(4, 1)
                                              << true;
        // Rows 10 to 13 are free, so the size turns from 4 x 1 to 1 x 4 with the corner kept.
        QTest::newRow("vertical at (36,10)") << QPoint(36, 10) << QSize(4, 1) << "Vertical Slider" << QSize(1, 4)
                                              << false;
        QTest::newRow("horizontal at (0,0)") << QPoint(0, 0) << QSize(1, 4) << "Horizontal Slider" << QSize(4, 1)
                                              << false;
    }

    void faderVariants()
    {
        QFETCH(QPoint, cell);
        QFETCH(QSize, size);
        QFETCH(QString, pick);
        QFETCH(bool, refused);
        // The size is given, as a fader would come out upright otherwise.
        CZentrovaTouchControl *fader = add(TouchControlFader, cell.x(), cell.y(), QString(), size.width(), size.height());
        click(fader);
        // Started in all rows; where the change is allowed no message comes and the poller ends
        // with the test.
        answerMessages();
        answerMenu(pick);
        rightClick(fader);
        QTEST(fader->gridSize(), "after");
        QCOMPARE(undoStack()->count(), refused ? 0 : 1);
        if (refused) {
            QTRY_COMPARE(m_messages.size(), 1);
            QVERIFY(m_messages.first().contains(QStringLiteral("Widget size or position invalid.")));
        }
    }

    // The control menu by kind and selection.
    void controlMenu_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("two");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QStringList>("entries");
        // The entries that come first in edit mode, whatever the kind.
        const QStringList edits{"Delete", "Cut", "Copy", "Rename"};
        // The empty string is an entry that has no text but is no separator.
        QTest::newRow("label") << int(TouchControlLabel) << false << true << (edits + QStringList{""});
        QTest::newRow("button alone")
            << int(TouchControlButton) << false << true
            << (edits + QStringList{"Hold button", "Toggle button", "Load background Image...", "", "Association List..."});
        // The second selected control takes "Association List..." away; the button's own entries
        // stay.
        QTest::newRow("button of two") << int(TouchControlButton) << true << true
                                       << (edits + QStringList{"Hold button", "Toggle button",
                                                               "Load background Image...", ""});
        // A grid has no entry with an empty text, unlike labels and buttons.
        QTest::newRow("xy grid") << int(TouchControlXYGrid) << false << true
                                 << (edits + QStringList{"Association List..."});
        QTest::newRow("run mode") << int(TouchControlButton) << false << false
                                  << QStringList{"Association List..."};
        // In run mode even a label has the association entry, which it lacks in edit mode.
        QTest::newRow("run mode label") << int(TouchControlLabel) << false << false
                                        << QStringList{"Association List..."};
    }

    void controlMenu()
    {
        QFETCH(int, kind);
        QFETCH(bool, two);
        QFETCH(bool, edit);
        CZentrovaTouchControl *control = add(kind, 1, 1);
        CZentrovaTouchControl *other = add(TouchControlButton, 10, 1);
        if (two) {
            // The control that gets the right press is selected last, with Ctrl, so both are
            // selected when the menu opens. With one control nothing is selected beforehand.
            click(other);
            click(control, Qt::ControlModifier);
        }
        // Switched after the clicks, as the selection is made in edit mode.
        editor()->setEditMode(edit);
        answerMenu();
        rightClick(control);
        QTRY_VERIFY(!m_menu.isEmpty());
        QTEST(m_menu, "entries");
    }

    // A built-in icon is tinted with the colour: a new image id; a file not.
    void colourRenewsTintedIcons()
    {
        CZentrovaTouchControl *builtIn = add(TouchControlButton, 1, 1);
        // A built-in icon's picture depends on the control's colour, so a new colour has to give a
        // new image id. The file's picture does not, and its id must stay, though its control gets
        // the colour too.
        builtIn->setIconPath(QVexStyle::iconPath(3), false);
        CZentrovaTouchControl *file = add(TouchControlButton, 2, 1);
        file->setIconPath(QStringLiteral("/pictures/logo.png"), false);
        const QString builtInId = builtIn->imageId();
        const QString fileId = file->imageId();
        click(builtIn);
        click(file, Qt::ControlModifier);
        editor()->onColorChanged(QColor(Qt::green));
        QCOMPARE(builtIn->controlColor(), QColor(Qt::green));
        QCOMPARE(file->controlColor(), QColor(Qt::green));
        QVERIFY(builtIn->imageId() != builtInId);
        QCOMPARE(file->imageId(), fileId);
        // Two controls recoloured, one step.
        QCOMPARE(undoStack()->count(), 1);
    }

    // One rename for the whole selection.
    void rename()
    {
        CZentrovaTouchControl *a = add(TouchControlButton, 1, 1, QStringLiteral("A"));
        CZentrovaTouchControl *b = add(TouchControlButton, 2, 1, QStringLiteral("B"));
        click(a);
        click(b, Qt::ControlModifier);
        editor()->renameAction()->trigger();
        // The edit field opens in the control clicked last, b.
        auto *edit = widgetOf(b)->findChild<QLineEdit *>(QStringLiteral("TouchControlLabel"));
        QVERIFY(edit);
        // The typed text replaces the old name instead of being added to it: both controls end up
        // as "Go", not "BGo".
        QTest::keyClicks(edit, QStringLiteral("Go"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(a->name(), QStringLiteral("Go"));
        QCOMPARE(b->name(), QStringLiteral("Go"));
        QCOMPARE(undoStack()->count(), 1);
        undoStack()->undo();
        QCOMPARE(a->name(), QStringLiteral("A"));
    }

    // Ctrl+wheel zooms by steps, within -6..6, in both modes.
    void ctrlWheelZooms()
    {
        // Nine wheel events are sent in all, and the spy expects a signal for each.
        QSignalSpy steps(editor(), &QZentrovaTouchPageWidget::zoomStepChanged);
        for (int i = 0; i < 8; ++i) {
            // An angle of 120 is one notch of a common mouse wheel. Eight notches from step 0
            // would reach 8, but the step stops at 6.
            QWheelEvent wheel(QPointF(50, 50), editor()->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(editor(), &wheel);
        }
        QCOMPARE(editor()->zoomStep(), 6);
        editor()->setEditMode(false);
        // Run mode zooms too: one notch back takes 6 to 5.
        QWheelEvent down(QPointF(50, 50), editor()->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor(), &down);
        QCOMPARE(editor()->zoomStep(), 5);
        // Eight notches up and one down give nine signals, so the two that hit the limit at 6 are
        // announced as well. A listener cannot take the signal as proof of a change.
        QCOMPARE(steps.count(), 9);
        QCOMPARE(steps.last().at(0).toInt(), 5);
    }

    // Dragging a border resizes the selection by whole cells, within each
    // kind's sizes and the grid; the release records one step.
    void resizeByBorder_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("grip");
        QTest::addColumn<QPoint>("drag");
        QTest::addColumn<QRect>("after");
        QTest::addColumn<bool>("refused");
        // Controls at (2,2); a grip is a fraction of the widget, the drag in cells.
        QTest::newRow("button right edge") << int(TouchControlButton) << QSize(1, 1) << QPoint(100, 50) << QPoint(1, 0)
                                           << QRect(2, 2, 2, 1) << false;
        // A size the kind does not have is not even previewed: the button stays at 2 x 1, without
        // a message and without a step.
        QTest::newRow("button to 3 x 1: not shown") << int(TouchControlButton) << QSize(2, 1) << QPoint(100, 50)
                                                    << QPoint(1, 0) << QRect(2, 2, 2, 1) << false;
        // Two cells to the left move the corner from column 2 to 0 and widen the label from 2 to
        // 4, so its right edge stays.
        QTest::newRow("label left edge") << int(TouchControlLabel) << QSize(2, 1) << QPoint(0, 50) << QPoint(-2, 0)
                                         << QRect(0, 2, 4, 1) << false;
        QTest::newRow("dial corner, one and one") << int(TouchControlDial) << QSize(2, 2) << QPoint(100, 100)
                                                  << QPoint(1, 1) << QRect(2, 2, 3, 3) << false;
        // One column more would make the dial 3 x 2, which is no size for it, so nothing changes.
        QTest::newRow("dial corner, one column only") << int(TouchControlDial) << QSize(2, 2) << QPoint(100, 100)
                                                      << QPoint(1, 0) << QRect(2, 2, 2, 2) << false;
        // Widened by three the label would cover columns 2 to 6 and meet the button at (6,2).
        // Unlike a size the kind lacks, this brings a message.
        QTest::newRow("label onto the neighbour") << int(TouchControlLabel) << QSize(2, 1) << QPoint(100, 50)
                                                  << QPoint(3, 0) << QRect(2, 2, 2, 1) << true;
    }

    void resizeByBorder()
    {
        QFETCH(int, kind);
        QFETCH(QSize, size);
        QFETCH(QPoint, grip);
        QFETCH(QPoint, drag);
        QFETCH(bool, refused);
        CZentrovaTouchControl *control = add(kind, 2, 2, QString(), size.width(), size.height());
        add(TouchControlButton, 6, 2);
        QTouchControlWidget *widget = widgetOf(control);
        // Kept at least one pixel inside the widget, or the press would miss it: 0 per cent
        // becomes 1 and 100 per cent becomes width - 2, while 50 stays in the middle.
        const QPoint at(qBound(1, grip.x() * widget->width() / 100, widget->width() - 2),
                        qBound(1, grip.y() * widget->height() / 100, widget->height() - 2));
        // 66 pixels a cell and 2 more in the direction of the drag, so that the travel is past the
        // cell's limit: 1 gives 68, -2 gives -134, 0 stays 0.
        const QPoint to = at + QPoint(drag.x() * 66 + (drag.x() > 0 ? 2 : drag.x() < 0 ? -2 : 0),
                                      drag.y() * 66 + (drag.y() > 0 ? 2 : drag.y() < 0 ? -2 : 0));
        answerMessages();
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
        QMouseEvent move(QEvent::MouseMove, to, widget->mapTo(widget->window(), to), widget->mapToGlobal(to),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
        QTEST(QRect(control->gridPos(), control->gridSize()), "after");
        // Worked out from the result, so the table needs no column for the number of steps.
        const bool changed = QRect(control->gridPos(), control->gridSize()) != QRect(QPoint(2, 2), size);
        QCOMPARE(undoStack()->count(), changed ? 1 : 0);
        if (changed)
            QCOMPARE(undoStack()->text(0), QStringLiteral("Modify Touch Control(s)"));
        if (refused) {
            QTRY_COMPARE(m_messages.size(), 1);
            QVERIFY(m_messages.first().contains(QStringLiteral("Widget size or position invalid.")));
        }
        // The widget shows the control's cells again.
        QCOMPARE(widget->gridPos(), control->gridPos());
        QCOMPARE(widget->gridSize(), control->gridSize());
    }

    // While a border is dragged the page scrolls the preview into view, with
    // no margin; a preview inside the view scrolls nothing.
    void resizePreviewScrollsIntoView_data()
    {
        QTest::addColumn<QPoint>("cell");
        QTest::addColumn<QPoint>("grip"); // per cent of the widget
        QTest::addColumn<QPoint>("drag"); // cells
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<bool>("scrolls");
        // At 66 pixels a cell the label ends near 17 * 66 = 1122, inside the 1200 wide holder.
        // Three columns more bring it to about 1320, past the view.
        QTest::newRow("right border past the view") << QPoint(15, 2) << QPoint(100, 50) << QPoint(3, 0) << true << true;
        // The same downwards: the label's bottom is near 9 * 66 = 594, and three rows more bring
        // it to about 792 in a holder 700 high.
        QTest::newRow("bottom border past the view") << QPoint(2, 8) << QPoint(50, 100) << QPoint(0, 3) << false
                                                     << true;
        QTest::newRow("inside the view") << QPoint(2, 2) << QPoint(100, 50) << QPoint(2, 0) << true << false;
    }

    void resizePreviewScrollsIntoView()
    {
        QFETCH(QPoint, cell);
        QFETCH(QPoint, grip);
        QFETCH(QPoint, drag);
        QFETCH(bool, horizontal);
        QFETCH(bool, scrolls);
        CZentrovaTouchControl *label = add(TouchControlLabel, cell.x(), cell.y(), QString(), 2, 1);
        QTouchControlWidget *widget = widgetOf(label);
        QScrollArea *area = m_holder->pageScrollArea();
        QScrollBar *bar = horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
        const int viewport = horizontal ? area->viewport()->width() : area->viewport()->height();
        QCOMPARE(bar->value(), 0);
        // The label starts inside the view.
        QVERIFY((horizontal ? widget->geometry().right() : widget->geometry().bottom()) < viewport);

        const QPoint at(qBound(1, grip.x() * widget->width() / 100, widget->width() - 2),
                        qBound(1, grip.y() * widget->height() / 100, widget->height() - 2));
        const QPoint to = at + drag * 66 + QPoint(drag.x() ? 2 : 0, drag.y() ? 2 : 0);
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
        QMouseEvent move(QEvent::MouseMove, to, widget->mapTo(widget->window(), to), widget->mapToGlobal(to),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        // Checked before the release: it is the preview that has grown, and the scrolling has to
        // follow it while the button is still down.
        QCOMPARE(widget->gridSize(), QSize(2, 1) + QSize(drag.x(), drag.y()));
        const int farEdge = horizontal ? widget->geometry().right() : widget->geometry().bottom();
        if (scrolls) {
            // The far edge is counted from the page's origin, so it does not change with the
            // scrolling. With the edge at 1319 and a view 1180 wide the bar has to stand at 140,
            // which just shows the last pixel; one pixel either way is allowed.
            QVERIFY2(qAbs(bar->value() - (farEdge + 1 - viewport)) <= 1,
                     qPrintable(QStringLiteral("scrolled %1, edge %2, view %3")
                                    .arg(bar->value())
                                    .arg(farEdge)
                                    .arg(viewport)));
        } else {
            QCOMPARE(bar->value(), 0);
        }
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(label->gridSize(), QSize(2, 1) + QSize(drag.x(), drag.y()));
    }

    // Ctrl at the end of a resize: the control goes back to its cells and a
    // copy of the new size takes the nearest free cells, as a copy drop.
    void ctrlReleaseAfterResize_data()
    {
        QTest::addColumn<QList<QRect>>("others");
        QTest::addColumn<QRect>("copy");
        // The resized button is at (2,2), 1 x 1, dragged to 2 x 1.
        QTest::newRow("next free cells in its row") << QList<QRect>{} << QRect(3, 2, 2, 1);
        // Columns 0 and 1, the button in 2 and the 37 columns from 3 on fill row 2.
        QTest::newRow("row taken: the row below") << QList<QRect>{QRect(0, 2, 2, 1), QRect(3, 2, 37, 1)}
                                                  << QRect(2, 3, 2, 1);
        // A block of 17 rows from row 3 fills all the rows below as well, which leaves rows 0 and
        // 1; row 1 is nearer.
        QTest::newRow("below taken: the row above") << QList<QRect>{QRect(0, 2, 2, 1), QRect(3, 2, 37, 1),
                                                                    QRect(0, 3, 40, 17)}
                                                    << QRect(2, 1, 2, 1);
        // 80 + 2 + 37 + 680 cells and the button's one make 800, the whole 40 x 20 grid. An empty
        // rectangle in the table means that no copy is made.
        QTest::newRow("no room") << QList<QRect>{QRect(0, 0, 40, 2), QRect(0, 2, 2, 1), QRect(3, 2, 37, 1),
                                                 QRect(0, 3, 40, 17)}
                                 << QRect();
    }

    void ctrlReleaseAfterResize()
    {
        QFETCH(QList<QRect>, others);
        QFETCH(QRect, copy);
        for (const QRect &cells : others)
            add(TouchControlLabel, cells.x(), cells.y(), QString(), cells.width(), cells.height());
        CZentrovaTouchControl *control = add(TouchControlButton, 2, 2, QStringLiteral("Go"));
        control->setControlColor(QColor(Qt::red));
        QTouchControlWidget *widget = widgetOf(control);
        const QPoint at(widget->width() - 2, widget->height() / 2);
        // One cell of 66 pixels and 2 more, to be past the limit.
        const QPoint to = at + QPoint(68, 0);
        answerMessages();
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
        QMouseEvent move(QEvent::MouseMove, to, widget->mapTo(widget->window(), to), widget->mapToGlobal(to),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        // The preview widens even over a taken neighbour; whether the cells are free counts at the
        // release.
        QCOMPARE(widget->gridSize(), QSize(2, 1));
        // Ctrl is held at the release only; press and move ran as a plain resize.
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::ControlModifier, to);
        // The original gets its 1 x 1 back in both outcomes, with room for a copy or without.
        QCOMPARE(QRect(control->gridPos(), control->gridSize()), QRect(2, 2, 1, 1));
        QCOMPARE(widget->gridSize(), QSize(1, 1));
        if (copy.isNull()) {
            QTRY_COMPARE(m_messages.size(), 1);
            QVERIFY(m_messages.first().contains(QStringLiteral("Widget size or position invalid.")));
            QCOMPARE(page()->controls().size(), others.size() + 1);
            QCOMPARE(undoStack()->count(), 0);
            return;
        }
        QCOMPARE(page()->controls().size(), others.size() + 2);
        // The copy is the last control of the page. It takes name and colour from the original but
        // needs a uuid of its own, as mappings are tied to a control by that.
        const CTouchControl *clone = page()->controls().last();
        QVERIFY(clone != control);
        QCOMPARE(QRect(clone->gridPos(), clone->gridSize()), copy);
        QCOMPARE(clone->name(), QStringLiteral("Go"));
        QCOMPARE(clone->controlColor(), QColor(Qt::red));
        QVERIFY(clone->uuid() != control->uuid());
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Duplicate Touch Control(s)"));
        // One undo takes the copy away; the original never changed, so there is nothing else to
        // take back.
        undoStack()->undo();
        QCOMPARE(page()->controls().size(), others.size() + 1);
        QCOMPARE(QRect(control->gridPos(), control->gridSize()), QRect(2, 2, 1, 1));
        QVERIFY(m_messages.isEmpty());
    }

    // A new Image asks for its picture; cancelled it is not added.
    void insertImage_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("cancelled") << false;
        QTest::newRow("icon chosen") << true;
    }

    void insertImage()
    {
        QFETCH(bool, accept);
        clickCell(2, 2);
        // Started first, since insertControl does not go on until the dialog is answered. -1
        // stands for Cancel.
        answerImageDialog(accept ? 5 : -1);
        editor()->insertControl(TouchControlImage);
        // When cancelled there is neither a control nor an empty step on the stack.
        QCOMPARE(page()->controls().size(), accept ? 1 : 0);
        QCOMPARE(undoStack()->count(), accept ? 1 : 0);
        if (accept) {
            QCOMPARE(page()->controls().first()->iconPath(), QVexStyle::iconPath(5));
            QCOMPARE(page()->controls().first()->gridPos(), QPoint(2, 2));
        }
    }

    // "Load background Image..." acts on the pressed control, as one step.
    void loadImageFromMenu()
    {
        CZentrovaTouchControl *button = add(TouchControlButton, 1, 1);
        click(button);
        answerMenu(QStringLiteral("Load background Image..."));
        // Both pollers run at once without getting in each other's way: one waits for a popup, the
        // other for a modal dialog with picture settings.
        answerImageDialog(7);
        rightClick(button);
        QTRY_COMPARE(button->iconPath(), QVexStyle::iconPath(7));
        QCOMPARE(undoStack()->count(), 1);
        // The button had no picture before, so the undo has to leave the path empty.
        undoStack()->undo();
        QVERIFY(button->iconPath().isEmpty());
    }

    // Delete in edit mode only, and one step.
    void deleteControls()
    {
        CZentrovaTouchControl *a = add(TouchControlButton, 1, 1);
        add(TouchControlButton, 2, 1);
        click(a);
        editor()->setEditMode(false);
        // Triggered directly, past the menu, the action still has to respect the mode.
        editor()->deleteAction()->trigger();
        QCOMPARE(page()->controls().size(), 2);
        editor()->setEditMode(true);
        QTest::keyClick(m_holder->pageScrollArea(), Qt::Key_A, Qt::ControlModifier);
        editor()->deleteAction()->trigger();
        QCOMPARE(page()->controls().size(), 0);
        // Two controls deleted together are one step.
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Remove Touch Control(s)"));
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Has to come before the application object, which is where Qt chooses its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_TouchPageEditor test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_TouchPageEditor.moc"
