#pragma once

#include "SetupFixtureActions.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QStaticText>
#include <QWidget>

#include <functional>

class CDmxAddr;
class CFixture;
class CFPXFixture;
class QAction;
class QMenu;
class QMimeData;
class QRubberBand;

// One DMX universe as 512 numbered cells, 32 to a row, with every fixture
// patched there drawn as a coloured run of cells. Profiles are dropped here
// to be patched, fixtures are selected, moved and edited through the
// context menu; the model only changes through the setup page or undo
// commands.
class QControlPatchGrid : public QWidget
{
    Q_OBJECT

public:
    explicit QControlPatchGrid(QWidget *parent = nullptr);
    ~QControlPatchGrid() override;

    // A width or height of 0 or less takes the default (16 and 24).
    void setCellGeometry(int width, int height, int lineWidth);
    void setGridColors(const QColor &lines, const QColor &fixture, const QColor &selectedFixture,
                       const QColor &nameText, const QColor &addressText, const QColor &numbers);
    void setPreviewColors(const QColor &drop, const QColor &collision);
    void setFonts(const QFont &numberFont, const QFont &nameFont);
    // Zero-based.
    void setUniverse(int index);
    // One-based.
    int universe() const { return m_universe; }
    // No signal: the setup page mirrors the show's selection here.
    void setSelection(const QList<CFixture *> &fixtures);
    const QList<CFixture *> &selection() const { return m_selection; }
    const QList<CFixture *> &clipboard() const { return m_clipboard.fixtures; }

    QRect cellRect(int channel) const;
    int channelAt(const QPoint &point) const;

    const QList<QRect> &dropPreview() const { return m_dropPreview; }
    const QList<QRect> &collisionPreview() const { return m_collisionPreview; }
    // Where a drag of the selection would put it with the channel under the
    // cursor; refused when any fixture would collide or leave the universes.
    void updateMovePreview(int channel);
    int moveOffset() const { return m_moveOffset; }
    bool isMoveRefused() const { return m_moveRefused; }
    // The drop of the selection's own drag.
    void applyMove();

    // The profile of an "FPXFixture" drag, or null. Only a drag started in
    // this process (a source) may hand over a pointer, and only to one of
    // the show's own profiles: any other program can offer the format.
    static CFPXFixture *profileOfDrag(const QMimeData *data, const QObject *source);
    // What a drag enter of that format does: the profile becomes the one
    // the following drag moves and the drop use. False leaves none.
    bool acceptProfileDrag(const QMimeData *data, const QObject *source);

    QMenu *contextMenu() const { return m_menu; }
    QMenu *addToGroupMenu() const { return m_addToGroupMenu; }
    QMenu *removeFromGroupMenu() const { return m_removeFromGroupMenu; }
    QAction *selectAllAction() const { return m_selectAllAction; }
    QAction *deleteAction() const { return m_deleteAction; }
    QAction *renameAction() const { return m_renameAction; }
    QAction *copyAction() const { return m_copyAction; }
    QAction *pasteAction() const { return m_pasteAction; }
    QAction *duplicateAction() const { return m_duplicateAction; }
    QAction *reloadAction() const { return m_reloadAction; }
    QAction *createGroupAction() const { return m_createGroupAction; }
    // The menu runs modally; tests look at it and pick an entry instead.
    using MenuRunner = std::function<void(QMenu *menu, const QPoint &globalPosition)>;
    void setMenuRunner(MenuRunner runner) { m_menuRunner = std::move(runner); }
    int menuChannel() const { return m_menuChannel; }
    // The largest number of copies Duplicate offers for the last selected
    // fixture; 0 when it offers none.
    int largestDuplicateCount() const;

signals:
    void fixtureAdded(CFPXFixture *pFPXFixture, const CDmxAddr &addrDmx, int number, int index);
    void selectionChanged(QList<CFixture *> lFixtures);
    void importFPXFile(const QString &fpxFile);

public slots:
    void onControlPatchMenuRequested(const QPoint &point);
    void onSelectAllFixture();
    void onCopyFixture();
    void onPasteFixure();
    void onDuplicateFixture();
    void onRenameFixture();
    void onDeleteFixture();
    void onLibraryReload();
    void onAddToGroupMenu(QAction *action);
    void onRemoveFromGroupMenu(QAction *action);
    void onCreateGroupAction();

protected:
    virtual void rebuildGridPixmap();
    virtual void drawFixtures(QPainter &painter);

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createActions();
    QAction *addMenuAction(const QString &text, const QList<QKeySequence> &keys, void (QControlPatchGrid::*slot)());
    CFixture *fixtureAt(const QPoint &point) const;
    // Start address of an n-channel block under the point, kept inside the
    // universe.
    int fittedStart(const QPoint &point, int channels) const;
    void clearPreviews();
    void pruneClipboard();
    void sortSelection();

    // The grid repaints on every move of a drag: a fixture's texts are laid
    // out once and drawn from the layout until they or their room change.
    struct LabelCache
    {
        QString address;
        QStaticText addressText;
        int addressWidth = 0;
        QString name;
        int nameWidth = -1;
        QStaticText elidedName;
    };
    const LabelCache &labelOf(const CFixture *fixture, int channels, int nameWidth);

    int m_cellWidth = 16;
    int m_cellHeight = 24;
    int m_lineWidth = 1;
    int m_universe = 1;
    QList<CFixture *> m_selection;
    SetupClipboard m_clipboard;
    QList<QRect> m_dropPreview;
    QList<QRect> m_collisionPreview;
    CFPXFixture *m_draggedProfile = nullptr;
    bool m_outsideFile = false;
    QString m_outsidePath;
    bool m_moving = false;
    int m_moveOffset = 0;
    bool m_moveRefused = false;
    QPoint m_pressPoint;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    bool m_pendingClick = false;
    int m_menuChannel = 0;
    QPixmap m_gridPixmap;
    QColor m_lineColor;
    QColor m_numberColor;
    QColor m_fixtureColor;
    QColor m_selectedColor;
    QColor m_nameColor;
    QColor m_addressColor;
    QColor m_dropColor;
    QColor m_collisionColor;
    QFont m_numberFont;
    QFont m_nameFont;
    QHash<const CFixture *, LabelCache> m_labels;
    QRubberBand *m_rubberBand;
    QMenu *m_menu;
    QMenu *m_addToGroupMenu;
    QMenu *m_removeFromGroupMenu;
    QAction *m_selectAllAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_renameAction = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_pasteAction = nullptr;
    QAction *m_duplicateAction = nullptr;
    QAction *m_reloadAction = nullptr;
    QAction *m_createGroupAction = nullptr;
    MenuRunner m_menuRunner;
};
