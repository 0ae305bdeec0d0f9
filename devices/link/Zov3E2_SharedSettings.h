#pragma once

#include "CSharedMemory.h"

#include <QObject>
#include <QString>

#include <memory>

class CZov3E2;

// The handshake and settings record both programs share: identity, heartbeats,
// language, show files and requests, and the poll cycle that turns its change
// flags into the link's signals.
class Zov3E2_SharedSettings : public QObject
{
    Q_OBJECT
public:
    using Segment = zov3e2::CSharedMemory<zov3e2::SSettings, CZov3E2>;

    // A periodic cycle keeps counting the peer's heartbeat down even when
    // nothing is new; the cycle run after each write of a frame or list
    // does not, or a tick of 40 universes would count a live peer out.
    enum CycleKind { Periodic, AfterWrite };

    Zov3E2_SharedSettings(CZov3E2 *owner, int softwareType, const QString &softwareName, const QString &oemCode);
    ~Zov3E2_SharedSettings() override;

    bool isVisualizerPresent() const;
    bool isControllerPresent() const;
    int compareVersions();
    bool areVersionsCompatible();

    QString language() const;
    QString softwareName() const;
    QString oemCode() const;
    QString requestedShowFile() const;
    QString openedShowFile() const;
    int softwareType() const;
    bool isFullMode() const;
    bool isShutdownRequested() const;
    int brandingSoftwareType() const;

    bool setFullMode(bool on);
    bool setShutdownRequested(bool on);
    bool setLanguage(const QString &language);
    bool setOpenedShowFile(const QString &path);
    bool requestShowFile(const QString &path);
    void setShutdownVisualizerOnExit(bool on) { m_shutdownVisualizerOnExit = on; }

    void poll(bool *dmxNew = nullptr, bool *fixturesNew = nullptr, bool *positionsNew = nullptr,
              bool *settingsNew = nullptr, CycleKind kind = Periodic);

    static QString visualizerProgramPath();
    static bool visualizerProgramExists();
    bool launchVisualizer();

    static QString defaultLanguage();
    static QString localeBaseName(const QString &name);
    // The default language for a system locale of this name.
    static QString languageForLocale(const QString &localeName);
    static int brandingCodeOf(int softwareType);

    Segment *segment() const { return m_segment.get(); }

private:
    bool isController() const { return m_softwareType != 0; }
    template<class Change>
    bool setField(Change &&change);
    void applyPresence(const zov3e2::SSettings &record);

    CZov3E2 *m_owner;
    int m_softwareType;
    bool m_shutdownVisualizerOnExit = false;
    std::unique_ptr<Segment> m_segment;
};
