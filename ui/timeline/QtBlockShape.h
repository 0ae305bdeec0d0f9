#pragma once

class QColor;
class QPainter;
class QPen;
class QRectF;

// The antialiased rounded rectangles of the timeline's blocks: long and low,
// with corners a pixel or two wide. Only the columns at either end differ
// from one another; every column between them is the same. Each end is
// rendered once per shape, colour and position of the edge inside its pixel
// (in the rasterizer's 1/64 steps), kept, and copied into place with the
// middle columns copied from the left end's picture, so that a zoom, which
// moves and stretches every block, rasterizes no path.
//
// Both draw exactly what QPainter::drawRoundedRect draws with the same brush
// or pen, but for the corner pixels, whose curve points the rasterizer may
// round to a neighbouring 1/64 step (a level of colour at most). Painters
// the pieces cannot stand for (a transform beyond a whole-pixel shift, a
// device pixel ratio, opacity, another composition mode, no antialiasing,
// a pen that is not solid) and rectangles too small to have a middle are
// drawn with drawRoundedRect itself.
namespace QtBlockShape {

void fill(QPainter *painter, const QRectF &rect, double radius, const QColor &color);
void stroke(QPainter *painter, const QRectF &rect, double radius, const QPen &pen);

// The number of end pictures kept, and forgetting them.
int cachedPieceCount();
void clearCache();

} // namespace QtBlockShape
