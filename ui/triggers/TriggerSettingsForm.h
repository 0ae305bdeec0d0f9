#pragma once

#include "CTriggerMapping.h"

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

    // Mode: CMODE, with the range back to 0..1 and a fine increment.
    void connectModeReset(const Write &write);
    // Button Mode: SMODE; with resetRange also the range back to 0..1 and
    // CMODE Button.
    void connectButtonMode(const Write &write, bool resetRange);
    // An on/off action read through Mode: Absolute shows Invert, Button its
    // button mode with the Value for Value and Flash for Toggle.
    void addOnOffModeRows(const CTriggerSettings &settings);

    // The mapping a selection shows: the one, the last of several with one
    // action type, none for a mixed selection.
    static CTriggerMapping *shownMapping(const QList<CTriggerMapping *> &mappings);
    // Whether every mapping has an action and all of them the same type
    // code; false for none.
    static bool oneActionType(const QList<CTriggerMapping *> &mappings);

    // Copies of each mapping's key and settings, defaults where the mapping
    // is of another kind.
    template<typename Event, typename Key, typename Settings, typename KeyOf>
    static void copyMappings(const QList<CTriggerMapping *> &mappings, QList<Key> &keys, QList<Settings> &settings,
                             KeyOf keyOf)
    {
        keys.clear();
        settings.clear();
        for (CTriggerMapping *mapping : mappings) {
            const auto *event = dynamic_cast<const Event *>(mapping->getEvent());
            const auto *copy = dynamic_cast<const Settings *>(mapping->getSettings());
            keys.append(event ? keyOf(*event) : Key());
            settings.append(copy ? *copy : Settings());
        }
    }

    // The copies as the command takes them.
    template<typename Settings>
    static QList<CTriggerSettings *> pointers(QList<Settings> &copies)
    {
        QList<CTriggerSettings *> list;
        for (Settings &copy : copies)
            list.append(&copy);
        return list;
    }

    // The input devices of a key's device label: "Any device", the project's
    // active devices, and a marked item for a device no longer listed, which
    // stands for the label without its marker.
    static void fillDeviceInputs(QCustomComboBox *combo, const QString &label, uint serial);
    static void selectDeviceInput(QCustomComboBox *combo, const QString &label);
    // The label an item stands for; "Any" for the first.
    static QString deviceInputLabel(const QCustomComboBox *combo, int index);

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
