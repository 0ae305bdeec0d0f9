#pragma once

#include "IUndoCommandView.h"

#include <QList>
#include <functional>
#include <QWidget>

class CSceneLive;
class QButtonGroup;
class QCustomComboBox;
class QLabel;
class QPXR5AdvancedPushButton;
class QPushButton;
class QVexIntEdit;
class QVexSwitchButton;
struct SceneLiveProperties;

// The advanced page of the live properties: priority, looping, jump, release
// and flash of every selected live scene at once. It keeps no scene data:
// it reloads from the selection and writes every change through a command.
class QAdvancedProperties : public QWidget, public IUndoCommandView
{
    Q_OBJECT

public:
    explicit QAdvancedProperties(QWidget *parent = nullptr);

    void updateFromSelection();

    QCustomComboBox *priorityCombo() const { return m_priority; }
    QButtonGroup *loopGroup() const { return m_loopGroup; }
    QVexIntEdit *numLoopsEdit() const { return m_numLoops; }
    QPushButton *jumpButton() const { return m_jumpButton; }
    QVexSwitchButton *releaseEndSwitch() const { return m_releaseEnd; }
    QCustomComboBox *releaseModeCombo() const { return m_releaseMode; }
    QCustomComboBox *protectModeCombo() const { return m_protectMode; }
    QVexSwitchButton *flashSwitch() const { return m_flash; }

public slots:
    void onJumpToButton();
    void onReleaseEnd(bool bValue);
    void onReleaseModeActivated(int index);
    void onProtectModeChanged(int index);
    void onPriorityChanged(int index);
    void onSceneFlash(bool bFlash);
    void onLoopButtonClicked(int index);
    void onNumLoopsChanging(int numLoops);
    void onNumLoopsChanged();
    void OnUpdateView() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The scenes' current records, each changed by edit, in one command.
    void pushEdit(const QList<CSceneLive *> &scenes, const std::function<void(SceneLiveProperties &)> &edit);
    // Release (true) or protect mode of the combo box at index.
    void onModeActivated(bool release, int index);
    // Null when the dialog was cancelled; else the chosen banks' UUIDs.
    bool runBankDialog(const QStringList &current, QStringList *chosen);

    QLabel *m_title;
    QLabel *m_priorityLabel;
    QCustomComboBox *m_priority;
    QLabel *m_loopLabel;
    QButtonGroup *m_loopGroup;
    QPXR5AdvancedPushButton *m_alwaysLoop;
    QPXR5AdvancedPushButton *m_playNTimes;
    QVexIntEdit *m_numLoops;
    QLabel *m_jumpLabel;
    QPushButton *m_jumpButton;
    QLabel *m_releaseEndLabel;
    QVexSwitchButton *m_releaseEnd;
    QLabel *m_releaseModeLabel;
    QCustomComboBox *m_releaseMode;
    QLabel *m_protectLabel;
    QCustomComboBox *m_protectMode;
    QLabel *m_flashLabel;
    QVexSwitchButton *m_flash;
};
