/*
 * Table-driven checks of three functions: two return the cells of a grid in walking order, as
 * points with x the column and y the row, and one spreads numbers between two ends. A slot ending
 * in _data fills a table, and the slot of the same name runs once per row and fetches the columns
 * by name. Hand-written grids fix the exact orders, a sweep over many sizes checks that no cell is
 * lost or repeated, and separate tables hold the inputs that must give an empty list.
 */
#include <QtTest>

#include "MatrixArrangement.h"
#include "ZenTestMain.h"

namespace {

// The pairs keep their order, because the position in the list is the step of the walk: {2, 0} in
// third place means that column 2 of row 0 is visited third.
QList<QPoint> cells(std::initializer_list<std::pair<int, int>> xy)
{
    QList<QPoint> out;
    for (const auto &c : xy)
        out.append(QPoint(c.first, c.second));
    return out;
}

// A grid drawn as the number each cell is filled with, rows top to bottom
// separated by "/": "1 2 / 4 3" fills the top row left to right, then the
// bottom row right to left.
QList<QPoint> fillOrder(const QString &grid)
{
    const QStringList rows = grid.split(QLatin1Char('/'));
    // Sized from the first row, so the rows of a grid must be equally long and its numbers must
    // run from 1 to the cell count without gaps. In "1 2 / 4 3" the 4 stands at x 0, y 1 and lands
    // in order[3]. Skipping empty parts drops the blanks around the slash.
    QVector<QPoint> order(rows.size() * rows.first().split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
    for (int y = 0; y < rows.size(); ++y) {
        const QStringList numbers = rows.at(y).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int x = 0; x < numbers.size(); ++x)
            order[numbers.at(x).toInt() - 1] = QPoint(x, y);
    }
    return order.toList();
}

} // namespace

class TestMatrixArrangement : public QObject
{
    Q_OBJECT
private slots:
    // Orders written out by hand from the walk table, for 2 rows x 3 columns
    // (x = column, y = row).
    void arrangementOrders_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<QPoint>>("order");
        // Codes come in groups of four, and within a group the start corner goes top left, top
        // right, bottom left, bottom right. Codes 1 to 4 walk row by row and restart each row from
        // the same side.
        QTest::newRow("1") << 2 << 3 << 1 << cells({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}});
        QTest::newRow("2") << 2 << 3 << 2 << cells({{2, 0}, {1, 0}, {0, 0}, {2, 1}, {1, 1}, {0, 1}});
        QTest::newRow("3") << 2 << 3 << 3 << cells({{0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}, {2, 0}});
        QTest::newRow("4") << 2 << 3 << 4 << cells({{2, 1}, {1, 1}, {0, 1}, {2, 0}, {1, 0}, {0, 0}});
        // Codes 5 to 8 keep the corners but turn at the end of a row: after (2, 0) comes (2, 1),
        // not (0, 1).
        QTest::newRow("5") << 2 << 3 << 5 << cells({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}});
        QTest::newRow("6") << 2 << 3 << 6 << cells({{2, 0}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {2, 1}});
        QTest::newRow("7") << 2 << 3 << 7 << cells({{0, 1}, {1, 1}, {2, 1}, {2, 0}, {1, 0}, {0, 0}});
        QTest::newRow("8") << 2 << 3 << 8 << cells({{2, 1}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {2, 0}});
        // Codes 9 to 12 go column by column, and from 13 on the columns are walked as a snake.
        QTest::newRow("9") << 2 << 3 << 9 << cells({{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}});
        QTest::newRow("10") << 2 << 3 << 10 << cells({{2, 0}, {2, 1}, {1, 0}, {1, 1}, {0, 0}, {0, 1}});
        QTest::newRow("11") << 2 << 3 << 11 << cells({{0, 1}, {0, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 0}});
        QTest::newRow("12") << 2 << 3 << 12 << cells({{2, 1}, {2, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}});
        QTest::newRow("13") << 2 << 3 << 13 << cells({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 0}, {2, 1}});
        QTest::newRow("14") << 2 << 3 << 14 << cells({{2, 0}, {2, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}});
        QTest::newRow("15") << 2 << 3 << 15 << cells({{0, 1}, {0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 0}});
        QTest::newRow("16") << 2 << 3 << 16 << cells({{2, 1}, {2, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
        // The snake starts from the first line walked, not from row or column 0.
        QTest::newRow("8 on 3 x 2") << 3 << 2 << 8 << cells({{1, 2}, {0, 2}, {0, 1}, {1, 1}, {1, 0}, {0, 0}});
        // Column 1 is walked upwards first, so column 0 comes back down: the direction depends on
        // how many lines were already walked, not on the column's index.
        QTest::newRow("16 on 3 x 2") << 3 << 2 << 16 << cells({{1, 2}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {0, 2}});
        QTest::newRow("7 on 3 x 2") << 3 << 2 << 7 << cells({{0, 2}, {1, 2}, {1, 1}, {0, 1}, {0, 0}, {1, 0}});
        QTest::newRow("one cell") << 1 << 1 << 12 << cells({{0, 0}});
        // With a single row there is nothing to turn into, so the snake is just code 6's first
        // line, right to left.
        QTest::newRow("one row snake") << 1 << 3 << 6 << cells({{2, 0}, {1, 0}, {0, 0}});
    }
    void arrangementOrders()
    {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(int, code);
        QTEST(matrixArrangement(rows, columns, code), "order");
    }

    void arrangementEmpty_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("code");
        // Codes outside 1 to 16 must give an empty list, even though the grid itself is valid.
        QTest::newRow("code 0") << 2 << 3 << 0;
        QTest::newRow("code 17") << 2 << 3 << 17;
        QTest::newRow("code -1") << 2 << 3 << -1;
        QTest::newRow("no rows") << 0 << 3 << 1;
        QTest::newRow("no columns") << 2 << 0 << 9;
        QTest::newRow("neither") << 0 << 0 << 5;
        QTest::newRow("negative rows") << -2 << 3 << 1;
        QTest::newRow("negative columns") << 2 << -3 << 13;
    }
    void arrangementEmpty()
    {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(int, code);
        QVERIFY(matrixArrangement(rows, columns, code).isEmpty());
    }

    void arrangementCoversEveryCellOnce()
    {
        for (int rows = 1; rows <= 5; ++rows) {
            for (int columns = 1; columns <= 5; ++columns) {
                for (int code = 1; code <= 16; ++code) {
                    const QList<QPoint> order = matrixArrangement(rows, columns, code);
                    // The length alone would let a repeated cell hide a missing one. Together with
                    // the range check and the count of distinct cells below, it proves that the
                    // walk visits each cell exactly once.
                    QCOMPARE(order.size(), rows * columns);
                    QSet<QPair<int, int>> seen;
                    for (const QPoint &p : order) {
                        QVERIFY(p.x() >= 0 && p.x() < columns && p.y() >= 0 && p.y() < rows);
                        seen.insert({p.x(), p.y()});
                    }
                    QCOMPARE(seen.size(), rows * columns);
                }
            }
        }
    }

    // The fill orders the positioning dialog offers, each written as the grid
    // the user sees on its icon.
    void gridPositions_data()
    {
        QTest::addColumn<unsigned>("rows");
        QTest::addColumn<unsigned>("columns");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("grid");
        // The position in this array is the type less one, so the strings must stay in type order.
        // The types number the walks in the same way as the codes of arrangementOrders.
        const char *const threeByThree[] = {
            "1 2 3 / 4 5 6 / 7 8 9", "3 2 1 / 6 5 4 / 9 8 7", "7 8 9 / 4 5 6 / 1 2 3", "9 8 7 / 6 5 4 / 3 2 1",
            "1 2 3 / 6 5 4 / 7 8 9", "3 2 1 / 4 5 6 / 9 8 7", "7 8 9 / 6 5 4 / 1 2 3", "9 8 7 / 4 5 6 / 3 2 1",
            "1 4 7 / 2 5 8 / 3 6 9", "7 4 1 / 8 5 2 / 9 6 3", "3 6 9 / 2 5 8 / 1 4 7", "9 6 3 / 8 5 2 / 7 4 1",
            "1 6 7 / 2 5 8 / 3 4 9", "7 6 1 / 8 5 2 / 9 4 3", "3 4 9 / 2 5 8 / 1 6 7", "9 4 3 / 8 5 2 / 7 6 1",
        };
        for (int type = 1; type <= 16; ++type)
            QTest::addRow("3 x 3, type %d", type) << 3u << 3u << type << QString::fromLatin1(threeByThree[type - 1]);
        // On a grid that is not square the snakes turn at the short side.
        QTest::newRow("3 x 2, type 5") << 3u << 2u << 5 << QStringLiteral("1 2 / 4 3 / 5 6");
        // Type 6 starts top right: 1 and 2 fill the top row leftwards, 3 and 4 the next one
        // rightwards, 5 and 6 the last one leftwards.
        QTest::newRow("3 x 2, type 6") << 3u << 2u << 6 << QStringLiteral("2 1 / 3 4 / 6 5");
        QTest::newRow("3 x 2, type 13") << 3u << 2u << 13 << QStringLiteral("1 6 / 2 5 / 3 4");
        QTest::newRow("3 x 2, type 15") << 3u << 2u << 15 << QStringLiteral("3 4 / 2 5 / 1 6");
        QTest::newRow("1 x 4, type 8") << 1u << 4u << 8 << QStringLiteral("4 3 2 1");
    }
    void gridPositions()
    {
        QFETCH(unsigned, rows);
        QFETCH(unsigned, columns);
        QFETCH(int, type);
        QFETCH(QString, grid);
        QCOMPARE(computeGridPositions(rows, columns, type), fillOrder(grid));
    }

    void gridPositionsEmpty_data()
    {
        QTest::addColumn<unsigned>("rows");
        QTest::addColumn<unsigned>("columns");
        QTest::addColumn<int>("type");
        QTest::newRow("no rows") << 0u << 3u << 1;
        QTest::newRow("no columns") << 3u << 0u << 16;
        QTest::newRow("type 0") << 3u << 3u << 0;
        QTest::newRow("type 17") << 3u << 3u << 17;
        // 0x80000000 is one more than the largest int, and times 2 it wraps to 0 in 32 bits, so
        // the size has to be checked before it is multiplied or narrowed.
        QTest::newRow("more rows than a list holds") << 0x80000000u << 2u << 1;
    }
    void gridPositionsEmpty()
    {
        QFETCH(unsigned, rows);
        QFETCH(unsigned, columns);
        QFETCH(int, type);
        QVERIFY(computeGridPositions(rows, columns, type).isEmpty());
    }

    void spreads_data()
    {
        QTest::addColumn<float>("start");
        QTest::addColumn<float>("end");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVector<float>>("values");
        QTest::newRow("rising") << 0.f << 1.f << 5 << 0 << QVector<float>{0, 0.25f, 0.5f, 0.75f, 1};
        QTest::newRow("falling") << 0.f << 1.f << 5 << 1 << QVector<float>{1, 0.75f, 0.5f, 0.25f, 0};
        // Peak and dip run over half the count and then mirror. Five values rise in three steps to
        // a single middle, while four values have two per half, so the far end appears twice.
        QTest::newRow("peak odd") << 0.f << 1.f << 5 << 2 << QVector<float>{0, 0.5f, 1, 0.5f, 0};
        QTest::newRow("peak even") << 0.f << 1.f << 4 << 2 << QVector<float>{0, 1, 1, 0};
        QTest::newRow("dip odd") << 0.f << 1.f << 5 << 3 << QVector<float>{1, 0.5f, 0, 0.5f, 1};
        QTest::newRow("dip even") << 0.f << 1.f << 6 << 3 << QVector<float>{1, 0.5f, 0, 0, 0.5f, 1};
        QTest::newRow("peak six") << 0.2f << 0.8f << 6 << 2 << QVector<float>{0.2f, 0.5f, 0.8f, 0.8f, 0.5f, 0.2f};
        QTest::newRow("equal rising") << 0.5f << 0.5f << 3 << 0 << QVector<float>{0.5f, 0.5f, 0.5f};
        QTest::newRow("equal falling") << 0.5f << 0.5f << 3 << 1 << QVector<float>{0.5f, 0.5f, 0.5f};
        QTest::newRow("equal peak") << 0.5f << 0.5f << 3 << 2 << QVector<float>{0.5f, 0.5f, 0.5f};
        QTest::newRow("equal dip") << 0.5f << 0.5f << 3 << 3 << QVector<float>{0.5f, 0.5f, 0.5f};
        QTest::newRow("equal other mode") << 0.5f << 0.5f << 3 << 9 << QVector<float>{0.5f, 0.5f, 0.5f};
        // Equal ends are handed back as they are, before the mode or the wrapping is looked at:
        // 1.5 stays 1.5 here, and the row above gets 0.5 even for an unknown mode.
        QTest::newRow("equal above one kept") << 1.5f << 1.5f << 2 << 0 << QVector<float>{1.5f, 1.5f};
        QTest::newRow("peak of two") << 0.f << 1.f << 2 << 2 << QVector<float>{0, 0};
        QTest::newRow("dip of two") << 0.f << 1.f << 2 << 3 << QVector<float>{1, 1};
        QTest::newRow("peak of one") << 0.f << 1.f << 1 << 2 << QVector<float>{0};
        QTest::newRow("rising of two") << 0.f << 1.f << 2 << 0 << QVector<float>{0, 1};
        QTest::newRow("falling of two") << 0.f << 1.f << 2 << 1 << QVector<float>{1, 0};
        QTest::newRow("rising of one") << 0.f << 1.f << 1 << 0 << QVector<float>{0};
        // A single value is the start in falling mode too, where longer runs begin with the end.
        QTest::newRow("falling of one") << 0.f << 1.f << 1 << 1 << QVector<float>{0};
        QTest::newRow("rising downwards") << 1.f << 0.f << 3 << 0 << QVector<float>{1, 0.5f, 0};
        // Values above 1 wrap by losing 1, while 1 itself stays: 0.5, 1, 1.5 becomes 0.5, 1, 0.5.
        QTest::newRow("rising wraps") << 0.5f << 1.5f << 3 << 0 << QVector<float>{0.5f, 1, 0.5f};
        QTest::newRow("dip wraps") << 0.5f << 1.5f << 5 << 3 << QVector<float>{0.5f, 1, 0.5f, 1, 0.5f};
        QTest::newRow("other mode") << 0.f << 1.f << 3 << 4 << QVector<float>{0, 0, 0};
        QTest::newRow("thirds") << 0.f << 0.9f << 4 << 0 << QVector<float>{0, 0.3f, 0.6f, 0.9f};
        QTest::newRow("none") << 0.f << 1.f << 0 << 0 << QVector<float>{};
        QTest::newRow("negative count") << 0.f << 1.f << -3 << 2 << QVector<float>{};
    }
    void spreads()
    {
        QFETCH(float, start);
        QFETCH(float, end);
        QFETCH(int, count);
        QFETCH(int, mode);
        QFETCH(QVector<float>, values);
        const QVector<float> got = spreadValues(start, end, count, mode);
        // Checked before the loop, which indexes the expected values with the length of the
        // result.
        QCOMPARE(got.size(), values.size());
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(std::abs(got[i] - values[i]) < 1e-6f,
                     qPrintable(QStringLiteral("element %1: %2, expected %3").arg(i).arg(got[i]).arg(values[i])));
    }
};

ZEN_TEST_GUILESS_MAIN(TestMatrixArrangement)
#include "tst_MatrixArrangement.moc"
