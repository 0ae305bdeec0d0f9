#pragma once

#include "QVexDialog.h"

class CDmxLevelsOverride;
class QControlDmxOut;
class QCustomComboBox;
class QPXR5AdvancedPushButton;

// The non-modal window that shows the output levels of one universe and
// lets the user force single channels. What it forces goes into the
// engine's override record, which the tick applies after rendering; the
// record is emptied whenever the window hides or the universe changes.
class QWidgetDmxLevels : public QVexDialog
{
    Q_OBJECT

public:
    // The record defaults to the process's own; tests hand in theirs.
    explicit QWidgetDmxLevels(QWidget *parent, CDmxLevelsOverride *record = nullptr);
    ~QWidgetDmxLevels() override;

    QControlDmxOut *view() const { return m_view; }
    QCustomComboBox *comboBox() const { return m_comboBox; }
    QPXR5AdvancedPushButton *previousButton() const { return m_previous; }
    QPXR5AdvancedPushButton *nextButton() const { return m_next; }
    // 0 while the window is hidden.
    int refreshTimerId() const { return m_timerId; }

public slots:
    // Zero-based; -1 when the show had no universe at construction.
    int getUniverse() const;

protected:
    void timerEvent(QTimerEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void onComboBoxIndexChanged(int index);
    void onPreviousUniverseClicked();
    void onNextUniverseClicked();
    void onValuedChanged(int index, qint16 value);
    void onClearCustomValue();

private:
    // Copies the universe into the view when the current show plays scenes.
    void refreshView(int universe);
    void clearCustomValues();

    CDmxLevelsOverride &m_record;
    QCustomComboBox *m_comboBox;
    QPXR5AdvancedPushButton *m_previous;
    QPXR5AdvancedPushButton *m_next;
    QControlDmxOut *m_view;
    int m_timerId = 0;
};
