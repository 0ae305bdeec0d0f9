#include "QHorizontalScrollArea.h"
#include "QScrollableTabWidget.h"
#include "ZenTestMain.h"

#include <QBoxLayout>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QtTest>

namespace {

const int kPageWidth = 200;
const int kPageGap = 5;
// Where the row stops scrolling.
const int kEnd = -1;

// A bank widget of five pages of 200 side by side in a window 500 wide.
struct Banks
{
    QScrollableTabWidget widget{nullptr, new QTabBar};
    QList<QWidget *> pages;

    explicit Banks(int count = 5, int lastWidth = kPageWidth)
    {
        widget.resize(500, 200);
        for (int i = 0; i < count; ++i)
            addPage(i == count - 1 ? lastWidth : kPageWidth);
    }
    ~Banks() { qDeleteAll(pages); }

    QWidget *addPage(int width = kPageWidth)
    {
        auto *page = new QWidget;
        page->setFixedWidth(width);
        pages << page;
        widget.addTab(QStringLiteral("Bank %1").arg(pages.size()), page);
        return page;
    }
    QScrollBar *bar() const { return widget.findChild<QHorizontalScrollArea *>()->horizontalScrollBar(); }
    int scrolled(int expected) const { return expected == kEnd ? bar()->maximum() : expected; }
};

// The pages in the order they stand, left to right.
QList<QWidget *> standing(const QList<QWidget *> &pages)
{
    QList<QWidget *> order = pages;
    std::sort(order.begin(), order.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    return order;
}

} // namespace

// Pages side by side in a row that scrolls to the chosen tab's page.
class tst_QScrollableTabWidget : public QObject
{
    Q_OBJECT

private slots:
    void pagesStandSideBySide()
    {
        Banks banks;
        banks.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&banks.widget));
        QCOMPARE(banks.widget.count(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(banks.widget.widget(i), banks.pages.at(i));
            QCOMPARE(banks.pages.at(i)->x(), i * (kPageWidth + kPageGap));
        }
        // Past the pages comes the stretch, which is no page.
        QVERIFY(!banks.widget.widget(5));
        QVERIFY(!banks.widget.widget(-1));
        QVERIFY(!banks.widget.widget(99));
        QVERIFY(banks.bar()->maximum() > 0);
    }

    // Any tab but the last puts its page 2 pixels inside the left edge, or as
    // far as the row goes; the last scrolls to the end.
    void pageComesIntoView_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("lastWidth");
        QTest::addColumn<int>("value");
        QTest::newRow("first: the row cannot go before its start") << 0 << kPageWidth << 0;
        QTest::newRow("second") << 1 << kPageWidth << kPageWidth + kPageGap - 2;
        QTest::newRow("third") << 2 << kPageWidth << 2 * (kPageWidth + kPageGap) - 2;
        QTest::newRow("fourth: as far as the row goes") << 3 << kPageWidth << kEnd;
        QTest::newRow("last: the end") << 4 << kPageWidth << kEnd;
        // Its start would leave its end out of view.
        QTest::newRow("last, wider than the view: the end") << 4 << 700 << kEnd;
    }
    void pageComesIntoView()
    {
        QFETCH(int, tab);
        QFETCH(int, lastWidth);
        QFETCH(int, value);
        Banks banks(5, lastWidth);
        banks.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&banks.widget));
        // 1020 wide in a viewport of about 500: the fourth page's left edge
        // lies past the last place the row can scroll to.
        if (tab == 3)
            QVERIFY(3 * (kPageWidth + kPageGap) - 2 > banks.bar()->maximum());

        banks.widget.selectTab(tab);
        banks.widget.onEnsureVisible(banks.pages.at(tab), false);
        QCOMPARE(banks.bar()->value(), banks.scrolled(value));

        // From another tab, as the user clicks.
        const int other = tab == 0 ? 1 : 0;
        banks.widget.selectTab(other);
        QTRY_COMPARE(banks.bar()->value(), other == 0 ? 0 : kPageWidth + kPageGap - 2);
        QSignalSpy changed(&banks.widget, &QScrollableTabWidget::currentChanged);
        QTabBar *bar = banks.widget.tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(tab).center());
        QCOMPARE(banks.widget.currentIndex(), tab);
        QCOMPARE(changed.count(), 1);
        QTRY_COMPARE(banks.bar()->value(), banks.scrolled(value));
    }

    // Tabs dragged one place swap their pages; the stretch stays last, so a
    // page added afterwards stands after all the others.
    void swappedPagesKeepTheStretchLast()
    {
        Banks banks(3);
        banks.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&banks.widget));
        QSignalSpy moved(&banks.widget, &QScrollableTabWidget::widgetMoved);
        banks.widget.tabBar()->moveTab(0, 1);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.first(), (QList<QVariant>{0, 1}));
        banks.widget.moveWidget(2, 0);
        QCOMPARE(moved.last(), (QList<QVariant>{2, 0}));

        QWidget *a = banks.pages.at(0);
        QWidget *b = banks.pages.at(1);
        QWidget *c = banks.pages.at(2);
        QCOMPARE(banks.widget.widget(0), c);
        QCOMPARE(banks.widget.widget(1), a);
        QCOMPARE(banks.widget.widget(2), b);
        QVERIFY(!banks.widget.widget(3));

        QWidget *d = banks.addPage();
        QCOMPARE(banks.widget.widget(3), d);
        QVERIFY(!banks.widget.widget(4));
        // The new page shows, and takes its place, once the event loop runs.
        QTRY_COMPARE(d->x(), 3 * (kPageWidth + kPageGap));
        QCOMPARE(standing(banks.pages), (QList<QWidget *>{c, a, b, d}));
    }

    void removedPageLeavesTheRow()
    {
        Banks banks(3);
        banks.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&banks.widget));
        banks.widget.removeTab(1);
        QCOMPARE(banks.widget.count(), 2);
        QVERIFY(banks.pages.at(1)->isHidden());
        QCOMPARE(banks.widget.widget(1), banks.pages.at(2));
        QVERIFY(!banks.widget.widget(2));
        QCOMPARE(banks.widget.tabBar()->tabText(1), QStringLiteral("Bank 3"));
    }

    // A replaced tab bar is deleted; the new one drives the pages.
    void replacedTabBar()
    {
        Banks banks(3);
        QPointer<QTabBar> old = banks.widget.tabBar();
        auto *bar = new QTabBar;
        for (int i = 0; i < 3; ++i)
            bar->addTab(QStringLiteral("Page %1").arg(i + 1));
        banks.widget.setTabBar(bar);
        QVERIFY(old.isNull());
        QVERIFY(!bar->autoHide());
        banks.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&banks.widget));

        QSignalSpy changed(&banks.widget, &QScrollableTabWidget::currentChanged);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(2).center());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(banks.widget.currentIndex(), 2);
        QTRY_COMPARE(banks.bar()->value(), banks.bar()->maximum());
    }

    // The row's area passes the arrow keys on to the widget around it, so
    // that they reach the bank widget's owner.
    void arrowKeysPassThroughWhenKeyScrollingIsOff_data()
    {
        QTest::addColumn<bool>("keyScrolling");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void arrowKeysPassThroughWhenKeyScrollingIsOff()
    {
        QFETCH(bool, keyScrolling);
        QWidget owner;
        int ownerKeys = 0;
        struct KeyCounter : QObject
        {
            int *count;
            explicit KeyCounter(int *c) : count(c) {}
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::KeyPress)
                    ++*count;
                return false;
            }
        } counter(&ownerKeys);
        owner.installEventFilter(&counter);
        auto *area = new QHorizontalScrollArea(&owner);
        area->setKeyScrolling(keyScrolling);
        auto *content = new QWidget;
        content->resize(1000, 100);
        area->setWidget(content);
        area->setGeometry(0, 0, 300, 120);
        owner.resize(300, 120);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        area->setFocus();

        QTest::keyClick(area, Qt::Key_Right);
        QCOMPARE(area->horizontalScrollBar()->value() > 0, keyScrolling);
        QCOMPARE(ownerKeys, keyScrolling ? 0 : 1);
    }

    // The content as high as the viewport; each page as high less its own
    // top margin, at the top.
    void contentFillsTheHeight()
    {
        QHorizontalScrollArea area;
        QCOMPARE(area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        auto *content = new QWidget;
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        auto *plain = new QWidget;
        auto *inset = new QWidget;
        inset->setContentsMargins(0, 6, 0, 0);
        // As the tab widget places its pages.
        row->addWidget(plain, 0, Qt::AlignLeft | Qt::AlignTop);
        row->addWidget(inset, 0, Qt::AlignLeft | Qt::AlignTop);
        area.setWidget(content);
        area.resize(400, 150);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        const int height = area.viewport()->contentsRect().height();
        QCOMPARE(content->height(), height);
        QCOMPARE(plain->height(), height);
        QCOMPARE(inset->height(), height - 6);
        QCOMPARE(inset->y(), 0);

        area.resize(400, 100);
        QTRY_COMPARE(content->height(), area.viewport()->contentsRect().height());
        QCOMPARE(plain->height(), content->height());
    }
};

ZEN_TEST_MAIN(tst_QScrollableTabWidget)
#include "tst_QScrollableTabWidget.moc"
