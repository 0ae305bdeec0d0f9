#pragma once

#include "CScene.h"
#include "QVexUuidManager.h"

#include <QColor>
#include <QString>

#include <atomic>

class QXmlStreamReader;
class QXmlStreamWriter;
class CSceneLive;

// A named, coloured, ordered list of live scenes: a tab of the live screen
// and the neighbourhood that scene jumps walk. It does not own its scenes.
class CSceneBank : public CScenes, public QVexUuidManager
{
public:
    CSceneBank() = default;
    ~CSceneBank() override = default;

    // The scene points to this bank even when the bank already holds it.
    void addScene(CSceneLive *scene);
    void insertScene(int index, CSceneLive *scene);
    int indexOf(const CScene *scene) const { return CScenes::indexOf(const_cast<CScene *>(scene)); }

    const QString &name() const { return m_name; }
    // Unique among the current show's banks: a clash gets "(n)" appended, or
    // its trailing "(n)" counted up.
    void setUniqueName(const QString &requested);
    const QColor &color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }
    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed) { m_collapsed = collapsed; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }

    // Reads the BANK element the reader stands on. Its scenes join the
    // current show's scene list, which owns them.
    bool readXml(QXmlStreamReader &reader);
    bool writeXml(QXmlStreamWriter &writer);

private:
    QString m_name;
    QColor m_color;
    // Set from the screens while the engine tick reads it.
    std::atomic<bool> m_paused{false};
    bool m_collapsed = false;
    bool m_hidden = false;
};
