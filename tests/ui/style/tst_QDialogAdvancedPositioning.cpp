#include "QCustomComboBox.h"
#include "QDialogAdvancedPositioning.h"
#include "QGraphicsViewPosition.h"
#include "QZentrova5Style.h"
#include "ZenTestMain.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The rows box above the columns box.
QPair<QCustomComboBox *, QCustomComboBox *> rowsAndColumns(QDialogAdvancedPositioning &dialog)
{
    QList<QCustomComboBox *> boxes = dialog.findChildren<QCustomComboBox *>();
    std::sort(boxes.begin(), boxes.end(), [](QWidget *a, QWidget *b) {
        return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
    });
    return {boxes.value(0), boxes.value(1)};
}

QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// As a person picks an entry: the list opens (from the keyboard: a click
// that opens it ignores a release within the double-click time), a click on
// the entry chooses it. False when the list did not open or did not close.
bool choose(QComboBox *box, const QString &text)
{
    QTest::keyClick(box, Qt::Key_F4);
    QAbstractItemView *list = box->view();
    if (!QTest::qWaitFor([&] { return list->isVisible(); }, 2000))
        return false;
    const QModelIndex entry = box->model()->index(box->findText(text), 0);
    list->scrollTo(entry);
    // The entry's row, within the list's width.
    const QPoint at(list->viewport()->width() / 2, list->visualRect(entry).center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    return QTest::qWaitFor([&] { return !list->isVisible(); }, 2000);
}

// A wheel turn as the platform delivers it: spontaneous, so that a widget
// that ignores it passes it on to its parents. Whether anyone took it.
bool wheelTurn(QWidget *widget, int angle)
{
    const QPointF local(widget->rect().center());
    QWheelEvent event(local, QPointF(widget->mapToGlobal(local.toPoint())), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(widget, &event);
    return event.isAccepted();
}

// A click on the chooser's tile of a position type.
void clickType(QGraphicsViewPosition *chooser, int type)
{
    const int tile = QVexStyle::scaledLength(30);
    const int pitch = tile + QVexStyle::scaledLength(5);
    const QPointF centre(((type - 1) % 4) * pitch + tile / 2, ((type - 1) / 4) * pitch + tile / 2);
    QTest::mouseClick(chooser->viewport(), Qt::LeftButton, Qt::NoModifier, chooser->mapFromScene(centre));
}

bool clickOk(QDialogAdvancedPositioning &dialog)
{
    QTest::mouseClick(dialog.buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    return dialog.result() == QDialog::Accepted && !dialog.isVisible();
}

// Rows from the top, each row left to right.
QList<QPoint> rowByRow(int rows, int columns)
{
    QList<QPoint> cells;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            cells << QPoint(x, y);
    return cells;
}

} // namespace

// The grid a number of items is laid out on: its first shape, the shape as
// the user changes rows or columns, and the cells on Ok.
class tst_QDialogAdvancedPositioning : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;

private slots:
    void initTestCase() { m_style = new QZentrova5Style; }
    void cleanupTestCase() { delete m_style; }

    // Choices: "r5" picks 5 in the rows box, "c4" 4 in the columns box.
    void gridFollowsTheChoices_data()
    {
        QTest::addColumn<unsigned>("count");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("columns");
        QTest::newRow("1") << 1u << QStringList() << "1" << "1";
        QTest::newRow("9, a square") << 9u << QStringList() << "3" << "3";
        QTest::newRow("10") << 10u << QStringList() << "4" << "3";
        QTest::newRow("10, 5 rows") << 10u << QStringList{"r5"} << "5" << "2";
        QTest::newRow("10, then 4 columns") << 10u << QStringList{"r5", "c4"} << "3" << "4";
        QTest::newRow("10, then 10 columns") << 10u << QStringList{"r5", "c4", "c10"} << "1" << "10";
        QTest::newRow("10, 3 columns") << 10u << QStringList{"c3"} << "4" << "3";
        QTest::newRow("7, 4 columns") << 7u << QStringList{"c4"} << "2" << "4";
        QTest::newRow("5, 1 row") << 5u << QStringList{"r1"} << "1" << "5";
        QTest::newRow("5, 5 rows") << 5u << QStringList{"r5"} << "5" << "1";
        // The same entry again recomputes the other side to what it was.
        QTest::newRow("10, 5 rows twice") << 10u << QStringList{"r5", "r5"} << "5" << "2";
        QTest::newRow("10, 3 columns, the rows again") << 10u << QStringList{"c3", "r4"} << "4" << "3";
        QTest::newRow("10, 10 columns, the row again") << 10u << QStringList{"c10", "r1"} << "1" << "10";
    }
    void gridFollowsTheChoices()
    {
        QFETCH(unsigned, count);
        QFETCH(QStringList, choices);
        QFETCH(QString, rows);
        QFETCH(QString, columns);
        QDialogAdvancedPositioning dialog(count);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const auto boxes = rowsAndColumns(dialog);
        QVERIFY(boxes.first && boxes.second);
        QStringList all;
        for (unsigned i = 1; i <= count; ++i)
            all << QString::number(i);
        QCOMPARE(itemTexts(boxes.first), all);
        QCOMPARE(itemTexts(boxes.second), all);

        for (const QString &choice : choices) {
            QComboBox *box = choice.startsWith(QLatin1Char('r')) ? boxes.first : boxes.second;
            QVERIFY2(choose(box, choice.mid(1)), qPrintable(choice));
        }
        QCOMPARE(boxes.first->currentText(), rows);
        QCOMPARE(boxes.second->currentText(), columns);

        // Every cell of the grid, even beyond the items; the caller takes
        // the first ones.
        QVERIFY(dialog.positions().isEmpty());
        QVERIFY(clickOk(dialog));
        QCOMPARE(dialog.positions(), rowByRow(rows.toInt(), columns.toInt()));
    }

    void nothingToArrange()
    {
        QDialogAdvancedPositioning dialog(0);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const auto boxes = rowsAndColumns(dialog);
        QCOMPARE(boxes.first->count(), 0);
        QCOMPARE(boxes.second->count(), 0);
        QVERIFY(clickOk(dialog));
        QVERIFY(dialog.positions().isEmpty());
    }

    void oneItemIsOneCellInEveryOrder_data()
    {
        QTest::addColumn<int>("type");
        for (int type = 1; type <= 16; ++type)
            QTest::addRow("type %d", type) << type;
    }
    void oneItemIsOneCellInEveryOrder()
    {
        QFETCH(int, type);
        QDialogAdvancedPositioning dialog(1);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *chooser = dialog.findChild<QGraphicsViewPosition *>();
        clickType(chooser, type);
        QCOMPARE(chooser->currentPosition(), type);
        QVERIFY(clickOk(dialog));
        QCOMPARE(dialog.positions(), QList<QPoint>{QPoint(0, 0)});
    }

    // The order picked on the chooser is the order of the cells; 6 items
    // stand on 3 rows of 2.
    void pickedOrderFillsTheGrid_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<QPoint>>("cells");
        QTest::newRow("untouched: rows from the top left")
            << 0 << QList<QPoint>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};
        QTest::newRow("4: rows from the bottom right")
            << 4 << QList<QPoint>{{1, 2}, {0, 2}, {1, 1}, {0, 1}, {1, 0}, {0, 0}};
        QTest::newRow("14: column snake from the top right")
            << 14 << QList<QPoint>{{1, 0}, {1, 1}, {1, 2}, {0, 2}, {0, 1}, {0, 0}};
    }
    void pickedOrderFillsTheGrid()
    {
        QFETCH(int, type);
        QFETCH(QList<QPoint>, cells);
        QDialogAdvancedPositioning dialog(6);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (type)
            clickType(dialog.findChild<QGraphicsViewPosition *>(), type);
        QVERIFY(clickOk(dialog));
        QCOMPARE(dialog.positions(), cells);
    }

    void cancelGivesNoCells()
    {
        QDialogAdvancedPositioning dialog(4);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("ADVANCED POSITIONING"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.buttonBox()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.positions().isEmpty());
    }

    // Scrolling a page over a combo box scrolls the page; only a box the
    // user has clicked into takes the wheel.
    void comboWheelScrollsThePageUntilClicked()
    {
        QScrollArea area;
        area.resize(200, 120);
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        // Takes the focus when the window opens.
        layout->addWidget(new QLineEdit(page));
        auto *box = new QCustomComboBox(page);
        box->addItems({QStringLiteral("Dimmer"), QStringLiteral("Strobe"), QStringLiteral("Pan")});
        layout->addWidget(box);
        layout->addSpacing(600);
        area.setWidget(page);
        area.show();
        QVERIFY(QTest::qWaitForWindowActive(&area));
        QScrollBar *bar = area.verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        QVERIFY(!box->hasFocus());

        QVERIFY(wheelTurn(box, -120));
        QVERIFY(bar->value() > 0);
        QCOMPARE(box->currentIndex(), 0);

        bar->setValue(0);
        // The click opens the list; Escape closes it and leaves the focus.
        QTest::mouseClick(box, Qt::LeftButton);
        QTRY_VERIFY(box->view()->isVisible());
        QTest::keyClick(box->view(), Qt::Key_Escape);
        QTRY_VERIFY(!box->view()->isVisible());
        QVERIFY(box->hasFocus());
        QVERIFY(wheelTurn(box, -120));
        QCOMPARE(box->currentIndex(), 1);
        QCOMPARE(bar->value(), 0);
    }
};

ZEN_TEST_MAIN(tst_QDialogAdvancedPositioning)
#include "tst_QDialogAdvancedPositioning.moc"
