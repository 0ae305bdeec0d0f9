/*
 * Drives the palette tiles and the "Add Page" button of a touch page's properties panel with
 * synthetic mouse events, then checks tile appearance, drag data, project contents and the undo
 * stack. A test calls start() before it touches the panel, since tabs() and panel() reach
 * everything through m_rig.window, and cleanup() closes the rig afterwards. tileDrags() runs once
 * per row of tileDrags_data(). labelColour() lets the tests tell a pressed tile from a resting
 * one.
 */
#include "TouchWindowRig.h"

#include "CZentrovaTouchPage.h"
#include "QAdvancedPushButton.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTouchPageHolder.h"
#include "QTouchProperties.h"
#include "QTouchTabWidget.h"
#include "QTouchWidget.h"
#include "QVexUndoCommand.h"
#include "QVexStyle.h"
#include "QZentrovaTouchPageWidget.h"
#include "ZenTestMain.h"

#include <QButtonGroup>
#include <QDrag>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QUndoStack>

// The panel beside each page in edit mode, on the running program's TOUCH page.
class tst_TouchProperties : public MainWindowTestCase
{
    Q_OBJECT

    CZentrova5Project *project() const { return CZentrova5Project::instance(); }
    QTouchTabWidget *tabs() const { return m_rig.window->getTouchWidget()->tabWidget(); }
    QTouchProperties *panel(int page) const { return tabs()->holderAt(page)->properties(); }

    bool start(int pages) { return openTouchPages(m_rig, pages); }

    // Takes the text after the first colon up to the next semicolon, so "color: #ada49e;" gives
    // "#ada49e". The colour must therefore be the sheet's first property; a sheet without a colon
    // gives an empty string.
    static QString labelColour(QAdvancedPushButton *tile)
    {
        const QString sheet = tile->label()->styleSheet();
        return sheet.section(QLatin1Char(':'), 1).section(QLatin1Char(';'), 0, 0).trimmed();
    }

private slots:
    void cleanup() { m_rig.close(); }

    // Each tile drags the kind it names, the colour wheel's before the XY
    // grid's although their codes run the other way, and comes back to rest.
    void tileDrags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QByteArray>("kind");
        QTest::newRow("Label") << QStringLiteral("LABEL") << 0 << 0 << QByteArray("0");
        QTest::newRow("Image") << QStringLiteral("IMAGE") << 0 << 1 << QByteArray("1");
        QTest::newRow("Button") << QStringLiteral("BUTTON") << 1 << 0 << QByteArray("2");
        QTest::newRow("Fader") << QStringLiteral("FADER") << 1 << 1 << QByteArray("3");
        QTest::newRow("Dial") << QStringLiteral("DIAL") << 2 << 0 << QByteArray("4");
        QTest::newRow("Incremental Wheel") << QStringLiteral("INCREMENTAL WHEEL") << 2 << 1 << QByteArray("5");
        QTest::newRow("Color wheel") << QStringLiteral("COLOR WHEEL") << 3 << 0 << QByteArray("7");
        QTest::newRow("XY Grid") << QStringLiteral("XY GRID") << 3 << 1 << QByteArray("6");
    }

    void tileDrags()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(int, column);
        QVERIFY(start(1));
        QVERIFY(tabs()->holderAt(0)->propertiesScrollArea()->isVisible());
        auto *grid = panel(0)->findChild<QGridLayout *>();
        QVERIFY(grid);
        auto *tile = qobject_cast<QAdvancedPushButton *>(grid->itemAtPosition(row, column)->widget());
        QVERIFY(tile);
        QCOMPARE(tile->label()->text(), text);
        QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
        QCOMPARE(tile->cursor().shape(), Qt::ClosedHandCursor);
        QCOMPARE(labelColour(tile), QVexStyle::instance()->color(7).name());
        // The move names no button as its cause but the left one as still held. That held button
        // is what sets it apart from the hover in tileClickMakesNothing().
        QMouseEvent move(QEvent::MouseMove, tile->rect().center() + QPoint(20, 0), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(tile, &move);
        // The drag is looked up as a child of the tile, so it must be parented to the tile and
        // still exist when sendEvent() returns.
        auto *drag = tile->findChild<QDrag *>();
        QVERIFY(drag);
        QCOMPARE(drag->mimeData()->formats(), QStringList{QStringLiteral("ControlType")});
        // The kind travels as decimal text: a fader carries the character "3", not a byte of value
        // 3.
        QTEST(drag->mimeData()->data(QStringLiteral("ControlType")), "kind");
        QCOMPARE(drag->supportedActions(), Qt::DropActions(Qt::MoveAction));
        QCOMPARE(tile->cursor().shape(), Qt::OpenHandCursor);
        QCOMPARE(labelColour(tile), QVexStyle::instance()->color(6).name());
        QVERIFY(!tile->isDown());
        // Starting a drag adds no control to the page; nothing has been dropped yet.
        QCOMPARE(project()->touchPageAt(0)->controls().size(), 0);
    }

    // Hovered, or pressed and released in place, a tile makes nothing and
    // rests again.
    void tileClickMakesNothing()
    {
        QVERIFY(start(1));
        // The group's button ids are the control type codes, so the tile is found without knowing
        // its grid cell.
        QAbstractButton *tile = panel(0)->paletteGroup()->button(TouchControlFader);
        // Hovering over a tile drags nothing.
        QMouseEvent hover(QEvent::MouseMove, tile->rect().center(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tile, &hover);
        QVERIFY(!tile->findChild<QDrag *>());
        QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
        QCOMPARE(project()->touchPageAt(0)->controls().size(), 0);
        QCOMPARE(undoStack()->count(), 0);
        QCOMPARE(tile->cursor().shape(), Qt::OpenHandCursor);
        // The resting colour as a literal; tileDrags() compares the same state with entry 6 of
        // QVexStyle.
        QCOMPARE(labelColour(static_cast<QAdvancedPushButton *>(tile)), QStringLiteral("#ada49e"));
        QVERIFY(!tile->findChild<QDrag *>());
    }

    // "Add Page" beside two pages opens a third for editing, one step.
    void addPage()
    {
        QVERIFY(start(2));
        QTest::mouseClick(panel(0)->addPageButton(), Qt::LeftButton);
        QCOMPARE(project()->touchPageCount(), 3);
        QCOMPARE(project()->touchPageAt(2)->name(), QStringLiteral("Page 3"));
        QVERIFY(tabs()->pageWidgetAt(2)->isEditMode());
        QVERIFY(tabs()->holderAt(2)->properties());
        QVERIFY(m_rig.window->isWindowModified());
        QCOMPARE(undoStack()->count(), 1);
        // A QUndoStack keeps undone commands, so its count would still be 1 after this. The pages
        // and their docks show whether the step was really taken back.
        undoStack()->undo();
        QCOMPARE(project()->touchPageCount(), 2);
        QCOMPARE(tabs()->pageDocks().size(), 2);
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Qt picks its platform plugin while the application object is constructed, so this has to
    // come first. It replaces a value already set, and the test runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_TouchProperties test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_TouchProperties.moc"
