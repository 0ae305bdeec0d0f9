#pragma once

#include <QMap>
#include <QPixmap>
#include <QWidget>

class CDevice;
class DeviceUniverse;
class QCheckBox;
class QGroupBoxWidget;
class QItemSelection;
class QLabel;
class QPXR5AdvancedPushButton;
class QTableWidget;
class QVexDialog;
class QVirtualDeviceWidget;
class RVK_Device;

// The "Devices" page of the preferences: the project's device
// configurations with their activation boxes, the selected device's
// information, picture, ports and network settings, and the program's own
// Art-Net devices and their ports. Every change goes into the project's
// configuration and at once to the hardware through the output manager.
class QPreferencesDeviceWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QPreferencesDeviceWidget(QWidget *parent = nullptr);

    // Shows the device on the right-hand side; null empties it.
    void showDevice(CDevice *device);
    void updatePortTable();
    void refreshPage();
    // Cached by the drawing's digest.
    static QPixmap devicePicture(CDevice *device);

    CDevice *currentDevice() const { return m_currentDevice; }
    QTableWidget *deviceTable() const { return m_deviceTable; }
    QTableWidget *portTable() const { return m_portTable; }

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void onAddArtnetPort();
    void onAddPureVirtualDevice();
    void onArtnetUniverseUpdate(int index);
    void onComboBoxInOutChanged(int index);
    void onSpinBoxVexCoreUnivchanged(int index);
    void onDeviceUpdate();
    void onDeviceActivationChecked(int checked);
    void onEditNetworkDevice();
    void onRemoveArtnetPort();
    void onSetBroadcast(bool on);
    void onRemovePureVirtualDevice();
    void updateDeviceDisplay();
    void updateSelection(const QItemSelection &selected, const QItemSelection &deselected);
    void updateUniverse(DeviceUniverse *pUniverse);

private:
    void buildPage();
    QPXR5AdvancedPushButton *makeIconButton(int icon, const QString &tooltip);
    QLabel *makeLabel(const QString &text = QString());
    QTableWidget *makeTable();
    QVexDialog *makeDeviceDialog(const QString &title, QVirtualDeviceWidget **content);
    bool projectHolds(CDevice *device) const;
    int projectIndex(CDevice *device) const;
    void selectRowQuietly(int row);
    void applyConfiguration();

    QGroupBoxWidget *m_deviceGroup;
    QTableWidget *m_deviceTable;
    QPXR5AdvancedPushButton *m_addDeviceButton;
    QPXR5AdvancedPushButton *m_removeDeviceButton;
    QGroupBoxWidget *m_infoGroup;
    QWidget *m_infoContent;
    QLabel *m_typeValue;
    QLabel *m_nameValue;
    QLabel *m_manufacturerCaption;
    QLabel *m_manufacturerValue;
    QLabel *m_serialCaption;
    QLabel *m_serialValue;
    QLabel *m_versionCaption;
    QLabel *m_versionValue;
    QLabel *m_picture;
    QGroupBoxWidget *m_connectivityGroup;
    QTableWidget *m_portTable;
    QWidget *m_portButtonBar;
    QPXR5AdvancedPushButton *m_addPortButton;
    QPXR5AdvancedPushButton *m_removePortButton;
    QGroupBoxWidget *m_networkGroup;
    QLabel *m_networkName;
    QLabel *m_networkIp;
    QLabel *m_networkMask;
    QLabel *m_networkPort;
    QCheckBox *m_broadcastBox;
    QPXR5AdvancedPushButton *m_editButton;
    CDevice *m_currentDevice = nullptr;
    QMap<QCheckBox *, CDevice *> m_checkBoxes;
};
