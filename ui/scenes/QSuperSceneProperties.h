#pragma once

#include "IUndoCommandView.h"

#include <QTime>
#include <QWidget>

#include <functional>

class CSuperSceneTLBlock;
class QElideLabel;
class QVBoxLayout;
class QVexSliderWithText;
class QVexSwitchButton;
class QVexTimeEdit;
struct STimeLineBlockSettings;

// The properties of the blocks selected in the super scene's timeline. The
// selection is the timeline manager's; every edit applies to all of it as
// one undo step, except the waveform zoom, a display setting written
// straight into the media blocks.
class QSuperSceneProperties : public QWidget, public IUndoCommandView
{
    Q_OBJECT

public:
    explicit QSuperSceneProperties(QWidget *parent = nullptr);

    QElideLabel *nameLabel() const { return m_nameLabel; }
    QVexSwitchButton *conformSwitch() const { return m_conformSwitch; }
    QVexSwitchButton *loopSwitch() const { return m_loopSwitch; }
    QVexSliderWithText *waveformZoom() const { return m_waveformZoom; }
    QWidget *waveformRow() const { return m_waveformRow; }
    QVexTimeEdit *startEdit() const { return m_startEdit; }
    QVexTimeEdit *durationEdit() const { return m_durationEdit; }
    QVexTimeEdit *fadeInEdit() const { return m_fadeInEdit; }
    QVexTimeEdit *fadeOutEdit() const { return m_fadeOutEdit; }

    // A scene block whose scene is gone or has no content: its tempo and
    // loop choices mean nothing.
    static bool isEmptySceneBlock(const CSuperSceneTLBlock *block);
    // What turning "Conform to tempo" off does to a record: the content
    // then plays at normal speed from its position to its end.
    static void releaseFromTempo(const CSuperSceneTLBlock *block, STimeLineBlockSettings &settings);

public slots:
    void OnUpdateView() override;
    void onBlockSelected();

private slots:
    void onConformToTempoChanged(bool on);
    void onLoopSwitchToggled(bool on);
    void onWaveformZoomChanged(int value);
    void onStartTimeChanged(QTime t);
    void onDurationTimeChanged(QTime t);
    void onFadeInTimeChanged(QTime t);
    void onFadeOutTimeChanged(QTime t);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *addRow(QVBoxLayout *layout, const QString &label, QWidget *control, const QString &toolTip = QString());
    QVexTimeEdit *addTimeRow(QVBoxLayout *layout, const QString &label, void (QSuperSceneProperties::*slot)(QTime));
    QList<CSuperSceneTLBlock *> selectedBlocks() const;
    // One command over the selected blocks the filter lets through.
    void editBlocks(const std::function<bool(const CSuperSceneTLBlock *)> &filter,
                    const std::function<void(const CSuperSceneTLBlock *, STimeLineBlockSettings &)> &change);

    QVBoxLayout *m_mainLayout = nullptr;
    QElideLabel *m_nameLabel = nullptr;
    QVexSwitchButton *m_conformSwitch = nullptr;
    QVexSwitchButton *m_loopSwitch = nullptr;
    QVexSliderWithText *m_waveformZoom = nullptr;
    QVexTimeEdit *m_startEdit = nullptr;
    QVexTimeEdit *m_durationEdit = nullptr;
    QVexTimeEdit *m_fadeInEdit = nullptr;
    QVexTimeEdit *m_fadeOutEdit = nullptr;
    QWidget *m_conformRow = nullptr;
    QWidget *m_loopRow = nullptr;
    QWidget *m_waveformRow = nullptr;
};
