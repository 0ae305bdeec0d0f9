#include "QGroupComboBox.h"
#include "ZenTestMain.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

namespace {

const QColor kEnabledText(0, 0, 255);
const QColor kDisabledText(255, 0, 0);

// Fixture groups with their beam selections, and one plain entry.
void fill(QGroupComboBox &box)
{
    box.addGroupItem(QStringLiteral("Front wash"));
    box.addChildItem(QStringLiteral("All beams"), 11);
    box.addChildItem(QStringLiteral("WWWWWWWWWWWWWWWW"), 12);
    box.addGroupItem(QStringLiteral("Back spots"));
    box.addChildItem(QStringLiteral("Odd beams"), 21);
    box.addItem(QStringLiteral("WWWWWWWWWWWWWWWW"));
}

// One row as the popup's delegate draws it, in a row of the given width, on
// white, enabled text blue and disabled text red. `viewState` is what the
// list gives the row: an item that is not enabled comes without
// State_Enabled.
QImage paintRow(QGroupComboBox &box, int row, int width, QStyle::State viewState)
{
    QAbstractItemView *list = box.view();
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.state = viewState | QStyle::State_Active;
    option.rect = QRect(0, 0, width, 24);
    option.textElideMode = list->textElideMode();
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.font = box.font();
    option.fontMetrics = QFontMetrics(option.font);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        option.palette.setColor(group, QPalette::Text, kEnabledText);
    option.palette.setColor(QPalette::Disabled, QPalette::Text, kDisabledText);
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    box.itemDelegate()->paint(&painter, option, box.model()->index(row, 0));
    return image;
}

bool hasPixelNear(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 60 && qAbs(c.green() - colour.green()) < 60
                && qAbs(c.blue() - colour.blue()) < 60)
                return true;
        }
    }
    return false;
}

// The first column with anything drawn on the white.
int firstInkColumn(const QImage &image)
{
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return x;
    return -1;
}

} // namespace

// The effect editor's beam-selection box: headers that cannot be chosen and
// indented children.
class tst_QGroupComboBox : public QObject
{
    Q_OBJECT

private slots:
    void headersAndChildren()
    {
        QGroupComboBox box;
        fill(box);
        auto *items = qobject_cast<QStandardItemModel *>(box.model());
        QVERIFY(items);
        QCOMPARE(box.count(), 6);
        QCOMPARE(box.focusPolicy(), Qt::StrongFocus);

        const QStandardItem *header = items->item(0);
        QCOMPARE(header->text(), QStringLiteral("Front wash"));
        QVERIFY(!(header->flags() & Qt::ItemIsEnabled));
        QVERIFY(!(header->flags() & Qt::ItemIsSelectable));
        QVERIFY(header->font().bold());

        const QStandardItem *child = items->item(1);
        QCOMPARE(child->text(), QStringLiteral("All beams    "));
        QCOMPARE(child->data(Qt::UserRole), QVariant(11));
        QVERIFY(child->flags() & Qt::ItemIsEnabled);
        QVERIFY(child->flags() & Qt::ItemIsSelectable);
        QVERIFY(!child->font().bold());
        QCOMPARE(box.itemData(4), QVariant(21));
    }

    // In the open list a click on a header never chooses it; a click on a
    // child does.
    void onlyChildrenCanBeChosen()
    {
        QGroupComboBox box;
        fill(box);
        box.setCurrentIndex(4);
        box.resize(200, 24);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::keyClick(&box, Qt::Key_F4);
        QAbstractItemView *list = box.view();
        QTRY_VERIFY(list->isVisible());
        const auto rowCentre = [&](int row) {
            return QPoint(list->viewport()->width() / 2, list->visualRect(box.model()->index(row, 0)).center().y());
        };
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(3));
        QCOMPARE(box.currentIndex(), 4);

        if (!list->isVisible())
            QTest::keyClick(&box, Qt::Key_F4);
        QTRY_VERIFY(list->isVisible());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(1));
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(box.currentIndex(), 1);
        QCOMPARE(box.currentData(), QVariant(11));
    }

    // A header is drawn in the enabled text colour although it is not an
    // enabled item; a plain item that is disabled stays grey.
    void headersAreNotGreyed_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("greyed");
        QTest::newRow("header") << 3 << false;
        QTest::newRow("disabled plain item") << 5 << true;
    }
    void headersAreNotGreyed()
    {
        QFETCH(int, row);
        QFETCH(bool, greyed);
        QGroupComboBox box;
        fill(box);
        qobject_cast<QStandardItemModel *>(box.model())->item(5)->setEnabled(false);
        const QImage image = paintRow(box, row, 200, QStyle::State_None);
        QCOMPARE(hasPixelNear(image, kDisabledText), greyed);
        QCOMPARE(hasPixelNear(image, kEnabledText), !greyed);
    }

    // A child starts four spaces further right than a plain item of the same
    // text, and in a row too narrow for it is cut, not shortened with an
    // ellipsis: what shows is the start of the text as drawn in a wide row.
    void childrenIndentedNeverElided_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("indented");
        QTest::addColumn<bool>("elided");
        QTest::newRow("child") << 2 << true << false;
        QTest::newRow("plain item") << 5 << false << true;
    }
    void childrenIndentedNeverElided()
    {
        QFETCH(int, row);
        QFETCH(bool, indented);
        QFETCH(bool, elided);
        QGroupComboBox box;
        fill(box);
        const int indent = indented ? QFontMetrics(box.font()).horizontalAdvance(QStringLiteral("    ")) : 0;
        const QImage wide = paintRow(box, row, 400, QStyle::State_Enabled);
        const QImage plain = paintRow(box, 5, 400, QStyle::State_Enabled);
        QCOMPARE(firstInkColumn(wide) - firstInkColumn(plain), indent);

        const int narrowWidth = 80;
        const QImage narrow = paintRow(box, row, narrowWidth, QStyle::State_Enabled);
        // Up to the text margin at the narrow row's right end.
        const QRect shown(0, 0, narrowWidth - 6, narrow.height());
        QCOMPARE(narrow.copy(shown) != wide.copy(shown), elided);
    }
};

ZEN_TEST_MAIN(tst_QGroupComboBox)
#include "tst_QGroupComboBox.moc"
