/*
 * Works the matrix and strip generators with key and mouse events, first as single widgets and
 * then inside QFixtureMenuWidget. The limit tests read the maximums of the size fields after a
 * channel order and size are set. The panel tests open a tab, set a shape, click PATCH and examine
 * the profile that arrives with fixtureAdded. Each data row runs with its own temporary library
 * and CShow, which init() creates and cleanup() takes down in reverse.
 */
#include "CFPXFixture.h"
#include "CShow.h"
#include "QElideLabel.h"
#include "QFixtureMenuWidget.h"
#include "QGraphicsViewPosition.h"
#include "QMatrixWidget.h"
#include "QStripWidget.h"
#include "QVexIntEdit.h"
#include "QVexUndoCommand.h"
#include "QZentrova5Style.h"
#include "SetupLibraryFixtures.h"
#include "ZenTestMain.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Lets the pointer be stored in a QVariant, which is how the signal spies below hand the reported
// profile back.
Q_DECLARE_METATYPE(CFPXFixture *)

// The MATRIX and STRIP tabs of the library panel: the cell profile they
// report, the limits that keep a matrix or strip in one universe, and what
// PATCH makes of them.
class tst_MatrixStripGenerators : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;
    // Declared before the show and so destroyed after it, the same order that cleanup() keeps.
    std::unique_ptr<setuplibrary::TemporaryLibrary> m_library;
    std::unique_ptr<CShow> m_show;

    // Enters a value as a user does: select all, so that the digits replace the old number and are
    // not added to it, then Return to commit it.
    static void type(QVexIntEdit *field, int value)
    {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::number(value));
        QTest::keyClick(field, Qt::Key_Return);
    }

    static void pressTab(QFixtureMenuWidget *panel, int tab)
    {
        QTest::mousePress(panel->tabButtons()->button(tab), Qt::LeftButton);
        QTest::mouseRelease(panel->tabButtons()->button(tab), Qt::LeftButton);
    }

    // Clicks a little inside the item's corner, mapped from the scene to the viewport. The item's
    // index is the arrangement's number.
    static void pickArrangement(QGraphicsViewPosition *picker, int type)
    {
        const QPoint at = picker->mapFromScene(picker->item(type)->pos() + QPointF(15, 15));
        QTest::mouseClick(picker->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    struct Patched
    {
        CFPXFixture *profile;
        int address;
    };

private slots:
    void initTestCase()
    {
        // Registered before any spy is made, since QSignalSpy needs to know the argument type to
        // record it.
        qRegisterMetaType<CFPXFixture *>();
        m_style = new QZentrova5Style;
    }
    void cleanupTestCase() { delete m_style; }
    void init()
    {
        m_library = std::make_unique<setuplibrary::TemporaryLibrary>();
        QVERIFY(m_library->isValid());
        m_show = std::make_unique<CShow>();
    }
    void cleanup()
    {
        // The undo commands go first, while the show they were made on still exists, then the
        // show, then the library.
        undoStackClear();
        m_show.reset();
        m_library.reset();
    }

    // The size fields limit each other so that width x height cells of the
    // chosen order fit in 512 channels.
    void matrixLimits_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("widthMaximum");
        QTest::addColumn<int>("heightMaximum");
        // An RGB cell takes 3 channels, so 512 / 3 gives 170 cells. Height 2 leaves a width of 170
        // / 2 = 85, and width 85 in turn leaves a height of 2. RGBW has 128 cells: height 4 allows
        // width 32, width 8 allows height 16. WWCW takes 2 channels, so 256 cells and 16 each way.
        QTest::newRow("RGB, height 2") << 0 << 2 << 2 << 85 << 85;
        QTest::newRow("RGB, width 85") << 0 << 85 << 2 << 85 << 2;
        QTest::newRow("RGBW, 8 x 4") << 7 << 8 << 4 << 32 << 16;
        QTest::newRow("WWCW, 16 x 16") << 11 << 16 << 16 << 16 << 16;
    }
    void matrixLimits()
    {
        QFETCH(int, order);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, widthMaximum);
        QFETCH(int, heightMaximum);
        QMatrixWidget matrix;
        matrix.modeComboBox()->setCurrentIndex(order);
        // Called explicitly because setting the combo box to the index it already has emits no
        // change.
        matrix.updateProfile();
        // A new matrix measures 2 x 2, so a size of 2 needs no typing.
        if (height != 2)
            type(matrix.heightEdit(), height);
        if (width != 2)
            type(matrix.widthEdit(), width);
        QCOMPARE(matrix.matrixWidth(), width);
        QCOMPARE(matrix.matrixHeight(), height);
        QCOMPARE(matrix.widthEdit()->maximum(), widthMaximum);
        QCOMPARE(matrix.heightEdit()->maximum(), heightMaximum);
    }

    void stripLimits_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("maximum");
        // The maximum is 512 divided by the channels of one LED, rounded down: 512 / 3 = 170 with
        // two channels to spare, 512 / 5 = 102, 512 / 2 = 256.
        QTest::newRow("RGB") << 0 << 170;
        QTest::newRow("RGBA") << 6 << 128;
        QTest::newRow("RGBCW, five channels") << 8 << 102;
        QTest::newRow("WWCW") << 11 << 256;
    }
    void stripLimits()
    {
        QFETCH(int, order);
        QFETCH(int, maximum);
        QStripWidget strip;
        QSignalSpy reported(&strip, &QStripWidget::profileSelectionChanged);
        strip.modeComboBox()->setCurrentIndex(order);
        // Index 0 is the starting order, so choosing it signals nothing and the report has to be
        // asked for.
        if (order == 0)
            strip.updateProfile();
        QCOMPARE(strip.ledEdit()->maximum(), maximum);
        QVERIFY(!reported.isEmpty());
        auto *led = reported.last().first().value<CFPXFixture *>();
        QVERIFY(led);
        QCOMPARE(led, strip.ledProfile());
        // The profile's file is named after the order, apart from upper and lower case.
        QCOMPARE(led->fileBaseName().toUpper(), strip.modeComboBox()->currentText());
    }

    // Every change of order or size reports the cell profile again; the
    // arrangement alone reports nothing and is only read at PATCH.
    void arrangementEmitsNothing()
    {
        QMatrixWidget matrix;
        matrix.show();
        QVERIFY(QTest::qWaitForWindowExposed(&matrix));
        QSignalSpy reported(&matrix, &QMatrixWidget::profileSelectionChanged);
        type(matrix.widthEdit(), 3);
        // Select all, digit and Return together make one report and not one for each key.
        QCOMPARE(reported.count(), 1);
        pickArrangement(matrix.positionView(), 5);
        QCOMPARE(matrix.arrangement(), 5);
        QCOMPARE(reported.count(), 1);
        matrix.modeComboBox()->setCurrentIndex(2);
        QCOMPARE(reported.count(), 2);
        QCOMPARE(reported.last().first().value<CFPXFixture *>()->fileBaseName().toUpper(), QStringLiteral("BRG"));
    }

    // The panel counts the whole matrix or strip, and PATCH hands the page
    // a generated profile that a second PATCH of the same shape reuses.
    void patchFromTheTabs()
    {
        QFixtureMenuWidget panelWidget;
        QFixtureMenuWidget *panel = &panelWidget;
        QList<Patched> patched;
        connect(panel, &QFixtureMenuWidget::fixtureAdded, this,
                [&patched](CFPXFixture *profile, const CDmxAddr &address, int, int) {
                    patched.append({profile, address.address});
                });
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));

        pressTab(panel, QFixtureMenuWidget::MatrixTab);
        QMatrixWidget *matrix = panel->matrixWidget();
        QVERIFY(matrix->isVisible());
        type(matrix->widthEdit(), 4);
        type(matrix->heightEdit(), 4);
        // 4 x 4 cells of 3 channels are 48.
        QCOMPARE(panel->profileLabel()->text(), QStringLiteral("rgb (48 Channels)"));

        // The height stays at 4, so the patch has 8 x 4 = 32 beams and 96 channels. The file name
        // holds order, width, height and arrangement: MATRIX_RGB_8_4_5.
        type(matrix->widthEdit(), 8);
        pickArrangement(matrix->positionView(), 5);
        QTest::mouseClick(panel->patchButton(), Qt::LeftButton);
        QCOMPARE(patched.size(), 1);
        CFPXFixture *generated = patched.first().profile;
        QVERIFY(generated);
        QCOMPARE(generated->path(), QStringLiteral("_temp/MATRIX_RGB_8_4_5.fpx2"));
        QCOMPARE(generated->beamCount(), 32);
        QCOMPARE(generated->channelCount(CFPXFixture::CurrentMode), 96);
        QVERIFY(QFileInfo::exists(m_library->path() + QStringLiteral("/_temp/MATRIX_RGB_8_4_5.fpx2")));
        QTest::mouseClick(panel->patchButton(), Qt::LeftButton);
        QCOMPARE(patched.size(), 2);
        // Compares pointers: the second patch must hand over the very same profile object, not an
        // equal one.
        QCOMPARE(patched.last().profile, generated);

        // The strip tab reports its own LED profile and count.
        pressTab(panel, QFixtureMenuWidget::StripTab);
        QStripWidget *strip = panel->stripWidget();
        // Index 7 is RGBW, so 10 LEDs make 40 channels. A strip has no arrangement, and its file
        // name ends with the count.
        strip->modeComboBox()->setCurrentIndex(7);
        type(strip->ledEdit(), 10);
        QCOMPARE(panel->profileLabel()->text(), QStringLiteral("rgbw (40 Channels)"));
        QTest::mouseClick(panel->patchButton(), Qt::LeftButton);
        QCOMPARE(patched.size(), 3);
        QCOMPARE(patched.last().profile->path(), QStringLiteral("_temp/STRIP_RGBW_10.fpx2"));
        QCOMPARE(patched.last().profile->beamCount(), 10);

        // Back on MATRIX the panel counts the matrix again.
        pressTab(panel, QFixtureMenuWidget::MatrixTab);
        // The matrix has kept its 8 x 4 cells while the strip tab was in front, so the count is 96
        // again.
        QCOMPARE(panel->profileLabel()->text(), QStringLiteral("rgb (96 Channels)"));
    }

    // Generated cells are numbered in the order the picked arrangement
    // walks the grid.
    void arrangementNumbersTheCells_data()
    {
        QTest::addColumn<int>("arrangement");
        QTest::addColumn<QVector<QPointF>>("cells");
        // All rows use a grid 3 wide and 2 high, with x to the right and y downwards. Arrangement
        // 1 starts each row at the left. Arrangement 5 turns round at the end, so (2, 0) is
        // followed by (2, 1). Arrangement 12 begins at (2, 1), goes up its column and then moves
        // one column to the left.
        QTest::newRow("rows from top left")
            << 1 << QVector<QPointF>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
        QTest::newRow("snake from top left")
            << 5 << QVector<QPointF>{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}};
        QTest::newRow("columns from bottom right")
            << 12 << QVector<QPointF>{{2, 1}, {2, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}};
    }
    void arrangementNumbersTheCells()
    {
        QFETCH(int, arrangement);
        QFETCH(QVector<QPointF>, cells);
        QFixtureMenuWidget panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        CFPXFixture *generated = nullptr;
        // The lambda takes the profile alone; Qt lets a receiver leave out the signal's later
        // arguments.
        connect(&panel, &QFixtureMenuWidget::fixtureAdded, this,
                [&generated](CFPXFixture *profile) { generated = profile; });
        pressTab(&panel, QFixtureMenuWidget::MatrixTab);
        // Typing the width is enough, as the height starts at 2.
        type(panel.matrixWidget()->widthEdit(), 3);
        pickArrangement(panel.matrixWidget()->positionView(), arrangement);
        QTest::mouseClick(panel.patchButton(), Qt::LeftButton);
        QVERIFY(generated);
        // The position in the list is the beam's number, so the same cells in another order fail.
        QCOMPARE(generated->beamPositions(), cells);
    }
};

ZEN_TEST_MAIN(tst_MatrixStripGenerators)
#include "tst_MatrixStripGenerators.moc"
