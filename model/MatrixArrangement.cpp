/*
 * Orders the cells of a grid by unpacking a code into direction bits and walking it line by line,
 * and separately spreads values between two ends over a number of elements. The functions keep no
 * state, and empty sizes give empty results.
 */
#include "MatrixArrangement.h"

#include <climits>

QList<QPoint> matrixArrangement(int rows, int columns, int code)
{
    QList<QPoint> cells;
    if (rows <= 0 || columns <= 0 || code < 1 || code > 16)
        return cells;

    const int k = code - 1;
    const bool columnsOuter = k >= 8;    // 9..16
    const bool outerBackward = columnsOuter ? (k & 1) : (k & 2); // rows: 3,4,7,8; columns: 10,12,14,16
    const bool innerBackward = columnsOuter ? (k & 2) : (k & 1); // columns: 2,4,6,8; rows: 11,12,15,16
    const bool snake = k & 4;

    const int outerCount = columnsOuter ? columns : rows;
    const int innerCount = columnsOuter ? rows : columns;
    cells.reserve(rows * columns);
    for (int line = 0; line < outerCount; ++line) {
        const int outer = outerBackward ? outerCount - 1 - line : line;
        // Odd lines run the other way when snaking: code 5 on 2 rows by 3 columns gives (0,0),
        // (1,0), (2,0), (2,1), (1,1), (0,1).
        const bool backward = snake && (line & 1) ? !innerBackward : innerBackward;
        for (int step = 0; step < innerCount; ++step) {
            const int inner = backward ? innerCount - 1 - step : step;
            cells.append(columnsOuter ? QPoint(outer, inner) : QPoint(inner, outer));
        }
    }
    return cells;
}

QList<QPoint> computeGridPositions(unsigned rows, unsigned columns, ePositionType type)
{
    // No list holds that many cells.
    if (rows > unsigned(INT_MAX) || columns > unsigned(INT_MAX))
        return {};
    return matrixArrangement(int(rows), int(columns), type);
}

QVector<float> spreadValues(float a, float b, int n, int mode)
{
    QVector<float> values(qMax(n, 0), 0.0f);
    if (n <= 0)
        return values;
    // Returning here skips the wrap at the end, so equal ends above 1 stay above 1.
    if (b == a) {
        values.fill(b);
        return values;
    }

    switch (mode) {
    case SpreadRising:
    case SpreadFalling: {
        // The condition avoids dividing by zero for a single element, which simply gets a.
        const float step = n - 1 > 1 ? (b - a) / float(n - 1) : b - a;
        for (int i = 0; i < n; ++i)
            values[mode == SpreadRising ? i : n - 1 - i] = a + float(i) * step;
        break;
    }
    case SpreadPeak:
    case SpreadDip: {
        const int h = n / 2;
        // d is the number of steps from one end value to the other: with n = 6 it is 2, so a peak
        // from 0 to 1 reads 0, 0.5, 1, 1, 0.5, 0.
        int d = (n % 2 == 0) ? h - 1 : h;
        if (d <= 1)
            d = 1;
        const float step = (b - a) / float(d);
        if (n <= 2) {
            values.fill(mode == SpreadPeak ? a : b);
            break;
        }
        for (int j = 0; j < h; ++j)
            values[j] = mode == SpreadPeak ? a + float(j) * step : b - float(j) * step;
        for (int i = h; i < n; ++i)
            values[i] = mode == SpreadPeak ? b - float(i - h) * step : a + float(i - h) * step;
        break;
    }
    default:
        break;
    }

    // One subtraction only: 1.25 becomes 0.25, while exactly 1 stays 1.
    for (float &v : values) {
        if (v > 1.0f)
            v -= 1.0f;
    }
    return values;
}
