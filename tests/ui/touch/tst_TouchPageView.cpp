/*
 * Tests the grid view of a touch page on its own, without the main window: how a zoom step becomes
 * a factor, how the factor becomes pixel geometry, and how control widgets follow the page's
 * controls. At factor 1.0 a cell is 60 pixels and a gap 6, so column c starts at 66 * c + 6 and a
 * span of n cells takes 66 * n - 6; the expected rectangles come from these two sums. Tests either
 * put a view on a page of their own or use TouchViewRig, where controls are added first and show()
 * then sets edit mode and step. Each test has its own page and view, and shares just the style and
 * the remote made at the start.
 */
#include "QZentrova5Style.h"
#include "PaintCounter.h"
#include "TouchRig.h"
#include "ZenTestMain.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {


} // namespace

class tst_TouchPageView : public QObject
{
    Q_OBJECT

private:
    QZentrova5Style *m_style = nullptr;
    std::unique_ptr<QuietRemote> m_remote;

private slots:
    // Runs once before the first test; the style and the remote then serve all tests in the class.
    void initTestCase()
    {
        m_style = new QZentrova5Style;
        m_remote = std::make_unique<QuietRemote>();
    }

    void cleanupTestCase()
    {
        // Taken down in reverse order, so the style outlives the remote.
        m_remote.reset();
        delete m_style;
    }

    void newViewStartsOneStepUp()
    {
        // The page is declared before the view that points to it, so the view is destroyed first.
        CZentrovaTouchPage page;
        QTouchPageWidget view(&page);
        QCOMPARE(view.zoomStep(), 1);
        // A step is a power of 1.1, so step 1 is a factor of 1.1 and step 0 would be the plain
        // size.
        QCOMPARE(view.zoom(), 1.1f);
        QVERIFY(!view.isEditMode());
        QCOMPARE(view.objectName(), QStringLiteral("QTouchPageWidget"));
    }

    // The step is bounded; the edit-mode view is the whole grid at the zoom.
    void zoomSteps_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("storedStep");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QSize>("editSize");
        QTest::addColumn<int>("cellPitch");
        // 40 columns and 20 rows: 40 * 66 + 6 = 2646 and 20 * 66 + 6 = 1326.
        QTest::newRow("0") << 0 << 0 << 1.0 << QSize(2646, 1326) << 66;
        // The scaled sizes are cut, not rounded: 40 * 72.6 + 6.6 = 2910.6 becomes 2910. The pitch
        // is the difference of two cut positions, 79.2 and 6.6, so 79 - 6 = 73.
        QTest::newRow("1") << 1 << 1 << 1.1 << QSize(2910, 1458) << 73;
        // Steps end at 6 and -6, that is at factors of 1.1 to the power 6, 1.771561, and 1.1 to
        // the power -6, 0.564474.
        QTest::newRow("9 stops at 6") << 9 << 6 << 1.771561 << QSize(4687, 2349) << 117;
        QTest::newRow("-10 stops at -6") << -10 << -6 << 0.564474 << QSize(1493, 748) << 37;
    }

    void zoomSteps()
    {
        QFETCH(int, step);
        QFETCH(double, zoom);
        QFETCH(QSize, editSize);
        QFETCH(int, cellPitch);
        CZentrovaTouchPage page;
        QTouchPageWidget view(&page);
        view.setEditMode(true);
        view.setZoomStep(step);
        QTEST(view.zoomStep(), "storedStep");
        QVERIFY2(qAbs(view.zoom() - zoom) < 1e-5, qPrintable(QString::number(view.zoom(), 'f', 7)));
        // Size, minimum and maximum must agree, which keeps a surrounding layout or scroll area
        // from stretching the grid away from its zoom.
        QCOMPARE(view.size(), editSize);
        QCOMPARE(view.minimumSize(), editSize);
        QCOMPARE(view.maximumSize(), editSize);
        // The cells follow: column 1 starts a pitch after column 0.
        QCOMPARE(view.cellRects().size(), 800);
        // Cells are listed column by column with 20 rows in each: index 20 is the top of column 1,
        // and index 1 is the second row of column 0.
        QCOMPARE(view.cellRects().at(20).left() - view.cellRects().at(0).left(), cellPitch);
        QCOMPARE(view.cellRects().at(1).top() - view.cellRects().at(0).top(), cellPitch);
    }

    // A factor beyond the range is bounded and leaves the step alone.
    void setZoomKeepsStep_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("zoom");
        QTest::newRow("5.0") << 5.0 << 1.771561;
        QTest::newRow("0.1") << 0.1 << 0.564474;
        QTest::newRow("1.3 as it is") << 1.3 << 1.3;
    }

    void setZoomKeepsStep()
    {
        QFETCH(double, factor);
        QFETCH(double, zoom);
        CZentrovaTouchPage page;
        QTouchPageWidget view(&page);
        // Step 2 alone would mean a factor of 1.21. A factor set directly replaces that but not
        // the step, so zoom() and zoomStep() need not match afterwards.
        view.setZoomStep(2);
        view.setZoom(float(factor));
        QVERIFY(qAbs(view.zoom() - zoom) < 1e-5);
        QCOMPARE(view.zoomStep(), 2);
    }

    // Captions need a zoom above 0.8, between steps -2 and -3.
    void captionThreshold_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("visible");
        // Step -2 is a factor of about 0.826 and step -3 about 0.751, so the limit of 0.8 falls
        // between them.
        QTest::newRow("-2") << -2 << true;
        QTest::newRow("-3") << -3 << false;
        QTest::newRow("0") << 0 << true;
    }

    void captionThreshold()
    {
        QFETCH(int, step);
        QFETCH(bool, visible);
        TouchViewRig rig;
        rig.add(TouchControlFader, 0, 0, 1, 4);
        QVERIFY(rig.show(false, step));
        QCOMPARE(rig.view->areLabelsVisible(), visible);
        QCOMPARE(rig.widget(0)->isLabelVisible(), visible);
        // A hidden caption also gives up its height, so the rest of the widget can use the room.
        QCOMPARE(rig.widget(0)->captionRect().height() > 0, visible);
    }

    // Run mode: the view ends after the last control, starting at cell (0, 0).
    void runModeGeometry()
    {
        TouchViewRig rig;
        rig.add(TouchControlButton, 3, 2, 2, 1);
        QVERIFY(rig.show(false, 0));
        // The control ends after column 5 and row 3, so the view is 5 * 66 + 6 = 336 wide and 3 *
        // 66 + 6 = 204 high.
        QCOMPARE(rig.view->size(), QSize(336, 204));
        // Column 3 starts at 3 * 66 + 6 = 204 and row 2 at 138; two columns take 2 * 66 - 6 = 126
        // pixels and one row 60.
        QCOMPARE(rig.widget(0)->geometry(), QRect(204, 138, 126, 60));
        // Edit mode shows the whole grid; the control stays where it was.
        rig.view->setEditMode(true);
        QCOMPARE(rig.view->size(), QSize(2646, 1326));
        QCOMPARE(rig.widget(0)->geometry(), QRect(204, 138, 126, 60));
    }

    void emptyPageIsOneGapSquare()
    {
        TouchViewRig rig;
        QVERIFY(rig.show(false, 0));
        // With no controls there are zero columns and rows, and only the single gap of 6 pixels
        // remains each way.
        QCOMPARE(rig.view->size(), QSize(6, 6));
        // Nothing to fit to.
        rig.view->zoomToFit();
        // Fitting divides by the extent of the controls; with none the step has to stay as it was.
        QCOMPARE(rig.view->zoomStep(), 0);
    }

    void cellAt_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QPoint>("cell");
        QTest::newRow("(70, 10)") << QPoint(70, 10) << QPoint(1, 0);
        // A point is divided by the pitch of 66, so the gap in front of a cell counts as part of
        // it: 65 still belongs to cell 0 and 66 is the start of cell 1.
        QTest::newRow("(65, 65)") << QPoint(65, 65) << QPoint(0, 0);
        QTest::newRow("(66, 132)") << QPoint(66, 132) << QPoint(1, 2);
        // The result is not held to the grid: 2645 / 66 gives 40 and 1325 / 66 gives 20, while the
        // last column is 39 and the last row 19. The point lies in the closing gap at the right
        // and bottom edges.
        QTest::newRow("last cell") << QPoint(2645, 1325) << QPoint(40, 20);
    }

    void cellAt()
    {
        QFETCH(QPoint, point);
        CZentrovaTouchPage page;
        QTouchPageWidget view(&page);
        view.setZoomStep(0);
        QTEST(view.cellAt(point), "cell");
    }

    // The cells grown by half a gap take the points between them, the first
    // in column order first; the same cell again does not repaint.
    void hoveredCell_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QRect>("cell");
        QTest::newRow("inside") << QPoint(100, 100) << QRect(72, 72, 60, 60);
        // Half a gap is 3 pixels. Cell (0, 0) covers 6 to 65 and so reaches from 3 to 68, while
        // column 1, which starts at 72, reaches back to 69. A point at 67 goes to the left cell
        // and one at 69 to the right cell.
        QTest::newRow("gap right of (0, 0)") << QPoint(67, 30) << QRect(6, 6, 60, 60);
        QTest::newRow("gap corner of four") << QPoint(68, 68) << QRect(6, 6, 60, 60);
        QTest::newRow("gap left of (1, 0)") << QPoint(69, 30) << QRect(72, 6, 60, 60);
        QTest::newRow("outside the grid") << QPoint(2700, 30) << QRect();
    }

    void hoveredCell()
    {
        QFETCH(QPoint, point);
        QFETCH(QRect, cell);
        TouchViewRig rig;
        QVERIFY(rig.show(true, 0));
        PaintCounter counter(rig.view.get());
        // Starts from a cell far from those in the rows, so that each row is a real change of the
        // hovered cell and has to repaint.
        rig.view->updateHoveredCell(QPoint(1000, 1000));
        QCoreApplication::processEvents();
        const int before = counter.paints;
        rig.view->updateHoveredCell(point);
        // update() only queues a paint, so events must run before the counter is read.
        QCoreApplication::processEvents();
        QCOMPARE(rig.view->hoveredCell(), cell);
        QVERIFY(counter.paints > before);
        // A null rectangle has no centre to hover again, so the check for needless repaints
        // applies to real cells alone.
        if (cell.isNull())
            return;
        const int after = counter.paints;
        rig.view->updateHoveredCell(cell.center());
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, after);
    }

    // Edit mode: by kind, the edges resize or the widget moves.
    void cursors_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("shape");
        // Widgets of 2 x 2 cells at step 0: 126 x 126.
        const QPoint left(2, 60), right(123, 60), top(60, 2), bottom(60, 123), middle(60, 60);
        const QPoint topLeft(2, 2), bottomRight(123, 123), topRight(123, 2), bottomLeft(2, 123);
        // The edge points lie 2 pixels inside the widget: 2 on the near side, and 123 on the far
        // side, where the last pixel is 125.
        QTest::newRow("button left") << int(TouchControlButton) << true << left << int(Qt::SizeHorCursor);
        QTest::newRow("button right") << int(TouchControlButton) << true << right << int(Qt::SizeHorCursor);
        QTest::newRow("button top") << int(TouchControlButton) << true << top << int(Qt::SizeVerCursor);
        QTest::newRow("button bottom") << int(TouchControlButton) << true << bottom << int(Qt::SizeVerCursor);
        QTest::newRow("button top left") << int(TouchControlButton) << true << topLeft << int(Qt::SizeFDiagCursor);
        QTest::newRow("button bottom right") << int(TouchControlButton) << true << bottomRight
                                             << int(Qt::SizeFDiagCursor);
        QTest::newRow("button top right") << int(TouchControlButton) << true << topRight << int(Qt::SizeBDiagCursor);
        QTest::newRow("button bottom left") << int(TouchControlButton) << true << bottomLeft
                                            << int(Qt::SizeBDiagCursor);
        QTest::newRow("button middle") << int(TouchControlButton) << true << middle << int(Qt::SizeAllCursor);
        QTest::newRow("label left") << int(TouchControlLabel) << true << left << int(Qt::SizeHorCursor);
        QTest::newRow("image bottom") << int(TouchControlImage) << true << bottom << int(Qt::SizeVerCursor);
        // A dial resizes only from its corners, so its plain edges move it, as the wheel's do
        // below.
        QTest::newRow("dial left") << int(TouchControlDial) << true << left << int(Qt::SizeAllCursor);
        QTest::newRow("dial top left") << int(TouchControlDial) << true << topLeft << int(Qt::SizeFDiagCursor);
        QTest::newRow("dial bottom left") << int(TouchControlDial) << true << bottomLeft << int(Qt::SizeBDiagCursor);
        QTest::newRow("wheel top right") << int(TouchControlIncrementalWheel) << true << topRight
                                         << int(Qt::SizeBDiagCursor);
        QTest::newRow("wheel top") << int(TouchControlIncrementalWheel) << true << top << int(Qt::SizeAllCursor);
        QTest::newRow("fader corner") << int(TouchControlFader) << true << topLeft << int(Qt::SizeAllCursor);
        QTest::newRow("xy grid edge") << int(TouchControlXYGrid) << true << right << int(Qt::SizeAllCursor);
        QTest::newRow("colour wheel corner") << int(TouchControlColorWheel) << true << bottomRight
                                             << int(Qt::SizeAllCursor);
        // A kind without a case of its own is treated as one that can only be moved, even at a
        // corner.
        QTest::newRow("unknown kind corner") << 9 << true << topLeft << int(Qt::SizeAllCursor);
        QTest::newRow("run mode edge") << int(TouchControlButton) << false << left << int(Qt::ArrowCursor);
    }

    void cursors()
    {
        QFETCH(int, kind);
        QFETCH(bool, edit);
        QFETCH(QPoint, point);
        TouchViewRig rig;
        rig.add(kind, 1, 1, 2, 2);
        QVERIFY(rig.show(edit, 0));
        QTouchControlWidget *widget = rig.widget(0);
        // Two cells and the gap between them: 2 * 66 - 6 = 126. The points in the rows depend on
        // this size.
        QCOMPARE(widget->size(), QSize(126, 126));
        QTest::mouseMove(widget, point);
        QTEST(int(widget->cursor().shape()), "shape");
    }

    // A held button keeps the cursor it pressed with.
    void dragKeepsCursor()
    {
        TouchViewRig rig;
        rig.add(TouchControlButton, 1, 1, 2, 2);
        QVERIFY(rig.show(true, 0));
        QTouchControlWidget *widget = rig.widget(0);
        QTest::mouseMove(widget, QPoint(2, 60));
        // The press comes on the left edge, so the drag that follows is a horizontal resize.
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 60));
        QVERIFY(widget->isPressed());
        // By position alone the middle would show the move cursor, but the resize begun at the
        // edge is still going on.
        QTest::mouseMove(widget, QPoint(60, 60));
        QCOMPARE(widget->cursor().shape(), Qt::SizeHorCursor);
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
        QVERIFY(!widget->isPressed());
        // After the release the cursor is chosen by position again, which a move to a new point in
        // the middle shows.
        QTest::mouseMove(widget, QPoint(61, 60));
        QCOMPARE(widget->cursor().shape(), Qt::SizeAllCursor);
    }

    // Widgets follow controls by position: only a changed position is rebuilt.
    void synchronisation()
    {
        TouchViewRig rig;
        for (int i = 0; i < 4; ++i)
            rig.add(TouchControlButton, i, 0, 1, 1);
        QVERIFY(rig.show(false, 0));
        // A copy of the list, kept to compare widget by widget after the change.
        const QList<QTouchControlWidget *> before = rig.view->controlWidgets();
        QCOMPARE(before.size(), 4);

        // Made while the old control is still alive, so the two cannot share an address and be
        // taken for the same control.
        auto *fader = new CountingTouchControl(TouchControlFader, &rig.page, QString(), 1, 4);
        fader->setGridPos(QPoint(2, 1));
        CTouchControl *third = rig.page.controls().at(2);
        rig.page.replaceControlAt(2, fader);
        // The page hands the old control back without deleting it, so the test has to.
        delete third;
        // Here the refresh is asked for through the view's signal; further down OnUpdateView() is
        // called directly. Both have to bring the widgets in line.
        emit rig.view->updateView();
        const QList<QTouchControlWidget *> after = rig.view->controlWidgets();
        QCOMPARE(after.size(), 4);
        QCOMPARE(after.at(0), before.at(0));
        QCOMPARE(after.at(1), before.at(1));
        // The old widget has not been destroyed yet, so different pointers do mean different
        // widgets.
        QVERIFY(after.at(2) != before.at(2));
        QCOMPARE(after.at(3), before.at(3));
        QCOMPARE(after.at(2)->control(), fader);
        QCOMPARE(after.at(2)->objectName(), QStringLiteral("QTouchFaderControlWidget"));
        QVERIFY(after.at(2)->isVisible());
        // The run-mode view grows to the fader's bottom row.
        QCOMPARE(rig.view->height(), 66 * 5 + 6);

        // The widget taken out goes once events run; removing the last
        // controls drops their widgets.
        QPointer<QTouchControlWidget> replaced = before.at(2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(replaced.isNull());
        CTouchControl *last = rig.page.controls().last();
        rig.page.removeControl(last);
        delete last;
        rig.view->OnUpdateView();
        QCOMPARE(rig.view->controlWidgets().size(), 3);
        // The control in column 3 is gone and columns 0 to 2 remain, so the view also shrinks: 66
        // * 3 + 6 = 204.
        QCOMPARE(rig.view->width(), 66 * 3 + 6);
    }

    // The editor's drag preview: the widget moves and grows, the control not.
    void previewGeometry()
    {
        TouchViewRig rig;
        CountingTouchControl *button = rig.add(TouchControlButton, 3, 2, 2, 1);
        QVERIFY(rig.show(true, 0));
        // The arguments are changes counted in cells. Position (3, 2) plus (1, 1) is (4, 3), which
        // starts at 270 and 204; size 2 x 1 plus 1 x 2 is 3 x 3, so each side is 3 * 66 - 6 = 192.
        rig.widget(0)->previewGeometry(QPoint(1, 1), QSize(1, 2));
        QCOMPARE(rig.widget(0)->geometry(), QRect(270, 204, 192, 192));
        QCOMPARE(button->gridPos(), QPoint(3, 2));
        QCOMPARE(button->gridSize(), QSize(2, 1));
        // The control was never changed, so an ordinary refresh puts the widget back and discards
        // the preview.
        rig.view->OnUpdateView();
        QCOMPARE(rig.widget(0)->geometry(), QRect(204, 138, 126, 60));
    }

    // The caption editor reports the text once, however the edit ends.
    void renameFinishes()
    {
        TouchViewRig rig;
        rig.add(TouchControlButton, 0, 0, 2, 1, QStringLiteral("Old"));
        QVERIFY(rig.show(true, 0));
        QTouchControlWidget *widget = rig.widget(0);
        QStringList names;
        connect(widget, &QTouchControlWidget::renameFinished, this, [&names](QString &name) { names << name; });
        widget->startRename();
        auto *edit = widget->findChild<QLineEdit *>(QStringLiteral("TouchControlLabel"));
        QVERIFY(edit);
        QCOMPARE(edit->selectedText(), QStringLiteral("Old"));
        QCOMPARE(edit->geometry(), widget->captionRect());
        QTest::keyClicks(edit, QStringLiteral("New"));
        QTest::keyClick(edit, Qt::Key_Return);
        // QLineEdit reports the end of editing on Return and again on losing focus. Both happen
        // here, and the name must still arrive only once. The editor can be used after Return
        // because its deletion is deferred.
        edit->clearFocus();
        QCOMPARE(names, QStringList{QStringLiteral("New")});
        // Taken while the editor still exists, so that the pointer can be seen to clear when the
        // deferred deletion is delivered.
        QPointer<QLineEdit> gone = edit;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(gone.isNull());
    }

    // The controls' cells fill the scroll area, which scrolls to them.
    void zoomToFit()
    {
        TouchViewRig rig;
        rig.add(TouchControlButton, 10, 5, 4, 2);
        rig.add(TouchControlButton, 30, 10, 2, 2);
        // Declared after the rig, so it is destroyed first and takes the view with it while the
        // page still exists.
        QScrollArea area;
        area.resize(900, 500);
        // Bars that are always shown keep the visible area the same before and after the zoom, so
        // the expected factor can be worked out in advance.
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto *view = new QTouchPageWidget(&rig.page);
        view->setScrollArea(&area);
        area.setWidget(view);
        // Edit mode gives the bars enough range. A run-mode view would end after row 12, at most
        // about 493 pixels down at the fitted zoom, too short to scroll down to row 5 in an area
        // 500 high.
        view->setEditMode(true);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        view->zoomToFit();
        // 22 columns of 900 - bar across, 7 rows of 500 - bar down: the
        // columns decide.
        const float expected = (900 - area.verticalScrollBar()->width()) / (22 / 40.0f * 2646);
        QVERIFY(qAbs(view->zoom() - qBound(0.564474f, expected, 1.771561f)) < 1e-4);
        // Unlike setZoom(), fitting also sets the step, to the power of 1.1 nearest the factor:
        // 0.618 would give -5.
        QCOMPARE(view->zoomStep(), qRound(std::log(view->zoom()) / std::log(1.1f)));
        const float pitch = view->cellSize() + view->cellSpacing();
        // The bars stand at the first used column and row, 10 and 5, in whole pixels cut from the
        // scaled pitch.
        QCOMPARE(area.horizontalScrollBar()->value(), int(pitch * 10));
        QCOMPARE(area.verticalScrollBar()->value(), int(pitch * 5));
    }
};

// The macro supplies the program's entry point for this class. The .moc file has to be included
// after the class because Q_OBJECT is used in a .cpp file.
ZEN_TEST_MAIN(tst_TouchPageView)
#include "tst_TouchPageView.moc"
