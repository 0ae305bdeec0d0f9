#pragma once

// Scenes of the CONTROL page made super scenes, and drags of scene buttons
// as the events a page receives from any application.

#include "CRackForSceneWithTimelineLive.h"
#include "CSceneLive.h"
#include "CSuperSceneTLBlockScene.h"
#include "CSuperSceneTimeline.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QStringList>

// A super scene with one track; with a scene, that scene plays as its one
// block from start for length ms.
inline CSceneLive *makeSuperScene(CSceneLive *super, CSceneLive *block = nullptr, int start = 0, int length = 0)
{
    auto *rack = new CRackForSceneWithTimelineLive(super);
    super->setRack(rack);
    auto *track = new CSuperSceneTimeline(rack);
    rack->insertTimeline(track, -1, true);
    if (block) {
        auto *item = new CSuperSceneTLBlockScene(block, track);
        item->setStart(VEXTime::fromMSecs(start));
        item->setDuration(VEXTime::fromMSecs(length));
        track->addBlock(item);
    }
    return super;
}

inline QByteArray dragPayload(const QList<CSceneLive *> &scenes)
{
    QStringList uuids;
    for (const CSceneLive *scene : scenes)
        uuids << scene->uuid();
    return uuids.join(QLatin1Char(',')).toUtf8();
}

// Enter and move at pos; true when the move was accepted.
inline bool dragOver(QWidget *target, const QPoint &pos, const QByteArray &payload,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier, QMimeData *data = nullptr)
{
    QMimeData own;
    if (!data) {
        own.setData(QStringLiteral("SceneButton"), payload);
        data = &own;
    }
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, actions, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(pos, actions, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &move);
    return move.isAccepted();
}

// Enter, move and drop at pos; true when the drop was accepted.
inline bool dropAt(QWidget *target, const QPoint &pos, const QByteArray &payload,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMimeData data;
    data.setData(QStringLiteral("SceneButton"), payload);
    dragOver(target, pos, payload, modifiers, &data);
    QDropEvent drop(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiers);
    drop.setAccepted(false);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}
