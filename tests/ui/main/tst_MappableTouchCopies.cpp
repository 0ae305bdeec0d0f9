/*
 * Checks how sliders, buttons and dials in the main window are copied to the touch page by
 * Alt+click or by their context menu. Each test opens the window, puts a control on it, notes the
 * page's control count and often the undo count, acts, and compares. The cases cover where the
 * copy's name and icon come from, undo, the window's lock, and the refusals for an unnamed dial, a
 * control with ten links and a full page. The application object and its services are shared by
 * all tests, while open() is called anew in each.
 */
#include "MainWindowRig.h"

#include "CZentrovaTouchPage.h"
#include "CZov3E2.h"
#include "FeatureMappingControls.h"
#include "QTMCActionButton.h"
#include "QTMCDial.h"
#include "QTMCIconButton.h"
#include "QTMCSlider.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "QtVexRemoteProtocolManager.h"
#include "Zentrova5.h"
#include "ZenTestMain.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QMenu>
#include <QUndoStack>

#include <memory>

namespace {

// "Master Speed": a global action needs no project object to exist.
constexpr int kTouchCopyCode = 50;

} // namespace

// Mappable controls copied onto the TOUCH page by Alt+click and by their
// menu entry, through the main window's touch links, on a project with one
// touch page.
class tst_MappableTouchCopies : public MainWindowTestCase
{
    Q_OBJECT

    QZentrova5MainWindow *window() const { return m_rig.window; }
    CZentrova5Project *project() const { return CZentrova5Project::instance(); }
    Zentrova5 *app() const { return Zentrova5::instance(); }
    CTouchPage *page() const { return project()->touchPageAt(0); }

    // Opens the window, locked when lockIndex is not 0, and returns the rig's result, which
    // callers must check. The services are created on the first call only; later tests find the
    // link and go straight to the window.
    bool open(int lockIndex = 0)
    {
        if (!app()->visualizerLink()) {
            CZov3E2::setPollingThreadEnabled(false);
            // The remote-app server listens on loopback only, on any free port.
            QtVexRemoteProtocolManager::instance()->setDiscoveryAddress(QHostAddress(QHostAddress::LocalHost));
            QtVexRemoteProtocolManager::instance()->setDiscoveryPort(0);
            app()->createServices();
        }
        return lockIndex == 0 ? m_rig.open() : m_rig.openLocked(lockIndex);
    }

    // The touch controls added to the page since it had that many.
    CZentrovaTouchControl *added(int before) const
    {
        // Null unless the page grew by exactly one: with 3 controls before, only 4 now will do. A
        // plain QVERIFY on the result therefore also catches a double copy.
        if (page()->controls().size() != before + 1)
            return nullptr;
        return dynamic_cast<CZentrovaTouchControl *>(page()->controls().last());
    }

    // Right click, then the entry of the menu that opens; false when the
    // entry is missing or disabled.
    bool chooseTouchEntry(QWidget *control)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, control->rect().center(),
                                control->mapToGlobal(control->rect().center()));
        // Delivered synchronously, so the menu has to be open, yet not blocking, when this
        // returns; the search below depends on it.
        QCoreApplication::sendEvent(control, &event);
        QMenu *menu = nullptr;
        const QList<QMenu *> menus = control->findChildren<QMenu *>();
        // Menus from earlier clicks may still be children of the control, so only a visible one
        // counts.
        for (QMenu *candidate : menus) {
            if (candidate->isVisible())
                menu = candidate;
        }
        if (!menu)
            return false;
        QAction *entry = nullptr;
        for (QAction *action : menu->actions()) {
            // The whole text is matched, including the tab and the shortcut after it. Any change
            // of wording makes the entry count as missing.
            if (action->text() == QStringLiteral("Add control to Touch view\tAlt+click"))
                entry = action;
        }
        // Kept in a variable because the entry may be gone once the deferred deletions below have
        // run.
        const bool enabled = entry && entry->isEnabled();
        if (enabled)
            entry->trigger();
        menu->hide();
        // No event loop runs between the steps of a test, so objects given to deleteLater() are
        // destroyed here, while the control still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return enabled;
    }

    static void altClick(QWidget *control, Qt::KeyboardModifiers modifiers = Qt::AltModifier)
    {
        QTest::mouseClick(control, Qt::LeftButton, modifiers, control->rect().center());
    }

private slots:
    // The tool tip and the TouchName property hold different texts, so each row shows which of the
    // two its route reads.
    void altClickNamesTheFaderByToolTipAndTheEntryByTouchName_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<QString>("name");
        QTest::newRow("Alt+click") << false << "Scene progress";
        QTest::newRow("menu entry") << true << "Progress";
    }
    void altClickNamesTheFaderByToolTipAndTheEntryByTouchName()
    {
        QFETCH(bool, fromMenu);
        QFETCH(QString, name);
        QVERIFY(open());
        // A stack object with the window as parent: the window must still exist when the test
        // returns, or it would delete the slider itself.
        QTMCSlider slider(Qt::Horizontal, window(), kTouchCopyCode);
        slider.setGeometry(10, 10, 200, 20);
        slider.setToolTip(QStringLiteral("Scene progress"));
        slider.setProperty("TouchName", QStringLiteral("Progress"));
        slider.show();
        QSignalSpy announced(&slider, &QTMCSlider::touchCtrlAdded);
        const int before = page()->controls().size();
        const int entries = undoStack()->count();
        if (fromMenu)
            QVERIFY(chooseTouchEntry(&slider));
        else
            altClick(&slider);
        CZentrovaTouchControl *touch = added(before);
        QVERIFY(touch);
        QCOMPARE(touch->CTouchControl::controlType(), int(TouchControlFader));
        QCOMPARE(touch->CTouchControl::name(), name);
        QCOMPARE(announced.count(), 1);
        QCOMPARE(undoStack()->count(), entries + 1);
        // The stack had this many entries before, so the same number is the index of the new one:
        // with 3 before, it sits at index 3.
        QCOMPARE(undoStack()->text(entries), QStringLiteral("Add New Touch Control"));
        QCOMPARE(QtVexMappingManager::instance()->mappingsForTarget(&slider, TriggerEventTouch).size(), 1);
        // A single undo must take back both the control and its mapping, since they were added as
        // one entry.
        undoStackUndo();
        QCOMPARE(page()->controls().size(), before);
        QVERIFY(QtVexMappingManager::instance()->mappingsForTarget(&slider, TriggerEventTouch).isEmpty());
    }

    // Only the modifier differs from the Alt+click that copies. The press lands in the middle of
    // the slider, so a value above the minimum proves it was handled as a normal click.
    void altWithShiftIsAnOrdinaryPress()
    {
        QVERIFY(open());
        QTMCSlider slider(Qt::Horizontal, window(), kTouchCopyCode);
        slider.setGeometry(10, 10, 200, 20);
        slider.show();
        const int before = page()->controls().size();
        altClick(&slider, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(page()->controls().size(), before);
        // The press reached the slider: it jumped to the pointer.
        QVERIFY(slider.value() > slider.minimum());
    }

    void lockDecidesPerControl_data()
    {
        QTest::addColumn<int>("lockIndex");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("altClickMakes");
        QTest::addColumn<bool>("entryEnabled");
        // Twelve rows, four kinds at three lock indexes. A lock stops both routes for the slider,
        // but for the other kinds it disables just the menu entry: Alt+click still makes a copy.
        for (int lock : {0, 2, 4}) {
            const bool unlocked = lock == 0;
            const QByteArray at = QByteArray::number(lock);
            QTest::newRow(QByteArray("slider lock " + at).constData()) << lock << "slider" << unlocked << unlocked;
            QTest::newRow(QByteArray("action button lock " + at).constData()) << lock << "action" << true << unlocked;
            QTest::newRow(QByteArray("icon button lock " + at).constData()) << lock << "icon" << true << unlocked;
            QTest::newRow(QByteArray("dial lock " + at).constData()) << lock << "dial" << true << unlocked;
        }
    }
    void lockDecidesPerControl()
    {
        QFETCH(int, lockIndex);
        QFETCH(QString, kind);
        QFETCH(bool, altClickMakes);
        QFETCH(bool, entryEnabled);
        QVERIFY(open(lockIndex));
        QCOMPARE(window()->lockIndex(), lockIndex);
        // Declared before the control so that it is destroyed after the button that was given its
        // address.
        QAction action(QStringLiteral("Beams off"), nullptr);
        std::unique_ptr<QWidget> control;
        if (kind == QLatin1String("slider")) {
            control = std::make_unique<QTMCSlider>(Qt::Horizontal, window(), kTouchCopyCode);
        } else if (kind == QLatin1String("action")) {
            control = std::make_unique<QTMCActionButton>(&action, 19, window());
        } else if (kind == QLatin1String("icon")) {
            control = std::make_unique<QTMCIconButton>(window(), 28);
        } else {
            control = std::make_unique<QTMCDial>(window(), 241);
            // The dial needs a touch name, as without one Alt+click makes no copy and the row
            // would fail for the wrong reason.
            control->setProperty("TouchName", QStringLiteral("Strobe"));
        }
        control->setGeometry(10, 10, 60, 40);
        control->show();
        const int before = page()->controls().size();
        altClick(control.get());
        // Checked before the menu is tried, because chooseTouchEntry() triggers an enabled entry
        // and may add a control of its own.
        QCOMPARE(page()->controls().size(), before + (altClickMakes ? 1 : 0));
        QCOMPARE(chooseTouchEntry(control.get()), entryEnabled);
    }

    // A refused copy must leave no trace: neither a control on the page nor an entry on the undo
    // stack.
    void dialWithoutTouchNameMakesNothing()
    {
        QVERIFY(open());
        QTMCDial dial(window(), 241);
        dial.setGeometry(10, 10, 40, 40);
        dial.show();
        const int before = page()->controls().size();
        const int entries = undoStack()->count();
        altClick(&dial);
        QCOMPARE(page()->controls().size(), before);
        QCOMPARE(undoStack()->count(), entries);
    }

    void iconButtonCarriesToolTipAndStyleIcon()
    {
        QVERIFY(open());
        QTMCIconButton button(window(), 28);
        button.setStyleIcon(12);
        button.setToolTip(QStringLiteral("Previous feature"));
        button.setGeometry(10, 10, 30, 30);
        button.show();
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        const int before = page()->controls().size();
        altClick(&button);
        CZentrovaTouchControl *touch = added(before);
        QVERIFY(touch);
        QCOMPARE(touch->CTouchControl::controlType(), int(TouchControlButton));
        QCOMPARE(touch->CTouchControl::name(), QStringLiteral("Previous feature"));
        // The expected path is looked up with the same index, 12, that was given to the button, so
        // no file name is fixed here.
        QCOMPARE(touch->iconPath(), QVexStyle::iconPath(12));
        QVERIFY(!touch->presetIcon());
        // The press ends with the copy.
        QVERIFY(clicks.isEmpty());
    }

    void noLinkPastTenOrOnAFullPage_data()
    {
        QTest::addColumn<bool>("fullPage");
        QTest::newRow("ten links") << false;
        QTest::newRow("full page") << true;
    }
    void noLinkPastTenOrOnAFullPage()
    {
        QFETCH(bool, fullPage);
        QVERIFY(open());
        QAction action(QStringLiteral("Beams off"), nullptr);
        QTMCActionButton button(&action, 19, window());
        button.setGeometry(10, 10, 30, 30);
        button.show();
        if (fullPage) {
            CZentrovaTouchControl *wall = CZentrovaTouchControl::create(TouchControlLabel, page());
            wall->setGridPos(QPoint(0, 0));
            // The label covers 40 by 20 cells from the origin, leaving the copy no place on the
            // page.
            wall->setGridSize(QSize(40, 20));
            page()->addControl(wall);
            // The window's warning, answered by its button.
            answerNextModal(window(), [](QWidget *dialog) {
                if (auto *buttons = dialog->findChild<QDialogButtonBox *>())
                    buttons->buttons().value(0)->click();
            });
        } else {
            // These links are made through the window directly, and each must succeed, so that the
            // Alt+click below is the eleventh attempt.
            for (int i = 0; i < 10; ++i)
                QVERIFY(window()->addMappingControlToTouch(TouchControlButton, &button));
        }
        // Taken after the setup, so the label or the ten copies belong to the starting count and
        // only the refused click is measured.
        const int before = page()->controls().size();
        const int entries = undoStack()->count();
        altClick(&button);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(page()->controls().size(), before);
        QCOMPARE(undoStack()->count(), entries);
        // On the full page no mapping may be left behind without its control; in the other row the
        // ten existing ones must survive the refusal.
        QCOMPARE(QtVexMappingManager::instance()->mappingsForTarget(&button, TriggerEventTouch).size(),
                 fullPage ? 0 : 10);
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Set ahead of the application object, which reads it on construction; the tests then need no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Zentrova5 app(argc, argv);
    tst_MappableTouchCopies test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MappableTouchCopies.moc"
