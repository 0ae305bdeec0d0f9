/*
 * Keeps an audio block in step with its model and paints its waveform and name. syncFromModel
 * copies the waveform height and tempo factor into members and marks the block dirty when either
 * changes. drawBackgroundContent works from those two members, so a sync has to come before
 * drawing for the picture to match the model. It walks the file's passes across the visible time
 * range and gets each picture from passWaveform. drawName elides the name itself and remembers the
 * last measurement.
 */
#include "QtTimeLineBlockMedia.h"

#include "CRackForSceneWithTimeline.h"
#include "CSuperSceneTLBlockMedia.h"
#include "CTimeLine.h"
#include "QtTimeLineManager.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <climits>

QtTimeLineBlockMedia::QtTimeLineBlockMedia(QtTimeLineGenericManager *manager, QtTimeLine *row)
    : QtTimeLineBlockLive(manager, row)
{
}

bool QtTimeLineBlockMedia::draw(QPainter *painter, const QRectF &rowArea)
{
    return drawCached(painter, rowArea, false);
}

bool QtTimeLineBlockMedia::canEdit(int kind) const
{
    // Dragging an edge cuts or loops audio, so both edges are locked while the manager stretches
    // on resize, and also when there is no manager.
    if (kind == EndZone || kind == StartZone)
        return m_manager && !m_manager->stretchOnResize();
    return QtTimeLineBlockLive::canEdit(kind);
}

void QtTimeLineBlockMedia::applyStyle()
{
    // The base style goes first because the assignments below replace part of what it sets.
    QtTimeLineBlockLive::applyStyle();
    m_blockColor = m_modelBlock ? m_modelBlock->color() : QColor(149, 140, 134);
    m_selectedBodyColor = m_blockColor.darker(200);
    m_bodyColor = QColor(65, 60, 55);
    m_headerColor = m_blockColor;
    m_borderColor = m_blockColor;
    m_mutedColor = QColor(100, 100, 100, 100);
    buildLoopMarkers();
    m_dirty = true;
}

bool QtTimeLineBlockMedia::syncFromModel()
{
    const auto *media = dynamic_cast<const CSuperSceneTLBlockMedia *>(m_modelBlock);
    if (!m_modelBlock)
        return true;
    if (QtTimeLineBlockLive::syncFromModel())
        m_dirty = true;
    const float height = media ? media->height() : 1.0f;
    if (height != m_waveformHeight) {
        m_waveformHeight = height;
        m_dirty = true;
    }
    // A file that conforms to the tempo keeps factor 1. Otherwise the rack's tempo ratio scales
    // how long one pass of the file lasts on the timeline.
    float factor = 1.0f;
    const auto *manager = dynamic_cast<const QtTimeLineManager *>(m_manager);
    if (media && !media->conformToTempo() && manager && manager->rack())
        factor = manager->rack()->tempoRatio();
    if (factor != m_tempoFactor) {
        m_tempoFactor = factor;
        m_dirty = true;
    }
    updateLanes();
    // During a drag the texts stay as they are. The suffix is added only on a pass that has just
    // run refreshTextsAndLanes, and drawName reads m_name directly, so it needs no new layout
    // here.
    if (!m_leftPressed) {
        refreshTextsAndLanes();
        if (media && !QFileInfo::exists(media->mediaPath()))
            m_name += QStringLiteral(" (") + m_manager->translate(QStringLiteral("Missing file")) + QLatin1Char(')');
    }
    return m_dirty;
}

void QtTimeLineBlockMedia::drawBackgroundContent(QPainter *painter, const QRectF &rect)
{
    const auto *media = dynamic_cast<const CSuperSceneTLBlockMedia *>(m_modelBlock);
    if (m_folded || !media || !media->player())
        return;
    const qint64 vs = m_manager->viewStart().msecs();
    const qint64 ve = m_manager->viewEnd().msecs();
    const qint64 bs = media->start().msecs();
    const qint64 be = bs + media->duration().msecs();
    // At least one tick, so an empty file cannot give a pass of no length.
    const qint64 len = std::max(VEXTime::msecsPerTick, media->contentDuration());
    const qint64 pos = media->position().msecs();
    const double k = m_tempoFactor;
    const qint64 period = qRound64(len * k);
    // A very small tempo factor can still round the period to 0, which the remainder below cannot
    // divide by.
    if (period < 1)
        return;
    // The used-up file of a block that may not loop shows nothing.
    if (!m_loopAllowed && pos >= len)
        return;
    // Start of the pass that is running when the block begins. With a block at 10000, a 4000 ms
    // file, factor 1 and position 1000, it is 9000, so the first pass enters at fraction 0.25.
    qint64 s0 = bs - (qRound64(pos * k) % period);
    // The remainder keeps the sign of a negative position and would put the start after the
    // block's. Position -1000 gives 11000, and one length back makes it 7000, which enters at
    // 0.75.
    if (pos < 0)
        s0 -= len;
    // Passes are spaced by len but last period. The two agree when repeating, because a conforming
    // file has factor 1.
    const bool repeats = m_loopAllowed && media->conformToTempo();
    double x = 0.0;
    // A pass per loop of the file, at most as many as fit the view.
    for (qint64 j = 0; j < 100000; ++j) {
        const qint64 sj = s0 + j * len;
        // The pass is cut to both the view and the block. One that lies wholly before the view
        // gets from above to, so it draws nothing and leaves x alone.
        const qint64 a = std::max({vs, sj, bs});
        const qint64 b = std::min({ve, be, sj + period});
        const double from = double(a - sj) / double(period);
        const double to = double(b - sj) / double(period);
        const double w = m_manager->timeToX(VEXTime::fromMSecs(int(std::lround((to - from) * period))), false);
        if (from < to) {
            const QPixmap wave = passWaveform(*media, float(from), float(to), int(w), int(m_laneHeight));
            if (!wave.isNull()) {
                const int w0 = wave.width();
                const int h0 = wave.height();
                // The picture is stretched by the inverse of the height factor and its bottom h0
                // rows are shown. At 0.5, a 40 pixel picture becomes 80 tall and rows 40 to 79 are
                // drawn.
                const int tall = int(h0 / m_waveformHeight);
                const QPixmap scaled = wave.scaled(w0, tall, Qt::IgnoreAspectRatio);
                painter->drawPixmap(QRectF(rect.topLeft() + QPointF(x, m_blockHeight), QSizeF(w0, h0)), scaled,
                                    QRectF(0, tall - h0, w0, h0));
            }
        }
        if (!repeats)
            break;
        x += std::max(0.0, w);
        if (!(sj < std::min(ve, be)))
            break;
    }
}

QPixmap QtTimeLineBlockMedia::passWaveform(const CSuperSceneTLBlockMedia &media, float from, float to, int width,
                                           int height) const
{
    // Being virtual, this is where a subclass can supply a different picture without touching the
    // pass arithmetic.
    return media.waveformPixmap(from, to, width, height);
}

void QtTimeLineBlockMedia::drawName(QPainter *painter, const QRectF &rect, float clipOffset)
{
    QFont font = painter->font();
    // QFont does not accept a pixel size of 0, which a small metric would truncate to.
    font.setPixelSize(std::max(1, int(metricValue(13))));
    painter->setFont(font);
    const QString text = clipOffset < 0 ? QStringLiteral("... ") + m_name : m_name;
    const double width = rect.width() - metricValue(16) - metricValue(9) / 2;
    // A zoom changes the width at every step, yet a name that fitted a
    // width fits every wider one: only narrower widths are measured again.
    const int whole = int(width);
    QString shown;
    // If the name fitted at 120, then 150 shows it unmeasured, 100 is measured once, and a repaint
    // at 100 reuses that result. A new text or font drops everything remembered.
    if (text == m_elidedSource && font == m_elidedFont) {
        if (whole >= m_fitsFrom)
            shown = text;
        else if (whole == m_elidedWidth)
            shown = m_elided;
    } else {
        m_elidedSource = text;
        m_elidedFont = font;
        m_fitsFrom = INT_MAX;
        m_elidedWidth = -1;
    }
    if (shown.isNull()) {
        shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, whole);
        if (shown == text)
            m_fitsFrom = std::min(m_fitsFrom, whole);
        m_elidedWidth = whole;
        m_elided = shown;
    }
    const QRectF box(rect.topLeft() + QPointF(metricValue(16), metricValue(16)), QSizeF(width, metricValue(13)));
    painter->setBrush(Qt::NoBrush);
    painter->setPen(m_muted ? m_borderColor : m_nameColor);
    // Not clipped to the box, as the text was when drawn into its own
    // bounding rectangle; laid out once instead of twice.
    m_nameLine.draw(painter, box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, shown);
}
