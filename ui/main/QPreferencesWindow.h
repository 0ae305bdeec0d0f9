#pragma once

#include "QVexDialog.h"

#include <QList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QItemSelection;
class QLineEdit;
class QListView;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QStringListModel;
class QTreeView;
class QVBoxLayout;
class QVexLineEdit;
class QZentrova5MainWindow;

// The program's settings: a list of pages on the left (General, Devices,
// MIDI / Audio / BPM, OSC, Project) and the chosen page beside it. Almost
// every control acts at once; only the two start-up options are written
// when the window closes, and closing always keeps what was done.
class QPreferencesWindow : public QVexDialog
{
    Q_OBJECT

public:
    static constexpr int pageCount = 5;

    // page -1 opens the page shown last.
    QPreferencesWindow(QWidget *parent, int page);
    ~QPreferencesWindow() override;

    int currentPage() const { return m_currentPage; }
    QWidget *page(int index) const { return m_pages.value(index, nullptr); }
    QListView *pageList() const { return m_pageList; }

    QTreeView *midiTree() const { return m_midiTree; }
    QStandardItemModel *midiModel() const { return m_midiModel; }
    QComboBox *audioInputCombo() const { return m_audioInputCombo; }
    QComboBox *audioOutputCombo() const { return m_audioOutputCombo; }
    QButtonGroup *bpmSourceButtons() const { return m_bpmSourceButtons; }
    // The host's address the OSC page offers for "IP address".
    QString oscLocalAddress() const { return m_oscLocalAddress; }

    // Rows of the MIDI tree under a device: what the row opens.
    enum MidiRowKind { MidiInputRow = 0, MidiClockRow = 1, MidiOutputRow = 2 };

public slots:
    void accept() override;
    void reject() override;

private slots:
    void onSelectionChanged(const QItemSelection &selected);
    void onMidiDeviceListChanged();
    void onBPMSourceChanged(int id);
    void onBpmManagerSourceChanged(int source);
    void onAudioInputDevice(int row);
    void onAudioOutputDevice(int row);
    void onLanguageChanged(int row);
    void onRatioChanged(int row);
    void onLockEditChanged(int state);
    void onResetDialogButtonClicked();
    void onMIDIItemChanged(QStandardItem *item);
    void onMIDIItemCustomContextMenu();
    void onMidiDeviceReset();
    void onAudioDeviceReset();

private:
    QWidget *addPage();
    void createGeneralPage();
    void createDevicesPage();
    void createMidiAudioBpmPage();
    void createOscPage();
    void refreshMidiDevices();
    // Rebuilds the audio manager's lists, or has them listed once, and
    // shows them.
    void listAudioDevices();
    void refreshAudioDevices();
    void onOscInputStateChanged(int state);
    void onOscIncomingPortCommitted();
    void onOscOutputStateChanged(int state);
    void onOscAddressModeChanged(int mode);
    void onOscAddressCommitted();
    void onOscOutgoingPortCommitted();
    void createProjectPage();
    void onRemoteNameEdited();
    void onRemoteServerToggled(bool on);
    QZentrova5MainWindow *mainWindow() const;

    QListView *m_pageList;
    QStringListModel *m_pageNames;
    QWidget *m_contentWidget;
    QVBoxLayout *m_contentLayout;
    QComboBox *m_languageCombo = nullptr;
    QComboBox *m_ratioCombo = nullptr;
    QLineEdit *m_remoteName = nullptr;
    QCheckBox *m_remoteServer = nullptr;
    QPushButton *m_resetButton = nullptr;
    QCheckBox *m_loadLastFile = nullptr;
    QCheckBox *m_touchFullScreen = nullptr;
    QTreeView *m_midiTree = nullptr;
    QStandardItemModel *m_midiModel = nullptr;
    QList<QStandardItem *> m_midiClockRows;
    QComboBox *m_audioInputCombo = nullptr;
    QComboBox *m_audioOutputCombo = nullptr;
    QButtonGroup *m_bpmSourceButtons = nullptr;
    QString m_oscLocalAddress;
    QVexLineEdit *m_oscIncomingPort = nullptr;
    QVexLineEdit *m_oscOutgoingAddress = nullptr;
    QVexLineEdit *m_oscOutgoingPort = nullptr;
    QComboBox *m_oscAddressMode = nullptr;
    QList<QWidget *> m_pages;
    int m_currentPage = 0;
};
