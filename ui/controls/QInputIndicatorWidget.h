#pragma once

#include <QColor>
#include <QRect>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <functional>

// Six small squares of the main tool bar, one for each kind of trigger input
// (keyboard, MIDI, touch, OSC, DMX input, port), each lit for a moment when
// an input of its kind arrives. The mapping manager flashes them through
// the hook the main window installs.
class QInputIndicatorWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int indicatorCount = 6;
    static constexpr int flashDurationMs = 150;

    // Monotonic milliseconds; tests drive it.
    using Clock = std::function<qint64()>;

    explicit QInputIndicatorWidget(QWidget* parent = nullptr);

    // Exactly six colours, in indicator order; any other count is ignored.
    void setColors(const QVector<QColor>& colors);
    // Lights indicator `index` for the flash duration. Each flash runs out
    // on its own: the first to run out darkens the indicator, so a flash
    // that comes while it is lit does not make it last longer.
    void flash(int index);

    bool isLit(int index) const { return index >= 0 && index < indicatorCount && m_lit.at(index); }

    void setClock(Clock clock);
    // Runs when the next flash runs out, by the clock.
    QTimer* expiryTimer() { return &m_timer; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    // Darkens the indicators whose oldest flash has run out.
    void expireFlashes();

private:
    void scheduleExpiry();

    QVector<bool> m_lit;
    QVector<QRect> m_rects;
    QVector<QColor> m_colors;
    // Per indicator, when each of its flashes runs out, oldest first.
    QVector<QVector<qint64>> m_expiries;
    Clock m_clock;
    QTimer m_timer;
};
