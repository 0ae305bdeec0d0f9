#include "MainWindowRig.h"

#include "QControlPanelWidget.h"
#include "QElideLabel.h"
#include "QFixtureMenuWidget.h"
#include "QLiveWidget.h"
#include "QPXR5MainWindowTitleBar.h"
#include "QSetupWidget.h"
#include "QTouchWidget.h"
#include "ZenTestMain.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QButtonGroup>
#include <QLayout>
#include <QToolBar>
#include <QToolButton>

// The controller on the smallest screen it is made for, 1024 x 768: a
// window manager's title bar leaves the window 1024 x 740 or a little more.
// Each page fits there whole, its long parts scrolling, and the tool bar
// keeps every item on the bar.

namespace {

const QSize kSmallScreen(1024, 740);

bool fits(const QSize &size)
{
    return size.width() <= kSmallScreen.width() && size.height() <= kSmallScreen.height();
}

QString describe(const QWidget *widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    return name;
}

// Where a layout had less room than its parts need, they stand past their
// parent's edge and are cut there. Inside a scroll area that is its job.
void collectCut(const QWidget *widget, QStringList *cut)
{
    for (const QObject *child : widget->children()) {
        const auto *part = qobject_cast<const QWidget *>(child);
        if (!part || part->isWindow() || !part->isVisible())
            continue;
        if (!widget->rect().contains(part->geometry()))
            cut->append(QStringLiteral("%1 at %2,%3 %4x%5 in %6 %7x%8")
                            .arg(describe(part))
                            .arg(part->x())
                            .arg(part->y())
                            .arg(part->width())
                            .arg(part->height())
                            .arg(describe(widget))
                            .arg(widget->width())
                            .arg(widget->height()));
        if (!qobject_cast<const QAbstractScrollArea *>(part))
            collectCut(part, cut);
    }
}

} // namespace

class tst_MainWindowSmallScreen : public MainWindowTestCase
{
    Q_OBJECT

    // With the program's style sheet, which sizes the texts and controls.
    bool openOnPage(int page)
    {
        if (!m_rig.open())
            return false;
        m_rig.applyProgramStyle();
        m_rig.window->setActivePage(page);
        m_rig.window->OnUpdateView();
        return true;
    }

private slots:
    void pagesFitTheSmallScreen_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("libraryTab");
        QTest::newRow("SETUP") << int(QZentrova5MainWindow::SetupPage) << int(QFixtureMenuWidget::ProfilesTab);
        QTest::newRow("SETUP, MATRIX") << int(QZentrova5MainWindow::SetupPage) << int(QFixtureMenuWidget::MatrixTab);
        QTest::newRow("CONTROL") << int(QZentrova5MainWindow::ControlPage) << -1;
        QTest::newRow("TOUCH") << int(QZentrova5MainWindow::TouchPage) << -1;
    }
    void pagesFitTheSmallScreen()
    {
        QFETCH(int, page);
        QFETCH(int, libraryTab);
        QVERIFY(openOnPage(page));
        QFixtureMenuWidget *library = m_rig.window->setupWidget()->libraryPanel();
        if (libraryTab >= 0)
            QTest::mouseClick(library->tabButtons()->button(libraryTab), Qt::LeftButton);
        m_rig.frame->resize(kSmallScreen);
        QCoreApplication::processEvents();

        QVERIFY2(
            fits(m_rig.frame->minimumSize()),
            qPrintable(
                QStringLiteral("minimum %1 x %2").arg(m_rig.frame->minimumWidth()).arg(m_rig.frame->minimumHeight())));
        // What the window's parts need together; more would be cut off. The
        // sheet's sizes reach the layouts over a pass of posted events.
        QTRY_VERIFY2(fits(m_rig.frame->minimumSizeHint()),
                     qPrintable(QStringLiteral("needs %1 x %2")
                                    .arg(m_rig.frame->minimumSizeHint().width())
                                    .arg(m_rig.frame->minimumSizeHint().height())));
        QCOMPARE(m_rig.frame->size(), kSmallScreen);
        QStringList cut;
        collectCut(m_rig.frame, &cut);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // On the smallest screen, and at the window's own smallest size, every
    // item stands on the bar, none behind the extension button, even with a
    // long project name in the title.
    void toolBarKeepsEveryItem_data()
    {
        QTest::addColumn<bool>("atMinimum");
        QTest::newRow("1024 x 740") << false;
        QTest::newRow("window's minimum") << true;
    }
    void toolBarKeepsEveryItem()
    {
        QFETCH(bool, atMinimum);
        QVERIFY(openOnPage(QZentrova5MainWindow::ControlPage));
        m_rig.window->setWindowTitle(QStringLiteral("a rather long project name for a show.pxr[*]"));
        m_rig.window->setWindowModified(true);
        const QSize size = atMinimum ? m_rig.frame->minimumSize() : kSmallScreen;
        QVERIFY(fits(size));
        m_rig.frame->resize(size);
        QCoreApplication::processEvents();
        QCOMPARE(m_rig.frame->size(), size);
        auto *toolBar = m_rig.window->toolBarContainer()->findChild<QToolBar *>(QStringLiteral("MainMenuRightToolBar"));
        QVERIFY(toolBar);
        auto *extension = toolBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(extension);
        QTRY_VERIFY(!extension->isVisible());
        for (QAction *action : toolBar->actions()) {
            QWidget *item = toolBar->widgetForAction(action);
            QVERIFY(item);
            QVERIFY2(item->isVisible() && item->visibleRegion().boundingRect() == item->rect(),
                     qPrintable(describe(item) + QLatin1Char(' ') + action->text()));
        }
        // The name gives way, its mark stays in sight.
        QElideLabel *name = m_rig.frame->titleBar()->projectLabel();
        QVERIFY(name->isVisible());
        QVERIFY(name->width() >= name->minimumWidth());
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_MainWindowSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MainWindowSmallScreen.moc"
