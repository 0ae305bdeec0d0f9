/*
 * Checks that a selection of fixtures brings the limits of its last fixture onto the limitations
 * panel. A data table gives the fixtures to select and the values expected. For each row a
 * temporary library and a show with two fixtures of one profile are built, then the same selection
 * goes first to the show's beams and after that to the page. The pan/tilt grid and the dimmer
 * slider are read back through the page. The style object is shared by the rows and lives from
 * initTestCase to cleanupTestCase.
 */
#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CShow.h"
#include "QLimitsSlider.h"
#include "QPanTiltGridWidget.h"
#include "QSetupWidget.h"
#include "QVexIntEdit.h"
#include "QZentrova5Style.h"
#include "SetupLibraryFixtures.h"
#include "ZenTestMain.h"

#include <QtTest>

#include <memory>

// The SETUP page shows the pan/tilt and dimmer limits of the last selected
// fixture of a one-profile selection on its limitations panel.
class tst_QSetupWidget : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;

    // Replaces the show's selection with the beams of these fixtures, in list order, so the last
    // fixture's beams are selected last. An empty list just clears it.
    static void select(CShow &show, const QList<CFixture *> &fixtures)
    {
        show.ClearSelection();
        for (CFixture *fixture : fixtures) {
            for (int beam = 0; beam < fixture->beamCount(); ++beam)
                show.SelectBeam(fixture->beamAt(beam));
        }
    }

private slots:
    void initTestCase() { m_style = new QZentrova5Style; }
    void cleanupTestCase() { delete m_style; }

    void limitsOfTheSelection_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("panMinimum");
        QTest::addColumn<float>("dimmerMinimum");
        QTest::addColumn<float>("dimmerMaximum");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("first fixture") << QList<int>{0} << 54 << 0.8f << 0.9f << true;
        QTest::newRow("second fixture") << QList<int>{1} << 270 << 0.1f << 0.2f << true;
        QTest::newRow("both, the last shown") << QList<int>{0, 1} << 270 << 0.1f << 0.2f << true;
        // The slider keeps what it showed, disabled.
        QTest::newRow("none") << QList<int>{} << 0 << 0.8f << 0.9f << false;
    }
    void limitsOfTheSelection()
    {
        QFETCH(QList<int>, rows);
        QFETCH(int, panMinimum);
        QFETCH(float, dimmerMinimum);
        QFETCH(float, dimmerMaximum);
        QFETCH(bool, enabled);
        setuplibrary::TemporaryLibrary library;
        QVERIFY(QDir().mkpath(library.path() + QStringLiteral("/Acme")));
        // A moving head of 540 degrees pan and 270 tilt.
        QVERIFY(QFile::copy(QStringLiteral(ZEN_TEST_DATA "/../../../patch/data/beams/Head16.xml"),
                            library.path() + QStringLiteral("/Acme/Head.fpx2")));
        CShow show;
        CFPXFixture *profile = show.GetProfile(QStringLiteral("Acme/Head.fpx2"), 0);
        QVERIFY(profile);
        auto *first = new CDmxFixture(profile);
        first->setMinPan(0.1f);
        first->setMinDimmer(0.8f);
        first->setMaxDimmer(0.9f);
        auto *second = new CDmxFixture(profile);
        second->setAddress(CDmxAddr(100, 1));
        second->setMinPan(0.5f);
        // Below the first fixture's pair: shown whole only when set minimum
        // first.
        second->setMinDimmer(0.1f);
        second->setMaxDimmer(0.2f);
        QVERIFY(show.AddFixtures({first, second}));

        QSetupWidget page;
        // The first fixture is shown before the row's own selection. That gives the empty row the
        // 0.8 and 0.9 it expects to find left on the slider, and makes the second row move the
        // pair down from there.
        select(show, {first});
        page.setFixtureSelection({first});
        QList<CFixture *> selection;
        for (int row : rows)
            selection << show.GetFixtures().at(row);
        select(show, selection);
        page.setFixtureSelection(selection);
        QPanTiltGridWidget *grid = page.panTiltGrid();
        QCOMPARE(grid->isEnabled(), enabled);
        const QList<QVexIntEdit *> fields = grid->findChildren<QVexIntEdit *>(QStringLiteral("DirectionLineEdit"));
        QCOMPARE(fields.size(), 4);
        // The field shows degrees while the fixture keeps a fraction of its range: 0.1 of 540 is
        // 54 and 0.5 of 540 is 270.
        QCOMPARE(fields.at(0)->value(), panMinimum);

        QLimitsSlider *dimmer = page.findChild<QLimitsSlider *>(QStringLiteral("Dimmer Slider"));
        QVERIFY(dimmer);
        QCOMPARE(dimmer->size(), QSize(42, 282));
        QCOMPARE(dimmer->isEnabled(), enabled);
        QCOMPARE(float(dimmer->minValue()), dimmerMinimum);
        QCOMPARE(float(dimmer->maxValue()), dimmerMaximum);
    }
};

ZEN_TEST_MAIN(tst_QSetupWidget)
#include "tst_QSetupWidget.moc"
