#pragma once

#include "ITranslatable.h"

#include <QDockWidget>

class QLabel;
class QScrollArea;

// A panel of the main window's right side. The user can neither close, move
// nor float it; the window arranges its docks itself. The first two docks
// draw their own title bar, the others keep Qt's so that they can share a
// tab group.
class CDockWidget : public QDockWidget, public ITranslatable
{
    Q_OBJECT
public:
    // id is a power of two from 1 to 16; a dock that scrolls keeps its content
    // in a scroll area.
    CDockWidget(const QString &title, int id, QWidget *parent, bool scrolls,
                Qt::WindowFlags flags = Qt::WindowFlags());
    ~CDockWidget() override;

    void setContentWidget(QWidget *widget);
    void retranslate() override;
    // Writes the dock's place into the configuration's in-memory layout.
    void recordLayout();

    int id() const { return m_id; }
    int index() const { return m_index; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QScrollArea *scrollArea() const { return m_scrollArea; }

    static int indexOf(int id);

public slots:
    void onDockLocationChanged(Qt::DockWidgetArea area);
    void onTopLevelChanged(bool topLevel);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_id;
    int m_index;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QString m_title;
    QScrollArea *m_scrollArea = nullptr;
};

// The title strip of docks and group boxes, styled by the sheet's
// "gpbTitleBar" and "gpbTitleText" rules: an empty icon place, then the
// title in the style's text font.
QWidget *makeGroupTitleBar(QWidget *parent, QLabel **iconLabel, QLabel **titleLabel);
