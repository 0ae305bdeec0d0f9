/*
 * Draws a single line of text like QPainter::drawText but keeps the finished layout between calls,
 * so repainting an unchanged label skips the shaping. draw asks layOut for a layout matching the
 * text, font, resolution and direction, and hands anything it cannot reproduce to drawText. One
 * object holds one layout, so it pays off when it is used for the same label each time.
 */
#include "QtTimeLineText.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace {

// Characters drawText replaces or treats specially (line breaks, mnemonics,
// tabs, length variants): such texts keep going through drawText.
bool timeLineTextPlain(const QString &text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('&') || c == QLatin1Char('\t')
            || c == QChar(ushort(0x9c)) || c == QChar::LineSeparator)
            return false;
    return true;
}

// The only flags the cached path reproduces; any other bit sends the text to drawText.
constexpr int kTimeLineTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::AlignVCenter | Qt::TextDontClip;

} // namespace

QtTimeLineText::QtTimeLineText() = default;

QtTimeLineText::~QtTimeLineText() = default;

bool QtTimeLineText::layOut(QPainter *painter, const QString &text)
{
    QPaintDevice *device = painter->device();
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    const QFont &font = painter->font();
    if (m_layout && text == m_text && dpiX == m_dpiX && dpiY == m_dpiY && painter->layoutDirection() == m_direction
        && font == m_font)
        return true;
    // Dropped before the checks, so a refused text leaves no layout and the stale key fields
    // cannot match next time.
    m_layout.reset();
    if (text.isEmpty() || !timeLineTextPlain(text))
        return false;
    m_text = text;
    m_font = font;
    m_dpiX = dpiX;
    m_dpiY = dpiY;
    m_direction = painter->layoutDirection();
    // As drawText lays a line out: no wrapping, trailing spaces kept, the
    // alignment applied by the offset it is drawn at.
    m_layout = std::make_unique<QTextLayout>(text, font, device);
    QTextOption option;
    option.setTextDirection(m_direction);
    option.setAlignment(Qt::AlignLeft);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    m_layout->setTextOption(option);
    // Keeps the shaped glyphs after endLayout, so later draws can reuse them.
    m_layout->setCacheEnabled(true);
    m_layout->beginLayout();
    QTextLine line = m_layout->createLine();
    if (line.isValid()) {
        // Far wider than any label, so the text never wraps.
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0.0, 0.0));
    }
    // A second valid line means the text does not fit the one-line path.
    const bool single = line.isValid() && !m_layout->createLine().isValid();
    m_layout->endLayout();
    if (!single) {
        m_layout.reset();
        return false;
    }
    m_width = line.naturalTextWidth();
    m_height = line.ascent() + line.descent();
    return true;
}

void QtTimeLineText::draw(QPainter *painter, const QRectF &rect, int flags, const QString &text)
{
    // The layout is tried last, so unsupported flags or right-to-left painting leave the cache
    // untouched.
    if ((flags & ~kTimeLineTextFlags) != 0 || painter->layoutDirection() == Qt::RightToLeft
        || !layOut(painter, text)) {
        painter->drawText(rect, flags, text);
        return;
    }
    // A text 14 high in a rect 20 high starts 3 down; in a rect 10 high it starts at -2 and
    // overhangs both edges.
    const qreal top = (flags & Qt::AlignVCenter) ? (rect.height() - m_height) / 2 : 0.0;
    const QTextLine line = m_layout->lineAt(0);
    // Clips only when the text really sticks out, which spares the usual case a save and restore.
    const bool clip = !(flags & Qt::TextDontClip) && !rect.contains(QRectF(rect.x(), rect.y() + top, m_width, m_height));
    if (clip) {
        painter->save();
        // Intersecting keeps a clip the caller has already set.
        painter->setClipRect(rect, Qt::IntersectClip);
    }
    line.draw(painter, QPointF(rect.x(), rect.y() + top));
    if (clip)
        painter->restore();
}
