#pragma once

#include "VEXTime.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVector>

class QAction;
class QMenu;
class QObject;
class QWidget;

// Tick spacing of the time axis: a line every interval, a label every count
// intervals.
struct STimeLineScale
{
    double interval = 0.0;
    int count = 1;
};

// What every painted part of one timeline editor shares: the visible range
// and the size times and pixels are converted with, the axis scales, the
// grid, the tempo and the style tables. Not a QObject: the parts call it
// directly and it tells nobody anything.
class QtTimeLineGenericManager
{
public:
    QtTimeLineGenericManager();
    QtTimeLineGenericManager(const QtTimeLineGenericManager &) = delete;
    QtTimeLineGenericManager &operator=(const QtTimeLineGenericManager &) = delete;
    // The singleton is deleted through this type.
    virtual ~QtTimeLineGenericManager();

    virtual VEXTime duration() const = 0;
    virtual VEXTime currentTime() const = 0;
    virtual QColor &color(int index);
    virtual bool isEditable() const;
    virtual bool hasScene() const = 0;
    virtual bool isPlaying() const = 0;
    virtual double metric(int index) const;
    virtual bool usesToolTips() const;
    virtual QWidget *widget() const = 0;
    virtual QAction *createAction(const QIcon &icon, const QString &text, QObject *parent);
    virtual QAction *createAction(const QString &text, QObject *parent);
    virtual QMenu *createMenu(const QString &title, QWidget *parent);
    virtual void seek(const VEXTime &time) = 0;
    virtual void setDuration(const VEXTime &time) = 0;
    virtual void setViewStart(const VEXTime &time);
    virtual void setViewEnd(const VEXTime &time);
    virtual void setWidget(QWidget *widget) = 0;
    virtual void updateWidget(bool full) = 0;
    virtual QString translate(const QString &text) const;
    virtual void initTimeScales();
    virtual void initBeatScales();
    virtual void updateStyle();
    virtual void initColors();
    virtual void initPixmaps();
    virtual void initMetrics();
    virtual void initIcons();
    virtual void updateLength(bool reset);

    double timeToX(const VEXTime &time, bool relative) const;
    VEXTime xToTime(double x, bool relative) const;
    VEXTime xToSnappedTime(double x, bool relative) const;
    // A negative minimum counts as 0, a negative maximum as none.
    VEXTime nearestGridTime(const VEXTime &time, const VEXTime &minimum, const VEXTime &maximum) const;

    void chooseTimeScale();
    void chooseBeatScale();
    void chooseScales();
    // The index of the chosen scale, -1 (outputs untouched) when none.
    int currentScale(double &interval, int &count) const;
    int currentTimeScale(double &interval, int &count) const;
    int currentBeatScale(double &interval, int &count) const;
    const QVector<STimeLineScale> &timeScales() const { return m_timeScales; }
    const QVector<STimeLineScale> &beatScales() const { return m_beatScales; }

    double visibleFraction() const;
    QPair<double, double> zoomRange() const;

    QSize size() const { return m_size; }
    void setSize(const QSize &size);
    VEXTime length() const { return m_length; }
    void setLength(const VEXTime &length);
    VEXTime extent() const { return m_extent; }
    VEXTime viewStart() const { return m_viewStart; }
    VEXTime viewEnd() const { return m_viewEnd; }
    void resetZoom();
    void refreshLength();

    double tempo() const { return m_tempo; }
    void setTempo(double bpm);
    double beatLength() const;
    int gridOffset() const { return m_gridOffset; }
    void setGridOffset(int msecs) { m_gridOffset = msecs; }
    VEXTime cursorTime() const { return m_cursorTime; }
    void setCursorTime(const VEXTime &time) { m_cursorTime = time; }
    VEXTime editTime() const { return m_editTime; }
    void setEditTime(const VEXTime &time) { m_editTime = time; }

    void scrollBy(int steps);
    bool followCurrentTime();

    QPixmap &pixmap(int index) { return m_pixmaps[index]; }
    int pixmapCount() const { return m_pixmaps.size(); }
    int colorCount() const { return m_colors.size(); }
    int metricCount() const { return m_metrics.size(); }
    const QList<QPair<int, QIcon>> &icons() const { return m_icons; }
    const QFont &font() const { return m_font; }

    QPoint clampToWidget(const QPoint &globalPos) const;

    bool autoScroll() const { return m_autoScroll; }
    void setAutoScroll(bool on) { m_autoScroll = on; }
    bool invertZoom() const { return m_invertZoom; }
    void setInvertZoom(bool on) { m_invertZoom = on; }
    bool snapToGrid() const { return m_snapToGrid; }
    void setSnapToGrid(bool on) { m_snapToGrid = on; }
    bool snapToFrames() const { return m_snapToFrames; }
    void setSnapToFrames(bool on) { m_snapToFrames = on; }
    bool stretchOnResize() const { return m_stretchOnResize; }
    void setStretchOnResize(bool on) { m_stretchOnResize = on; }
    bool needsRepaint() const { return m_needsRepaint; }
    void setNeedsRepaint(bool on) { m_needsRepaint = on; }
    void setEditable(bool on) { m_editable = on; }
    int cursorShape() const { return m_cursorShape; }
    void setCursorShape(int shape) { m_cursorShape = shape; }
    int scaleMode() const { return m_scaleMode; }
    void setScaleMode(int mode) { m_scaleMode = mode; }

protected:
    // Pixels per millisecond of the block area; 0 while the range is empty
    // or the view is no wider than the row headers.
    double pixelsPerMsec() const;
    // Both snap flags: times are then counted in whole frames.
    bool snapsToFrames() const { return m_snapToFrames && m_snapToGrid; }

    int m_timeScaleIndex = -1;
    int m_beatScaleIndex = -1;
    int m_scaleMode = 0;
    VEXTime m_length;
    VEXTime m_extent;
    VEXTime m_viewStart;
    VEXTime m_viewEnd;
    VEXTime m_cursorTime;
    VEXTime m_editTime;
    QSize m_size;
    bool m_autoScroll = true;
    bool m_invertZoom = false;
    bool m_snapToGrid = true;
    bool m_snapBlockEnd = false;
    bool m_needsRepaint = false;
    bool m_editable = false;
    bool m_snapToFrames = false;
    bool m_stretchOnResize = false;
    int m_cursorShape = 0;
    QVector<QColor> m_colors;
    QVector<double> m_metrics;
    QVector<QPixmap> m_pixmaps;
    QFont m_font;
    QVector<STimeLineScale> m_timeScales;
    QVector<STimeLineScale> m_beatScales;
    double m_tempo = 120.0;
    int m_gridOffset = 0;
    QList<QPair<int, QIcon>> m_icons;

private:
    void chooseScale(const QVector<STimeLineScale> &scales, int &index);
};
