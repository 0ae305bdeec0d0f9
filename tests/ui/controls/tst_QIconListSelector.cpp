/*
 * Adds a QIconListAction to a QMenu and checks the QIconListSelector row that the menu then
 * contains: title, icon buttons and the signals after a click. Text and icon actions are set
 * before the entry joins the menu, and the row can be found right after addAction(), even if the
 * menu is never shown.
 */
#include "QIconListSelector.h"
#include "ZenTestMain.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

QIcon swatch(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// The row's buttons, left to right.
QList<QPushButton *> iconButtons(QWidget *selector)
{
    QList<QPushButton *> buttons = selector->findChildren<QPushButton *>();
    // findChildren() follows the order of the child objects, not the screen, so the buttons are
    // sorted by global x. Those positions mean something only after layout: choosingAnIcon() asks
    // once the menu is exposed, while the title test needs no order.
    std::sort(buttons.begin(), buttons.end(), [](QPushButton *a, QPushButton *b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    return buttons;
}

} // namespace

// The transition-shape entry of the curve editors' context menus.
class tst_QIconListSelector : public QObject
{
    Q_OBJECT

private slots:
    // The entry's text titles the row; without text there is no title.
    void titleFromTheEntryText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icons");
        QTest::newRow("titled") << "Transition:" << 3;
        QTest::newRow("no text") << "" << 3;
        QTest::newRow("no icons") << "Transition:" << 0;
    }
    void titleFromTheEntryText()
    {
        QFETCH(QString, title);
        QFETCH(int, icons);
        QMenu menu;
        auto *entry = new QIconListAction(&menu);
        entry->setText(title);
        for (int i = 0; i < icons; ++i)
            entry->addIconAction(new QAction(swatch(Qt::red), QString(), &menu));
        menu.addAction(entry);
        auto *selector = menu.findChild<QIconListSelector *>();
        QVERIFY(selector);

        auto *label = selector->findChild<QLabel *>(QStringLiteral("menuTitle"));
        // An entry without text must have no label at all, not an empty one.
        QCOMPARE(label != nullptr, !title.isEmpty());
        if (label)
            QCOMPARE(label->text(), title);
        const QList<QPushButton *> buttons = iconButtons(selector);
        QCOMPARE(buttons.size(), icons);
        for (QPushButton *button : buttons) {
            QCOMPARE(button->objectName(), QStringLiteral("ColorListSelector"));
            QCOMPARE(button->size(), QSize(18, 18));
        }
    }

    // The third icon reports the third action of the list, then the entry
    // triggers as any menu entry would; the listed action itself does not.
    void choosingAnIcon()
    {
        QMenu menu;
        auto *entry = new QIconListAction(&menu);
        entry->setText(QStringLiteral("Transition:"));
        QList<QAction *> shapes;
        for (const QColor &colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
            shapes << new QAction(swatch(colour), QString(), &menu);
            entry->addIconAction(shapes.last());
        }
        menu.addAction(new QAction(QStringLiteral("Delete point"), &menu));
        menu.addAction(entry);

        // Both signals write to one list, so their order is checked as well as their number. An
        // action that is not in shapes would appear as "shape -1".
        QStringList order;
        connect(entry, &QIconListAction::triggered, this, [&](QAction *chosen) {
            order << QStringLiteral("shape %1").arg(shapes.indexOf(chosen));
        });
        connect(entry, &QAction::triggered, this, [&] { order << QStringLiteral("entry"); });
        QSignalSpy listed(shapes.at(2), &QAction::triggered);
        QSignalSpy menuTriggered(&menu, &QMenu::triggered);

        // popup() returns at once, whereas exec() would block until the menu closed and the click
        // could never be sent.
        menu.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QList<QPushButton *> buttons = iconButtons(menu.findChild<QIconListSelector *>());
        QCOMPARE(buttons.size(), 3);
        QTest::mouseClick(buttons.at(2), Qt::LeftButton);

        QCOMPARE(order, (QStringList{"shape 2", "entry"}));
        QCOMPARE(listed.count(), 0);
        QCOMPARE(menuTriggered.count(), 1);
        // A listener on the menu gets the whole entry as the triggered action. Which icon was
        // chosen is known only from the entry's own signal.
        QCOMPARE(menuTriggered.first().first().value<QAction *>(), static_cast<QAction *>(entry));
    }
};

ZEN_TEST_MAIN(tst_QIconListSelector)
#include "tst_QIconListSelector.moc"
