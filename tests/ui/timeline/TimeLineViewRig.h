#pragma once

// A concrete timeline view without rows over the live manager, on a super
// scene of the model; the window is 1085 x 300 px, so the block area is
// 1000 px wide.

#include "CRackForSceneWithTimelineLive.h"
#include "CSceneLive.h"
#include "QTimerLocker.h"
#include "QZentrova5Style.h"
#include "QtTimeLineGenericView.h"
#include "QtTimeLineManagerLive.h"
#include "QtTimeLineTimeControl.h"

#include <QStringList>

#include <memory>

// The program's style at ratio 1, whose sizes and colours the live manager
// reads; a member of the test object, made once the application exists.
struct ViewRigStyle
{
    ViewRigStyle() { style.setRatio(1.0f); }
    QZentrova5Style style;
};

class ViewRigManager : public QtTimeLineManagerLive
{
public:
    void seek(const VEXTime &time) override
    {
        seekHolders << QString::fromLatin1(QTimerLocker::holder() ? QTimerLocker::holder() : "");
        seeks << time.msecs();
        QtTimeLineManagerLive::seek(time);
    }
    void setDuration(const VEXTime &time) override
    {
        durationHolders << QString::fromLatin1(QTimerLocker::holder() ? QTimerLocker::holder() : "");
        QtTimeLineManagerLive::setDuration(time);
    }
    void setView(int fromMs, int toMs)
    {
        setViewStart(VEXTime::fromMSecs(fromMs));
        setViewEnd(VEXTime::fromMSecs(toMs));
    }

    // One beat scale, so a test picks the pixel width of a step.
    void setOnlyBeatScale(double interval, int count)
    {
        m_beatScales = {STimeLineScale{interval, count}};
        m_scaleMode = 1;
        chooseScales();
    }

    QStringList seekHolders;
    QStringList durationHolders;
    QList<int> seeks;
};

// The rack's markers are the cues the ruler mirrors.
class ViewRigRack : public CRackForSceneWithTimelineLive
{
public:
    using CRackForSceneWithTimelineLive::CRackForSceneWithTimelineLive;
    QList<STimeLineMarker> &markers() { return m_markers; }
};

class ViewRigView : public QtTimeLineGenericView
{
public:
    ViewRigView(QtTimeLineGenericManager *manager, ViewRigRack *rack = nullptr)
        : QtTimeLineGenericView(manager, nullptr), m_rack(rack)
    {
        initControls();
    }

    int paints = 0;
    int scrolls = 0;
    int appliedDurations = 0;
    // Who held the engine while each dragged duration was committed.
    QStringList applyHolders;
    int rowMenus = 0;
    VEXTime editTimeInMenu;
    using QtTimeLineGenericView::applyCursorShape;
    using QtTimeLineGenericView::cachedPicture;
    using QtTimeLineGenericView::pointerTime;

protected:
    void drawTimeLines(QPainter *) override { ++paints; }
    bool keyPressTimeLines(QKeyEvent *) override { return false; }
    void contextMenuTimeLines(QContextMenuEvent *) override
    {
        ++rowMenus;
        editTimeInMenu = m_manager->editTime();
    }
    void contextMenuCue(QContextMenuEvent *) override {}
    bool mouseDoubleClickTimeLines(QMouseEvent *) override { return false; }
    bool mouseMoveTimeLines(QMouseEvent *) override { return false; }
    bool mousePressTimeLines(QMouseEvent *) override { return false; }
    bool mouseReleaseTimeLines(QMouseEvent *) override { return false; }
    void createTimeLineList() override {}
    void wheelScroll(QWheelEvent *) override { ++scrolls; }
    bool applyDuration(const VEXTime &duration) override
    {
        ++appliedDurations;
        applyHolders << QString::fromLatin1(QTimerLocker::holder() ? QTimerLocker::holder() : "");
        return QtTimeLineGenericView::applyDuration(duration);
    }
    void updateTimeLines(bool) override { timeControl()->mirrorCues(m_rack); }

private:
    ViewRigRack *m_rack;
};

// A super scene lasting `durationMs`, shown by a view of 1085 x 300 px.
struct ViewRig
{
    explicit ViewRig(int durationMs = 5000)
    {
        scene = std::make_unique<CSceneLive>();
        rack = new ViewRigRack(scene.get());
        rack->setDuration(VEXTime::fromMSecs(durationMs));
        scene->insertRack(rack, -1);
        manager.setScene(scene.get());
        manager.setEditable(true);
        view = std::make_unique<ViewRigView>(&manager, rack);
        view->resize(1085, 300);
        // A hidden widget hears of its size only when shown.
        view->show();
        view->updateControl(true);
    }

    std::unique_ptr<CSceneLive> scene;
    ViewRigRack *rack = nullptr;
    ViewRigManager manager;
    std::unique_ptr<ViewRigView> view;
};
