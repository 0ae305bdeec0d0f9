#pragma once

class QColor;
class QPainter;
class QPen;
class QImage;
class QRectF;
class QSize;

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
//
// A narrow border drawn into a premultiplied QImage (no offset, no clip)
// is kept whole instead, per picture size, geometry and colour: laid over
// as it is away from the corners, and in the corners, where the stroker
// blends some pixels twice, given the values the stroke drawn straight
// gave over the same values beneath; other values beneath draw it straight.
namespace QtBlockShape {

void fill(QPainter *painter, const QRectF &rect, double radius, const QColor &color);
void stroke(QPainter *painter, const QRectF &rect, double radius, const QPen &pen);

// A block's background: a rounded rectangle of the header colour with one
// of the body colour laid over it from `header` below its top.
void fillBackground(QPainter *painter, const QRectF &rect, double radius, double header, const QColor &headerColor,
                    const QColor &bodyColor);

// That background drawn into a cleared, antialiased picture of `size` device
// pixels at `dpr`, kept per picture, geometry and colours: a zoom gives
// every block of one length and kind the same picture, so one is drawn and
// the others start from a copy of it. The pixels are those of clearing a
// picture of that size and drawing fillBackground into it.
QImage background(const QSize &size, double dpr, const QRectF &rect, double radius, double header,
                  const QColor &headerColor, const QColor &bodyColor);

// The number of edge and background pictures kept, and forgetting them.
int cachedPieceCount();
void clearCache();

} // namespace QtBlockShape
