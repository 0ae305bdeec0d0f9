#pragma once

#include <QList>
#include <QString>

class CFixtureBeam;
class CFixtureGroup;
class CFPXChannel;
class CFPXFixture;
class CFPXPreset;
class CSceneBank;
class CSceneLive;
class CTriggerSettings;

// What a trigger action acts on. Scenes, banks and groups are kept by UUID
// and resolved at each use, so a deleted object simply stops being found.
class CTriggerTarget
{
public:
    enum Kind { Global = 0, Bank = 1, Scene = 2, Feature = 3, Group = 4, Selection = 5, None = 6 };
    // Scene number = bank index × this + position in the bank; also the
    // most scenes one bank may hold.
    static constexpr int ScenesPerBank = 1000;

    static CTriggerTarget fromIndex(int index, int kind);
    static CTriggerTarget fromScene(CSceneLive *scene);
    static CTriggerTarget fromSceneParameter(CSceneLive *scene, int index2);
    static CTriggerTarget fromBank(CSceneBank *bank);
    static CTriggerTarget fromGroup(CFixtureGroup *group);
    static CTriggerTarget fromBeams(const QList<CFixtureBeam *> &beams);
    static CTriggerTarget fromChannel(const QList<CFixtureBeam *> &beams, CFPXChannel *channel);
    static CTriggerTarget fromPreset(const QList<CFixtureBeam *> &beams, CFPXPreset *preset);

    // The receiver is the stored target; settings may be null.
    bool matches(const CTriggerTarget &other, const CTriggerSettings *settings) const;

    CSceneLive *getSceneLive() const;
    CSceneBank *bank() const;
    CFixtureGroup *group() const;

    // The bank's place in the current show, -1 when absent.
    static int bankIndexOf(const CSceneBank *bank);

    bool valid = true;
    void *object = nullptr;
    int index = -1;
    int index2 = -1;
    QList<CFixtureBeam *> beams;
    CFPXPreset *preset = nullptr;
    CFPXChannel *channel = nullptr;
    CFPXFixture *profile = nullptr;
    int kind = None;
    QString sceneId;
    QString groupId;
    QString bankId;
};
