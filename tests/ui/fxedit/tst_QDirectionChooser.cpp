/*
 * Clicks the buttons of a QDirectionChooser by grid position and checks the id each one reports,
 * which button stays checked and when valueChanged fires. init() opens a fresh chooser for every
 * test and data row, so no selection carries over. cell() turns a row and column into a button,
 * and checkedButtons() reads the selection back from the buttons instead of trusting value().
 */
#include "EditorRig.h"

#include "QDirectionChooser.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QSignalSpy>

// The nine-direction pad.
class tst_QDirectionChooser : public editors::EditorTestCase
{
    Q_OBJECT

    QDirectionChooser *m_chooser = nullptr;

    // Row and column run from 0 to 2 and must name an occupied position, because itemAtPosition()
    // returns null for an empty one.
    QAbstractButton *cell(int row, int column) const
    {
        auto *grid = static_cast<QGridLayout *>(m_chooser->layout());
        return qobject_cast<QAbstractButton *>(grid->itemAtPosition(row, column)->widget());
    }
    // Collects from all child buttons, so a second button left checked by mistake would show up in
    // the comparison.
    QList<QAbstractButton *> checkedButtons() const
    {
        QList<QAbstractButton *> checked;
        for (QAbstractButton *button : m_chooser->findChildren<QAbstractButton *>()) {
            if (button->isChecked())
                checked.append(button);
        }
        return checked;
    }

private slots:
    void initTestCase() { startRig(); }
    void cleanupTestCase() { stopRig(); }
    void init()
    {
        m_chooser = new QDirectionChooser;
        openWindow(m_chooser, QRect(0, 0, 30, 30));
    }
    void cleanup() { closeWindow(); }

    void cells_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // The ids do not follow reading order: 0 is the centre, and the top row from left to right
        // is 3, 4, 6.
        QTest::newRow("centre") << 0 << 1 << 1;
        QTest::newRow("left") << 1 << 1 << 0;
        QTest::newRow("right") << 2 << 1 << 2;
        QTest::newRow("up-left") << 3 << 0 << 0;
        QTest::newRow("up") << 4 << 0 << 1;
        QTest::newRow("down") << 5 << 2 << 1;
        QTest::newRow("up-right") << 6 << 0 << 2;
        QTest::newRow("down-left") << 7 << 2 << 0;
        QTest::newRow("down-right") << 8 << 2 << 2;
    }
    void cells()
    {
        QFETCH(int, id);
        QFETCH(int, row);
        QFETCH(int, column);
        QSignalSpy changed(m_chooser, &QDirectionChooser::valueChanged);
        QAbstractButton *button = cell(row, column);
        // The 30 pixel window split into three gives 10 pixels a cell, which leaves no room for
        // margins or spacing.
        QCOMPARE(button->size(), QSize(10, 10));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), id);
        QCOMPARE(m_chooser->value(), id);
    }

    void everyClickEmits()
    {
        QVERIFY(checkedButtons().isEmpty());
        QSignalSpy changed(m_chooser, &QDirectionChooser::valueChanged);
        QTest::mouseClick(cell(0, 2), Qt::LeftButton);
        // The button is already checked, yet the second click must emit 6 again and must not
        // uncheck it.
        QTest::mouseClick(cell(0, 2), Qt::LeftButton);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(1).at(0).toInt(), 6);
        QCOMPARE(checkedButtons(), QList<QAbstractButton *>{cell(0, 2)});
    }

    void setValueIsSilent()
    {
        QSignalSpy changed(m_chooser, &QDirectionChooser::valueChanged);
        m_chooser->setValue(5);
        QCOMPARE(checkedButtons(), QList<QAbstractButton *>{cell(2, 1)});
        // 9 lies outside the ids 0 to 8. The value is stored as given, while the button for 5
        // stays checked because no button matches.
        m_chooser->setValue(9);
        QCOMPARE(m_chooser->value(), 9);
        QCOMPARE(checkedButtons(), QList<QAbstractButton *>{cell(2, 1)});
        QCOMPARE(changed.size(), 0);
    }
};

EDITOR_TEST_MAIN(tst_QDirectionChooser)
#include "tst_QDirectionChooser.moc"
