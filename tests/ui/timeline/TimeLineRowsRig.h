#pragma once

// A timeline view with rows over a super scene of the model. The manager
// makes plain rows and plain block views (each view reports the kind of the
// block it was made for); the list commits block edits straight into the
// model and records what it was given. The view is 1085 px wide, so the
// block area is 1000 px wide, and shows 0 to 10 000 ms: 1 px is 10 ms.

#include "TimeLineViewRig.h"

#include "CSuperSceneTLBlockMedia.h"
#include "CSuperSceneTLBlockScene.h"
#include "CSuperSceneTimeline.h"
#include "QtTimeLine.h"
#include "QtTimeLineBlock.h"
#include "QtTimeLineBlockMedia.h"
#include "QtTimeLineBlockScene.h"
#include "QtTimeLineList.h"
#include "QtTimeLineListLive.h"
#include "QtTimeLineView.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <functional>

class RowsRigSceneBlock : public CSuperSceneTLBlockScene
{
public:
    explicit RowsRigSceneBlock(CSceneLive *scene = nullptr) : CSuperSceneTLBlockScene(scene, nullptr) {}
    RowsRigSceneBlock(const RowsRigSceneBlock &other) : CSuperSceneTLBlockScene(other), content(other.content) {}
    int contentDuration() const override { return content; }
    int content = 1000;
};

class RowsRigMediaBlock : public CSuperSceneTLBlockMedia
{
public:
    RowsRigMediaBlock() : CSuperSceneTLBlockMedia(nullptr) {}
    RowsRigMediaBlock(const RowsRigMediaBlock &other) : CSuperSceneTLBlockMedia(other, false, false) {}
    int contentDuration() const override { return 2000; }
};

// A plain block view that knows which kind of block it was made for, as
// the media and scene views do.
class RowsRigBlockView : public QtTimeLineBlock
{
public:
    RowsRigBlockView(QtTimeLineGenericManager *manager, QtTimeLine *row, int kind)
        : QtTimeLineBlock(manager, row), m_kind(kind)
    {
    }
    int blockType() const override { return m_kind; }

private:
    int m_kind;
};

// A plain row that counts what its live form would commit.
class RowsRigRow : public QtTimeLine
{
public:
    using QtTimeLine::QtTimeLine;
    void toggleMute() override { ++mutes; }
    void toggleLock() override { ++locks; }
    int mutes = 0;
    int locks = 0;
};

class RowsRigManager : public ViewRigManager
{
public:
    QtTimeLineBlock *createBlock(CTimeLineBlock *block, QtTimeLine *row) override
    {
        ++blocksMade;
        if (liveRows)
            return QtTimeLineManagerLive::createBlock(block, row);
        const int kind = block ? block->kind() : 0;
        if (!liveBlocks)
            return new RowsRigBlockView(this, row, kind);
        if (makeBlock)
            return makeBlock(block, row);
        // As the live manager's factory makes them.
        if (kind == CSuperSceneTLBlock::KindScene)
            return new QtTimeLineBlockScene(this, row);
        if (kind == CSuperSceneTLBlock::KindMedia)
            return new QtTimeLineBlockMedia(this, row);
        return new QtTimeLineBlockLive(this, row);
    }
    QtTimeLine *createTimeLine(CTimeLine *timeLine, QtTimeLineList *list) override
    {
        if (liveRows)
            return QtTimeLineManagerLive::createTimeLine(timeLine, list);
        return new RowsRigRow(this, timeLine, list);
    }
    CTimeLineBlock *cloneBlock(CTimeLineBlock *block) override
    {
        if (auto *scene = dynamic_cast<RowsRigSceneBlock *>(block))
            return new RowsRigSceneBlock(*scene);
        if (auto *media = dynamic_cast<RowsRigMediaBlock *>(block))
            return new RowsRigMediaBlock(*media);
        return QtTimeLineManagerLive::cloneBlock(block);
    }
    // The live list's questions, answered without a dialog.
    bool question(const QString &title, const QString &, QMessageBox::StandardButton) override
    {
        questions << title;
        return answer;
    }
    int blocksMade = 0;
    bool liveBlocks = false;
    // In place of the live blocks, when set.
    std::function<QtTimeLineBlock *(CTimeLineBlock *, QtTimeLine *)> makeBlock;
    // The program's rows and list in place of the counting ones.
    bool liveRows = false;
    bool answer = true;
    QStringList questions;
};

// What the list handed over for one commit.
struct RowsRigCommit
{
    QList<CTimeLineBlock *> blocks;
    QList<STimeLineBlockSettings> settings;
};

class RowsRigList : public QtTimeLineList
{
public:
    using QtTimeLineList::QtTimeLineList;

    void applyBlockEdits(const QList<CTimeLineBlock *> &blocks,
                         const QList<STimeLineBlockSettings *> &settings) override
    {
        RowsRigCommit commit;
        commit.blocks = blocks;
        for (int i = 0; i < blocks.size(); ++i) {
            const STimeLineBlockSettings &s = *settings.at(i);
            commit.settings << s;
            CTimeLineBlock *block = blocks.at(i);
            if (block->timeLine() && block->timeLine() != s.timeLine)
                block->timeLine()->removeBlock(block);
            block->applySettings(s);
            // A copy without a target would be nobody's.
            if (s.timeLine)
                s.timeLine->addBlock(block);
            else if (!block->timeLine())
                delete block;
        }
        commits << commit;
    }
    void moveTimeLines(const QList<CTimeLine *> &timeLines, CRackForSceneWithTimeline *rack, int index) override
    {
        moves << index;
        movedRacks << rack;
        movedTimeLines << timeLines;
    }

    QList<RowsRigCommit> commits;
    QList<int> moves;
    QList<CRackForSceneWithTimeline *> movedRacks;
    QList<QList<CTimeLine *>> movedTimeLines;
};

// Drops carry "kind,duration,fade in,fade out" in ms as this type.
inline QString rowsRigMimeType()
{
    return QStringLiteral("application/x-rowsrig-block");
}

class RowsRigView : public QtTimeLineView
{
public:
    RowsRigView(RowsRigManager *manager, bool liveList = false)
        : QtTimeLineView(manager, nullptr), m_liveList(liveList)
    {
        initControls();
    }

    RowsRigList *rigList() const { return static_cast<RowsRigList *>(m_list.get()); }
    using QtTimeLineView::cachedPicture;

    int droppedBlocks = 0;

protected:
    void createTimeLineList() override
    {
        if (m_liveList)
            m_list = std::make_unique<QtTimeLineListLive>(timeLineManager());
        else
            m_list = std::make_unique<RowsRigList>(timeLineManager());
    }
    CSuperSceneTLBlock *createDroppedBlock(QDropEvent *event) override
    {
        const QStringList parts = QString::fromLatin1(event->mimeData()->data(rowsRigMimeType())).split(',');
        if (parts.size() != 4)
            return nullptr;
        CSuperSceneTLBlock *block = nullptr;
        if (parts.at(0).toInt() == CSuperSceneTLBlock::KindMedia)
            block = new RowsRigMediaBlock;
        else
            block = new RowsRigSceneBlock;
        block->setDuration(VEXTime::fromMSecs(parts.at(1).toInt()));
        block->setFadeIn(VEXTime::fromMSecs(parts.at(2).toInt()));
        block->setFadeOut(VEXTime::fromMSecs(parts.at(3).toInt()));
        ++droppedBlocks;
        return block;
    }

private:
    bool m_liveList;
};

// A super scene of `lanes` empty timelines shown by a view of
// 1085 x `height` px; `live` puts the program's rows and list in.
struct RowsRig
{
    explicit RowsRig(int lanes = 3, int height = 400, bool liveBlocks = false, bool live = false)
    {
        manager.liveBlocks = liveBlocks || live;
        manager.liveRows = live;
        scene = std::make_unique<CSceneLive>();
        rack = new ViewRigRack(scene.get());
        rack->setDuration(VEXTime::fromMSecs(8000));
        scene->insertRack(rack, -1);
        for (int i = 0; i < lanes; ++i)
            addLane();
        manager.setScene(scene.get());
        manager.setEditable(true);
        view = std::make_unique<RowsRigView>(&manager, live);
        view->resize(1085, height);
        view->show();
        manager.setView(0, 10000);
        view->updateControl(true);
    }

    CSuperSceneTimeline *addLane()
    {
        auto *lane = new CSuperSceneTimeline(nullptr);
        rack->insertTimeline(lane, -1, false);
        return lane;
    }
    CSuperSceneTimeline *lane(int i) const { return static_cast<CSuperSceneTimeline *>(rack->timelineAt(i)); }

    CTimeLineBlock *addScene(int lane, int startMs, int endMs)
    {
        auto *block = new RowsRigSceneBlock;
        block->setStart(VEXTime::fromMSecs(startMs));
        block->setDuration(VEXTime::fromMSecs(endMs - startMs));
        rack->timelineAt(lane)->addBlock(block);
        rack->recomputeDuration();
        return block;
    }
    CTimeLineBlock *addMedia(int lane, int startMs, int endMs)
    {
        auto *block = new RowsRigMediaBlock;
        block->setStart(VEXTime::fromMSecs(startMs));
        block->setDuration(VEXTime::fromMSecs(endMs - startMs));
        rack->timelineAt(lane)->addBlock(block);
        rack->recomputeDuration();
        return block;
    }

    QtTimeLineList *list() const { return view->list(); }
    RowsRigList *rigList() const { return view->rigList(); }
    QtTimeLine *row(int i) const { return view->list()->timeLineAt(i); }
    // The view x of a time, and a y in the top strip of row i's blocks,
    // where a press moves a block.
    int x(int ms) const { return 85 + ms / 10; }
    int y(int i) const { return int(row(i)->rect().top() + 10); }
    QPoint at(int ms, int i) const { return QPoint(x(ms), y(i)); }
    // Row i's header, away from its buttons and fold arrow.
    QPoint header(int i) const { return QPoint(40, int(row(i)->rect().top() + 30)); }

    void send(QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent e(type, pos, view->mapToGlobal(pos), button, buttons, modifiers);
        QApplication::sendEvent(view.get(), &e);
    }
    void press(const QPoint &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton, modifiers);
        send(QEvent::MouseButtonPress, pos, button, button, modifiers);
    }
    void drag(const QPoint &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton, modifiers);
    }
    void release(const QPoint &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                 Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::MouseButtonRelease, pos, button, Qt::NoButton, modifiers);
    }
    void click(const QPoint &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        press(pos, modifiers, button);
        release(pos, modifiers, button);
    }
    // A drag in steps, as a hand would move, released with the modifiers.
    void dragTo(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(from);
        for (int k = 1; k <= 4; ++k)
            drag(from + (to - from) * k / 4);
        release(to, modifiers);
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const CTimeLine *line : manager.selectedTimeLines())
            rows << line->index();
        return rows;
    }

    std::unique_ptr<CSceneLive> scene;
    ViewRigRack *rack = nullptr;
    RowsRigManager manager;
    std::unique_ptr<RowsRigView> view;
};
