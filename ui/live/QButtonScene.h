#pragma once

#include "IUndoCommandView.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <memory>

class CSceneLive;
class QMenu;
class QPainter;
class QPixmap;
class QTimer;
class QVexLineEdit;

// The button of one live scene on the CONTROL page. A left click in its body
// plays or releases the scene; the strip along its right edge selects the
// scene, starts drags and opens the menu. It shows the name in the scene
// colour, the content, whether the scene is on or fading, how far it has
// played and its flash, loop and jump settings.
//
// Everything that does not move with the play position is drawn once into
// a cached picture; the time text and the progress bar are drawn over it,
// so the 40 ms refresh of a thousand buttons rebuilds nothing.
class QButtonScene : public QWidget, public IUndoCommandView
{
    Q_OBJECT

public:
    // The scene must belong to a bank. The drag receiver's
    // onDragStart(const QPoint&, QButtonScene*) receives dragStart.
    QButtonScene(CSceneLive *scene, QWidget *parent, QObject *dragReceiver);
    ~QButtonScene() override;

    // Null is allowed. No repaint.
    virtual void setScene(CSceneLive *scene);
    virtual void setActive(bool on);
    virtual void setBlinking(bool on);
    // No repaint.
    void setSelected(bool selected);
    // The look of a collapsed bank: lower, without content, icons or time.
    void setReduced(bool reduced);
    // The button from the scene's name, colour, visibility and settings;
    // repaints.
    void updateFromScene();

    CSceneLive *scene() const { return pScene; }
    bool isActive() const { return bActive; }
    bool isSelected() const { return bSelected; }
    bool isBlinking() const;
    bool isReduced() const { return bReduced; }
    // What the button shows of the play state, for its bank page and tests.
    const QString &timeText() const { return strTime; }
    bool showsProgress() const { return bShowProgress && iProgressMax != 0; }
    bool progressEmpties() const { return bFadeOut; }
    int progress() const { return iProgress; }
    int progressMax() const { return iProgressMax; }
    const QPixmap *cachedPixmap() const { return pCache; }
    bool isDragArmed() const { return bDragArmed; }
    void clearDragArmed() { bDragArmed = false; }
    int stripWidth() const { return iStripWidth; }
    // Where the time text and the progress bar are painted: all that a
    // running time may repaint.
    QRect timeStripRect() const;
    // What a running time repaints when its text changes from before to
    // after: the characters from the first that differs on, within the
    // strip; empty on a reduced button, which shows no time.
    QRect timeChangeRect(const QString &before, const QString &after) const;
    // Paints a running time with the painter's font and pen from the left
    // end of its baseline, pixel for pixel as QPainter::drawText does.
    static void paintTimeText(QPainter &painter, const QPointF &baseline, const QString &text);
    // Whether running times in the font are put together from glyphs laid
    // out once, or shaped as text each time.
    static bool placesTimeGlyphs(const QFont &font);

signals:
    // The selected state was set by a click on the strip.
    void selectedStateChanged();
    // A left press in the strip moved past the drag distance.
    void dragStart(const QPoint &pos, QButtonScene *button);

public slots:
    // Every 40 ms of the main window's refresh: fades, progress and time.
    void onTimerUpdate();
    void onPropertiesButtonToggled(bool on);
    void OnUpdateView() override;
    void onTimerTimeOut();

    // The commands of the strip menu and the keys. All but the FX rack files
    // act on the live selection, which a right click on the strip has made
    // hold this button's scene.
    void onDeleteScenes();
    void onDuplicateScenes();
    void onCreateSuperScenes();
    void onStartRenameScenes();
    void onEditScene();
    void onEditBlindScene();
    void onExportFX();
    void onImportFX();
    void onExportToSteps();

public:
    // The strip menu with its enable rules applied; the caller owns it.
    virtual QMenu *createContextMenu();
    // The rename editor while a rename runs.
    QVexLineEdit *renameEditor() const { return pRenameEditor; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void onRenameFinished();
    void applyColorToSelection(const QColor &color);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    bool inStrip(const QPoint &pos) const { return pos.x() >= width() - iStripWidth; }
    void dropCache();
    void rebuildCache();
    // Kept until the widget's font changes: built for every paint and
    // every running tick, a font looked its engine up again each time.
    const QFont &timeFont() const;
    int timeAscent() const;
    // The left end of the time text's baseline.
    QPointF timeBaseline() const;
    QRect progressBarRect() const;
    // How much of the bar a progress fills, in pixels.
    int progressFilled(int progress) const;
    class TimeGlyphs;
    static void paintTimeText(QPainter &painter, const QPointF &baseline, const QString &text,
                              const TimeGlyphs *glyphs);
    void changeEvent(QEvent *event) override;

    CSceneLive *pScene = nullptr;
    bool bActive = false;
    bool bSelected = false;
    QColor color;
    bool bBlinkOn = false;
    int iStripWidth = 0;
    bool bDragArmed = false;
    bool bHoverBody = false;
    bool bHoverStrip = false;
    bool bReduced = false;
    QTimer *pBlinkTimer = nullptr;
    QObject *pDragReceiver = nullptr;
    QPoint pressPos;
    QPixmap *pCache = nullptr;
    bool bLookChanged = true;
    bool bRenaming = false;
    QVexLineEdit *pRenameEditor = nullptr;
    QString strName;
    QString strType;
    QString strTime;
    bool bSuperScene = false;
    bool bFlash = false;
    bool bJump = false;
    bool bHasRack = false;
    int iLoopMode = 0;
    bool bShowLoops = false;
    int iLoops = 0;
    bool bShowProgress = false;
    bool bFadeOut = false;
    int iProgress = 0;
    int iProgressMax = 0;
    mutable QFont fontTime;
    // Negative until fontTime is made.
    mutable int iTimeAscent = -1;
    // Looked up at the first running time in fontTime.
    std::shared_ptr<const TimeGlyphs> pTimeGlyphs;
    bool bTimeGlyphsFound = false;
};
