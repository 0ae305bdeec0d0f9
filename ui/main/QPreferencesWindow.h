#pragma once

#include "QVexDialog.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QItemSelection;
class QLineEdit;
class QListView;
class QPushButton;
class QStringListModel;
class QVBoxLayout;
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

public slots:
    void accept() override;
    void reject() override;

private slots:
    void onSelectionChanged(const QItemSelection &selected);
    void onLanguageChanged(int row);
    void onRatioChanged(int row);
    void onLockEditChanged(int state);
    void onResetDialogButtonClicked();

private:
    QWidget *addPage();
    void createGeneralPage();
    void createDevicesPage();
    // Stand-ins for the MIDI, audio, tempo and OSC settings, still to come.
    void createMidiAudioBpmPage();
    void createOscPage();
    void createProjectPage();
    void onRemoteNameEdited();
    QZentrova5MainWindow *mainWindow() const;

    QListView *m_pageList;
    QStringListModel *m_pageNames;
    QWidget *m_contentWidget;
    QVBoxLayout *m_contentLayout;
    QComboBox *m_languageCombo = nullptr;
    QComboBox *m_ratioCombo = nullptr;
    QLineEdit *m_remoteName = nullptr;
    QPushButton *m_resetButton = nullptr;
    QCheckBox *m_loadLastFile = nullptr;
    QCheckBox *m_touchFullScreen = nullptr;
    QList<QWidget *> m_pages;
    int m_currentPage = 0;
};
