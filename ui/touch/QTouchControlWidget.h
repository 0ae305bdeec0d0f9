#pragma once

#include "QVexStyle.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStaticText>
#include <QVector>
#include <QString>
#include <QWidget>

class CTouchControl;
class QTouchPageWidget;
class QVBoxLayout;
class QVexLineEdit;

// A length at the interface ratio, rounded, before any zoom.
inline float touchScaled(float length)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->scaled(length) : float(qRound(length));
}

// The style's palette: the page view's style sheet recolours the palette
// of the view and its children, and the faces keep the style's colours.
inline QPalette touchPalette()
{
    return QGuiApplication::palette();
}

// The run-time widget of one touch control on a page view: a rounded face
// with the caption strip on top, placed on the control's cells. The kinds
// put their inner control in the layout below the caption; a control of an
// unknown kind shows as this base alone.
//
// Values travel one way at a time: a kind writes what the user did into the
// control and then sends the touch event; a value that feedback or the
// remote app wrote comes back through updateApp and is shown with the inner
// control's signals blocked, so showing never sends.
class QTouchControlWidget : public QWidget
{
    Q_OBJECT

public:
    enum ResizeEdge { EdgeLeft = 1, EdgeRight = 2, EdgeTop = 4, EdgeBottom = 8 };

    QTouchControlWidget(CTouchControl *control, QTouchPageWidget *pageView);

    CTouchControl *control() const { return m_control; }
    QTouchPageWidget *pageView() const { return m_pageView; }

    virtual void applyZoom(float zoom);
    virtual void updateFromControl();
    virtual void updateValue() {}
    virtual bool isLabelVisible() const;

    // Where the widget would stand with its control moved by offset cells
    // and grown by delta; the control keeps its place.
    void previewGeometry(const QPoint &offset, const QSize &delta);
    void startRename();
    int resizeEdgesAt(const QPoint &point) const;
    void updateCursor(const QPoint &point);
    bool isSelected() const;
    void setSelected(bool selected);

    QPoint gridPos() const { return m_gridPos; }
    QSize gridSize() const { return m_gridSize; }
    QString caption() const { return m_caption; }
    QRect captionRect() const { return m_captionRect; }
    QColor captionColor() const { return m_captionColor; }
    int captionPixelSize() const { return m_captionPixelSize; }
    QColor backgroundColor() const { return m_backgroundColor; }
    bool isPressed() const { return m_pressed; }
    // A drag's release does not reach the widget that started it.
    void clearPressed() { m_pressed = false; }

signals:
    void renameFinished(QString &name);

public slots:
    virtual void onUpdateValue();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

    bool isEditMode() const;
    float viewZoom() const;
    float zoomFactor() const { return m_zoom; }
    QVBoxLayout *controlLayout() const { return m_layout; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    // The caption strip for a zoom, empty unless captionShown, and the
    // inner control's margins below it.
    void layoutCaption(float zoom, bool captionShown);
    void paintFace(QPainter &painter, const QColor &face) const;
    void paintSelection(QPainter &painter) const;
    void paintCaption(QPainter &painter, const QColor &color) const;
    QFont captionFont() const;
    // The caption as tooltip only while the face does not show it.
    void updateCaptionToolTip();

private:
    QRect gridGeometry(bool rounded) const;

    CTouchControl *m_control;
    QTouchPageWidget *m_pageView;
    QColor m_backgroundColor;
    QColor m_captionColor = Qt::white;
    int m_captionPixelSize = 10;
    QPoint m_gridPos;
    QSize m_gridSize;
    QString m_caption;
    QVBoxLayout *m_layout;
    QRect m_captionRect;
    bool m_pressed = false;
    float m_cellSize = 60.0f;
    float m_cellSpacing = 6.0f;
    float m_zoom = 1.0f;
    QPointer<QVexLineEdit> m_renameEdit;
    // The caption laid out once for each zoom it was shown at: zooming a
    // full page back and forth shapes no text again.
    struct SCaptionText
    {
        int width;
        int pixelSize;
        QStaticText text;
    };
    mutable QVector<SCaptionText> m_captionTexts;
};
