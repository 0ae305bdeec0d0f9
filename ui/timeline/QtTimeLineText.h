#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
class QTextLayout;

// One line of a block's text, laid out once and drawn again wherever its
// rectangle moves: a zoom redraws every visible block with the same texts,
// and shaping them anew each time cost more than drawing their glyphs. It
// draws what QPainter::drawText(rect, flags, text) draws, for left-aligned
// single lines (top or vertically centred, clipped to the rectangle unless
// Qt::TextDontClip); other texts and flags are handed to drawText.
class QtTimeLineText
{
public:
    QtTimeLineText();
    ~QtTimeLineText();
    QtTimeLineText(const QtTimeLineText &) = delete;
    QtTimeLineText &operator=(const QtTimeLineText &) = delete;

    void draw(QPainter *painter, const QRectF &rect, int flags, const QString &text);

private:
    bool layOut(QPainter *painter, const QString &text);

    std::unique_ptr<QTextLayout> m_layout;
    QString m_text;
    QFont m_font;
    int m_dpiX = 0;
    int m_dpiY = 0;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    qreal m_width = 0.0;
    qreal m_height = 0.0;
};
