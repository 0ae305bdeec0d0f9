#pragma once

class QColor;
class QPainter;
class QPen;
class QRectF;

// The antialiased rounded rectangles of the timeline's blocks: long and low,
// with corners a pixel or two wide. Away from the corners every column of
// the top and bottom edges is the same, and so is every row of the sides.
// Each straight edge is rendered once per colour and position inside its
// pixel (in the rasterizer's 1/64 steps), kept, and copied into place, so
// that a zoom, which moves and stretches every block, rasterizes only the
// corners of the wide ones.
//
// Both draw exactly what QPainter::drawRoundedRect draws with the same brush
// or pen: the corners are still drawn by QPainter. Painters the pieces
// cannot stand for (a transform beyond a whole-pixel shift, a
// device pixel ratio, opacity, another composition mode, no antialiasing,
// a pen that is not one solid pixel wide) and rectangles too narrow for
// the copies to pay are drawn with drawRoundedRect itself.
namespace QtBlockShape {

void fill(QPainter *painter, const QRectF &rect, double radius, const QColor &color);
void stroke(QPainter *painter, const QRectF &rect, double radius, const QPen &pen);

// The number of end pictures kept, and forgetting them.
int cachedPieceCount();
void clearCache();

} // namespace QtBlockShape
