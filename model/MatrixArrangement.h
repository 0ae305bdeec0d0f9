#pragma once

#include <QList>
#include <QPoint>
#include <QVector>

// The cells (x = column, y = row) of a rows x columns grid in the order in
// which they are wired or numbered. Codes 1 to 8 walk row by row, 9 to 16
// column by column; 5 to 8 and 13 to 16 snake. Any other code, or an empty
// grid, gives no cells.
QList<QPoint> matrixArrangement(int rows, int columns, int code);

// The order of filling a grid, 1 to 16: the codes of matrixArrangement.
using ePositionType = int;

// The grid cells in the order of a position type, as the positioning dialog
// lays fixtures out and the matrix profiles number their cells.
QList<QPoint> computeGridPositions(unsigned rows, unsigned columns, ePositionType type);

// Spread modes of spreadValues.
enum SpreadMode { SpreadRising = 0, SpreadFalling = 1, SpreadPeak = 2, SpreadDip = 3 };

// One value per element between start and end: rising, falling, a peak or a
// dip. Results above 1 wrap back by 1 so that a spread may run past the top
// of a range (pan, hue) and come round again.
QVector<float> spreadValues(float start, float end, int count, int mode);
