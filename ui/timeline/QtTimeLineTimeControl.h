#pragma once

#include "VEXTime.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>

class QKeyEvent;
class QMouseEvent;
class QPainter;
class CRackForSceneWithTimeline;
class QtTimeLineGenericManager;
class QtTimeLineGenericView;

// One named, coloured flag on the time ruler.
struct TimeLineCue
{
    VEXTime time;
    QString name;
    // The name elided to the flag's width.
    QString text;
    QColor colour;

    bool operator==(const TimeLineCue &other) const
    {
        return time == other.time && name == other.name && colour == other.colour;
    }
    bool operator!=(const TimeLineCue &other) const { return !(*this == other); }
};

// The time ruler of a timeline view, painted by its owner: ticks and time or
// beat labels, grid lines and the shade after the scene's end reaching down
// over the rows, and a strip of cue flags. It edits nothing; a finished cue
// drag or a delete request goes to the view.
class QtTimeLineTimeControl
{
public:
    QtTimeLineTimeControl(QtTimeLineGenericManager *manager, QtTimeLineGenericView *view);
    virtual ~QtTimeLineTimeControl();

    virtual bool keyPress(QKeyEvent *event);

    // "00m00s00" below an hour, "1h00m00s00" from an hour on.
    static QString timeLabel(int msecs);

    void draw(QPainter *painter);
    bool mousePress(QMouseEvent *event);
    bool mouseMove(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);

    int cueAt(const QPointF &point) const;
    QRectF cueRect(int index) const;
    void insertCue(const TimeLineCue &cue, int index);
    void setCue(const TimeLineCue &cue, int index);
    void removeCue(int index);
    void clearCues();
    int cueCount() const { return m_cues.size(); }
    const TimeLineCue &cueAtIndex(int index) const { return m_cues.at(index); }
    // Shows the rack's markers, touching only the flags that differ; nothing
    // while a flag is dragged. Without a rack no flag is shown.
    void mirrorCues(const CRackForSceneWithTimeline *rack);
    int selectedCue() const { return m_selectedCue; }

    void setRect(const QRectF &rect);
    QRectF rect() const { return m_rect; }
    void setViewRange(const VEXTime &start, const VEXTime &end);
    void setDuration(const VEXTime &duration);
    void setExtension(float reach);
    void setCursorTime(const VEXTime &time);
    void invalidate();

    bool rulerDirty() const { return m_rulerDirty; }
    bool composedDirty() const { return m_composedDirty; }
    const QPixmap &rulerImage() const { return m_rulerImage; }

private:
    void drawRuler();
    void drawCues(QPainter *painter);
    QString elided(const QString &name) const;

    QtTimeLineGenericManager *m_manager;
    QtTimeLineGenericView *m_view;
    QRectF m_rect;
    float m_reach = 0.0f;
    float m_cueWidth;
    bool m_minorTicks = true;
    QPointF m_pressPos;
    VEXTime m_cueTimeAtPress;
    int m_selectedCue = -1;
    bool m_cueDragging = false;
    VEXTime m_viewStartTime;
    VEXTime m_viewEndTime;
    VEXTime m_cursorTime;
    VEXTime m_durationTime;
    QList<TimeLineCue> m_cues;
    bool m_rulerDirty = true;
    bool m_composedDirty = true;
    QPixmap m_rulerImage;
    QPixmap m_composedImage;
    bool m_composed = false;
};
