#pragma once

#include "CEngineActivity.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>

#include <functional>

class QTimer;

// The engine-load gauge of the main tool bar: the word "LOAD" over a bar or
// a percentage of how much of the 40 ms engine period the tick takes.
class CPULoadWidget : public QWidget
{
    Q_OBJECT

public:
    // The engine's load figure in percent, or -1 while there is no engine.
    using LoadSource = std::function<int()>;

    // Samples every 100 ms while the figure moves. Following the engine
    // timer's figure, the last gauge made stops sampling once a sample
    // would change nothing it shows, and starts again when the engine's
    // figure changes (QVexTimer::setLoadWatch).
    explicit CPULoadWidget(QWidget* parent = nullptr);
    ~CPULoadWidget() override;

    // The engine timer's figure unless told otherwise; a gauge told
    // otherwise samples all the time.
    void setLoadSource(LoadSource source);
    // Sampling stopped on a settled figure, waiting for the engine's.
    bool isResting() const { return m_resting; }

    // The percentage shown.
    int load() const { return m_load; }
    bool isValueDisplay() const { return m_valueDisplay; }
    // What the value display writes.
    QString valueText() const;

protected slots:
    void updateCpuLoad();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QSize imagePixels(qreal ratio) const;
    void makeImages(qreal ratio);
    void paintBackground(int cornerRadius);
    void wakeSampling();

    int m_load = 0;
    // Fixed, not the style's table: the gauge is built with the main window,
    // before the style has filled its colours.
    QColor m_backColor = QColor(0x21, 0x1E, 0x1C);
    QColor m_textColor = QColor(0xAD, 0xA4, 0x9E);
    QColor m_barColor = Qt::white;
    QImage m_background;
    QImage m_composed;
    QRect m_textRect;
    QRect m_barRect;
    QFont m_font;
    bool m_dirty = true;
    QTimer* m_timer;
    bool m_valueDisplay = false;
    float m_scale = 1.0f;
    LoadSource m_source;
    bool m_engineSource = true;
    // Stopped by a settled sample; only the engine's watch starts it again.
    bool m_resting = false;
    CEngineActivity m_engineLoad;
};
