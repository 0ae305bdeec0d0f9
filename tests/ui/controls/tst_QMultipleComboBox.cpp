#include "QMultipleComboBox.h"
#include "ZenTestMain.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Items A, B and C, each chosen as the string says ("AC": A and C).
void fill(QComboBox &box, const QString &chosen)
{
    for (const QString &text : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        box.addItem(text);
        if (chosen.contains(text))
            box.setItemData(box.count() - 1, true, Qt::UserRole);
    }
}

QPoint rowCentre(QComboBox &box, int row)
{
    QAbstractItemView *list = box.view();
    return QPoint(list->viewport()->width() / 2, list->visualRect(box.model()->index(row, 0)).center().y());
}

// The check box the list opened on a row, or null.
QCheckBox *editorOn(QComboBox &box, int row)
{
    QAbstractItemView *list = box.view();
    return qobject_cast<QCheckBox *>(list->indexWidget(box.model()->index(row, 0)));
}

} // namespace

// The box that chooses several groups at once.
class tst_QMultipleComboBox : public QObject
{
    Q_OBJECT

private slots:
    void chosenItems_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("A and C") << "AC" << "A, C" << QList<int>{0, 2};
        QTest::newRow("none") << "" << "-" << QList<int>{};
        QTest::newRow("all") << "ABC" << "A, B, C" << QList<int>{0, 1, 2};
        QTest::newRow("B") << "B" << "B" << QList<int>{1};
    }
    void chosenItems()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, text);
        QFETCH(QList<int>, rows);
        QMultipleComboBox box;
        fill(box, chosen);
        QCOMPARE(box.displayText(), text);
        QCOMPARE(box.selectedIndexes(), rows);

        // The closed box shows that text where a combo box shows its current
        // item.
        QComboBox plain;
        plain.addItem(text);
        box.resize(160, 28);
        plain.resize(box.size());
        QCOMPARE(box.grab().toImage(), plain.grab().toImage());
    }

    // A box without items, or whose items carry something other than a
    // choice, shows the empty text.
    void nothingChosen()
    {
        QMultipleComboBox box;
        QCOMPARE(box.displayText(), QStringLiteral("-"));
        box.addItem(QStringLiteral("A"), QStringLiteral("false"));
        box.addItem(QStringLiteral("B"));
        QCOMPARE(box.displayText(), QStringLiteral("-"));
        QVERIFY(box.selectedIndexes().isEmpty());
    }

    // Ticking: a click on an item leaves the list open; the box reports the
    // new choice once, when the tick is committed, not while the list is
    // merely open.
    void tickingKeepsTheListOpen()
    {
        QMultipleComboBox box;
        fill(box, QStringLiteral("A"));
        box.resize(160, 28);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QSignalSpy changed(&box, &QMultipleComboBox::selectionChanged);

        QTest::keyClick(&box, Qt::Key_F4);
        QAbstractItemView *list = box.view();
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(changed.count(), 0);

        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(box, 2));
        QVERIFY(list->isVisible());
        QCheckBox *tick = editorOn(box, 2);
        QVERIFY(tick);
        QVERIFY(!tick->isChecked());
        // On the box drawn at the row's left.
        QTest::mouseClick(tick, Qt::LeftButton, Qt::NoModifier, QPoint(tick->height() / 2, tick->height() / 2));
        QVERIFY(tick->isChecked());
        QVERIFY(list->isVisible());
        QCOMPARE(changed.count(), 0);

        QTest::keyClick(tick, Qt::Key_Return);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(box.selectedIndexes(), (QList<int>{0, 2}));
        QCOMPARE(box.displayText(), QStringLiteral("A, C"));
    }
};

ZEN_TEST_MAIN(tst_QMultipleComboBox)
#include "tst_QMultipleComboBox.moc"
