#pragma once

#include "QtTimeLineGenericManager.h"

#include <QMessageBox>
#include <QPointer>

class CRackForSceneWithTimeline;
class CScene;
class CSceneLive;
class CTimeLine;
class CTimeLineBlock;
class IUndoCommandView;
class QtTimeLine;
class QtTimeLineBlock;
class QtTimeLineList;

// How a block drag changes the block, from the list's drag kind.
struct SBlockDragMode
{
    bool startMoves = false;
    bool lengthChanges = false;
    bool endMoves = false;
    bool noTolerance = false;
};

// The timeline editor's manager bound to one super scene: its play
// position, the selection of timelines and blocks, the block clipboard, the
// edit options of the scene tools, and where a dragged block may go. It
// never changes the model; the rows, blocks and list push the commands.
class QtTimeLineManager : public QtTimeLineGenericManager
{
public:
    QtTimeLineManager();
    ~QtTimeLineManager() override;

    static QtTimeLineManager *instance() { return s_instance; }
    static void createInstance();
    static void destroyInstance();

    VEXTime duration() const override;
    VEXTime currentTime() const override;
    bool hasScene() const override;
    bool isPlaying() const override;
    QWidget *widget() const override;
    void seek(const VEXTime &time) override;
    void setDuration(const VEXTime &time) override;
    void setWidget(QWidget *widget) override;
    void updateWidget(bool full) override;
    // The view the editor's undo commands notify: the control panel that
    // holds the editor, whose refresh reaches the scene tools and this
    // editor; null while the editor stands anywhere else.
    static IUndoCommandView *commandView();
    virtual bool question(const QString &title, const QString &text,
                          QMessageBox::StandardButton defaultButton = QMessageBox::Yes);
    virtual QtTimeLineBlock *createBlock(CTimeLineBlock *block, QtTimeLine *row);
    virtual QtTimeLine *createTimeLine(CTimeLine *timeLine, QtTimeLineList *list);
    virtual CTimeLineBlock *cloneBlock(CTimeLineBlock *block);
    virtual bool setScene(CScene *scene);
    virtual VEXTime snapBlockTime(const VEXTime &time, CTimeLine *timeLine, const VEXTime &minimum,
                                  const VEXTime &maximum, CTimeLineBlock *block);
    virtual VEXTime snapTime(const VEXTime &time, CTimeLine *timeLine, const VEXTime &minimum,
                             const VEXTime &maximum);

    CSceneLive *scene() const { return m_scene; }
    CRackForSceneWithTimeline *rack() const { return m_rack; }
    bool allowsOverlap() const { return m_allowOverlap; }
    void setAllowOverlap(bool on) { m_allowOverlap = on; }

    const QList<CTimeLineBlock *> &selectedBlocks() const { return m_selectedBlocks; }
    const QList<CTimeLine *> &selectedTimeLines() const { return m_selectedTimeLines; }
    void addSelectedBlock(CTimeLineBlock *block, int index = -1);
    void setBlockSelected(CTimeLineBlock *block, bool selected);
    void setTimeLineSelected(CTimeLine *timeLine, bool selected);
    void clearBlockSelection() { m_selectedBlocks.clear(); }
    void clearTimeLineSelection() { m_selectedTimeLines.clear(); }
    void selectAllBlocks();
    QList<CTimeLineBlock *> selectedBlocksOf(const CTimeLine *timeLine) const;
    void pruneSelection();

    QList<CTimeLineBlock *> &dragBlocks() { return m_dragBlocks; }

    void setClipboard(const QList<CTimeLineBlock *> &blocks);
    QList<CTimeLineBlock *> clipboardBlocks(bool copies);
    // Per copied block, the index of the row it was copied from: the copies
    // themselves belong to no row.
    const QList<int> &clipboardRows() const { return m_clipboardRows; }
    void clearClipboard();

    void computeFreeRanges(CTimeLineBlock *block, CTimeLine *timeLine);
    const QList<QPair<int, int>> &freeRanges() const { return m_freeRanges; }
    VEXTime nearestFreeStart(const VEXTime &time, bool forward) const;
    // False when the start or the length had to move; a start of -1 rejects
    // the edit.
    bool constrainBlockEdit(CTimeLineBlock *block, CTimeLine *timeLine, int &start, int &length,
                            const SBlockDragMode &mode);

protected:
    QPointer<QWidget> m_widget;
    CSceneLive *m_scene = nullptr;
    CRackForSceneWithTimeline *m_rack = nullptr;
    QList<CTimeLine *> m_selectedTimeLines;
    QList<CTimeLineBlock *> m_selectedBlocks;
    QList<CTimeLineBlock *> m_dragBlocks;
    QList<CTimeLineBlock *> m_clipboard;
    QList<int> m_clipboardRows;
    QList<QPair<int, int>> m_freeRanges;
    bool m_allowOverlap = true;

private:
    struct SEditValues;

    void constrainLeftEdge(CTimeLineBlock *block, CTimeLine *timeLine, SEditValues &v, const SBlockDragMode &mode);
    void constrainRightEdge(CTimeLineBlock *block, CTimeLine *timeLine, SEditValues &v,
                            const SBlockDragMode &mode);
    bool constrainMove(CTimeLine *timeLine, SEditValues &v);
    void removeFreeInterval(double from, double width);

    static QtTimeLineManager *s_instance;
};
