#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CShow.h"
#include "QPanTiltGridWidget.h"
#include "QSetupWidget.h"
#include "QVexIntEdit.h"
#include "QZentrova5Style.h"
#include "ZenTestMain.h"

#include <QListWidget>
#include <QtTest>

#include <memory>

// The SETUP page shows the pan/tilt limits of one selected fixture.
class tst_QSetupWidget : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;

private slots:
    void initTestCase() { m_style = new QZentrova5Style; }
    void cleanupTestCase() { delete m_style; }

    void limitsOfTheSelection_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("panMinimum");
        QTest::newRow("first fixture") << QList<int>{0} << 54;
        QTest::newRow("second fixture") << QList<int>{1} << 270;
        QTest::newRow("both") << QList<int>{0, 1} << 0;
        QTest::newRow("none") << QList<int>{} << 0;
    }
    void limitsOfTheSelection()
    {
        QFETCH(QList<int>, rows);
        QFETCH(int, panMinimum);
        CFPXFixture profile;
        profile.setPanRange(540);
        profile.setTiltRange(270);
        CShow show;
        auto *first = new CDmxFixture(&profile);
        first->setMinPan(0.1f);
        auto *second = new CDmxFixture(&profile);
        second->setMinPan(0.5f);
        QVERIFY(show.AddFixtures({first, second}));

        QSetupWidget page;
        page.refresh();
        QCOMPARE(page.fixtureList()->count(), 2);
        for (int row : rows)
            page.fixtureList()->item(row)->setSelected(true);
        QPanTiltGridWidget *grid = page.panTiltGrid();
        QCOMPARE(grid->isEnabled(), rows.size() == 1);
        const QList<QVexIntEdit *> fields = grid->findChildren<QVexIntEdit *>(QStringLiteral("DirectionLineEdit"));
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields.at(0)->value(), panMinimum);
    }
};

ZEN_TEST_MAIN(tst_QSetupWidget)
#include "tst_QSetupWidget.moc"
