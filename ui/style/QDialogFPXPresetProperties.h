#pragma once

#include "CFPXPreset.h"
#include "QVexDialog.h"

class QLabel;
class QVexIntEdit;
class QVexLineEdit;

// Shows a profile preset's name, icon and parameter range, with the gobo
// icon selector open beside it. Display only: whatever is edited, nothing
// goes back to the preset.
class QDialogFPXPresetProperties : public QVexDialog
{
    Q_OBJECT

public:
    QDialogFPXPresetProperties(const CFPXPreset &preset, QWidget *parent = nullptr);

private:
    // A labelled row: the title at a fixed width, the field at the right.
    void addRow(QLayout *layout, const QString &title, QWidget *field);

    CFPXPreset m_preset;
    QVexLineEdit *m_name;
    QLabel *m_icon;
    QVexIntEdit *m_minimum;
    QVexIntEdit *m_maximum;
};
