/*
 * Drives the main window's TOUCH page through one scenario, from pages and a mapping placed in the
 * project to the tabs, views and control widgets that follow them. init() opens the window on that
 * page; the helpers then fill the project directly, and the tabs and views are looked at once the
 * window has been refreshed. The scenario keeps using the same objects: the view and button widget
 * found for the click are compared again after another page is removed.
 */
#include "../main/MainWindowRig.h"

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerTarget.h"
#include "CZentrovaTouchPage.h"
#include "QTouchControlKinds.h"
#include "QTouchPageWidget.h"
#include "QTouchTabWidget.h"
#include "QTouchWidget.h"
#include "QZentrovaTouchPageWidget.h"
#include "ZenTestMain.h"

#include <QScrollArea>
#include <qtadvanceddocking/DockWidget.h>

// The TOUCH page of the running program plays the project's touch pages.
class tst_TouchPagePlay : public MainWindowTestCase
{
    Q_OBJECT

    QZentrova5MainWindow *window() const { return m_rig.window; }
    CZentrova5Project *project() const { return CZentrova5Project::instance(); }
    QTouchWidget *touch() const { return window()->getTouchWidget(); }

    // Makes a new bank for each call and appends it to the project before the scene is added to
    // it.
    CSceneLive *addScene(const QString &name)
    {
        auto *bank = new CSceneBank;
        bank->setUniqueName(QStringLiteral("Bank"));
        project()->appendBank(bank);
        auto *scene = new CSceneLive;
        scene->setName(name);
        scene->releaseSettings().releaseMode = SceneReleaseSettings::Off;
        project()->addScene(bank, scene);
        return scene;
    }

    CZentrovaTouchControl *addControl(CTouchPage *page, int kind, const QPoint &cell)
    {
        auto *control = CZentrovaTouchControl::create(kind, page);
        control->setGridPos(cell);
        page->addControl(control);
        return control;
    }

private slots:
    void init()
    {
        // When this fails inside init(), QtTest does not run the test function, so the test can
        // use the window without checking it.
        QVERIFY(m_rig.open("[General]\nLockEditMode=false\n"));
        window()->setActivePage(QZentrova5MainWindow::TouchPage);
    }

    // One tab and one run-mode view per page; a button with a Scene Play
    // mapping starts its scene.
    void buttonPlaysItsScene()
    {
        CSceneLive *scene = addScene(QStringLiteral("Intro"));
        CTouchPage *first = project()->createTouchPage(QStringLiteral("Show"));
        project()->appendTouchPage(first);
        CZentrovaTouchControl *button = addControl(first, TouchControlButton, QPoint(2, 1));
        addControl(first, TouchControlFader, QPoint(5, 0));
        CTouchPage *second = project()->createTouchPage(QStringLiteral("Spare"));
        project()->appendTouchPage(second);

        QtVexMappingManager *manager = QtVexMappingManager::instance();
        CTriggerAction *play = createTriggerAction(107);
        play->setTarget(CTriggerTarget::fromScene(scene));
        manager->registerAction(play);
        manager->addMapping(TriggerEventTouch, new CTriggerMapping(play, new CTriggerEventTouch(button, 0.0)));
        window()->OnUpdateView();

        // Show and Spare were appended last, so they sit at pages - 2 and pages - 1 however many
        // pages the opened project already had.
        const int pages = project()->touchPageCount();
        QTouchTabWidget *tabs = touch()->tabWidget();
        QCOMPARE(tabs->pageDocks().size(), pages);
        QCOMPARE(tabs->pageDocks().at(pages - 2)->windowTitle(), QStringLiteral("Show"));
        QTouchPageWidget *view = touch()->pageView(pages - 2);
        QVERIFY(view);
        QCOMPARE(view->page(), first);
        QVERIFY(!view->isEditMode());
        QCOMPARE(view->controlWidgets().size(), 2);
        // A scroll area's widget is a child of its viewport, hence the two steps up to reach the
        // area itself.
        QVERIFY(qobject_cast<QScrollArea *>(view->parentWidget()->parentWidget()));

        // The view is on screen only while its tab is current, and the click further down needs a
        // visible widget.
        tabs->onSelectIndex(pages - 2);
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QVERIFY(view->isVisible());
        QTouchControlWidget *widget = view->controlWidgetOf(button);
        QVERIFY(widget && widget->isVisible());
        // Shows that the scene is started by the click and was not already playing.
        QVERIFY(!project()->isPlayingScene(scene));
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        QVERIFY(project()->isPlayingScene(scene));
        // The mapping's feedback keeps the button lit.
        QVERIFY(static_cast<QTouchButtonControlWidget *>(widget)->isOn());

        // Another tab shows its own page; a page gone takes its view along.
        tabs->onSelectIndex(pages - 1);
        QVERIFY(!view->isVisible());
        QVERIFY(touch()->pageView(pages - 1)->isVisible());
        QPointer<QTouchPageWidget> spareView = touch()->pageView(pages - 1);
        // Removing a page from the project does not delete it, so the test does that itself before
        // the refresh.
        project()->removeTouchPageAt(pages - 1);
        delete second;
        window()->OnUpdateView();
        QCOMPARE(tabs->pageDocks().size(), pages - 1);
        QVERIFY(!touch()->pageView(pages - 1));
        // The view is deleted through a posted event, which is delivered here by hand because no
        // event loop runs at this point.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(spareView.isNull());
        // The same page keeps its view and its widgets.
        QCOMPARE(touch()->pageView(pages - 2), view);
        QCOMPARE(view->controlWidgetOf(button), widget);
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Must come before the application object, because Qt picks its platform plugin while
    // constructing it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_TouchPagePlay test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_TouchPagePlay.moc"
