/*
 * Drives QControlPatchGrid, which shows one universe as 16 rows of 32 channel cells, and checks
 * what its input does to the project. The rig sets up a project and a profile library before each
 * test; fixtures are patched there first, and the grid is then built on top. Mouse, key and drag
 * events are aimed at cells through cellRect, mostly sent straight to the widget, and the outcome
 * is read from the selection, the previews, the signals, the addresses of the fixtures and the
 * undo stack. Dialogs and the context menu are answered by callbacks that must be in place before
 * the action that opens them.
 */
#include "PatchGridRig.h"

#include "CShow.h"
#include "ProgramFixtureCommands.h"
#include "QControlPatchGrid.h"
#include "QTimerLocker.h"
#include "QVexIntEdit.h"
#include "QWidgetIntInput.h"
#include "QWidgetRename.h"
#include "QZentrova5Style.h"
#include "ZenTestMain.h"

#include "QDialogMessage.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QLabel>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QMenu>
#include <QUuid>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolTip>
#include <QUrl>
#include <QtTest>

#include <cstring>

// Lets these types travel in a QVariant, which is how QSignalSpy keeps signal arguments and how
// the tests read them back with value<>(). initTestCase also registers them by name for use at run
// time.
Q_DECLARE_METATYPE(CDmxAddr)
Q_DECLARE_METATYPE(CFPXFixture *)
Q_DECLARE_METATYPE(QList<CFixture *>)

namespace {

// Delivers the event at once and without the window system, so the grid need not be visible. As in
// Qt, button is the one that changed and buttons the state afterwards: a press passes left and
// left, a release left and none, a move none and left.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// The channel counts from 1 and is looked up in the universe the grid currently shows. Both halves
// of the click matter: some selection changes happen on the press, others wait for the release.
void click(QControlPatchGrid &grid, int channel, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint at = grid.cellRect(channel).center();
    sendMouse(&grid, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
    sendMouse(&grid, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
}

// Writes the address as eight bytes in the machine's own order, widened to 64 bits where pointers
// are shorter. This is the form in which the profile tree offers a dragged profile.
QByteArray pointerPayload(const void *pointer)
{
    const quint64 address = quint64(quintptr(pointer));
    return QByteArray(reinterpret_cast<const char *>(&address), sizeof(address));
}

// Straight to the widget: the application would route drag events to the
// target of a drag it runs itself.
bool deliver(QWidget *widget, QEvent *event)
{
    // QWidget::event is protected, whereas QObject::event is public and virtual, so the call
    // through the base class still reaches the widget's own handler.
    return static_cast<QObject *>(widget)->event(event);
}

// Drag move then drop at a channel; whether the move was accepted.
bool dragAndDrop(QControlPatchGrid &grid, QMimeData *data, int channel)
{
    const QPoint at = grid.cellRect(channel).center();
    QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    deliver(&grid, &move);
    // A drop follows an accepted move and nothing else, as in a real drag. Tests of refused drags
    // therefore check that the move alone has no effect.
    if (!move.isAccepted())
        return false;
    QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    deliver(&grid, &drop);
    return true;
}

// Turns preview rectangles back into channel numbers so that expectations can be written as
// channels. The order of the cells is kept, so it is compared as well.
QList<int> channelsOf(const QControlPatchGrid &grid, const QList<QRect> &cells)
{
    QList<int> channels;
    for (const QRect &cell : cells)
        channels << grid.channelAt(cell.center());
    return channels;
}

// Gives each fixture as universe and first channel, both counted from 1, for instance "1.40". The
// order of the input is kept.
QStringList places(const QList<CFixture *> &fixtures)
{
    QStringList list;
    for (const CFixture *fixture : fixtures)
        list << PatchGridRig::where(fixture);
    return list;
}

using setuplibrary::ModalAnswer;

} // namespace

// The patch grid: geometry, drawing, drops, selection, moves and the
// context menu's actions, checked on the project and the undo stack.
class tst_QControlPatchGrid : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;
    // Holds the project, the library and the fixtures of the current test. What patch() and
    // profile() return belongs to that test and must not be kept beyond it.
    PatchGridRig m_rig;
    QStringList m_messages;

private slots:
    void initTestCase()
    {
        qRegisterMetaType<CDmxAddr>();
        qRegisterMetaType<CFPXFixture *>();
        qRegisterMetaType<QList<CFixture *>>();
        m_style = new QZentrova5Style;
        // Collects the text of the duplicate command in m_messages. The handler is set for the
        // whole process and captures this object, so cleanupTestCase has to take it away again.
        DuplicateFixtureCommand::setMessageHandler(
            [this](const QString &, const QString &text) { m_messages << text; });
    }
    void cleanupTestCase()
    {
        DuplicateFixtureCommand::setMessageHandler(nullptr);
        m_rig.endCase();
        delete m_style;
    }
    void init()
    {
        m_rig.startCase();
        m_messages.clear();
    }

    // The expected numbers follow from the cell size and line width: each cell is followed by a
    // line, and one more line opens the row and the column.
    void geometry_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("line");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("cell1");
        QTest::addColumn<QRect>("cell32");
        QTest::addColumn<QRect>("cell33");
        QTest::addColumn<QRect>("cell512");
        QTest::newRow("defaults") << 0 << -1 << 1 << QSize(545, 401) << QRect(1, 1, 16, 24)
                                  << QRect(528, 1, 16, 24) << QRect(1, 26, 16, 24) << QRect(528, 376, 16, 24);
        // With cells of 26 and lines of 2 the width is 32 x 28 + 2 = 898 and the height 16 x 28 +
        // 2 = 450. In the row above, 0 and -1 leave the default cell of 16 x 24, giving 32 x 17 +
        // 1 = 545 and 16 x 25 + 1 = 401.
        QTest::newRow("grid page") << 26 << 26 << 2 << QSize(898, 450) << QRect(2, 2, 26, 26)
                                   << QRect(870, 2, 26, 26) << QRect(2, 30, 26, 26) << QRect(870, 422, 26, 26);
    }
    void geometry()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, line);
        QFETCH(QSize, size);
        QControlPatchGrid grid;
        grid.setCellGeometry(width, height, line);
        QCOMPARE(grid.size(), size);
        // Minimum and maximum are both tied to the size, so a layout cannot stretch the grid and
        // shift the cells against the formula.
        QCOMPARE(grid.minimumSize(), size);
        QCOMPARE(grid.maximumSize(), size);
        const QList<int> channels{1, 32, 33, 512};
        QFETCH(QRect, cell1);
        QFETCH(QRect, cell32);
        QFETCH(QRect, cell33);
        QFETCH(QRect, cell512);
        const QList<QRect> expected{cell1, cell32, cell33, cell512};
        for (int i = 0; i < channels.size(); ++i) {
            QCOMPARE(grid.cellRect(channels.at(i)), expected.at(i));
            // QRect includes its bottom right pixel, so testing both corners shows that a cell's
            // whole area maps back to its channel.
            QCOMPARE(grid.channelAt(expected.at(i).topLeft()), channels.at(i));
            QCOMPARE(grid.channelAt(expected.at(i).bottomRight()), channels.at(i));
        }
        // Past the last cell and before the first the channel is clamped.
        QCOMPARE(grid.channelAt(QPoint(size.width() * 3, size.height() * 3)), 512);
        QCOMPARE(grid.channelAt(QPoint(-5, -5)), 1);
        // A point in the first column but below the last row gives 512, not 481, the channel at
        // the start of that row. The position is limited as a whole and not by row and column
        // separately.
        QCOMPARE(grid.channelAt(QPoint(0, size.height() + 200)), 512);
    }

    // A fixture with 4 channels at 31 covers 31 to 34, and the first row ends at 32. Its band has
    // to be drawn as two pieces, 31 to 32 and 33 to 34, within the one universe.
    void fixtureBandBreaksAtTheRowEnd()
    {
        CDmxFixture *fixture = m_rig.patch(4, 31);
        m_rig.patch(1, 100, 2);
        QControlPatchGrid grid;
        // The colours all differ, so a single pixel tells what was painted there. The second
        // argument fills a fixture and the third one a selected fixture.
        const QColor fill(0, 200, 0);
        grid.setGridColors(QColor(0, 0, 0), fill, QColor(0, 0, 200), QColor(250, 250, 250), QColor(250, 250, 0),
                           QColor(120, 120, 120));
        const QImage image = grid.grab().toImage();
        const auto filled = [&](int x, int y) { return QColor(image.pixel(x, y)) == fill; };
        // The bottom row of each cell stays clear of the texts.
        for (int channel = 31; channel <= 34; ++channel) {
            const QRect cell = grid.cellRect(channel);
            QVERIFY2(filled(cell.left() + 1, cell.bottom() - 1), qPrintable(QString::number(channel)));
            QVERIFY2(filled(cell.right() - 1, cell.bottom() - 1), qPrintable(QString::number(channel)));
        }
        // The line between 31 and 32 is bridged; the row end is not.
        QVERIFY(filled(grid.cellRect(31).right() + 1, grid.cellRect(31).bottom() - 1));
        // Right of cell 32 lies the outer line of the grid. The two checks after this one look at
        // cells 30 and 35, the direct neighbours of the band.
        QVERIFY(!filled(grid.cellRect(32).right() + 1, grid.cellRect(32).bottom() - 1));
        QVERIFY(!filled(grid.cellRect(30).center().x(), grid.cellRect(30).bottom() - 1));
        QVERIFY(!filled(grid.cellRect(35).left() + 1, grid.cellRect(35).bottom() - 1));
        // Universe 2's fixture is not drawn in universe 1.
        QVERIFY(!filled(grid.cellRect(100).left() + 1, grid.cellRect(100).bottom() - 1));
        // Cell 33 belongs to the second piece of the band, so reading its colour shows that the
        // selection reaches beyond the row end.
        grid.setSelection({fixture});
        const QImage selected = grid.grab().toImage();
        QCOMPARE(QColor(selected.pixel(grid.cellRect(33).left() + 1, grid.cellRect(33).bottom() - 1)),
                 QColor(0, 0, 200));
    }

    // A tool tip over a fixture shows its text; over an empty cell it is
    // hidden; both count as handled. A modal dialog over the window drops
    // the previews.
    void toolTipsAndBlockedWindow()
    {
        CDmxFixture *fixture = m_rig.patch(4, 10, 1, QStringLiteral("Spot"));
        QControlPatchGrid grid;
        // Shown for real, because a tool tip needs a visible widget to belong to.
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Channel 12 lies inside the fixture at 10 to 13 and is not its first cell.
        const QPoint on = grid.cellRect(12).center();
        QHelpEvent over(QEvent::ToolTip, on, grid.mapToGlobal(on));
        QVERIFY(deliver(&grid, &over));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), fixture->currentToolTip());
        const QPoint off = grid.cellRect(40).center();
        QHelpEvent empty(QEvent::ToolTip, off, grid.mapToGlobal(off));
        QVERIFY(deliver(&grid, &empty));
        // Two separate answers are checked: the handler reports the event as handled, while the
        // event itself is left ignored, as nothing was shown.
        QVERIFY(!empty.isAccepted());
        // QToolTip hides its label after a short delay, so the check is repeated until it holds or
        // times out.
        QTRY_VERIFY(!QToolTip::isVisible());

        click(grid, 10);
        // Builds a move by one channel from the click before, so that there is a preview to drop.
        grid.updateMovePreview(11);
        QVERIFY(!grid.dropPreview().isEmpty());
        // Qt sends this event to a window when a modal dialog opens above it. Both previews have
        // to be empty afterwards, or a half-finished drag would stay painted below the dialog.
        QEvent blocked(QEvent::WindowBlocked);
        deliver(&grid, &blocked);
        QVERIFY(grid.dropPreview().isEmpty());
        QVERIFY(grid.collisionPreview().isEmpty());
    }

    void profileDrop_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("expected"); // 0: refused
        // From 511 four channels would end at 514. The last start that fits is 512 - 4 + 1 = 509,
        // so the drop is moved back there instead of being refused.
        QTest::newRow("4 channels on 511 pulled back") << 4 << 511 << 509;
        QTest::newRow("1 channel on 512") << 1 << 512 << 512;
        QTest::newRow("4 channels on 200") << 4 << 200 << 200;
        // Channels 98 to 101 would run into the fixture of 2 channels at 100.
        QTest::newRow("over a taken block") << 4 << 98 << 0;
        // Sixteen channels fit no later than at 497, where one channel is taken. The collision
        // arises from the shifted position alone: 500 and the channels after it are free.
        QTest::newRow("pulled back onto a taken block") << 16 << 500 << 0;
    }
    void profileDrop()
    {
        QFETCH(int, channels);
        QFETCH(int, channel);
        QFETCH(int, expected);
        m_rig.patch(2, 100);
        m_rig.patch(1, 497);
        CFPXFixture *profile = m_rig.profile(channels);
        QControlPatchGrid grid;
        QSignalSpy added(&grid, &QControlPatchGrid::fixtureAdded);
        QMimeData data;
        data.setData(QStringLiteral("FPXFixture"), pointerPayload(profile));
        // Events made by hand carry no drag source, and the grid refuses a profile without one.
        // Handing the data over here with a source is what lets the following moves and the drop
        // through.
        QVERIFY(grid.acceptProfileDrag(&data, this));
        const bool accepted = dragAndDrop(grid, &data, channel);
        // A collision is refused during the move already, so no drop is sent and no signal may
        // come.
        QCOMPARE(accepted, expected > 0);
        if (!expected) {
            QVERIFY(grid.dropPreview().isEmpty());
            QCOMPARE(added.count(), 0);
            return;
        }
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.first().at(0).value<CFPXFixture *>(), profile);
        // The signal carries the corrected address, not the cell under the mouse. Its universe
        // counts from 1, while setUniverse counts from 0.
        const CDmxAddr address = added.first().at(1).value<CDmxAddr>();
        QCOMPARE(int(address.address), expected);
        QCOMPARE(int(address.universe), 1);
        QCOMPARE(added.first().at(2).toInt(), 1);
        QCOMPARE(added.first().at(3).toInt(), -1);
        QVERIFY(grid.dropPreview().isEmpty());
    }

    void dropPreviewCells()
    {
        CFPXFixture *profile = m_rig.profile(4);
        QControlPatchGrid grid;
        QMimeData data;
        data.setData(QStringLiteral("FPXFixture"), pointerPayload(profile));
        QVERIFY(grid.acceptProfileDrag(&data, this));
        // Over channel 511 the preview must show the cells the drop would take, 509 to 512, in the
        // same place where profileDrop expects the fixture.
        QDragMoveEvent move(grid.cellRect(511).center(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        deliver(&grid, &move);
        QVERIFY(move.isAccepted());
        QCOMPARE(move.dropAction(), Qt::MoveAction);
        QCOMPARE(channelsOf(grid, grid.dropPreview()), (QList<int>{509, 510, 511, 512}));
        QDragLeaveEvent leave;
        // Leaving the grid ends the drag as far as it is concerned, and the cells must not stay
        // marked.
        deliver(&grid, &leave);
        QVERIFY(grid.dropPreview().isEmpty());
    }

    // Any program can offer the format: only a pointer of this process's
    // drag that names one of the show's profiles is taken.
    void foreignProfilePointers_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("withSource");
        QTest::addColumn<bool>("taken");
        CFPXFixture *stranger = nullptr;
        // The text "show" stands in for a pointer that does not exist yet; the test body replaces
        // it with the address of the profile it creates.
        QTest::newRow("show's profile, own drag") << QByteArray("show") << true << true;
        QTest::newRow("show's profile, no source") << QByteArray("show") << false << false;
        // Having the right length is not enough: the value must be that of a profile of the show.
        QTest::newRow("eight arbitrary bytes") << QByteArray("\x01\x23\x45\x67\x89\xab\xcd\xef", 8) << true
                                               << false;
        QTest::newRow("null pointer") << pointerPayload(stranger) << true << false;
        // Fewer bytes than an address takes must be turned down before a pointer is read from
        // them.
        QTest::newRow("short payload") << QByteArray("abc") << true << false;
        QTest::newRow("empty payload") << QByteArray() << true << false;
    }
    void foreignProfilePointers()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, withSource);
        QFETCH(bool, taken);
        CFPXFixture *profile = m_rig.profile(4);
        if (payload == "show")
            payload = pointerPayload(profile);
        QMimeData data;
        data.setData(QStringLiteral("FPXFixture"), payload);
        // The data and the source are judged together: the same valid address is taken with a
        // source and refused without one. A refusal is reported as a null pointer.
        QCOMPARE(QControlPatchGrid::profileOfDrag(&data, withSource ? this : nullptr), taken ? profile : nullptr);

        // A drag entering from outside carries no source: refused whatever
        // it says, and nothing follows from its moves and drop.
        QControlPatchGrid grid;
        QSignalSpy added(&grid, &QControlPatchGrid::fixtureAdded);
        QDragEnterEvent enter(grid.cellRect(10).center(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Sent without acceptProfileDrag, so even the valid address must fail here, as well as in
        // the move and the drop that follow.
        deliver(&grid, &enter);
        QVERIFY(!enter.isAccepted());
        QVERIFY(!dragAndDrop(grid, &data, 10));
        QCOMPARE(added.count(), 0);
    }

    // A profile file dragged in from a file manager is judged by its suffix, in any case, and by
    // being a local file. The 509 comes from 4 channels dropped on 511.
    void outsideFileDrop_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("local");
        QTest::addColumn<int>("expected"); // 0: not accepted
        QTest::newRow("profile file") << QStringLiteral("Wash.fpx2") << true << 509;
        QTest::newRow("upper-case suffix") << QStringLiteral("Wash.FPX2") << true << 509;
        QTest::newRow("other suffix") << QStringLiteral("Wash.xml") << true << 0;
        QTest::newRow("remote URL") << QStringLiteral("Wash.fpx2") << false << 0;
    }
    void outsideFileDrop()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, local);
        QFETCH(int, expected);
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        // Written to a folder of its own outside the library, as a file that has to be imported
        // would be.
        QVERIFY(setuplibrary::writeProfile(outside.path(), fileName, {4}));
        const QString path = outside.path() + QLatin1Char('/') + fileName;
        QControlPatchGrid grid;
        QSignalSpy added(&grid, &QControlPatchGrid::fixtureAdded);
        QSignalSpy imported(&grid, &QControlPatchGrid::importFPXFile);
        QMimeData data;
        // The file arrives as a URL in the text of the mime data. For the remote case the suffix
        // is right and just the scheme differs.
        data.setText(local ? QUrl::fromLocalFile(path).toString() : QStringLiteral("https://example.com/") + fileName);
        QDragEnterEvent enter(grid.cellRect(511).center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        deliver(&grid, &enter);
        QCOMPARE(enter.isAccepted(), expected > 0);
        if (!expected)
            return;
        QVERIFY(dragAndDrop(grid, &data, 511));
        // Two signals belong to one drop: importFPXFile with the absolute path of the file, and
        // fixtureAdded with the address, which is corrected in the same way as for a profile from
        // the tree.
        QCOMPARE(imported.count(), 1);
        QCOMPARE(imported.first().at(0).toString(), QFileInfo(path).absoluteFilePath());
        QCOMPARE(added.count(), 1);
        QCOMPARE(int(added.first().at(1).value<CDmxAddr>().address), expected);
    }

    // A plain click selects one fixture, Ctrl adds or removes one. Clicking on any channel of a
    // fixture counts, as 11 does for the one at 10.
    void clickSelection()
    {
        CDmxFixture *a = m_rig.patch(4, 1);
        CDmxFixture *b = m_rig.patch(4, 10);
        CDmxFixture *c = m_rig.patch(4, 20);
        QControlPatchGrid grid;
        QSignalSpy changed(&grid, &QControlPatchGrid::selectionChanged);
        click(grid, 11);
        QCOMPARE(grid.selection(), (QList<CFixture *>{b}));
        click(grid, 21, Qt::ControlModifier);
        click(grid, 2, Qt::ControlModifier);
        // Sorted by channel after every press.
        QCOMPARE(grid.selection(), (QList<CFixture *>{a, b, c}));
        // Channel 12 belongs to b, which is selected already, so Ctrl takes it out. Four clicks so
        // far have to give four signals: the releases add none.
        click(grid, 12, Qt::ControlModifier);
        QCOMPARE(grid.selection(), (QList<CFixture *>{a, c}));
        QCOMPARE(changed.count(), 4);
        QCOMPARE(changed.last().at(0).value<QList<CFixture *>>(), (QList<CFixture *>{a, c}));

        // A press on a selected fixture waits for the release.
        const QPoint on = grid.cellRect(20).center();
        // If the press narrowed the selection at once, a drag started on one of several selected
        // fixtures could not take the others along. So a and c stay selected until the button goes
        // up without a move.
        sendMouse(&grid, QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(grid.selection(), (QList<CFixture *>{a, c}));
        QCOMPARE(changed.count(), 4);
        sendMouse(&grid, QEvent::MouseButtonRelease, on, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(grid.selection(), (QList<CFixture *>{c}));
        QCOMPARE(changed.count(), 5);

        // An empty cell clears.
        click(grid, 300);
        QVERIFY(grid.selection().isEmpty());
        QCOMPARE(changed.count(), 6);
    }

    // Shift selects everything between two fixtures in the order of universe and channel, also
    // when the grid is switched to another universe in between.
    void shiftAcrossUniverses()
    {
        CDmxFixture *a = m_rig.patch(4, 1);
        CDmxFixture *b = m_rig.patch(4, 500);
        CDmxFixture *c = m_rig.patch(4, 3, 2);
        CDmxFixture *d = m_rig.patch(4, 200, 2);
        m_rig.patch(4, 1, 3);
        QControlPatchGrid grid;
        click(grid, 501);
        grid.setUniverse(1);
        // The range runs from 1.500 to 2.200 and takes in 2.3, which was never clicked. 1.1 lies
        // before it and 3.1 after it.
        click(grid, 201, Qt::ShiftModifier);
        QCOMPARE(grid.selection(), (QList<CFixture *>{b, c, d}));
        grid.setUniverse(0);
        // Clicking further back extends the selection down to 1.1 and keeps the end at 2.200.
        click(grid, 2, Qt::ShiftModifier);
        QCOMPARE(grid.selection(), (QList<CFixture *>{a, b, c, d}));
    }

    void rubberBand_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("selected");
        // Fixtures at 1..4, 40..43 (row 2), 100..101.
        QTest::newRow("whole first row") << 5 << 32 << QStringList{};
        // The band spans rows 2 to 4 and columns 1 to 8. Of the fixture at 40 to 43 it covers just
        // the first cell, in column 8, and that is enough; 100 and 101 lie in columns 4 and 5 of
        // row 4.
        QTest::newRow("over two fixtures") << 33 << 104 << QStringList{"1.40", "1.100"};
        QTest::newRow("touching one centre") << 36 << 40 << QStringList{"1.40"};
    }
    void rubberBand()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, selected);
        m_rig.patch(4, 1);
        m_rig.patch(4, 40);
        m_rig.patch(2, 100);
        // Has the same channels as the fixture at 1.40 but lies in universe 2. A band that ignored
        // the universe would add "2.40" to the result.
        m_rig.patch(4, 40, 2);
        QControlPatchGrid grid;
        QSignalSpy changed(&grid, &QControlPatchGrid::selectionChanged);
        const QPoint start = grid.cellRect(from).topLeft() + QPoint(1, 1);
        // One pixel past the centre of the last cell, so that its centre is inside the band.
        const QPoint end = grid.cellRect(to).center() + QPoint(1, 1);
        sendMouse(&grid, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        sendMouse(&grid, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        sendMouse(&grid, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(places(grid.selection()), selected);
        // The press on an empty cell reports one change and the band a second one, unless it
        // caught nothing.
        QCOMPARE(changed.count(), selected.isEmpty() ? 1 : 2);
    }

    // The band must hold a cell's centre: one that stops short of every
    // centre of a fixture leaves it out.
    void rubberBandMissingCentres()
    {
        m_rig.patch(4, 40);
        QControlPatchGrid grid;
        // Channel 39 is empty, so the press starts a band and not a drag of the fixture. The band
        // then runs along the lower halves of cells 40 to 43 and touches them all without reaching
        // a centre.
        const QRect first = grid.cellRect(39);
        const QRect last = grid.cellRect(43);
        // From below the centres to the cells' bottom edge.
        const QPoint start(first.center().x(), first.center().y() + 2);
        const QPoint end(last.right(), last.bottom());
        sendMouse(&grid, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        sendMouse(&grid, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        sendMouse(&grid, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
        QVERIFY(grid.selection().isEmpty());
    }

    // Left and right step through the fixtures of all universes and wrap round at both ends: left
    // from 1.1 leads to 2.7, and right from there back to 1.1.
    void arrowKeys_data()
    {
        QTest::addColumn<int>("start"); // channel of the selected fixture; 0: none
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("selected");
        QTest::newRow("left on the first") << 1 << int(Qt::Key_Left) << QStringLiteral("2.7");
        QTest::newRow("right on the last") << 0 << int(Qt::Key_Right) << QStringLiteral("1.1");
        QTest::newRow("right") << 1 << int(Qt::Key_Right) << QStringLiteral("1.50");
        QTest::newRow("nothing selected") << -1 << int(Qt::Key_Left) << QString();
    }
    void arrowKeys()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(QString, selected);
        m_rig.patch(1, 1);
        m_rig.patch(1, 50);
        CDmxFixture *last = m_rig.patch(1, 7, 2);
        QControlPatchGrid grid;
        QSignalSpy changed(&grid, &QControlPatchGrid::selectionChanged);
        // A positive start is clicked. Zero selects the fixture in universe 2 directly, as the
        // grid shows universe 1 and it cannot be clicked there. With -1 nothing is selected.
        if (start > 0)
            click(grid, start);
        else if (start == 0)
            grid.setSelection({last});
        // Drops the signal of the preparation, so the count below belongs to the key alone.
        changed.clear();
        QTest::keyClick(&grid, Qt::Key(key));
        QCOMPARE(places(grid.selection()).join(QLatin1Char(' ')), selected);
        QCOMPARE(changed.count(), selected.isEmpty() ? 0 : 1);
    }

    // The offset is counted from the cell clicked last. With 10 and 20 selected, target 1 asks for
    // 1 - 20 = -19, but the fixture at 10 can go down by 9 at most, so all of them move by -9.
    void movePreview_data()
    {
        QTest::addColumn<QList<int>>("selected"); // channels clicked, Ctrl from the second on
        QTest::addColumn<int>("shownUniverse"); // zero-based, set before the move
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("after");
        // Patch: 4 channels at 1.10 and 1.20, 2 at 1.30, 1 at 2.10 and 3.1.
        QTest::newRow("stops at channel 1") << QList<int>{10, 20} << 0 << 1 << -9 << false
                                            << QStringList{"1.1", "1.11", "1.30", "2.10", "3.1"};
        // Asks for 512 - 20 = 492. The 4 channels at 20 can start no later than 509, which limits
        // the move to 489 for both: 10 becomes 499.
        QTest::newRow("stops at channel 512") << QList<int>{10, 20} << 0 << 512 << 489 << false
                                              << QStringList{"1.30", "1.499", "1.509", "2.10", "3.1"};
        // Moved by one, the fixture at 20 covers 21 to 24 and so most of its old place. Cells that
        // the selection itself gives up do not count as taken.
        QTest::newRow("over its own cells") << QList<int>{10, 20} << 0 << 21 << 1 << false
                                            << QStringList{"1.11", "1.21", "1.30", "2.10", "3.1"};
        // Moved by 8, the fixture at 20 would cover 28 to 31 and hit the one at 30. Then neither
        // fixture moves, although the one at 10 would just land on cells being given up.
        QTest::newRow("onto another fixture") << QList<int>{10, 20} << 0 << 28 << 8 << true
                                              << QStringList{"1.10", "1.20", "1.30", "2.10", "3.1"};
        // The fixture is clicked in universe 1 and dropped while universe 2 is shown, so the move
        // changes the universe by one in addition to the 10 channels.
        QTest::newRow("into universe 2") << QList<int>{30} << 1 << 40 << 10 << false
                                         << QStringList{"1.10", "1.20", "2.10", "2.40", "3.1"};
        // Shown: universe 2, where 2.10 moves freely to 2.20; 1.10 would
        // land on 1.20 in a universe not shown.
        QTest::newRow("collision in another universe") << QList<int>{10, 100 + 10} << 1 << 20 << 10 << true
                                                       << QStringList{"1.10", "1.20", "1.30", "2.10", "3.1"};
        // 3.1 dropped in universe 1 would push 1.10 before universe 1.
        QTest::newRow("before the first universe") << QList<int>{10, 200 + 1} << 0 << 2 << 1 << true
                                                   << QStringList{"1.10", "1.20", "1.30", "2.10", "3.1"};
    }
    void movePreview()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, shownUniverse);
        QFETCH(int, target);
        QFETCH(int, offset);
        QFETCH(bool, refused);
        QFETCH(QStringList, after);
        m_rig.patch(4, 10);
        m_rig.patch(4, 20);
        m_rig.patch(2, 30);
        m_rig.patch(1, 10, 2);
        m_rig.patch(1, 1, 3);
        QControlPatchGrid grid;
        // Channels above 100 name a fixture of a later universe: 100 per
        // universe, clicked there.
        for (int i = 0; i < selected.size(); ++i) {
            // For example 110 is channel 10 in the universe with index 1, and 201 is channel 1 in
            // the one with index 2. A number below 100 is a channel of the first universe.
            grid.setUniverse(selected.at(i) / 100);
            click(grid, selected.at(i) % 100, i ? Qt::ControlModifier : Qt::NoModifier);
        }
        QCOMPARE(grid.selection().size(), selected.size());
        grid.setUniverse(shownUniverse);
        // Stands for the mouse dragged over the target cell; the preview computed here is what
        // applyMove then carries out or turns down.
        grid.updateMovePreview(target);
        QCOMPARE(grid.moveOffset(), offset);
        QCOMPARE(grid.isMoveRefused(), refused);
        // One preview excludes the other: a refused move marks the cells in conflict, an allowed
        // one the cells it will take.
        QCOMPARE(grid.collisionPreview().isEmpty(), !refused);
        QCOMPARE(grid.dropPreview().isEmpty(), refused);
        // Emptied so that the count afterwards is that of the move alone: one step, or none when
        // it was refused.
        undoStackClear();
        grid.applyMove();
        QCOMPARE(undoStack()->count(), refused ? 0 : 1);
        QStringList now;
        for (const CFixture *fixture : m_rig.project->GetFixtures())
            now << PatchGridRig::where(fixture);
        // Sorted as text, since the expected lists are written in that order and the order in the
        // project is not what is tested.
        now.sort();
        QCOMPARE(now, after);
        QVERIFY(grid.dropPreview().isEmpty());
        QVERIFY(grid.collisionPreview().isEmpty());
        if (!refused) {
            QCOMPARE(undoStack()->text(0), QStringLiteral("Change Fixture(s) Address"));
            // A single undo has to bring back all the moved fixtures, universe included.
            undoStackUndo();
            now.clear();
            for (const CFixture *fixture : m_rig.project->GetFixtures())
                now << PatchGridRig::where(fixture);
            now.sort();
            QCOMPARE(now, (QStringList{"1.10", "1.20", "1.30", "2.10", "3.1"}));
        }
    }

    // Two drags are two undo steps.
    void movesAreSeparateSteps()
    {
        CDmxFixture *fixture = m_rig.patch(4, 10);
        QControlPatchGrid grid;
        click(grid, 10);
        grid.updateMovePreview(20);
        grid.applyMove();
        // The fixture has to be clicked again at its new place, as the next offset is counted from
        // the cell pressed.
        click(grid, 20);
        grid.updateMovePreview(30);
        grid.applyMove();
        QCOMPARE(PatchGridRig::where(fixture), QStringLiteral("1.30"));
        // Both moves change the same fixture's address. If the second command were merged into the
        // first, the count would be 1 and one undo would jump back to channel 10.
        QCOMPARE(undoStack()->count(), 2);
    }

    void moveDropEvent()
    {
        CDmxFixture *fixture = m_rig.patch(4, 10);
        QControlPatchGrid grid;
        click(grid, 10);
        QMimeData data;
        // The data is empty: the fixtures to move come from the grid's selection. From the click
        // on 10 to the drop on 100 the offset is 90.
        data.setData(QStringLiteral("Fixture"), QByteArray());
        QVERIFY(dragAndDrop(grid, &data, 100));
        QCOMPARE(PatchGridRig::where(fixture), QStringLiteral("1.100"));
    }

    void selectAllInTheShownUniverse()
    {
        CDmxFixture *a = m_rig.patch(4, 10);
        m_rig.patch(4, 10, 2);
        CDmxFixture *c = m_rig.patch(1, 400);
        QControlPatchGrid grid;
        QSignalSpy changed(&grid, &QControlPatchGrid::selectionChanged);
        // The fixture at 2.10 stays out, since the action covers just the universe shown. The
        // whole selection is reported in one signal.
        grid.selectAllAction()->trigger();
        QCOMPARE(grid.selection(), (QList<CFixture *>{a, c}));
        QCOMPARE(changed.count(), 1);
    }

    void menuStates_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("extraGroups");
        QTest::addColumn<QString>("states"); // delete rename copy duplicate reload add remove, 1/0
        QTest::addColumn<QString>("addEntries"); // enabled flags per group entry
        QTest::addColumn<QString>("removeEntries");
        QTest::newRow("nothing selected") << QList<int>{} << 2 << "0000000" << "" << "";
        // The fixture is in G2, so it can be added to G1 and removed from G2, but not the other
        // way round.
        QTest::newRow("one fixture in group 2") << QList<int>{1} << 2 << "1111111" << "10" << "01";
        // With two fixtures reload is off, and every group entry is on: the first fixture being in
        // G2 and the second not no longer decides about an entry.
        QTest::newRow("two fixtures") << QList<int>{1, 10} << 2 << "1111011" << "11" << "11";
        // The group of all fixtures takes no entry, so without another group both submenus are
        // off.
        QTest::newRow("no group but All") << QList<int>{1} << 0 << "1111100" << "" << "";
    }
    void menuStates()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, extraGroups);
        QFETCH(QString, states);
        QFETCH(QString, addEntries);
        QFETCH(QString, removeEntries);
        CDmxFixture *first = m_rig.patch(4, 1);
        m_rig.patch(4, 10);
        // Appended with -1, G1 and G2 come to stand at 1 and 2, as the group of all fixtures holds
        // place 0.
        for (int i = 1; i <= extraGroups; ++i)
            m_rig.project->insertFixtureGroup(new CFixtureGroup(QStringLiteral("G%1").arg(i)), -1);
        if (extraGroups >= 2)
            m_rig.project->fixtureGroupAt(2)->append(first);
        QControlPatchGrid grid;
        for (int i = 0; i < selected.size(); ++i)
            click(grid, selected.at(i), i ? Qt::ControlModifier : Qt::NoModifier);
        QString seen;
        QString seenAdd;
        QString seenRemove;
        int channel = -1;
        // Takes the place of the popup and runs where the menu would be open, so the states are
        // read as a user would see them. The results are compared outside, because a failing check
        // in here would leave just the callback.
        grid.setMenuRunner([&](QMenu *, const QPoint &) {
            channel = grid.menuChannel();
            for (QAction *action : {grid.deleteAction(), grid.renameAction(), grid.copyAction(),
                                    grid.duplicateAction(), grid.reloadAction(),
                                    grid.addToGroupMenu()->menuAction(), grid.removeFromGroupMenu()->menuAction()})
                seen += action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
            for (QAction *action : grid.addToGroupMenu()->actions())
                seenAdd += action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
            for (QAction *action : grid.removeFromGroupMenu()->actions())
                seenRemove += action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
            QVERIFY(grid.selectAllAction()->isEnabled());
            QVERIFY(grid.createGroupAction()->isEnabled());
        });
        grid.onControlPatchMenuRequested(grid.cellRect(77).center());
        QCOMPARE(channel, 77);
        // The channel under the menu counts while the menu runs and is back at 0 afterwards.
        QCOMPARE(grid.menuChannel(), 0);
        QCOMPARE(seen, states);
        QCOMPARE(seenAdd, addEntries);
        QCOMPARE(seenRemove, removeEntries);
        if (!addEntries.isEmpty())
            QCOMPARE(grid.addToGroupMenu()->actions().first()->text(), QStringLiteral("G1"));
    }

    void groupEntries()
    {
        CDmxFixture *fixture = m_rig.patch(4, 1);
        m_rig.project->insertFixtureGroup(new CFixtureGroup(QStringLiteral("G1")), -1);
        m_rig.project->insertFixtureGroup(new CFixtureGroup(QStringLiteral("G2")), -1);
        QControlPatchGrid grid;
        click(grid, 1);
        // Entry 1 of the submenu is G2, which is group 2 in the project: the submenu leaves out
        // the group of all fixtures.
        grid.setMenuRunner([&](QMenu *, const QPoint &) { grid.addToGroupMenu()->actions().at(1)->trigger(); });
        grid.onControlPatchMenuRequested(grid.cellRect(1).center());
        QVERIFY(m_rig.project->fixtureGroupAt(2)->contains(fixture));
        QCOMPARE(undoStack()->text(undoStack()->count() - 1), QStringLiteral("Add Fixtures To Group"));
        grid.setMenuRunner([&](QMenu *, const QPoint &) { grid.removeFromGroupMenu()->actions().at(1)->trigger(); });
        // The menu is requested anew. Triggering a disabled action does nothing, so the remove
        // entry of G2, which was off before the fixture joined, has to be enabled by now.
        grid.onControlPatchMenuRequested(grid.cellRect(1).center());
        QVERIFY(!m_rig.project->fixtureGroupAt(2)->contains(fixture));
        QCOMPARE(undoStack()->text(undoStack()->count() - 1), QStringLiteral("Remove Fixtures From Group"));
    }

    void createGroup_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::newRow("empty selection") << QList<int>{};
        QTest::newRow("two fixtures") << QList<int>{1, 10};
    }
    void createGroup()
    {
        QFETCH(QList<int>, selected);
        m_rig.patch(4, 1);
        m_rig.patch(4, 10);
        QControlPatchGrid grid;
        for (int i = 0; i < selected.size(); ++i)
            click(grid, selected.at(i), i ? Qt::ControlModifier : Qt::NoModifier);
        grid.createGroupAction()->trigger();
        // The count includes the group of all fixtures, so the new one is at place 1. An empty
        // selection is allowed and makes an empty group.
        QCOMPARE(m_rig.project->fixtureGroupCount(), 2);
        CFixtureGroup *group = m_rig.project->fixtureGroupAt(1);
        QCOMPARE(group->name(), QStringLiteral("New Group "));
        QCOMPARE(group->size(), selected.size());
        // Creating the group and filling it are one step, which a single undo takes back.
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Create group with fixtures"));
        undoStackUndo();
        QCOMPARE(m_rig.project->fixtureGroupCount(), 1);
    }

    void copyAndPaste_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<int>("change"); // 0 none, 1 one deleted, 2 another fixture in its place
        QTest::addColumn<QStringList>("copies");
        // Fixtures at 1..4 and 10..13; the copies search from the start.
        QTest::newRow("keyboard from channel 1") << false << 0 << QStringList{"1.5", "1.14"};
        // The search starts at the cell the menu was opened on: 100 to 103, then 104 to 107.
        QTest::newRow("menu at channel 100") << true << 0 << QStringList{"1.100", "1.104"};
        QTest::newRow("a copied fixture deleted since") << false << 1 << QStringList{"1.5"};
        // Expects the same as a deletion: a copied fixture is known by its identity and not by its
        // pointer, so the one that changed identity is not duplicated.
        QTest::newRow("another fixture where a copied one was") << false << 2 << QStringList{"1.5"};
    }
    void copyAndPaste()
    {
        QFETCH(bool, fromMenu);
        QFETCH(int, change);
        QFETCH(QStringList, copies);
        m_rig.patch(4, 1, 1, QStringLiteral("A"));
        CDmxFixture *b = m_rig.patch(4, 10, 1, QStringLiteral("B"));
        QControlPatchGrid grid;
        // Nothing has been copied yet, so there is nothing to paste.
        QVERIFY(!grid.pasteAction()->isEnabled());
        click(grid, 1);
        click(grid, 10, Qt::ControlModifier);
        grid.copyAction()->trigger();
        QVERIFY(grid.pasteAction()->isEnabled());
        if (change == 1) {
            pushUndoCommand(new DeletePXRFixtureCommand({b}));
            // The deletion leaves a step of its own on the stack; clearing it lets the later check
            // expect exactly one step for the paste.
            undoStackClear();
        } else if (change == 2) {
            // What a fixture made at the memory a deleted one left looks
            // like: the same pointer in the show under another identity.
            // The allocator cannot be steered into reusing it here.
            b->setUuid(QUuid::createUuid().toString());
        }
        const int before = m_rig.project->GetFixtureCount();
        if (fromMenu) {
            // Triggered from within the callback, as the channel of the menu is known just while
            // the menu runs.
            grid.setMenuRunner([&](QMenu *, const QPoint &) { grid.pasteAction()->trigger(); });
            grid.onControlPatchMenuRequested(grid.cellRect(100).center());
        } else {
            // A shortcut is delivered to the active window, so this path needs a grid that is
            // shown, active and focused.
            grid.show();
            QVERIFY(QTest::qWaitForWindowActive(&grid));
            grid.setFocus();
            QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Duplicate Fixture(s)"));
        QStringList made;
        // New fixtures are numbered on from the existing ones, with index() counting from 1. After
        // two fixtures this looks for 3 and then 4, which gives the copies in the order they were
        // made, wherever the project keeps them.
        for (int i = before; i < m_rig.project->GetFixtureCount(); ++i) {
            for (const CFixture *fixture : m_rig.project->GetFixtures()) {
                if (fixture->index() == i + 1)
                    made << PatchGridRig::where(fixture);
            }
        }
        QCOMPARE(made, copies);
    }

    void largestDuplicate_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("universes");
        QTest::addColumn<int>("largest");
        // Behind the fixture 512 - 4 = 508 channels are left, room for 508 / 4 = 127 copies.
        QTest::newRow("4 channels at 1, one universe") << 4 << 1 << 1 << 127;
        QTest::newRow("4 channels at 509") << 4 << 509 << 1 << 0;
        // The first universe has (512 - 16) / 16 = 31 places left, each of the two others 512 / 16
        // = 32, which makes 95.
        QTest::newRow("16 channels at 1, three universes") << 16 << 1 << 3 << 31 + 2 * 32;
        // A fixture without channels would fit any number of times, or divide by zero; the answer
        // has to be 0.
        QTest::newRow("no channels") << 0 << 1 << 1 << 0;
    }
    void largestDuplicate()
    {
        QFETCH(int, channels);
        QFETCH(int, address);
        QFETCH(int, universes);
        QFETCH(int, largest);
        // The number of universes is shared by the whole process, so it is put back before the
        // test ends.
        const int saved = CFixtureAddr::universeCount();
        CFixtureAddr::setUniverseCount(universes);
        CFPXFixture empty;
        CFixture *fixture = nullptr;
        if (channels) {
            fixture = m_rig.patch(channels, address);
        } else {
            // Built by hand on a profile without modes, which lives in this function. The fixture
            // is therefore taken out of the project and deleted below, before that profile goes.
            auto *dmx = new CDmxFixture(&empty);
            dmx->setAddress(CDmxAddr(quint16(address), 1));
            m_rig.project->AddFixture(dmx);
            fixture = dmx;
        }
        QControlPatchGrid grid;
        grid.setSelection({fixture});
        QCOMPARE(grid.largestDuplicateCount(), largest);
        if (largest < 1) {
            // No dialog opens: nothing is asked and nothing pushed.
            grid.duplicateAction()->trigger();
            QCOMPARE(undoStack()->count(), 0);
        }
        CFixtureAddr::setUniverseCount(saved);
        if (!channels) {
            m_rig.project->DeleteFixture(fixture);
            delete fixture;
        }
    }

    void duplicateDialog()
    {
        m_rig.patch(4, 1);
        QControlPatchGrid grid;
        click(grid, 1);
        int maximum = 0;
        // Installed before the action is triggered, since trigger() does not return until the
        // dialog is closed. The callback gets the open dialog, reads the limit, enters 3 and
        // confirms with Return.
        ModalAnswer answer([&](QWidget *dialog) {
            auto *page = dialog->findChild<QWidgetIntInput *>(QStringLiteral("DialogMainWidget"));
            QVERIFY(page);
            maximum = page->lineEdit()->maximum();
            page->lineEdit()->setValue(3);
            QTest::keyClick(page->lineEdit(), Qt::Key_Return);
        });
        grid.duplicateAction()->trigger();
        // The field accepts no more than largestDuplicateCount allows for 4 channels at 1 in one
        // universe.
        QCOMPARE(maximum, 127);
        QCOMPARE(undoStack()->count(), 1);
        QStringList now;
        for (const CFixture *fixture : m_rig.project->GetFixtures())
            now << PatchGridRig::where(fixture);
        // Three copies of 4 channels follow the original without a gap, and the three of them make
        // a single undo step.
        QCOMPARE(now, (QStringList{"1.1", "1.5", "1.9", "1.13"}));
    }

    void renameDialog()
    {
        CDmxFixture *a = m_rig.patch(4, 1, 1, QStringLiteral("Spot"));
        CDmxFixture *b = m_rig.patch(4, 10, 1, QStringLiteral("Wash"));
        QControlPatchGrid grid;
        click(grid, 1);
        click(grid, 10, Qt::ControlModifier);
        QString shown;
        // With several fixtures selected, the field starts with the name of the first one in
        // channel order. The name entered goes to both.
        ModalAnswer answer([&](QWidget *dialog) {
            auto *page = dialog->findChild<QWidgetRename *>(QStringLiteral("DialogMainWidget"));
            QVERIFY(page);
            shown = page->text();
            page->lineEdit()->setText(QStringLiteral("Front"));
            QTest::keyClick(page->lineEdit(), Qt::Key_Return);
        });
        grid.renameAction()->trigger();
        QCOMPARE(shown, QStringLiteral("Spot"));
        QCOMPARE(a->name(), QStringLiteral("Front"));
        QCOMPARE(b->name(), QStringLiteral("Front"));
        QCOMPARE(undoStack()->text(0), QStringLiteral("Change Fixture(s) params"));
        // One undo takes the renaming back, checked on the second fixture, whose old name was not
        // the one shown in the dialog.
        undoStackUndo();
        QCOMPARE(b->name(), QStringLiteral("Wash"));
    }

    void deleteWithoutQuestion()
    {
        m_rig.patch(4, 1);
        m_rig.patch(4, 10);
        CDmxFixture *kept = m_rig.patch(4, 20);
        QControlPatchGrid grid;
        QSignalSpy changed(&grid, &QControlPatchGrid::selectionChanged);
        click(grid, 1);
        click(grid, 10, Qt::ControlModifier);
        // No answer to a dialog is prepared here: a question would hold trigger() up, so going on
        // shows that none is asked.
        grid.deleteAction()->trigger();
        QCOMPARE(QList<CFixture *>(m_rig.project->GetFixtures()), (QList<CFixture *>{kept}));
        QVERIFY(grid.selection().isEmpty());
        // The grid must drop deleted fixtures from its selection and say so, or listeners would
        // keep pointers to fixtures that are no longer in the project.
        QVERIFY(changed.last().at(0).value<QList<CFixture *>>().isEmpty());
        QCOMPARE(undoStack()->text(0), QStringLiteral("Delete Fixture(s)"));
        undoStackUndo();
        QCOMPARE(m_rig.project->GetFixtureCount(), 3);
    }

    // The failure is told with the engine lock free, so the output goes on
    // while the message waits.
    void reloadProfile_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::newRow("reloaded") << true;
        QTest::newRow("file gone") << false;
    }
    void reloadProfile()
    {
        QFETCH(bool, fileThere);
        CDmxFixture *fixture = m_rig.patch(4, 1);
        // Kept for comparing the pointer after the reload and not to be followed then.
        CFPXFixture *old = fixture->profile();
        if (!fileThere)
            QVERIFY(QFile::remove(m_rig.library->path() + QStringLiteral("/p4.fpx2")));
        QControlPatchGrid grid;
        click(grid, 1);
        QSignalSpy changed(&grid, &QControlPatchGrid::selectionChanged);
        QString text;
        // Starts as true, so the check below can pass just when the message box did open and the
        // lock was seen free at that moment.
        bool lockHeld = true;
        // The program's own message box.
        ModalAnswer answer([&](QWidget *dialog) {
            auto *box = qobject_cast<QDialogMessage *>(dialog);
            QVERIFY(box);
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("DialogMessageLabel")))
                text = label->text();
            lockHeld = QTimerLocker::holder() != nullptr;
            box->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        grid.reloadAction()->trigger();
        if (fileThere) {
            QVERIFY(text.isEmpty());
            // The fixture stays the same object and gets a new profile object. The selection is
            // cleared, which gives the one signal counted below.
            QVERIFY(fixture->profile() != old);
            QVERIFY(grid.selection().isEmpty());
            QCOMPARE(changed.count(), 1);
        } else {
            QCOMPARE(text, QStringLiteral("Problem during the update !"));
            QVERIFY(!lockHeld);
            // When the file cannot be read, the fixture keeps the profile it had, and the
            // selection is left alone.
            QCOMPARE(fixture->profile(), old);
            QCOMPARE(changed.count(), 0);
        }
        // Whichever way the reload went, the lock must not stay taken after the action.
        QVERIFY(!QTimerLocker::holder());
    }
};

ZEN_TEST_MAIN(tst_QControlPatchGrid)
#include "tst_QControlPatchGrid.moc"
