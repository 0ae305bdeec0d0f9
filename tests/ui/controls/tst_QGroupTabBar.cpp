/*
 * Sends mouse, key, wheel and context-menu events to a QGroupTabBar and checks what it tells its
 * owner through signals. Most tests build a TabWindow, bring it into the wanted state, attach
 * signal spies, make the gesture and then compare the signals with the tab texts, the tab count or
 * the current index. The spies are attached after the setup, so its signals are not counted. In
 * the tables an expected index of -1, or an empty list or name, means that no signal may come.
 */
#include "ControlGestures.h"
#include "QGroupTabBar.h"
#include "ZenTestMain.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// Five tabs of one width on a bar in an active window, as the bank tab bar
// is set up: movable, with the three standard actions.
struct TabWindow
{
    // Declared before the bar because members are built in this order and the bar takes the window
    // as its parent. The window also deletes the bar.
    QWidget window;
    QGroupTabBar *bar;

    explicit TabWindow(bool firstFixed = false, bool numbered = false)
        : bar(new QGroupTabBar(&window))
    {
        bar->setMovable(true);
        // Must come before the tabs are added: tabPrefix() is empty until numbering is on. With it
        // the tab at index 2 reads "2 - Bank C", without it "Bank C".
        bar->setNumbered(numbered);
        if (firstFixed)
            bar->setFirstTabFixed();
        for (int i = 0; i < 5; ++i)
            bar->addTab(bar->tabPrefix(i) + QStringLiteral("Bank %1").arg(QChar('A' + i)));
        bar->addMenuAction(QGroupTabBar::DeleteAction, QStringLiteral("Delete"));
        bar->addMenuAction(QGroupTabBar::RenameAction, QStringLiteral("Rename"));
        bar->addMenuAction(QGroupTabBar::DuplicateAction, QStringLiteral("Duplicate"));
        bar->setGeometry(0, 0, 700, 34);
        window.resize(700, 40);
        window.show();
        // Keyboard focus only takes effect in an active window, and the shortcut and rename tests
        // depend on it.
        QApplication::setActiveWindow(&window);
        bar->setFocus();
    }

    // Found by object name. The tests call isVisible() on the result even when no rename was
    // allowed to start, so the bar has to keep the editor as a hidden child and not create it on
    // demand.
    QLineEdit *editor() const { return bar->findChild<QLineEdit *>(QStringLiteral("TabLineEdit")); }

    // The texts of the menu's visible actions when a right click on the tab
    // opens it; null when no menu opens.
    QStringList rightClick(int index)
    {
        QStringList shown;
        bool opened = false;
        QMenu *menu = bar->menu();
        // aboutToShow comes before the menu is on screen, so the lambda sees the actions exactly
        // as they were prepared for this tab.
        const QMetaObject::Connection c = QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
            opened = true;
            for (QAction *action : menu->actions()) {
                if (action->isVisible())
                    shown << action->text();
            }
            // A menu run with exec() holds up sendEvent() until it closes. The zero timer closes
            // it from the event loop; closing it right here would come too early, as it is not
            // shown yet.
            QTimer::singleShot(0, menu, &QMenu::close);
        });
        const QPoint at = bar->tabRect(index).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &event);
        // The menu outlives this call while the lambda refers to local variables, so the
        // connection must go before they do.
        QObject::disconnect(c);
        return opened ? shown : QStringList();
    }
};

} // namespace

// Qt Test runs each private slot as a test, except the _data slots: these fill the table for the
// slot they are named after, which then runs once per row.
class tst_QGroupTabBar : public QObject
{
    Q_OBJECT

private slots:
    // to: the tab whose centre the drag ends on, plus the extra pixels.
    void dragIsReportedOnceOnRelease_data()
    {
        QTest::addColumn<bool>("firstFixed");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("extra");
        // The two arguments of tabMovedAndReleased, the old and the new index. An empty list means
        // that the signal must not come at all.
        QTest::addColumn<QVariantList>("reported");
        QTest::addColumn<int>("current");
        QTest::newRow("tab 3 one place left") << false << 3 << 2 << 0 << QVariantList{3, 2} << 2;
        QTest::newRow("press and release without a move") << false << 3 << 3 << 0 << QVariantList() << 3;
        // The extra 400 pixels carry the pointer well to the right of the last tab's centre, yet
        // the move is reported as ending on index 4, the last one.
        QTest::newRow("far past the last tab") << false << 1 << 4 << 400 << QVariantList{1, 4} << 4;
        QTest::newRow("far past the first tab") << false << 3 << 0 << -400 << QVariantList{3, 0} << 0;
        QTest::newRow("first tab fixed: none goes in front of it") << true << 3 << 0 << -400 << QVariantList{3, 1}
                                                                    << 1;
        QTest::newRow("first tab fixed: it does not move") << true << 0 << 2 << 0 << QVariantList() << 0;
    }

    void dragIsReportedOnceOnRelease()
    {
        QFETCH(bool, firstFixed);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, extra);
        QFETCH(QVariantList, reported);
        QFETCH(int, current);
        TabWindow w(firstFixed);
        const QString dragged = w.bar->tabText(from);
        QSignalSpy moved(w.bar, &QGroupTabBar::tabMovedAndReleased);
        QSignalSpy baseMoves(w.bar, &QTabBar::tabMoved);

        const QPoint start = w.bar->tabRect(from).center();
        const QPoint end = w.bar->tabRect(to).center() + QPoint(extra, 0);
        gesture::press(w.bar, start);
        // About one move for every 8 pixels and at least one: a drag of 100 pixels gets 100 / 8 =
        // 12 moves. Multiplying by i before dividing makes the last move land exactly on the end
        // point. With start and end equal, one move of no distance is still sent.
        const int steps = qMax(1, qAbs(end.x() - start.x()) / 8);
        for (int i = 1; i <= steps; ++i)
            gesture::drag(w.bar, start + (end - start) * i / steps);
        // The button is still down: whatever the base class has already moved, the owner hears
        // nothing before the release.
        QCOMPARE(moved.count(), 0);
        gesture::release(w.bar, end);

        if (reported.isEmpty()) {
            QCOMPARE(moved.count(), 0);
            QCOMPARE(w.bar->tabText(from), dragged);
        } else {
            QCOMPARE(moved.count(), 1);
            QCOMPARE(moved.first(), reported);
            // The text is looked up at the reported new index, which proves that the tab itself
            // went there and that the signal did not merely claim so.
            QCOMPARE(w.bar->tabText(reported.at(1).toInt()), dragged);
        }
        QCOMPARE(w.bar->currentIndex(), current);
        if (firstFixed)
            QCOMPARE(w.bar->tabText(0), QStringLiteral("Bank A"));
        // Only the fixed first tab's own drag gets no base moves at all.
        if (firstFixed && from == 0)
            QCOMPARE(baseMoves.count(), 0);
    }

    // A move the owner makes itself is no drag: a later click reports none.
    void ownerMovesAreNotReported()
    {
        TabWindow w;
        QSignalSpy moved(w.bar, &QGroupTabBar::tabMovedAndReleased);
        // moveTab() makes the base class emit tabMoved just as a drag does. If the bar kept that
        // move for the next release, the click below would report it.
        w.bar->moveTab(1, 3);
        const QPoint at = w.bar->tabRect(2).center();
        gesture::press(w.bar, at);
        gesture::release(w.bar, at);
        QCOMPARE(moved.count(), 0);
    }

    void rename_data()
    {
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<QString>("tabText");
        QTest::addColumn<QString>("editorText");
        QTest::addColumn<QString>("typed");
        // The name that tabRenamed must follow and the tab must carry afterwards; empty when the
        // edit is dropped and the old text stays.
        QTest::addColumn<QString>("renamedTo");
        QTest::newRow("new name") << false << "Bank C" << "Bank C" << "Front wash" << "Front wash";
        QTest::newRow("empty") << false << "Bank C" << "Bank C" << "" << "";
        QTest::newRow("same text") << false << "Bank C" << "Bank C" << "Bank C" << "";
        // Only the part up to the first " - " is the number, so the editor offers "Red - Blue" and
        // not just "Blue". Afterwards the tab reads "Amber" alone: the bar does not put the number
        // back.
        QTest::newRow("numbered: the name after the first separator")
            << true << "2 - Red - Blue" << "Red - Blue" << "Amber" << "Amber";
        QTest::newRow("numbered: no separator, empty editor") << true << "Bank C" << "" << "Amber" << "Amber";
    }

    void rename()
    {
        QFETCH(bool, numbered);
        QFETCH(QString, tabText);
        QFETCH(QString, editorText);
        QFETCH(QString, typed);
        QFETCH(QString, renamedTo);
        TabWindow w(false, numbered);
        w.bar->setTabText(2, tabText);
        QSignalSpy renamed(w.bar, &QGroupTabBar::tabRenamed);

        QTest::mouseDClick(w.bar, Qt::LeftButton, Qt::NoModifier, w.bar->tabRect(2).center());
        QLineEdit *editor = w.editor();
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->text(), editorText);
        // The whole name is selected on opening, so typing at once would replace it.
        QVERIFY(editor->selectedText() == editorText);
        QVERIFY(w.bar->tabRect(2).contains(editor->geometry()));

        // Clears the editor explicitly, because the row with nothing to type would otherwise
        // confirm the old name instead of an empty one.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);

        QVERIFY(!editor->isVisible());
        if (renamedTo.isEmpty()) {
            QCOMPARE(renamed.count(), 0);
            QCOMPARE(w.bar->tabText(2), tabText);
        } else {
            QCOMPARE(renamed.count(), 1);
            QCOMPARE(renamed.first().first().toInt(), 2);
            QCOMPARE(w.bar->tabText(2), renamedTo);
        }
        // A later focus loss of the hidden editor ends nothing more.
        w.bar->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(renamed.count(), renamedTo.isEmpty() ? 0 : 1);
    }

    void renameIsRefused_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("firstFixed");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("opens");
        QTest::newRow("editable") << true << false << 0 << true;
        QTest::newRow("not editable") << false << false << 1 << false;
        QTest::newRow("fixed first tab") << true << true << 0 << false;
        QTest::newRow("the tab after a fixed one") << true << true << 1 << true;
    }

    void renameIsRefused()
    {
        QFETCH(bool, editable);
        QFETCH(bool, firstFixed);
        QFETCH(int, index);
        QFETCH(bool, opens);
        TabWindow w(firstFixed);
        w.bar->setEditable(editable);
        w.bar->setCurrentIndex(index);
        // The shortcut has no position and works on the current tab, which is why the index is set
        // first.
        QTest::keyClick(w.bar, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(w.editor()->isVisible(), opens);
    }

    // The shortcuts act on the current tab; deleting only asks the owner.
    void shortcuts_data()
    {
        // Holds the key and its modifiers in one number, as Qt key sequences do; the test takes
        // them apart again.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("firstFixed");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("closeRequested");
        QTest::addColumn<int>("duplicated");
        QTest::newRow("Delete") << int(Qt::Key_Delete) << true << false << 2 << 2 << -1;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << true << false << 2 << 2 << -1;
        QTest::newRow("Delete, not editable") << int(Qt::Key_Delete) << false << false << 2 << -1 << -1;
        QTest::newRow("Delete on the fixed first tab") << int(Qt::Key_Delete) << true << true << 0 << -1 << -1;
        QTest::newRow("Delete after the fixed first tab") << int(Qt::Key_Delete) << true << true << 1 << 1 << -1;
        QTest::newRow("Ctrl+D") << int(Qt::CTRL + Qt::Key_D) << true << false << 3 << -1 << 3;
    }

    void shortcuts()
    {
        QFETCH(int, key);
        QFETCH(bool, editable);
        QFETCH(bool, firstFixed);
        QFETCH(int, current);
        QFETCH(int, closeRequested);
        QFETCH(int, duplicated);
        TabWindow w(firstFixed);
        w.bar->setEditable(editable);
        w.bar->setCurrentIndex(current);
        QSignalSpy close(w.bar, &QTabBar::tabCloseRequested);
        QSignalSpy duplicate(w.bar, &QGroupTabBar::tabDuplicated);

        // The mask separates the modifier bits from the key: Ctrl+D gives Key_D with
        // ControlModifier, while Key_Delete has none of these bits and is sent without a modifier.
        QTest::keyClick(w.bar, Qt::Key(key & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));

        QCOMPARE(close.count(), closeRequested < 0 ? 0 : 1);
        if (closeRequested >= 0)
            QCOMPARE(close.first().first().toInt(), closeRequested);
        QCOMPARE(duplicate.count(), duplicated < 0 ? 0 : 1);
        if (duplicated >= 0)
            QCOMPARE(duplicate.first().first().toInt(), duplicated);
        // Neither shortcut changes the tabs: removing or copying one is left to whoever receives
        // the signal.
        QCOMPARE(w.bar->count(), 5);
    }

    void contextMenu_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("firstFixed");
        QTest::addColumn<bool>("ownAction");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("shown");
        const QStringList standard{"Delete", "Rename", "Duplicate"};
        QTest::newRow("a tab") << true << false << false << 2 << standard;
        QTest::newRow("a tab, with the owner's action") << true << false << true << 2 << (standard + QStringList{"Colour"});
        // The three standard actions are hidden on a fixed first tab, but an action the owner
        // added stays visible and is enough for the menu to open.
        QTest::newRow("fixed first tab: the owner's action only") << true << true << true << 0 << QStringList{"Colour"};
        QTest::newRow("fixed first tab without the owner's: no menu") << true << true << false << 0 << QStringList();
        QTest::newRow("not editable: no menu") << false << false << false << 3 << QStringList();
    }

    void contextMenu()
    {
        QFETCH(bool, editable);
        QFETCH(bool, firstFixed);
        QFETCH(bool, ownAction);
        QFETCH(int, index);
        QFETCH(QStringList, shown);
        TabWindow w(firstFixed);
        w.bar->setEditable(editable);
        if (ownAction)
            w.bar->menu()->addAction(QStringLiteral("Colour"));
        // No row clicks on tab 4, so the index check at the end can only pass if the right click
        // itself changed the current tab. That also holds for the rows in which no menu opens.
        w.bar->setCurrentIndex(4);
        QSignalSpy asked(w.bar, &QGroupTabBar::updateRightClickMenu);

        QCOMPARE(w.rightClick(index), shown);
        // The signal goes with an opening menu, once; when there is nothing to show it must not
        // come.
        QCOMPARE(asked.count(), shown.isEmpty() ? 0 : 1);
        QCOMPARE(w.bar->currentIndex(), index);
    }

    void contextMenuWithoutActions()
    {
        QWidget window;
        auto *bar = new QGroupTabBar(&window);
        bar->addTab(QStringLiteral("ALL"));
        QVERIFY(!bar->menu());
        // An id of 7 creates no menu, unlike the standard actions that TabWindow adds, so menu()
        // stays null and the right click below must cope with that.
        bar->addMenuAction(7, QStringLiteral("Other"));
        QVERIFY(!bar->menu());
        QSignalSpy asked(bar, &QGroupTabBar::updateRightClickMenu);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
        QApplication::sendEvent(bar, &event);
        QCOMPARE(asked.count(), 0);
    }

    void wheel_data()
    {
        QTest::addColumn<int>("current");
        // The wheel angle as Qt gives it, where 120 is one notch of a common mouse. A negative
        // value on either axis leads to the next tab, and the ends do not wrap round.
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<int>("expected");
        QTest::newRow("down: the next tab") << 2 << QPoint(0, -120) << 3;
        QTest::newRow("up: the previous tab") << 2 << QPoint(0, 120) << 1;
        QTest::newRow("left: the next tab") << 2 << QPoint(-120, 0) << 3;
        QTest::newRow("down on the last tab keeps it") << 4 << QPoint(0, -120) << 4;
        QTest::newRow("up on the first tab keeps it") << 0 << QPoint(0, 120) << 0;
    }

    void wheel()
    {
        QFETCH(int, current);
        QFETCH(QPoint, delta);
        QFETCH(int, expected);
        TabWindow w;
        w.bar->setCurrentIndex(current);
        QVERIFY(gesture::wheel(w.bar, delta));
        QCOMPARE(w.bar->currentIndex(), expected);
    }

    void numbering()
    {
        QGroupTabBar bar;
        QCOMPARE(bar.tabPrefix(3), QString());
        bar.setNumbered(true);
        // The number is the index as passed in, without adding one, so the first tab of a numbered
        // bar starts with "0 - ".
        QCOMPARE(bar.tabPrefix(3), QStringLiteral("3 - "));
        QCOMPARE(bar.tabPrefix(12), QStringLiteral("12 - "));
    }

    // The current chip is outlined in its tab's colour; the others are not.
    void currentTabOutlinedInItsColour()
    {
        TabWindow w;
        w.bar->setTabColor(1, QColor(255, 0, 0));
        w.bar->setTabColor(3, QColor(0, 0, 255));
        QVERIFY(!w.bar->tabColor(2).isValid());
        w.bar->setCurrentIndex(1);
        const QImage image = w.bar->grab().toImage();
        // Samples the left edge of the painted chip at half its height, away from the corners.
        // Widget coordinates are used directly in the image, which fits a device pixel ratio of 1.
        const auto edge = [&](int index) {
            const QRect r = w.bar->tabPaintRect(index);
            return image.pixelColor(r.left(), r.center().y());
        };
        QCOMPARE(edge(1), QColor(255, 0, 0));
        // Tab 3 has a colour of its own but is not current, so that colour must not show at its
        // edge.
        QVERIFY(edge(3) != QColor(0, 0, 255));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output is included below, after the
// class it refers to.
ZEN_TEST_MAIN(tst_QGroupTabBar)
#include "tst_QGroupTabBar.moc"
