#pragma once

#include "CZentrova5Project.h"

#include <QList>

class CRackForSceneWithTimelineLive;
class CSceneLive;
class CSuperSceneTLBlockMedia;
class CSuperSceneTLBlockScene;
class QXmlStreamReader;

// A project of the previous generation read into one of ours, and the media
// files that import found missing, kept until the window can ask for them.
// The project owns one and hands it its legacy calls.
class CZentrova5ProjectLegacy
{
public:
    explicit CZentrova5ProjectLegacy(CZentrova5Project &project) : m_project(project) {}

    bool importProject(QXmlStreamReader &reader);
    void offerMissingMedia(const CZentrova5Project::MediaQuestion &askForMedia);

    struct MissingMedia
    {
        CSuperSceneTLBlockMedia *block;
        CSceneLive *superScene;
        // The scene the media accompanies and its block, stretched to the
        // media's length once the dialog finds the file, and the super
        // scene's rack, whose length follows.
        const CSceneLive *scene;
        CSuperSceneTLBlockScene *sceneBlock;
        CRackForSceneWithTimelineLive *rack;
    };
    void keepMissingMedia(const QList<MissingMedia> &missing) { m_missing += missing; }

private:
    CZentrova5Project &m_project;
    QList<MissingMedia> m_missing;
};
