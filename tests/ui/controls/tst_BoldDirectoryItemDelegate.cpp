/*
 * Checks that a delegate takes the weight of a row's text from whether the row has children, by
 * comparing pictures instead of asking for fonts. Each data row paints one item through the same
 * helper twice: with the delegate under test at the view's weight, and with a plain delegate
 * already given the expected weight.
 */
#include "BoldDirectoryItemDelegate.h"
#include "ZenTestMain.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

// Rows with children are painted bold, leaves normal, whatever font the
// view hands over.
class tst_BoldDirectoryItemDelegate : public QObject
{
    Q_OBJECT

    static QImage paint(const QStyledItemDelegate &delegate, const QModelIndex &index, bool children, int weight)
    {
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 240, 24);
        option.font = QApplication::font();
        option.font.setPixelSize(14);
        option.font.setWeight(weight);
        // The option keeps its metrics apart from its font, so they are taken again once size and
        // weight are set.
        option.fontMetrics = QFontMetrics(option.font);
        option.state = QStyle::State_Enabled;
        // The model's single row has no children; this flag alone tells the delegate that it is a
        // folder.
        if (children)
            option.state |= QStyle::State_Children;
        QImage image(option.rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, option, index);
        return image;
    }

private slots:
    void weightFollowsChildren_data()
    {
        QTest::addColumn<bool>("children");
        QTest::addColumn<int>("viewWeight");
        QTest::addColumn<int>("painted");
        QTest::newRow("folder in a normal view") << true << int(QFont::Normal) << int(QFont::Bold);
        QTest::newRow("leaf in a bold view") << false << int(QFont::Bold) << int(QFont::Normal);
        QTest::newRow("leaf in a normal view") << false << int(QFont::Normal) << int(QFont::Normal);
    }
    void weightFollowsChildren()
    {
        QFETCH(bool, children);
        QFETCH(int, viewWeight);
        QFETCH(int, painted);
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("MOVING HEADS")));
        const QModelIndex index = model.index(0, 0);
        BoldDirectoryItemDelegate bold;
        QStyledItemDelegate plain;
        // The plain delegate, given the expected weight, paints the same
        // picture.
        const QImage expected = paint(plain, index, children, painted);
        QCOMPARE(paint(bold, index, children, viewWeight), expected);
        // The opposite weight must give another picture, or the comparison above would pass for
        // either weight. For the folder row this paints Normal against the expected Bold.
        QVERIFY(paint(plain, index, children, painted == QFont::Bold ? QFont::Normal : QFont::Bold) != expected);
    }
};

ZEN_TEST_MAIN(tst_BoldDirectoryItemDelegate)
#include "tst_BoldDirectoryItemDelegate.moc"
