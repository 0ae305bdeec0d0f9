#pragma once

#include "CDmxFixtureData.h"
#include "QVexUuidManager.h"
#include "VEXTime.h"

#include <QColor>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>

class QFile;
class QXmlStreamReader;
class QXmlStreamWriter;
class CChannel;
class CShowWithScene;

// What the scene-edit commands keep of a scene to undo an edit.
struct SSceneProperties
{
    bool enabled = true;
    QString name;
    QColor color;
    VEXTime fadeInTime;
    VEXTime fadeOutTime;
};

// A play-state time the engine writes while the screens read it without the
// engine lock: only the total is kept, and it is read and written whole.
class CAtomicTime
{
public:
    CAtomicTime() = default;
    CAtomicTime(const CAtomicTime &other) : m_msecs(other.msecs()) {}
    CAtomicTime &operator=(const CAtomicTime &other) { return *this = VEXTime(other); }
    CAtomicTime &operator=(const VEXTime &time)
    {
        m_msecs.store(time.msecs(), std::memory_order_relaxed);
        return *this;
    }
    operator VEXTime() const { return VEXTime::fromMSecs(msecs()); }

    int msecs() const { return m_msecs.load(std::memory_order_relaxed); }
    int ticks() const { return msecs() / VEXTime::msecsPerTick; }
    VEXTime addMSecs(int ms) const { return VEXTime(*this).addMSecs(ms); }

private:
    std::atomic<int> m_msecs{0};
};

// The unit the user plays: identity, name, colour, fades, play state, the
// current time and the table of fixture data the scene computes each tick,
// which the engine merges into the output.
class CScene : public QVexUuidManager
{
public:
    enum FadeState { FadeNone = 0, FadeIn = 1, FadeOut = 2 };
    enum AttributeValueMode { Absolute = 0, Relative = 1 };

    CScene();
    CScene(const CScene &) = delete;
    CScene &operator=(const CScene &) = delete;
    ~CScene() override;

    virtual void tick() {}
    virtual void seek(const VEXTime &time) { m_currentTime = time; }
    // Reads NAME and ENABLE of the current element.
    virtual bool readXml(QXmlStreamReader &reader);
    virtual bool writeXml(QXmlStreamWriter &writer);
    virtual void setName(const QString &name) { m_name = name; }
    virtual VEXTime duration() const { return VEXTime(); }
    virtual void play() { m_playing = 1; }
    virtual void stop() { m_playing = 0; }
    virtual void setPause(bool paused) { m_paused = paused; }
    virtual void computeSteps() {}

    const QString &name() const { return m_name; }
    const QColor &color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isPlaying() const { return m_playing == 1; }
    bool isPaused() const { return m_paused; }
    int fadeState() const { return m_fadeState; }

    const VEXTime &fadeInTime() const { return m_fadeInTime; }
    const VEXTime &fadeOutTime() const { return m_fadeOutTime; }
    void setFadeInTime(const VEXTime &time) { m_fadeInTime = time; }
    void setFadeOutTime(const VEXTime &time) { m_fadeOutTime = time; }
    // Time already spent in the running fade; the engine advances them.
    CAtomicTime &fadeInElapsed() { return m_fadeInElapsed; }
    CAtomicTime &fadeOutElapsed() { return m_fadeOutElapsed; }

    VEXTime currentTime() const { return m_currentTime; }

    FixtureDataHash &outputFixtureDatas() { return m_outputFixtureDatas; }
    const FixtureDataHash &outputFixtureDatas() const { return m_outputFixtureDatas; }

    int attributeValueMode() const { return m_attributeValueMode; }
    // Anything but relative counts as absolute.
    void setAttributeValueMode(int mode) { m_attributeValueMode = mode == Relative ? Relative : Absolute; }

    CShowWithScene *show() const { return m_show; }
    void setShow(CShowWithScene *show) { m_show = show; }

    QList<CChannel *> &channels() { return m_channels; }
    QFile *stepsFile() const { return m_stepsFile; }
    // Takes the file.
    void setStepsFile(QFile *file);
    QMutex &mutex() { return m_mutex; }

    SSceneProperties getProperties() const;
    void setProperties(const SSceneProperties &properties);

protected:
    QFile *m_stepsFile = nullptr;
    QMutex m_mutex;
    QList<CChannel *> m_channels;
    CShowWithScene *m_show = nullptr;
    // The play state the screens read without the engine lock.
    std::atomic<int> m_playing{0};
    std::atomic<int> m_fadeState{FadeNone};
    bool m_paused = false;
    CAtomicTime m_fadeInElapsed;
    CAtomicTime m_fadeOutElapsed;
    VEXTime m_fadeInTime;
    VEXTime m_fadeOutTime;
    QString m_name;
    QColor m_color;
    bool m_enabled = true;
    CAtomicTime m_currentTime;
    FixtureDataHash m_outputFixtureDatas;
    int m_attributeValueMode = Absolute;
};

// A list of scenes that does not own them: the base of the show's scene
// list and of the banks.
class CScenes : public QList<CScene *>
{
public:
    CScenes() = default;
    CScenes(const CScenes &) = default;
    CScenes &operator=(const CScenes &) = default;
    virtual ~CScenes() = default;

    int count() const { return size(); }
    CScene *sceneAt(int i) const { return i >= 0 && i < size() ? at(i) : nullptr; }
    // Appends when the index is outside the list.
    void insertScene(int i, CScene *scene);
    void removeScene(CScene *scene) { removeOne(scene); }
};
