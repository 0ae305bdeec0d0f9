#pragma once

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CTriggerAction;
class CTriggerSettings;
class QCheckBox;
class QCustomComboBox;
class QFormLayout;
class QFxLimitsSlider;
class QSignalBlocker;
class QVexFloatEdit;
class QVexSlider;
class QWidget;

// The part every trigger settings editor shares: the common controls, built
// hidden on the editor, its form of rows, the rebuild of those rows and the
// common reactions. Each editor holds one and adds its own key controls, the
// items of its mode lists and its table of rows.
class TriggerSettingsForm
{
    Q_DECLARE_TR_FUNCTIONS(TriggerSettingsForm)

public:
    // Writes a change into every settings copy, then pushes the command.
    using Write = std::function<void(const std::function<void(CTriggerSettings &)> &change)>;

    explicit TriggerSettingsForm(QWidget *editor);
    ~TriggerSettingsForm();

    // The check boxes of the options row, in the kind's order; the stretch
    // follows them.
    void setOptions(const QList<QCheckBox *> &boxes);
    // The common reactions; the editor's own controls are its own.
    void connectControls(const Write &write);

    // Steps 4 to 6 of a rebuild: the focus remembered, every row taken out
    // (labels deleted, fields hidden and kept) and the listed controls hidden.
    void clearRows(const QList<QWidget *> &hidden);
    // The focus back where it was before clearRows.
    void restoreFocus();

    // Blocks every common control and the given ones until released.
    std::vector<std::unique_ptr<QSignalBlocker>> blockSignals(const QList<QWidget *> &more) const;
    // The action's target modes, and the "Target" row when it has any.
    void addTargetRow(const CTriggerAction *action, const CTriggerSettings &settings);
    void addRow(const QString &label, QWidget *field);
    // Across the whole row, as a section title.
    void addSpanningRow(QWidget *widget);
    // With an empty label, at most once per fill; the given boxes shown.
    void addOptionsRow(const QList<QCheckBox *> &shown);
    // Every control from the settings, shown or not (mode combos aside).
    void setValues(const CTriggerSettings &settings);
    // Shows and enables every row, labels at their minimum width.
    void showRows();

    // Labels of the rows, top to bottom (an empty text for the options row,
    // the title's text for a spanning title).
    QStringList rowLabels() const;

    QFormLayout *formLayout;
    QCustomComboBox *targetCombo;
    QCustomComboBox *modeCombo;
    QCustomComboBox *buttonModeCombo;
    QCustomComboBox *stateCombo;
    QFxLimitsSlider *rangeSlider;
    QVexSlider *valueSlider;
    QVexFloatEdit *incrementEdit;
    QWidget *optionsRow;
    QCheckBox *flashCheck;
    QCheckBox *invertCheck;
    QCheckBox *loopCheck;

private:
    QWidget *m_editor;
    QPointer<QWidget> m_focus;
    bool m_optionsAdded = false;
};
