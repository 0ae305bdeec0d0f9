#include "QAutoArrangeLayout.h"
#include "ZenTestMain.h"

#include <QtTest>

namespace {

// A feature family or a channel strip: it asks for a size and takes the
// one it is given.
class Item : public QWidget
{
public:
    explicit Item(const QSize &hint) : m_hint(hint) {}
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

// A panel arranged as the feature board and the mixer arrange theirs:
// margins 0, spacings 2, items asking for their sizes ("100x40").
struct Panel
{
    QWidget owner;
    QAutoArrangeLayout *layout = new QAutoArrangeLayout(&owner, 0, 0, 2, 2);
    QList<QWidget *> items;

    explicit Panel(const QStringList &sizes = {})
    {
        for (const QString &size : sizes) {
            const QStringList wh = size.split(QLatin1Char('x'));
            auto *item = new Item(QSize(wh.at(0).toInt(), wh.at(1).toInt()));
            layout->addWidget(item);
            items << item;
        }
    }

    // The owner's watched area has that size and the layout runs over it.
    void arrange(const QSize &area)
    {
        layout->setAvailableSize(area);
        layout->setGeometry(QRect(QPoint(), area));
    }

    QList<QRect> places() const
    {
        QList<QRect> rects;
        for (QWidget *item : items)
            rects << item->geometry();
        return rects;
    }
};

} // namespace

// Widgets side by side, wrapped into rows when the area is taller than one.
class tst_QAutoArrangeLayout : public QObject
{
    Q_OBJECT

private slots:
    void emptyLayout()
    {
        Panel panel;
        panel.arrange(QSize(300, 200));
        QVERIFY(!panel.layout->hasHeightForWidth());
        QCOMPARE(panel.layout->minimumSize(), QSize(0, 0));
        QCOMPARE(panel.layout->sizeHint(), QSize(0, 0));
        QCOMPARE(panel.layout->count(), 0);
    }

    // Rows only when the area is taller than an item by more than 11.
    void wrapsWhenTallEnough_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("one item high") << 40 << false;
        QTest::newRow("51") << 51 << false;
        QTest::newRow("52") << 52 << true;
        QTest::newRow("tall") << 300 << true;
    }
    void wrapsWhenTallEnough()
    {
        QFETCH(int, height);
        QFETCH(bool, wraps);
        Panel panel({"100x40", "100x40", "100x40"});
        QVERIFY(!panel.layout->hasHeightForWidth());
        panel.arrange(QSize(250, height));
        QCOMPARE(panel.layout->hasHeightForWidth(), wraps);
        if (wraps) {
            QCOMPARE(panel.places(), (QList<QRect>{{0, 0, 100, 40}, {102, 0, 100, 40}, {0, 42, 100, 40}}));
            QCOMPARE(panel.layout->minimumSize(), QSize(100, 40));
            QCOMPARE(panel.layout->heightForWidth(250), 82);
            QCOMPARE(panel.layout->heightForWidth(400), 40);
            QCOMPARE(panel.layout->heightForWidth(100), 124);
        } else {
            // One row, each item as high as the area.
            QCOMPARE(panel.places(),
                     (QList<QRect>{{0, 0, 100, height}, {102, 0, 100, height}, {204, 0, 100, height}}));
            QCOMPARE(panel.layout->minimumSize(), QSize(304, 40));
        }
    }

    // Rows hold as many as fit; all items take the height of the tallest,
    // and one wider than the row stands alone at its own width.
    void rows_data()
    {
        QTest::addColumn<QStringList>("sizes");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QRect>>("places");
        QTest::newRow("two a row") << QStringList{"100x40", "100x40", "100x40", "100x40", "100x40"} << 250
                                   << QList<QRect>{{0, 0, 100, 40},
                                                   {102, 0, 100, 40},
                                                   {0, 42, 100, 40},
                                                   {102, 42, 100, 40},
                                                   {0, 84, 100, 40}};
        // An item fits while it ends before the last pixel column.
        QTest::newRow("two just fit") << QStringList{"100x40", "100x40", "100x40"} << 203
                                      << QList<QRect>{{0, 0, 100, 40}, {102, 0, 100, 40}, {0, 42, 100, 40}};
        QTest::newRow("one pixel short") << QStringList{"100x40", "100x40"} << 202
                                         << QList<QRect>{{0, 0, 100, 40}, {0, 42, 100, 40}};
        QTest::newRow("wider than the row")
            << QStringList{"100x40", "300x40", "100x40"} << 250
            << QList<QRect>{{0, 0, 100, 40}, {0, 42, 300, 40}, {0, 84, 100, 40}};
        QTest::newRow("first wider than the row") << QStringList{"300x40", "100x40"} << 250
                                                  << QList<QRect>{{0, 0, 300, 40}, {0, 42, 100, 40}};
        QTest::newRow("mixed heights") << QStringList{"100x20", "100x40", "100x30"} << 250
                                       << QList<QRect>{{0, 0, 100, 40}, {102, 0, 100, 40}, {0, 42, 100, 40}};
    }
    void rows()
    {
        QFETCH(QStringList, sizes);
        QFETCH(int, width);
        QFETCH(QList<QRect>, places);
        Panel panel(sizes);
        panel.arrange(QSize(width, 400));
        QVERIFY(panel.layout->hasHeightForWidth());
        QCOMPARE(panel.places(), places);
        QCOMPARE(panel.layout->heightForWidth(width), places.last().bottom() + 1);
    }

    // A hidden widget takes no room: in one row the next one stands where
    // it would, in rows it is left out.
    void hiddenWidgets()
    {
        Panel panel({"100x40", "100x40", "100x40"});
        panel.items.at(1)->hide();
        panel.arrange(QSize(400, 40));
        QCOMPARE(panel.items.at(2)->geometry(), QRect(102, 0, 100, 40));

        panel.arrange(QSize(250, 300));
        QCOMPARE(panel.items.at(0)->geometry(), QRect(0, 0, 100, 40));
        QCOMPARE(panel.items.at(2)->geometry(), QRect(102, 0, 100, 40));
        QCOMPARE(panel.layout->heightForWidth(250), 40);
    }

    void marginsAndInsertion()
    {
        QWidget owner;
        auto *layout = new QAutoArrangeLayout(&owner, 5, 3, 4, 6);
        QCOMPARE(layout->contentsMargins(), QMargins(5, 3, 5, 3));
        QCOMPARE(layout->spacing(), 4);
        auto *first = new Item(QSize(100, 40));
        auto *last = new Item(QSize(100, 40));
        auto *middle = new Item(QSize(100, 40));
        layout->addWidget(first);
        layout->addWidget(last);
        layout->insertWidget(1, middle, Qt::AlignTop);
        auto *appended = new Item(QSize(100, 40));
        layout->insertWidget(-1, appended);
        QCOMPARE(first->parentWidget(), &owner);
        QCOMPARE(layout->itemAt(1)->widget(), middle);
        QCOMPARE(layout->itemAt(1)->alignment(), Qt::AlignTop);
        QCOMPARE(layout->itemAt(3)->widget(), appended);

        layout->setAvailableSize(QSize(230, 300));
        layout->setGeometry(QRect(0, 0, 230, 300));
        // Right edge 224: the second item (105 + 100) fits, the third not.
        QCOMPARE(middle->geometry(), QRect(109, 3, 100, 40));
        QCOMPARE(last->geometry(), QRect(5, 49, 100, 40));
        QCOMPARE(layout->heightForWidth(230), 3 + 40 + 6 + 40 + 3);
        QCOMPARE(layout->minimumSize(), QSize(110, 46));
    }

    // Out of range, nothing is taken; a taken item is not deleted.
    void takeAt()
    {
        Panel panel({"100x40", "100x40"});
        QVERIFY(!panel.layout->takeAt(-1));
        QVERIFY(!panel.layout->takeAt(2));
        QVERIFY(!panel.layout->itemAt(2));
        QVERIFY(!panel.layout->itemAt(-1));
        QCOMPARE(panel.layout->count(), 2);
        QLayoutItem *taken = panel.layout->takeAt(0);
        QVERIFY(taken);
        QCOMPARE(taken->widget(), panel.items.at(0));
        QCOMPARE(panel.layout->count(), 1);
        QCOMPARE(panel.layout->itemAt(0)->widget(), panel.items.at(1));
        delete taken;
        QCOMPARE(panel.layout->expandingDirections(), Qt::Orientations());
    }

    // The owner's widget lays out through the layout: it asks the layout
    // for a height for its width once the area is tall.
    void ownerFollowsTheLayout()
    {
        Panel panel({"100x40", "100x40", "100x40"});
        panel.owner.resize(250, 200);
        panel.layout->setAvailableSize(panel.owner.size());
        panel.owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel.owner));
        panel.layout->activate();
        QTRY_COMPARE(panel.items.at(2)->geometry(), QRect(0, 42, 100, 40));
        QVERIFY(panel.layout->hasHeightForWidth());
        QCOMPARE(panel.owner.heightForWidth(250), 82);
    }
};

ZEN_TEST_MAIN(tst_QAutoArrangeLayout)
#include "tst_QAutoArrangeLayout.moc"
