#pragma once

#include "CSuperSceneTLBlock.h"

#include <QPixmap>

class AudioFileObject;
class QObject;

// A block that plays an audio file in step with the super scene. It owns the
// file's player; a file that does not exist leaves it without one.
class CSuperSceneTLBlockMedia : public CSuperSceneTLBlock
{
public:
    // An empty block about to read its element.
    explicit CSuperSceneTLBlockMedia(CTimeLine *timeLine);
    // A block as long as the file, named after it; the flags go to the player.
    CSuperSceneTLBlockMedia(const QString &path, CTimeLine *timeLine, bool waveformAtLoad, bool tempoAtLoad);
    CSuperSceneTLBlockMedia(const CSuperSceneTLBlockMedia &other, bool waveformAtLoad, bool tempoAtLoad);
    CSuperSceneTLBlockMedia(const CSuperSceneTLBlockMedia &) = delete;
    ~CSuperSceneTLBlockMedia() override;

    double subLineDefault(int) const override { return 1.0; }
    // The file's length, at least one tick; one tick without a player.
    int contentDuration() const override;
    QColor color() const override;
    float loopCount() const override;
    int kind() const override { return KindMedia; }
    bool readXml(QXmlStreamReader &reader) override;
    bool writeXml(QXmlStreamWriter &writer) override;
    void initSubLineKinds() override;
    int naturalContentDuration() const override { return contentDuration(); }

    const QString &mediaPath() const { return m_mediaPath; }
    // A new file gets a new player and its name; the duration stays.
    void setMediaFile(const QString &path);
    AudioFileObject *player() const { return m_player; }
    float height() const { return m_height; }
    void setHeight(float height) { m_height = height; }
    // The player's waveform of that stretch, or an empty picture without one.
    QPixmap waveformPixmap(float from, float to, int width, int height) const;

    // The timeline view to repaint when a player's waveform is ready: its
    // slot onForceRepaint() is connected to every player made afterwards.
    // Nothing is connected while none is set.
    static void setRepaintTarget(QObject *view);

protected:
    QString infoSourceLines() const override;

private:
    // A player for the current path when the file exists, wired to the
    // audio manager's output device and the repaint target.
    void makePlayer(bool waveformAtLoad, bool tempoAtLoad);

    QString m_mediaPath;
    AudioFileObject *m_player = nullptr;
    float m_height = 1.0f;
};
