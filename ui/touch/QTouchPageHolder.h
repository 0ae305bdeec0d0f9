#pragma once

#include <QPoint>
#include <QWidget>

class CTouchPage;
class QLabel;
class QScrollArea;
class QTouchProperties;
class QTouchTabWidget;
class QZentrovaTouchPageWidget;

// One touch page's frame inside its dock: the editor view in a scroll area
// that a left drag pans in run mode, the hint for a new project's empty
// first page, and the properties area beside it, shown in edit mode.
class QTouchPageHolder : public QWidget
{
    Q_OBJECT

public:
    QTouchPageHolder(CTouchPage *page, QTouchTabWidget *tabWidget);

    QZentrovaTouchPageWidget *pageWidget() const { return m_pageWidget; }
    QScrollArea *pageScrollArea() const { return m_pageScrollArea; }
    QScrollArea *propertiesScrollArea() const { return m_propertiesScrollArea; }
    QLabel *hintLabel() const { return m_hintLabel; }
    QTouchProperties *properties() const { return m_propertiesPanel; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPoint m_lastPanPos;
    bool m_panning = false;
    QZentrovaTouchPageWidget *m_pageWidget;
    QScrollArea *m_pageScrollArea;
    QTouchProperties *m_propertiesPanel;
    QScrollArea *m_propertiesScrollArea;
    QLabel *m_hintLabel;
};
