#pragma once

#include <QByteArray>
#include <QImage>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPoint>

#include <array>

// The 512 output levels of one universe as a grid of 32 x 16 cells, with the
// custom values the user sets by dragging vertically in a cell.
class QControlDmxOut : public QOpenGLWidget, protected QOpenGLFunctions
{
    Q_OBJECT

public:
    static constexpr int kColumns = 32;
    static constexpr int kRows = 16;
    static constexpr int kChannels = 512;
    static constexpr const char *kCustomColor = "#EF532E";

    explicit QControlDmxOut(QWidget *parent = nullptr);
    ~QControlDmxOut() override;

    // Copies the 512 levels of a universe buffer; a shorter buffer leaves
    // the remaining levels at 0.
    void showUniverse(const QByteArray &universe);
    // No signal.
    void resetCustomValues();
    // Every custom value removed, then customValueCleared.
    void clearAllCustomValues();

    // One-based channel under a point, kept within 1..512.
    int cellAt(const QPoint &point) const;

    int cellWidth() const { return m_cellWidth; }
    int cellHeight() const { return m_cellHeight; }
    bool hasData() const { return m_hasData; }
    // -1.0 while the channel has none.
    float customValue(int channel) const;
    quint8 level(int channel) const;
    Qt::MouseButton dragButton() const { return m_dragButton; }

signals:
    void customValuedChanged(int channel, qint16 value);
    void customValueCleared();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void initializeGL() override;
    void paintGL() override;

private:
    void endDrag();
    void renderBackground();
    void paintLevels(QPainter &painter);

    QByteArray m_levels;
    std::array<float, kChannels> m_customValues;
    bool m_hasData = false;
    Qt::MouseButton m_dragButton = Qt::NoButton;
    QPoint m_pressPoint;
    QImage m_background;
    qreal m_backgroundRatio = 0.0;
    int m_cellWidth;
    int m_cellHeight;
};
