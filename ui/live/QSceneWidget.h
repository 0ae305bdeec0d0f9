#pragma once

#include "QScrollableTabWidget.h"

#include <QPair>
#include <QVector>

class CSceneLive;
class QButtonScene;

// The scrolling tab widget of the scene banks, one bank page per tab. It
// knows which button shows which scene, removes every bank at once, and lays
// the pages out again whenever its height changes the room for buttons.
class QSceneWidget : public QScrollableTabWidget
{
    Q_OBJECT

public:
    explicit QSceneWidget(QWidget *parent);

    // Null when no page shows the scene, or the map is older than its page.
    QButtonScene *buttonOfScene(const CSceneLive *scene) const;
    void rebuildButtonMap();
    // Every tab and page goes; the tab bar announces nothing.
    void clearBanks();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QVector<QPair<const CSceneLive *, QButtonScene *>> m_buttonMap;
};
