#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

class CFPXChannel;
class CFPXPreset;

// A square button showing one preset of a profile channel, as its colour or
// its icon. A selectable button toggles its selection on a left press; a
// right press on any button asks its owner for a menu.
class QPreset : public QWidget
{
    Q_OBJECT

public:
    explicit QPreset(QWidget *parent = nullptr);

    // The channel and its value come with the preset from every caller; the
    // button shows the preset alone. A null preset empties the button
    // without repainting it.
    void setPreset(CFPXChannel *channel, CFPXPreset *preset, double value);
    CFPXPreset *preset() const { return m_preset; }
    // What the button draws inside its frame.
    const QImage &image() const { return m_image; }

    void setSelectable(bool selectable) { m_selectable = selectable; }
    bool isSelectable() const { return m_selectable; }
    virtual void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // Shown at the next repaint.
    void setFineMarkerVisible(bool visible) { m_fineMarker = visible; }
    bool isFineMarkerVisible() const { return m_fineMarker; }
    void setBackgroundColor(const QColor &color);

signals:
    void selectionChanged(QPreset *preset, Qt::MouseButton button);
    void showMenu(QPreset *preset = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QSize imageSize() const;

    QImage m_image;
    QColor m_backgroundColor = QColor(20, 20, 20);
    bool m_selectable = false;
    bool m_selected = false;
    bool m_fineMarker = false;
    bool m_hovered = false;
    CFPXPreset *m_preset = nullptr;
};
