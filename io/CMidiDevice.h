#pragma once

#include "CMidiMessage.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class CGenericDeviceConfig;
class CMidiIn;
class CMidiManager;
class CMidiOut;

// The ports one scan found under one name: an input and an output of the
// same name make one record; suffix is " #2" for the second of two alike.
struct CMidiPortRecord
{
    int inIndex = -1;
    QString inName;
    int outIndex = -1;
    QString outName;
    QString name;
    QString suffix;
};

// One MIDI controller: its input and output ports under one stable full
// name, the roles the user opened (kept while it is unplugged), and the
// configuration its identity reply selected.
class CMidiDevice : public QObject
{
    Q_OBJECT
public:
    CMidiDevice(const CMidiPortRecord &record, QObject *parent = nullptr);
    ~CMidiDevice() override;

    QString fullName() const { return m_name + m_suffix; }
    QString name() const { return m_name; }
    CMidiIn *input() const { return m_input; }
    CMidiOut *output() const { return m_output; }
    bool isPresent() const { return m_present; }
    bool isInputOpen() const;
    bool isOutputOpen() const;

    bool openInput();
    void closeInput();
    bool openClock();
    void closeClock();
    bool openOutput();
    void closeOutput();
    void send(const CMidiMessage &message);

    QStringList valueChoices(const CMidiMessage &message) const;
    QStringList channelNames(const CMidiMessage &message) const;
    // GUI thread only: an identity reply replaces it there.
    const CGenericDeviceConfig *controllerConfig() const { return m_config.get(); }

    bool matches(const CMidiPortRecord &record) const;
    QString toString() const;

    void identify();
    void goAway();
    void comeBack(const CMidiPortRecord &record);

    CMidiManager *manager() const;

    // Runs on the library's input thread with the device as user data.
    static void inputCallback(double deltaTime, std::vector<unsigned char> *message, void *userData);

public slots:
    void onIdentityReply(const QByteArray &reply);

private:
    void createPorts(const CMidiPortRecord &record);
    void closeOutputUnlessUserOpened();

    bool m_present = true;
    QString m_name;
    QString m_suffix;
    CMidiIn *m_input = nullptr;
    CMidiOut *m_output = nullptr;
    std::unique_ptr<CGenericDeviceConfig> m_config;
    bool m_wasInputOpen = false;
    bool m_wasOutputOpen = false;
    bool m_wasClockOpen = false;
    bool m_outputOpenedByUser = false;
    double m_time = 0.0;
};
