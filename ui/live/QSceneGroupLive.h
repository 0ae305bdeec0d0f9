#pragma once

#include "QSceneGroup.h"

#include <QList>
#include <QPoint>
#include <QPointer>

class CSceneLive;
class CSceneSelector;
class QButtonGroupLive;
class QLiveSceneWidget;
class QMimeData;
class QScrollArea;
class QTimer;

// A bank's page on the CONTROL page: the bank header at the top of the
// first column, then one button per scene running down columns as high as
// the bank tabs allow. Clicks on the buttons' strips change the selection;
// scene buttons dropped here move or copy their scenes into the bank.
class QSceneGroupLive : public QSceneGroup
{
    Q_OBJECT

public:
    // The drag format: the dragged scenes' UUIDs joined with ",".
    static const char *const DragFormat;
    static constexpr int SceneButtonAction = 107;
    static constexpr int MaxScenes = 1000;
    // How long a dragged scene rests on a super scene before it selects it.
    static constexpr int HoverSelectMs = 1000;

    QSceneGroupLive(CSceneBank *bank, QLiveSceneWidget *parent);

    void setScrollArea(QScrollArea *area) { pScrollArea = area; }
    QButtonGroupLive *header() const { return pHeader; }

    // Negative index appends.
    void addButton(CSceneLive *scene, const int &index);
    void removeButton(int index);
    // In page coordinates; null between buttons.
    QButtonScene *buttonAt(const QPoint &pos) const;
    // Buttons added or removed at the end and rebound to the bank's scenes
    // by index; true when anything changed.
    bool updateButtons();
    void updateLayout() override;

    // The selection rules of a strip click with these modifiers.
    void applySelectionClick(QButtonScene *button, Qt::KeyboardModifiers modifiers);

    // The live scenes a drag names, in order, each once; UUIDs of anything
    // else, or of scenes out of the project, are left out.
    static QList<CSceneLive *> scenesOfDrag(const QMimeData *data);

    // The drag state, for the page's painting and its tests.
    bool showsInsertLine() const { return bShowInsertLine; }
    bool showsHoverHighlight() const { return bHoverHighlight; }
    QButtonScene *hoverButton() const { return pHoverButton; }
    QTimer *hoverTimer() const { return pHoverTimer; }

public slots:
    void onCollapsedStateChanged(bool bCollapsed);
    void onButtonSelectedStateChanged();
    void onUpdateView();

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    CSceneSelector *selector() const;
    void onHoverTimeout();
    int gap() const;

    QLiveSceneWidget *pSceneWidget;
    QButtonGroupLive *pHeader;
    QScrollArea *pScrollArea = nullptr;
    bool bShowInsertLine = false;
    QPoint insertLinePos;
    bool bHoverHighlight = false;
    QPoint endPos;
    QPointer<QButtonScene> pHoverButton;
    CSceneLive *pDraggedScene = nullptr;
    QTimer *pHoverTimer;
};
