#pragma once

#include "QDialogBorderless.h"

#include <QImage>
#include <QPointer>
#include <QVector>
#include <QWidget>

class QCustomComboBox;

namespace Ko2 {

// The 512 channels of one universe as a grid of 32 by 16 cells: each with
// its channel number on a grey strip, a bar for the level and the level as
// a number. The grid, the numbers and the strips stay in a cached picture,
// so a repaint draws only the bars and levels over it.
class QControlDmxOut : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Channels = 512;
    static constexpr int Columns = 32;
    static constexpr int Rows = 16;
    // The grey strip under the bars that carries the channel number.
    static constexpr int StripHeight = 10;

    explicit QControlDmxOut(QWidget *parent = nullptr);

    // Exactly 512 levels; repaints.
    void setValues(const quint8 *values);
    const quint8 *values() const { return m_values; }

    // The cell of a channel (1 to 512) at the present size.
    QRect cellRect(int channel) const;
    // How often the cached picture was drawn.
    int backgroundBuilds() const { return m_backgroundBuilds; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateCellSize();
    void buildBackground();
    // The levels 1 to 255 as pictures of a cell's number area: blitting them
    // costs far less than laying out 512 texts on every tick.
    void buildLevelLabels();

    QImage m_background;
    QVector<QImage> m_levelLabels;
    quint8 m_values[Channels] = {};
    quint8 m_cellWidth = 22;
    quint8 m_cellHeight = 32;
    int m_backgroundBuilds = 0;
};

} // namespace Ko2

// "Dmx input": the levels the visualizer receives from the controller, one
// universe at a time, refreshed 40 times a second while it is visible.
class QDialogDmxOut : public QDialogBorderless
{
    Q_OBJECT
public:
    static constexpr int RefreshInterval = 25;

    explicit QDialogDmxOut(QWidget *parent = nullptr);

    // The monitor of a window that keeps at most one: when current is open
    // nothing happens and null is returned; otherwise a new monitor is
    // shown, non-modal, and deleted once it finishes (current then clears).
    static QDialogDmxOut *openOnce(QWidget *parent, QPointer<QDialogDmxOut> &current);

    // Where the levels come from: universe u at byte u * 512, universes
    // past the count read as zeros. The application's received frames
    // unless set.
    void setFrames(const quint8 *frames, int universeCount);

    QCustomComboBox *universeBox() const { return m_universes; }
    Ko2::QControlDmxOut *view() const { return m_view; }
    // 0 while the dialog is hidden.
    int refreshTimerId() const { return m_timerId; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QCustomComboBox *m_universes = nullptr;
    Ko2::QControlDmxOut *m_view = nullptr;
    int m_timerId = 0;
    const quint8 *m_frames = nullptr;
    int m_frameUniverses = 0;
};
