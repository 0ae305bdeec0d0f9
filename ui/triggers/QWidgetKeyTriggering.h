/*
 * Holds working copies of the selected mappings' keys and settings, which the controls change and
 * an undo command carries back.
 */
#pragma once

#include "CTriggerSettings.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>

class CTriggerMapping;
class QCheckBox;
class TriggerSettingsForm;

// The settings of keyboard mappings: the common form plus the Mouse button
// mode with its axis. The key itself is recorded, not edited here.
class QWidgetKeyTriggering : public QWidget
{
    Q_OBJECT
public:
    explicit QWidgetKeyTriggering(QWidget *parent);
    ~QWidgetKeyTriggering() override;

    // Replaces the current selection and rebuilds the rows, and an empty list clears them.
    void setMappings(QList<CTriggerMapping *> &mappings);

    const QList<CTriggerMapping *> &editedMappings() const { return m_editedMappings; }
    const QStringList &editedKeys() const { return m_editedKeys; }
    const QList<CTriggerSettingsKeyboard> &editedSettings() const { return m_editedSettings; }
    TriggerSettingsForm *form() const { return m_form.get(); }
    QCheckBox *horizontalCheck() const { return m_horizontalCheck; }
    QCheckBox *verticalCheck() const { return m_verticalCheck; }

private:
    void buildUi();
    void connectControls();
    // A null mapping means the last one in m_editedMappings.
    void showMapping(CTriggerMapping *mapping = nullptr);
    void showCommonMapping();
    void pushModification();

    // This list and the next two run parallel: one index stands for the same mapping in all three.
    QList<CTriggerMapping *> m_editedMappings;
    QStringList m_editedKeys;
    QList<CTriggerSettingsKeyboard> m_editedSettings;
    std::unique_ptr<TriggerSettingsForm> m_form;
    // The two boxes belong to their Qt parent, the form's options row, so they are not deleted
    // here.
    QCheckBox *m_horizontalCheck = nullptr;
    QCheckBox *m_verticalCheck = nullptr;
};
