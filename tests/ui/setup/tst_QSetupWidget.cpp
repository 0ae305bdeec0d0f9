#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CShow.h"
#include "QLimitsSlider.h"
#include "QPanTiltGridWidget.h"
#include "QSetupWidget.h"
#include "QVexIntEdit.h"
#include "QZentrova5Style.h"
#include "ZenTestMain.h"

#include <QtTest>

#include <memory>

// The SETUP page shows the pan/tilt and dimmer limits of one selected
// fixture.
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
        QTest::addColumn<float>("dimmerMinimum");
        QTest::addColumn<float>("dimmerMaximum");
        QTest::newRow("first fixture") << QList<int>{0} << 54 << 0.8f << 0.9f;
        QTest::newRow("second fixture") << QList<int>{1} << 270 << 0.1f << 0.2f;
        QTest::newRow("both") << QList<int>{0, 1} << 0 << 0.0f << 1.0f;
        QTest::newRow("none") << QList<int>{} << 0 << 0.0f << 1.0f;
    }
    void limitsOfTheSelection()
    {
        QFETCH(QList<int>, rows);
        QFETCH(int, panMinimum);
        QFETCH(float, dimmerMinimum);
        QFETCH(float, dimmerMaximum);
        CFPXFixture profile;
        profile.setPanRange(540);
        profile.setTiltRange(270);
        CShow show;
        auto *first = new CDmxFixture(&profile);
        first->setMinPan(0.1f);
        first->setMinDimmer(0.8f);
        first->setMaxDimmer(0.9f);
        auto *second = new CDmxFixture(&profile);
        second->setMinPan(0.5f);
        // Below the first fixture's pair: shown whole only when set minimum
        // first.
        second->setMinDimmer(0.1f);
        second->setMaxDimmer(0.2f);
        QVERIFY(show.AddFixtures({first, second}));

        QSetupWidget page;
        // The first fixture shown before, so the second's lower pair has to
        // land whole.
        page.setFixtureSelection({first});
        QList<CFixture *> selection;
        for (int row : rows)
            selection << show.GetFixtures().at(row);
        page.setFixtureSelection(selection);
        QPanTiltGridWidget *grid = page.panTiltGrid();
        QCOMPARE(grid->isEnabled(), rows.size() == 1);
        const QList<QVexIntEdit *> fields = grid->findChildren<QVexIntEdit *>(QStringLiteral("DirectionLineEdit"));
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields.at(0)->value(), panMinimum);

        QLimitsSlider *dimmer = page.findChild<QLimitsSlider *>(QStringLiteral("Dimmer Slider"));
        QVERIFY(dimmer);
        QCOMPARE(dimmer->size(), QSize(42, 282));
        QCOMPARE(dimmer->isEnabled(), rows.size() == 1);
        QCOMPARE(float(dimmer->minValue()), dimmerMinimum);
        QCOMPARE(float(dimmer->maxValue()), dimmerMaximum);
    }
};

ZEN_TEST_MAIN(tst_QSetupWidget)
#include "tst_QSetupWidget.moc"
