#pragma once

#include "IUndoCommandView.h"
#include "QVexDialog.h"

class CDevice;
class QBusyIndicator;
class QComboBox;
class QLabel;
class QMultipleComboBox;
class QPXR5AdvancedPushButton;
class QProgressDialog;
class QPushButton;
class QSwitchButton;
class QWidgetSABankList;
class QWidgetSAPageList;
class RVK_Device;

// The stand-alone show of a device with its own show memory: the user picks
// a connected device, fills each of its zones with scenes (one page each)
// and fixture groups, sets how zones merge and what plays at start, and
// writes the show into the device, reads a stored project back or runs the
// device's test. Run modally while the main window holds the engine and the
// show is paused; every edit goes straight into the project.
class QDialogStandAlone : public QVexDialog, public IUndoCommandView
{
    Q_OBJECT

public:
    explicit QDialogStandAlone(QWidget *parent = nullptr);

    CDevice *currentDevice() const { return m_device; }
    int currentZone() const { return m_zone; }
    QComboBox *deviceSelector() const { return m_deviceCombo; }
    QComboBox *zoneSelector() const { return m_zoneCombo; }
    QMultipleComboBox *groupSelector() const { return m_groupCombo; }
    QWidgetSABankList *bankList() const { return m_bankList; }
    QWidgetSAPageList *pageList() const { return m_pageList; }
    QPushButton *writeButton() const { return m_writeButton; }
    QPushButton *readButton() const { return m_readButton; }
    QPushButton *testButton() const { return m_testButton; }
    QPXR5AdvancedPushButton *addSceneButton() const { return m_addButton; }
    QPXR5AdvancedPushButton *previousZoneButton() const { return m_prevButton; }
    QPXR5AdvancedPushButton *nextZoneButton() const { return m_nextButton; }
    QPXR5AdvancedPushButton *removeSceneButton() const { return m_removeButton; }
    QSwitchButton *mergeSwitch() const { return m_mergeSwitch; }
    QSwitchButton *startSwitch() const { return m_startSwitch; }
    QBusyIndicator *busyIndicator() const { return m_busy; }
    // Shown while the current device has no stand-alone memory.
    QLabel *reasonLabel() const { return m_reasonLabel; }

    // The frameless, modal "Testing memory..." box of a device's memory test,
    // with its Stop button.
    static QProgressDialog *makeTestDialog();
    // Shows that box until the person presses Stop.
    static void runTestDialog();

    void setCurrentDevice(CDevice *device);
    void setCurrentZone(int zone);
    void updateView(bool rebuild);

public slots:
    void onComboBoxDeviceChanged(int index);
    void onComboBoxZoneChanged(int index);
    void onGroupComboBoxChanged();
    void OnUpdateView() override;
    void onZoneMergeSwitchClicked();
    void onStartSceneSwitchClicked();
    void onAddSceneButtonClicked();
    void onRemoveSceneButtonClicked();
    void onPrevZoneButtonClicked();
    void onNextZoneButtonClicked();
    void onStandAloneListViewChanged();
    void onUpdateDevices();
    void onRead();
    void onTest();
    void onWrite();
    void onProgressDialogUpdate(unsigned int current, unsigned int max, const QString &Message);
    void onReportProgress(QString message);
    void onReportProgressFinished(QString message);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildLayout();
    void updateDeviceList(bool rebuild);
    void updateZoneList(bool rebuild);
    void updateGroupList(bool rebuild);
    RVK_Device *currentHardware() const;
    bool hasZone() const;
    void setZoneScenes(const QStringList &uuids);
    void startBusy(const QString &message = QString());

    CDevice *m_device = nullptr;
    int m_zone = -1;
    QBusyIndicator *m_busy = nullptr;
    QComboBox *m_deviceCombo = nullptr;
    QPushButton *m_writeButton = nullptr;
    QPushButton *m_readButton = nullptr;
    QPushButton *m_testButton = nullptr;
    QWidgetSABankList *m_bankList = nullptr;
    QPXR5AdvancedPushButton *m_addButton = nullptr;
    QComboBox *m_zoneCombo = nullptr;
    QPXR5AdvancedPushButton *m_prevButton = nullptr;
    QPXR5AdvancedPushButton *m_nextButton = nullptr;
    QPXR5AdvancedPushButton *m_removeButton = nullptr;
    QWidgetSAPageList *m_pageList = nullptr;
    QMultipleComboBox *m_groupCombo = nullptr;
    QLabel *m_zoneOrderLabel = nullptr;
    QSwitchButton *m_mergeSwitch = nullptr;
    QLabel *m_zoneLtpLabel = nullptr;
    QLabel *m_lastSceneLabel = nullptr;
    QSwitchButton *m_startSwitch = nullptr;
    QLabel *m_blackoutLabel = nullptr;
    QWidget *m_reasonBox = nullptr;
    QLabel *m_reasonLabel = nullptr;
};
