#pragma once

#include <QObject>

// The server of the remote-control app. The application makes one at
// start-up; commands that change the patch or the touch pages tell it to
// describe the show afresh.
class QZentrovaRemoteManager : public QObject
{
    Q_OBJECT
public:
    QZentrovaRemoteManager();
    ~QZentrovaRemoteManager() override;

    // The one manager, or null before start-up and after shut-down.
    static QZentrovaRemoteManager *instance();

public slots:
    void onReinitRemoteControls();
};
