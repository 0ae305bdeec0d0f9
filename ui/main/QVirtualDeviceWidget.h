#pragma once

#include <QHostAddress>
#include <QWidget>

class QIPControl;
class QLineEdit;

// The name, IP address and subnet mask of one of the program's own Art-Net
// devices: the content of the add and edit dialogs of the devices page.
class QVirtualDeviceWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QVirtualDeviceWidget(QWidget *parent = nullptr);

    void setDeviceName(const QString &name);
    QString deviceName() const;
    void setIpAddress(const QString &address);
    void setIpAddress(const QHostAddress &address);
    QString ipAddress() const;
    void setSubnetMask(const QString &mask);
    void setSubnetMask(const QHostAddress &mask);
    QString subnetMask() const;

    QLineEdit *nameField() const { return m_name; }
    QIPControl *ipField() const { return m_ip; }
    QIPControl *maskField() const { return m_mask; }

private:
    QLineEdit *m_name;
    QIPControl *m_ip;
    QIPControl *m_mask;
};
